/*
 * Loads a network and an event model of one base name, refuses the pair unless the model has one
 * event per network input, then scores persons one after another. The birth text gives the dates,
 * the model's events evaluated for the person give the inputs, and a forward pass gives the score.
 * The pass writes into pass_, reused from person to person, so the shared network is only read.
 */
#include "neural/single_neuro.h"

#include <array>
#include <filesystem>

#include "astro/calculation_lock.h"
#include "astro/text_utils.h"
#include "astro/time_scales.h"
#include "neural/natal_person.h"

namespace neural {

namespace {

// Replaces an extension instead of appending one: 'a/b.txt' becomes 'a/b.NN1', and a dotted name
// such as 'v1.2' becomes 'v1.NN1'.
std::string WithExtension(const std::string& fileName, const char* extension) {
  return std::filesystem::path(fileName).replace_extension(extension).string();
}

std::string NameWithoutFolder(const std::string& fileName) {
  return std::filesystem::path(fileName).filename().string();
}

}  // namespace

TSingleNeuro::TSingleNeuro(const std::string& fileName)
    : name_(NameWithoutFolder(fileName)),
      net_(ReadScorerNetwork(WithExtension(fileName, ".NN1"))),
      model_(ReadScorerModel(WithExtension(fileName, ".NN2"))) {
  CheckFit(fileName);
}

TSingleNeuro::TSingleNeuro(const std::string& fileName, TScorerFileCache& files)
    : name_(NameWithoutFolder(fileName)),
      net_(files.Network(WithExtension(fileName, ".NN1"))),
      model_(files.Model(WithExtension(fileName, ".NN2"))) {
  CheckFit(fileName);
}

void TSingleNeuro::CheckFit(const std::string& fileName) const {
  if (model_->Events.Count() != net_->LayerSize(1))
    throw TScorerError("the model " + WithExtension(fileName, ".NN2") + " holds " +
                       std::to_string(model_->Events.Count()) + " events but the network " +
                       WithExtension(fileName, ".NN1") + " has " + std::to_string(net_->LayerSize(1)) + " inputs");
}

void TSingleNeuro::Compute(const std::vector<astro::TPackedPerson>& persons,
                           const std::function<void(int32_t)>& progress) {
  astro::RequireCalculationLock("TSingleNeuro::Compute");
  scores_.Clear();
  const auto count = static_cast<int32_t>(persons.size());
  for (int32_t i = 0; i < count; ++i) {
    const astro::TPackedPerson& stored = persons[static_cast<std::size_t>(i)];
    const astro::TBirthDates dates = astro::ParseBirthDateField(stored.Text.view());
    TNatalPerson person(stored, dates.D1, dates.D2, dates.D3);
    person.ComputeEvents(model_->Events, model_->Used);
    const TNatalPersonInput input(person);
    std::array<double, 1> output{};
    net_->ComputeInto(input, pass_, output);
    scores_.Add(output[0] * 100.0);
    // Needs two persons or more, since with one the source range 0..count - 1 would have no width.
    if (count > 1 && progress) progress(astro::ScaleToIntRange(1, 100, 0.0, count - 1, i));
  }
}

}  // namespace neural
