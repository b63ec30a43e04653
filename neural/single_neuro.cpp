/*
 * Pairs a network with an event model and turns stored persons into scores. Construction loads
 * both files and compares their sizes, since the events of a person serve as the network's inputs.
 * Scoring then handles one person at a time: dates are parsed, events computed, and the network
 * run over them with an input source attached just for that pass.
 */
#include "neural/single_neuro.h"

#include <filesystem>

#include "astro/text_utils.h"
#include "astro/time_scales.h"
#include "neural/natal_person.h"

namespace neural {

namespace {

// Gives the network an input source for one forward pass and takes it back afterwards.
class TInputScope {
 public:
  TInputScope(TNeuroNet& net, TInputAbstract& input) : net_(net) { net_.SetInput(&input); }
  ~TInputScope() { net_.SetInput(nullptr); }
  TInputScope(const TInputScope&) = delete;
  TInputScope& operator=(const TInputScope&) = delete;

 private:
  TNeuroNet& net_;
};

// Replaces the last extension or adds one: "dir/base.old" and "dir/base" both give "dir/base.NN1".
std::string WithExtension(const std::string& fileName, const char* extension) {
  return std::filesystem::path(fileName).replace_extension(extension).string();
}

}  // namespace

TSingleNeuro::TSingleNeuro(const std::string& fileName)
    : name_(std::filesystem::path(fileName).filename().string()), net_(3, nullptr) {
  const std::string networkFile = WithExtension(fileName, ".NN1");
  const std::string modelFile = WithExtension(fileName, ".NN2");
  net_.LoadFromFile(networkFile);
  events_.LoadFromFile(modelFile, "", 0);
  if (events_.Count() != net_.LayerSize(1))
    throw TScorerError("the model " + modelFile + " holds " + std::to_string(events_.Count()) +
                       " events but the network " + networkFile + " has " + std::to_string(net_.LayerSize(1)) +
                       " inputs");
}

void TSingleNeuro::Compute(const std::vector<astro::TPackedPerson>& persons,
                           const std::function<void(int32_t)>& progress) {
  // Cleared first, so if a person makes the loop throw, the list holds the scores of the persons
  // before.
  scores_.Clear();
  const auto count = static_cast<int32_t>(persons.size());
  for (int32_t i = 0; i < count; ++i) {
    const astro::TPackedPerson& stored = persons[static_cast<std::size_t>(i)];
    const astro::TBirthDates dates = astro::ParseBirthDateField(stored.Text.view());
    TNatalPerson person(stored, dates.D1, dates.D2, dates.D3);
    person.ComputeEvents(events_);
    TNatalPersonInput input(person);
    double output = 0.0;
    {
      // The inner block ends the scope before input is destroyed, and also when Compute throws, so
      // the network keeps no pointer to a dead local.
      const TInputScope scope(net_, input);
      output = net_.Compute().at(0);
    }
    scores_.Add(output * 100.0);
    // With one person the source range 0..count - 1 would have no width to scale, hence the test
    // for more than one.
    if (count > 1 && progress) progress(astro::ScaleToIntRange(1, 100, 0.0, count - 1, i));
  }
}

}  // namespace neural
