// A full chart of this engine beside the ephemeris library computing the same kind of chart, and
// the cost of the eclipse objects. Prints the library's time over ours (the median over rounds in
// which the two run in turns), and the eclipse chart's time beside the plain chart's.
//
// Engine chart: every object the driver fills except the two eclipses, Topocentric houses, as
// the scorer computes it (RecalcChart from the birth data). Library chart: Sun to Pluto, mean
// node, mean apogee and Placidus houses from its data files, at the same moments and places.

#include <benchmark/benchmark.h>
#include <swephexp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "astro/chart_driver.h"
#include "astro/chart_record.h"
#include "astro/settings.h"
#include "astro/text_utils.h"
#include "astro/time_scales.h"
#include "tests/support/birth_of.h"

namespace {

struct Birth {
  int32_t Year, Month, Day;
  double Time, Zone;           // D.MMSS hours
  double Latitude, Longitude;  // D.MMSS degrees
};

// Births from 1900 to 2040, at places from the tropics to 60 degrees.
constexpr std::array<Birth, 8> kBirths = {{
    {1912, 2, 14, 6.15, 1.0, 52.30, 13.24},
    {1945, 6, 30, 23.05, -4.0, 40.42, -74.0},
    {1961, 5, 12, 12.0, 9.0, 35.41, 139.42},
    {1978, 11, 3, 3.40, 1.0, 48.51, 2.21},
    {1993, 8, 21, 17.30, -3.0, -22.54, -43.12},
    {2005, 1, 9, 9.10, 10.0, -33.52, 151.12},
    {2021, 3, 28, 20.45, 3.0, 55.45, 37.37},
    {2040, 12, 1, 0.20, -6.0, 19.24, -99.08},
}};

std::vector<astro::TChartData> BirthCharts(bool eclipses) {
  std::vector<astro::TChartData> charts(kBirths.size());
  for (std::size_t i = 0; i < kBirths.size(); ++i) {
    const Birth& b = kBirths[i];
    astro::TChartData& c = charts[i];
    c.Birth = testkit::BirthOf(b);
    astro::TObjectSet marks = astro::DefaultObjectSet();
    if (!eclipses) {
      marks.Exclude(astro::ObjPrevEclipse);
      marks.Exclude(astro::ObjNextEclipse);
    }
    astro::SetObjectMarks(c, marks, {});
  }
  return charts;
}

void EngineChart(benchmark::State& state, bool eclipses) {
  astro::SettingGuard<uint8_t> houses(astro::HouseSystem, 0);
  std::vector<astro::TChartData> charts = BirthCharts(eclipses);
  std::size_t i = 0;
  for (auto _ : state) {
    astro::RecalcChart(charts[i], 0);
    benchmark::DoNotOptimize(charts[i].Lon);
    i = (i + 1) % charts.size();
  }
}

void LibraryChart(benchmark::State& state) {
  swe_set_ephe_path(const_cast<char*>("/usr/share/libswe/ephe/"));
  std::vector<double> moments;
  for (const Birth& b : kBirths) moments.push_back(2415020.0 + 36525.0 * astro::BirthUT(testkit::BirthOf(b)));
  std::array<double, 6> xx{};
  std::array<double, 13> cusps{};
  std::array<double, 10> ascmc{};
  char message[AS_MAXCH];
  int32_t flags = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    const double jd = moments[i];
    for (int body = SE_SUN; body <= SE_PLUTO; ++body) flags |= swe_calc_ut(jd, body, SEFLG_SWIEPH, xx.data(), message);
    flags |= swe_calc_ut(jd, SE_MEAN_NODE, SEFLG_SWIEPH, xx.data(), message);
    flags |= swe_calc_ut(jd, SE_MEAN_APOG, SEFLG_SWIEPH, xx.data(), message);
    swe_houses(jd, astro::DmsToDeg(kBirths[i].Latitude), astro::DmsToDeg(kBirths[i].Longitude), 'P', cusps.data(),
               ascmc.data());
    benchmark::DoNotOptimize(xx);
    benchmark::DoNotOptimize(cusps);
    i = (i + 1) % moments.size();
  }
  if (!(flags & SEFLG_SWIEPH)) state.SkipWithError("the library fell back from its data files");
}

// The plain chart and the library's chart run in turns, so that both see the same load of a
// shared machine; the ratio printed is the median of the rounds' ratios.
constexpr int kRounds = 5;

// Keeps the time per iteration of every run beside the console output.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        nanoseconds_[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
  }
  // The times of the runs of one benchmark, in the order they ran.
  std::vector<double> Times(const std::string& name) const {
    const auto it = nanoseconds_.find(name);
    return it == nanoseconds_.end() ? std::vector<double>{} : it->second;
  }

 private:
  std::map<std::string, std::vector<double>> nanoseconds_;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int round = 0; round < kRounds; ++round) {
    benchmark::RegisterBenchmark("EngineChart/Plain", EngineChart, false);
    benchmark::RegisterBenchmark("LibraryChart", LibraryChart);
  }
  benchmark::RegisterBenchmark("EngineChart/WithEclipses", EngineChart, true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::vector<double> plain = reporter.Times("EngineChart/Plain");
  const std::vector<double> library = reporter.Times("LibraryChart");
  const std::vector<double> eclipses = reporter.Times("EngineChart/WithEclipses");
  std::vector<double> ratios;
  for (std::size_t i = 0; i < plain.size() && i < library.size(); ++i)
    if (plain[i] > 0.0) ratios.push_back(library[i] / plain[i]);
  if (!ratios.empty()) {
    std::printf("Full chart: library time / engine time = %.2f (median of %zu rounds; target: at least 3)\n",
                Median(ratios), ratios.size());
    std::printf("  rounds:");
    for (double r : ratios) std::printf(" %.2f", r);
    std::printf("\n");
  }
  if (!plain.empty() && !eclipses.empty())
    std::printf("Chart with eclipses: %.1f us, plain chart: %.1f us (%.1f times)\n", eclipses.back() / 1000.0,
                Median(plain) / 1000.0, eclipses.back() / Median(plain));
  benchmark::Shutdown();
  return 0;
}
