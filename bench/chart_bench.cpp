// A full chart of this engine beside the ephemeris library computing the same kind of chart, and
// the cost of the eclipse objects. Prints the library's time over ours, and the eclipse chart's
// time beside the plain chart's.
//
// Engine chart: every object the driver fills except the two eclipses, Topocentric houses, as
// the scorer computes it (RecalcChart from the birth data). Library chart: Sun to Pluto, mean
// node, mean apogee and Placidus houses from its data files, at the same moments and places.

#include <benchmark/benchmark.h>
#include <swephexp.h>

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

namespace {

struct Birth {
  int32_t year, month, day;
  double time, zone;           // D.MMSS hours
  double latitude, longitude;  // D.MMSS degrees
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
    c.Birth.Year = b.year;
    c.Birth.Month = b.month;
    c.Birth.Day = b.day;
    c.Birth.Time = b.time;
    c.Birth.Zone = b.zone;
    c.Birth.Latitude = b.latitude;
    c.Birth.Longitude = b.longitude;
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
  for (const Birth& b : kBirths) {
    astro::TBirthData birth;
    birth.Year = b.year;
    birth.Month = b.month;
    birth.Day = b.day;
    birth.Time = b.time;
    birth.Zone = b.zone;
    moments.push_back(2415020.0 + 36525.0 * astro::BirthUT(birth));
  }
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
    swe_houses(jd, astro::DmsToDeg(kBirths[i].latitude), astro::DmsToDeg(kBirths[i].longitude), 'P', cusps.data(),
               ascmc.data());
    benchmark::DoNotOptimize(xx);
    benchmark::DoNotOptimize(cusps);
    i = (i + 1) % moments.size();
  }
  if (!(flags & SEFLG_SWIEPH)) state.SkipWithError("the library fell back from its data files");
}

BENCHMARK_CAPTURE(EngineChart, Plain, false);
BENCHMARK(LibraryChart);
BENCHMARK_CAPTURE(EngineChart, WithEclipses, true);

// Keeps the time per iteration of every run beside the console output.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        nanoseconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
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
  const double plain = reporter.Time("EngineChart/Plain");
  const double library = reporter.Time("LibraryChart");
  const double eclipses = reporter.Time("EngineChart/WithEclipses");
  if (plain > 0.0 && library > 0.0)
    std::printf("Full chart: library time / engine time = %.2f (target: at least 3)\n", library / plain);
  if (plain > 0.0 && eclipses > 0.0)
    std::printf("Chart with eclipses: %.1f us, plain chart: %.1f us (%.1f times)\n", eclipses / 1000.0, plain / 1000.0,
                eclipses / plain);
  benchmark::Shutdown();
  return 0;
}
