// One whole scoring as a "Calculate!" request runs it: the network and model files read, the
// natal chart and the chart 15 minutes later computed, every model event evaluated and one
// forward pass; with and without a second date in the person's text. PersonOnly is the scoring
// with the files already read.
//
// Click/N: one click at the size of the demo model (26) and of a trained model (1000, 10000) (tools/scale_data.h, N events and a network
// of N inputs and 32 hidden neurons, written to a temporary folder when the program starts):
// uncached (both files read), cached (both files found unchanged) and the evaluation alone (files
// read before), on the kind-0 model and (mixed_...) on the model of every armed kind with wide
// definitions; the ratios of each pair and of mixed to kind 0 are printed after the table.
//
// KindCost/K: the click with files read before on a model of kKindEvents wide definitions of kind
// K (its variants in turn); KindCost/base on a model of one kind-0 event. The cost per model event
// of each kind, (KindCost/K - KindCost/base) / kKindEvents, is printed after the table.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "astro/calculation_lock.h"
#include "astro/chart_record.h"
#include "astro/packed_person.h"
#include "astro/settings.h"
#include "bench/run_times_reporter.h"
#include "neural/scorer_files.h"
#include "neural/single_neuro.h"
#include "tools/scale_data.h"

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

// The folder of the files of N events.
std::filesystem::path ScaleFolder() {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("natal_scoring_bench_" + std::to_string(::getpid()));
  return folder;
}

std::string ModelName(tools::TScaleModel model, int64_t events) {
  return (model == tools::TScaleModel::Mixed ? "mixed" : "") + std::to_string(events);
}

std::string ScaleFile(const std::string& name) { return (ScaleFolder() / name / "Natal.NN1").string(); }

enum class ClickMode { Uncached, Cached, Evaluation };

constexpr int32_t kKindEvents = 48;

// The click on the files of folder name, as mode says.
void ClickOn(benchmark::State& state, ClickMode mode, const std::string& name) {
  astro::CalculationLock lock;
  astro::SettingGuard<uint8_t> houses(astro::HouseSystem, 0);
  astro::SettingGuard<uint8_t> topocentric(astro::Topocentric, 0);
  const std::vector<astro::TPackedPerson> persons = {Person("")};
  const std::string file = ScaleFile(name);
  neural::TScorerFileCache files;
  const neural::TSingleNeuro readBefore(file, files);
  neural::TSingleNeuro evaluation(file);
  for (auto _ : state) {
    if (mode == ClickMode::Evaluation) {
      evaluation.Compute(persons);
      benchmark::DoNotOptimize(evaluation.Scores().Get(0));
    } else {
      neural::TSingleNeuro scorer = mode == ClickMode::Cached ? neural::TSingleNeuro(file, files) : neural::TSingleNeuro(file);
      scorer.Compute(persons);
      benchmark::DoNotOptimize(scorer.Scores().Get(0));
    }
  }
  if (files.NetworkReads() != 1 || files.ModelReads() != 1) state.SkipWithError("the cached files were read again");
  state.SetLabel(mode == ClickMode::Uncached ? "both files read"
                 : mode == ClickMode::Cached ? "both files found unchanged"
                                             : "files already read");
}

void Click(benchmark::State& state, ClickMode mode, tools::TScaleModel model) {
  ClickOn(state, mode, ModelName(model, state.range(0)));
}

constexpr tools::TScaleModel kKindZero = tools::TScaleModel::KindZero;
constexpr tools::TScaleModel kMixed = tools::TScaleModel::Mixed;

BENCHMARK_CAPTURE(Click, uncached, ClickMode::Uncached, kKindZero)->Arg(26)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Click, cached, ClickMode::Cached, kKindZero)->Arg(26)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Click, evaluation, ClickMode::Evaluation, kKindZero)->Arg(26)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Click, mixed_uncached, ClickMode::Uncached, kMixed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Click, mixed_cached, ClickMode::Cached, kMixed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Click, mixed_evaluation, ClickMode::Evaluation, kMixed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

std::string KindFolder(int kind) { return "kind" + std::to_string(kind); }

void RegisterKindCosts() {
  benchmark::RegisterBenchmark("KindCost/base", [](benchmark::State& state) {
    ClickOn(state, ClickMode::Evaluation, "base");
  })->Unit(benchmark::kMicrosecond);
  for (const int kind : tools::WideKinds())
    benchmark::RegisterBenchmark(("KindCost/" + std::to_string(kind)).c_str(), [kind](benchmark::State& state) {
      ClickOn(state, ClickMode::Evaluation, KindFolder(kind));
    })->Unit(benchmark::kMicrosecond);
}

// uncached / cached and cached / evaluation for each model size that ran all three.
void PrintRatios(const bench::TRunTimesReporter& times) {
  for (const char* n : {"26", "1000", "10000"}) {
    const auto name = [n](const char* mode) { return std::string("Click/") + mode + "/" + n; };
    if (!times.Has(name("uncached")) || !times.Has(name("cached")) || !times.Has(name("evaluation"))) continue;
    const double uncached = times.Time(name("uncached")), cached = times.Time(name("cached")),
                 evaluation = times.Time(name("evaluation"));
    if (uncached <= 0.0 || cached <= 0.0 || evaluation <= 0.0) continue;
    std::printf("N = %5s: uncached / cached %.1f, cached / evaluation %.2f, %.0f cached clicks per second\n", n,
                uncached / cached, cached / evaluation, 1e6 / cached);
  }
  for (const char* n : {"1000", "10000"}) {
    const auto name = [n](const char* mode) { return std::string("Click/") + mode + "/" + n; };
    if (!times.Has(name("mixed_cached")) || !times.Has(name("cached"))) continue;
    const double mixed = times.Time(name("mixed_cached")), kindZero = times.Time(name("cached"));
    if (mixed <= 0.0 || kindZero <= 0.0) continue;
    std::printf("N = %5s: mixed cached click %.0f us, %.2f of the kind-0 one, %.0f cached clicks per second\n", n,
                mixed, mixed / kindZero, 1e6 / mixed);
  }
  if (!times.Has("KindCost/base")) return;
  const double base = times.Time("KindCost/base");
  std::printf("kind  us per model event\n");
  for (const int kind : tools::WideKinds()) {
    const std::string name = "KindCost/" + std::to_string(kind);
    if (times.Has(name)) std::printf("%4d  %8.2f\n", kind, (times.Time(name) - base) / kKindEvents);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  astro::AllocateCharts();  // as the module's start-up does
  {
    const astro::CalculationLock lock;  // writing a network draws from the generator
    const auto folder = [](const std::string& name) {
      const std::filesystem::path path = ScaleFolder() / name;
      std::filesystem::create_directories(path);
      return path;
    };
    for (const int events : {26, 1000, 10000}) tools::WriteScaleData(folder(ModelName(kKindZero, events)), "Natal", events);
    for (const int events : {1000, 10000})
      tools::WriteScaleData(folder(ModelName(kMixed, events)), "Natal", events, 1, kMixed);
    tools::WriteScaleData(folder("base"), "Natal", 1);
    for (const int kind : tools::WideKinds())
      tools::WriteModelAndNetwork(folder(KindFolder(kind)), "Natal", tools::KindModelText(kind, kKindEvents), kKindEvents);
  }
  RegisterKindCosts();
  // Files changed just now are read on every click until they have settled.
  std::this_thread::sleep_for(neural::TScorerFileCache::kSettleTime + std::chrono::milliseconds(100));
  bench::TRunTimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  astro::ReleaseCharts();
  std::filesystem::remove_all(ScaleFolder());
  return 0;
}
