// One whole scoring as a "Calculate!" request runs it: the network and model files read, the
// natal chart and the chart 15 minutes later computed, every model event evaluated and one
// forward pass; with and without a second date in the person's text. The network's fixed tables
// (5 x 12000 neuron slots, 48000 inputs: about 0.9 MB zeroed per scorer) dominate a scoring when
// the allocator hands them out as fresh pages; PersonOnly shows the rest.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "astro/calculation_lock.h"
#include "astro/chart_record.h"
#include "astro/packed_person.h"
#include "astro/settings.h"
#include "neural/single_neuro.h"

namespace {

const std::string kFixture =
    (std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/data/road/road.NN1").string();

astro::TPackedPerson Person(const char* text) {
  astro::TBirthData birth;
  birth.Year = 1975;
  birth.Month = 6;
  birth.Day = 15;
  birth.Time = 10.30;
  birth.Zone = 2.0;
  birth.Latitude = 48.51;
  birth.Longitude = 2.21;
  astro::TPackedPerson person;
  astro::PackPerson(person, birth);
  person.Text = text;
  return person;
}

void Scoring(benchmark::State& state, const char* text) {
  astro::CalculationLock lock;
  astro::SettingGuard<uint8_t> houses(astro::HouseSystem, 0);
  astro::SettingGuard<uint8_t> topocentric(astro::Topocentric, 0);
  const std::vector<astro::TPackedPerson> persons = {Person(text)};
  for (auto _ : state) {
    neural::TSingleNeuro scorer(kFixture);
    scorer.Compute(persons);
    benchmark::DoNotOptimize(scorer.Scores().Get(0));
  }
  state.SetLabel("time per scoring, fixture model of 16 kind-0 events");
}

// The person alone with a scorer already read: charts, evaluation and forward pass.
void PersonOnly(benchmark::State& state, const char* text) {
  astro::CalculationLock lock;
  astro::SettingGuard<uint8_t> houses(astro::HouseSystem, 0);
  astro::SettingGuard<uint8_t> topocentric(astro::Topocentric, 0);
  const std::vector<astro::TPackedPerson> persons = {Person(text)};
  neural::TSingleNeuro scorer(kFixture);
  for (auto _ : state) {
    scorer.Compute(persons);
    benchmark::DoNotOptimize(scorer.Scores().Get(0));
  }
  state.SetLabel("time per person, files already read");
}

BENCHMARK_CAPTURE(Scoring, without_second_date, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Scoring, with_second_date, "x|24.12.1990")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PersonOnly, without_second_date, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PersonOnly, with_second_date, "x|24.12.1990")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

