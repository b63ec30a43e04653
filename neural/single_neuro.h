#pragma once
// The natal scorer: a trained network (".NN1") and a trained event model (".NN2") of one base
// name, and the scores, 100 x the network output, of the persons given to it.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "astro/double_lists.h"
#include "astro/packed_person.h"
#include "events/model.h"
#include "neural/neuro_net.h"
#include "neural/scorer_files.h"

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
  // with ".NN2". Throws TNetworkFileError or events::TModelFileError when a file cannot be used,
  // and TScorerError when the model's event count is not the network's input count.
  explicit TSingleNeuro(const std::string& fileName);
  // The same through files, which keeps what it read for later scorers; the effects and errors
  // are those of reading. Callers hold the calculation lock.
  TSingleNeuro(const std::string& fileName, TScorerFileCache& files);

  // Scores every stored person in order: its second date (the text's second "|" field, at
  // 12:00) gives the compact samples, its events the input flags, and 100 x the network output
  // its entry in Scores, which holds this call's scores only. With more than one person,
  // progress receives 1..100 after each. The network and the model stay unchanged, so that
  // scorers may share them. Callers hold the calculation lock.
  void Compute(const std::vector<astro::TPackedPerson>& persons,
               const std::function<void(int32_t)>& progress = nullptr);

  const std::string& Name() const { return name_; }  // the file name without its folder
  const TNeuroNet& Net() const { return *net_; }
  const events::TEvList& Events() const { return model_->Events; }
  const astro::TDoubleList& Scores() const { return scores_; }

 private:
  // Refuses a network whose input count is not the model's event count.
  void CheckFit(const std::string& fileName) const;

  std::string name_;
  std::shared_ptr<const TNeuroNet> net_;
  std::shared_ptr<const TScorerModel> model_;
  TForwardPass pass_;
  astro::TDoubleList scores_;
};

}  // namespace neural
