// Every output of the chart computation for a table of births, against a recorded table.
//
// The recorded table pins the engine's results so that work on its speed cannot move them: a
// value may differ from the record by floating-point noise only, 1e-9 (degrees, AU, degrees per
// day, centuries) or 1e-12 of its size, and an unset value must stay unset.
//
// To record the table anew from the current code (only after a deliberate change of results):
//   NATAL_WRITE_CHART_GOLDEN=1 build/tests/astro_chart_regression_test
// writes tests/astro/chart_regression_golden.inc.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "astro/chart_driver.h"
#include "astro/chart_record.h"
#include "astro/no_value.h"
#include "astro/settings.h"
#include "tests/support/birth_of.h"

namespace astro {
namespace {

// How a birth is computed beside the common settings (Topocentric houses, speeds).
enum TVariant : int {
  Plain = 0,         // default settings
  Eclipses = 1,      // the eclipse objects marked too
  TopoBodies = 2,    // bodies seen from the birth place
  MeanGeometric = 3, // mean node, geometric positions
  NoDeltaT = 4,      // universal time for the series
  LocalEclipse = 5,  // eclipses visible at the birth place
};

struct TRegressionBirth {
  int32_t Year, Month, Day;
  double Time, Zone;           // D.MMSS hours
  double Latitude, Longitude;  // D.MMSS degrees
  int Variant;
};

// 1590 to 2400, latitudes -60 to +70, both hemispheres and both sides of Greenwich; the first
// lies before 1600, where Uranus and Neptune come from mean elements.
constexpr std::array<TRegressionBirth, 22> kBirths = {{
    {1590, 7, 4, 11.30, 1.0, 45.26, 12.20, Plain},
    {1605, 3, 21, 4.05, 0.0, 51.30, -0.07, Plain},
    {1650, 12, 31, 23.59, 1.0, 59.20, 18.03, TopoBodies},
    {1700, 6, 15, 12.0, -5.0, 42.21, -71.04, Plain},
    {1776, 7, 4, 17.10, -4.56, 39.57, -75.09, MeanGeometric},
    {1820, 1, 1, 0.0, 2.0, -33.55, 18.25, Plain},
    {1869, 10, 2, 7.30, 4.30, 21.38, 69.36, NoDeltaT},
    {1900, 2, 28, 20.20, 0.0, 70.0, 25.0, Plain},
    {1912, 2, 14, 6.15, 1.0, 52.30, 13.24, Eclipses},
    {1945, 6, 30, 23.05, -4.0, 40.42, -74.0, Plain},
    {1961, 5, 12, 12.0, 9.0, 35.41, 139.42, TopoBodies},
    {1978, 11, 3, 3.40, 1.0, 48.51, 2.21, Plain},
    {1993, 8, 21, 17.30, -3.0, -22.54, -43.12, LocalEclipse},
    {1999, 9, 9, 14.0, 0.0, 0.03, 10.0, Plain},
    {2005, 1, 9, 9.10, 10.0, -33.52, 151.12, Plain},
    {2017, 8, 21, 18.25, 0.0, 36.58, -87.0, Eclipses},
    {2021, 3, 28, 20.45, 3.0, 62.0, 37.37, MeanGeometric},
    {2040, 12, 1, 0.20, -6.0, 19.24, -99.08, Plain},
    {2100, 4, 17, 15.45, -10.0, -60.0, -150.3, Plain},
    {2200, 9, 30, 2.0, 5.30, 28.36, 77.12, TopoBodies},
    {2300, 11, 11, 11.11, 12.0, -41.17, 174.47, Plain},
    {2400, 1, 1, 6.0, -3.0, -54.48, -68.18, NoDeltaT},
}};

// Every output array of a chart, one after the other, in a fixed order.
std::vector<double> Outputs(const TChartData& c) {
  std::vector<double> v;
  const auto add = [&v](const auto& array) { v.insert(v.end(), array.begin(), array.end()); };
  v.push_back(c.T);
  add(c.Lon);
  add(c.LonNext);
  add(c.HelioLon);
  add(c.SiderealLon);
  add(c.SiderealLonNext);
  add(c.NodeLon);
  add(c.NodeLonNext);
  add(c.DeclLon);
  add(c.DeclLonNext);
  add(c.Decl);
  add(c.DeclNext);
  add(c.Lat);
  add(c.RA);
  add(c.Dist);
  add(c.HelioLat);
  add(c.HelioDist);
  add(c.Mundane);
  add(c.Speed);
  add(c.Altitude);
  add(c.Phase);
  add(c.PhaseNext);
  for (double x : {c.MoonTopoLon, c.MoonTopoLat, c.NegAyanamsa, c.PrevEclipseT, c.NextEclipseT}) v.push_back(x);
  return v;
}

constexpr std::size_t kOutputCount = 1 + 11 * ObjectCount + 10 * BodyCount + 5;

std::vector<double> ComputeOutputs(const TRegressionBirth& b) {
  SettingGuard<uint8_t> houses(HouseSystem, 0);
  SettingGuard<uint8_t> topocentric(Topocentric, b.Variant == TopoBodies ? 1 : 0);
  SettingGuard<uint8_t> meanNode(MeanNode, b.Variant == MeanGeometric ? 1 : 0);
  SettingGuard<uint8_t> apparent(ApparentPositions, b.Variant == MeanGeometric ? 0 : 1);
  SettingGuard<uint8_t> deltaT(DeltaTMode, b.Variant == NoDeltaT ? 0 : 1);
  SettingGuard<uint8_t> eclipseMode(EclipseMode, b.Variant == LocalEclipse ? 0 : 1);

  TChartData chart;
  chart.Birth = testkit::BirthOf(b);
  TObjectSet marks = DefaultObjectSet();
  if (b.Variant != Eclipses && b.Variant != LocalEclipse) {
    marks.Exclude(ObjPrevEclipse);
    marks.Exclude(ObjNextEclipse);
  }
  SetObjectMarks(chart, marks, {});
  CalcChart(chart, 0, 1);
  return Outputs(chart);
}

std::string GoldenPath() { return std::string(NATAL_SOURCE_DIR) + "/tests/astro/chart_regression_golden.inc"; }

void WriteGolden() {
  std::FILE* f = std::fopen(GoldenPath().c_str(), "w");
  ASSERT_NE(f, nullptr) << GoldenPath();
  std::fprintf(f, "// Recorded by chart_regression_test (NATAL_WRITE_CHART_GOLDEN=1): the outputs of each birth.\n");
  std::fprintf(f, "// clang-format off\n");
  for (const TRegressionBirth& b : kBirths) {
    const std::vector<double> v = ComputeOutputs(b);
    std::fprintf(f, "{{\n");
    for (std::size_t i = 0; i < v.size(); ++i) std::fprintf(f, "%.17g,%s", v[i], i % 6 == 5 ? "\n" : " ");
    std::fprintf(f, "\n}},\n");
  }
  std::fclose(f);
}

#if __has_include("chart_regression_golden.inc")
constexpr std::array<std::array<double, kOutputCount>, kBirths.size()> kGolden = {{
#include "chart_regression_golden.inc"
}};
constexpr bool kHaveGolden = true;
#else
constexpr std::array<std::array<double, kOutputCount>, kBirths.size()> kGolden{};
constexpr bool kHaveGolden = false;
#endif

// Floating-point noise: 1e-9 absolute or 1e-12 relative; angles may wrap at 360.
bool SameValue(double got, double want) {
  if (want == NoValue || got == NoValue) return got == want;
  const double d = std::fabs(got - want);
  if (d <= 1e-9 || d <= 1e-12 * std::fabs(want)) return true;
  return std::fabs(d - 360.0) <= 1e-9;
}

TEST(ChartRegression, EveryOutputMatchesTheRecordedTable) {
  if (std::getenv("NATAL_WRITE_CHART_GOLDEN") != nullptr) {
    WriteGolden();
    GTEST_SKIP() << "recorded " << GoldenPath();
  }
  ASSERT_TRUE(kHaveGolden) << "no recorded table; record it with NATAL_WRITE_CHART_GOLDEN=1";
  double worst = 0.0;
  std::size_t worstBirth = 0, worstOutput = 0;
  for (std::size_t k = 0; k < kBirths.size(); ++k) {
    const std::vector<double> got = ComputeOutputs(kBirths[k]);
    ASSERT_EQ(got.size(), kOutputCount);
    int sets = 0;
    for (std::size_t i = 0; i < kOutputCount; ++i) {
      const double want = kGolden[k][i];
      EXPECT_TRUE(SameValue(got[i], want)) << "birth " << k << " (" << kBirths[k].Year << "), output " << i
                                           << ": " << got[i] << " recorded " << want;
      if (want != NoValue && got[i] != NoValue) {
        const double d = std::fabs(got[i] - want);
        if (d > worst) {
          worst = d;
          worstBirth = k;
          worstOutput = i;
        }
        ++sets;
      }
    }
    EXPECT_GT(sets, 300) << "birth " << k;
  }
  std::printf("largest difference from the record: %.3g (birth %zu, output %zu)\n", worst, worstBirth, worstOutput);
}

// The table covers what it claims: eclipse moments found where marked, Moon speeds (9 to 17
// degrees a day: the topocentric Moon moves from about 10 to 16).
TEST(ChartRegression, RecordedTableCoversEclipsesAndSpeeds) {
  ASSERT_TRUE(kHaveGolden);
  const std::size_t speed = 1 + 11 * ObjectCount + 6 * BodyCount;
  const std::size_t prevEclipse = kOutputCount - 2;
  for (std::size_t k = 0; k < kBirths.size(); ++k) {
    const bool eclipses = kBirths[k].Variant == Eclipses || kBirths[k].Variant == LocalEclipse;
    EXPECT_EQ(kGolden[k][prevEclipse] != NoValue, eclipses) << k;
    EXPECT_GT(kGolden[k][speed + ObjMoon], 9.0) << k;
    EXPECT_LT(kGolden[k][speed + ObjMoon], 17.0) << k;
  }
}

}  // namespace
}  // namespace astro
