// Time per body of the analytic engine (SunPosition, MoonPosition, PlanetPosition) against the
// Swiss Ephemeris library with its data files (swe_calc, apparent positions of date), over the
// same run of dates, one day apart from 2000 on. Prints the library-to-engine ratio per body.

#include <benchmark/benchmark.h>
#include <swephexp.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "astro/apparent_positions.h"
#include "astro/chart_record.h"
#include "astro/settings.h"
#include "astro/time_scales.h"
#include "bench/run_times_reporter.h"

namespace {

using namespace astro;

// T = 1.0 lies 36525 days after this day number, at 2415020 + 36525 = 2451545.0, which is noon of
// 1 January 2000. Dates() therefore starts there and covers 4096 days, a little over eleven years.
constexpr double Jd1900 = 2415020.0;
constexpr double DaysPerCentury = 36525.0;
constexpr std::size_t DateCount = 4096;

// The place in this table is the engine's body number, the benchmark argument and the place in
// SwissBodies all at once, so the two tables must keep the same order.
const std::array<const char*, 10> BodyNames = {"Sun",     "Moon",   "Mercury", "Venus",   "Mars",
                                               "Jupiter", "Saturn", "Uranus",  "Neptune", "Pluto"};
const std::array<int, 10> SwissBodies = {SE_SUN,     SE_MOON,   SE_MERCURY, SE_VENUS,   SE_MARS,
                                         SE_JUPITER, SE_SATURN, SE_URANUS,  SE_NEPTUNE, SE_PLUTO};

// The dates (T, UT), their dynamical times and the Sun of each date for the planets.
struct TDates {
  std::vector<double> T;
  std::vector<double> Jd;  // Julian day of the dynamical time
  std::vector<TLastSun> Sun;
};

// Built once, on the first call, and then shared, so engine and library walk identical dates. Both
// benchmarks call it before their timed loop, which keeps the building out of the measured time.
const TDates& Dates() {
  static const TDates dates = [] {
    TDates d;
    for (std::size_t i = 0; i < DateCount; ++i) {
      const double t = 1.0 + static_cast<double>(i) * OneDay;
      d.T.push_back(t);
      d.Jd.push_back(Jd1900 + DaysPerCentury * ApplyDeltaT(t));
      // Called for the state it leaves in LastSun, so the copy on the next line must follow before
      // any other date is computed.
      SunPosition(t);
      d.Sun.push_back(LastSun);
    }
    return d;
  }();
  return dates;
}

void UseSwissDataFiles() { swe_set_ephe_path(const_cast<char*>("/usr/share/libswe/ephe")); }

void BM_Engine(benchmark::State& state) {
  const int body = static_cast<int>(state.range(0));
  const TDates& dates = Dates();
  std::size_t i = 0;
  for (auto _ : state) {
    const double t = dates.T[i];
    if (body == ObjSun) {
      benchmark::DoNotOptimize(SunPosition(t));
    } else if (body == ObjMoon) {
      benchmark::DoNotOptimize(MoonPosition(t));
    } else {
      // The Sun of the same date comes ready from the table, so a planet's time does not include a
      // solar position.
      benchmark::DoNotOptimize(PlanetPosition(body, t, dates.Sun[i]));
    }
    i = (i + 1) % DateCount;
  }
  state.SetLabel(BodyNames[static_cast<std::size_t>(body)]);
}

void BM_Library(benchmark::State& state) {
  UseSwissDataFiles();
  const int body = static_cast<int>(state.range(0));
  const TDates& dates = Dates();
  double xx[6];
  char serr[AS_MAXCH];
  // One untimed call shows which ephemeris answers: swe_calc returns the flags it really used, or
  // a negative value on error, and without its files it can fall back to a built-in theory. A
  // skipped run leaves no time in the reporter, so main prints no row for that body.
  const int32_t check = swe_calc(dates.Jd[0], SwissBodies[static_cast<std::size_t>(body)], SEFLG_SWIEPH, xx, serr);
  if (check < 0 || !(check & SEFLG_SWIEPH)) {
    state.SkipWithError("the library did not use its data files");
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(swe_calc(dates.Jd[i], SwissBodies[static_cast<std::size_t>(body)], SEFLG_SWIEPH, xx, serr));
    benchmark::DoNotOptimize(xx);
    i = (i + 1) % DateCount;
  }
  state.SetLabel(BodyNames[static_cast<std::size_t>(body)]);
}

// Both ends of the range count, giving BM_Engine/0 to BM_Engine/9. main rebuilds these names to
// look up the times.
BENCHMARK(BM_Engine)->DenseRange(0, 9);
BENCHMARK(BM_Library)->DenseRange(0, 9);


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  UseSwissDataFiles();
  bench::TRunTimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n%-8s %12s %12s %8s\n", "body", "engine", "library", "ratio");
  int below = 0;
  for (int body = 0; body < 10; ++body) {
    const std::string engine = "BM_Engine/" + std::to_string(body);
    const std::string library = "BM_Library/" + std::to_string(body);
    // A filter on the command line or a skipped run can leave either time out, and Time() throws
    // for a name it does not hold.
    if (!reporter.Has(engine) || !reporter.Has(library)) continue;
    const double ratio = reporter.Time(library) / reporter.Time(engine);
    // The unrounded ratio is compared: 2.999 prints as 3.00 and still counts as below.
    if (ratio < 3.0) ++below;
    std::printf("%-8s %12.1f %12.1f %8.2f\n", BodyNames[static_cast<std::size_t>(body)], reporter.Time(engine),
                reporter.Time(library), ratio);
  }
  std::printf("(times in ns per call; ratio = library / engine; target at least 3)\n");
  // A missed target is only reported; the exit status stays 0.
  if (below > 0) std::printf("%d bodies below the target ratio\n", below);
  benchmark::Shutdown();
  return 0;
}
