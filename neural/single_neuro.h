#pragma once
// The natal scorer: a trained network (".NN1") and a trained event model (".NN2") of one base
// name, and the scores, 100 x the network output, of the persons given to it.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "astro/double_lists.h"
#include "astro/packed_person.h"
#include "events/model.h"
#include "neural/neuro_net.h"

namespace neural {

// A network and a model that do not fit together: the model's event count differs from the
// network's input count. The message names both files.
class TScorerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TSingleNeuro {
 public:
  // Reads the network from fileName with the extension ".NN1" and the model from the same name
  // with ".NN2". Throws NetworkFileError or events::TModelFileError when a file cannot be used,
  // and TScorerError when the model's event count is not the network's input count.
  explicit TSingleNeuro(const std::string& fileName);

  // Scores every stored person in order: its second date (the text's second "|" field, at
  // 12:00) gives the compact samples, its events the input flags, and 100 x the network output
  // its entry in Scores, which holds this call's scores only. With more than one person,
  // progress receives 1..100 after each. Callers hold the calculation lock.
  void Compute(const std::vector<astro::TPackedPerson>& persons,
               const std::function<void(int32_t)>& progress = nullptr);

  const std::string& Name() const { return name_; }  // the file name without its folder
  TNeuroNet& Net() { return net_; }
  const events::TEvList& Events() const { return events_; }
  const astro::TDoubleList& Scores() const { return scores_; }

 private:
  std::string name_;
  TNeuroNet net_;
  events::TEvList events_;
  astro::TDoubleList scores_;
};

}  // namespace neural
