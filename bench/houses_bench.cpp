// House cusps of this engine beside the ephemeris library's, for the same moments and places;
// prints the library's time over ours for Placidus and Topocentric.

#include <benchmark/benchmark.h>
#include <swephexp.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "astro/chart_record.h"
#include "astro/houses.h"
#include "astro/settings.h"

namespace {

struct Place {
  double t;  // Julian centuries from 1900 January 0.5, UT
  double longitude, latitude;
};

// Moments from 1900 to 2050 and places from the tropics to 60 degrees.
constexpr std::array<Place, 8> kPlaces = {{
    {0.12, 13.4, 52.5},  {0.45, -74.0, 40.7}, {0.61, 139.7, 35.7}, {0.78, 2.35, 48.85},
    {0.93, -43.2, -22.9}, {1.05, 151.2, -33.9}, {1.21, 37.6, 55.75}, {1.47, -99.1, 19.4},
}};

void Engine(benchmark::State& state, uint8_t system) {
  // The house system is a setting outside the call's arguments, so it is set for the whole
  // function before the timed loop starts.
  astro::SettingGuard<uint8_t> guard(astro::HouseSystem, system);
  std::array<astro::TChartData, kPlaces.size()> charts;
  // One chart per place, prepared before timing, so the loop measures only the cusp computation.
  for (std::size_t i = 0; i < kPlaces.size(); ++i) charts[i].Birth.Latitude = kPlaces[i].latitude;
  std::size_t i = 0;
  for (auto _ : state) {
    const Place& p = kPlaces[i];
    // Longitude comes before latitude here, but after it in swe_houses below.
    benchmark::DoNotOptimize(astro::ComputeHouseCusps(charts[i], p.t, p.longitude, p.latitude));
    i = (i + 1) % kPlaces.size();
  }
}

void Library(benchmark::State& state, char system) {
  // swe_houses fills cusps 1 to 12 and leaves index 0 unused, hence 13 elements; it also writes 10
  // values to ascmc.
  std::array<double, 13> cusps{};
  std::array<double, 10> ascmc{};
  std::size_t i = 0;
  for (auto _ : state) {
    const Place& p = kPlaces[i];
    // The library wants a Julian day in UT, so t is only rescaled: 1.05 becomes 2453371.25.
    swe_houses(2415020.0 + 36525.0 * p.t, p.latitude, p.longitude, system, cusps.data(), ascmc.data());
    benchmark::DoNotOptimize(cusps);
    i = (i + 1) % kPlaces.size();
  }
}

// The capture names give Engine/Placidus and the like, which main rebuilds to find the times.
// Renaming one here drops its ratio from the output.
BENCHMARK_CAPTURE(Engine, Placidus, uint8_t{1});
BENCHMARK_CAPTURE(Library, Placidus, 'P');
BENCHMARK_CAPTURE(Engine, Topocentric, uint8_t{0});
BENCHMARK_CAPTURE(Library, Topocentric, 'T');

// Keeps the time per iteration of every run beside the console output.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        nanoseconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  // Returns 0.0 for a benchmark that has no recorded run.
  double Time(const std::string& name) const {
    const auto it = nanoseconds_.find(name);
    return it == nanoseconds_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* system : {"Placidus", "Topocentric"}) {
    const double engine = reporter.Time(std::string("Engine/") + system);
    const double library = reporter.Time(std::string("Library/") + system);
    // Skips a system unless both sides were timed, which also keeps the division away from zero.
    if (engine > 0.0 && library > 0.0)
      std::printf("%s: library time / engine time = %.2f\n", system, library / engine);
  }
  benchmark::Shutdown();
  return 0;
}
