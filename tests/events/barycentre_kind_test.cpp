// Kind 30: the mass centre of the solar system against the Swiss Ephemeris' barycentric Sun, the
// distance sub-modes and the waves, on samples of the test's own.

#include <swephexp.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "astro/chart_driver.h"
#include "astro/chart_record.h"
#include "astro/no_value.h"
#include "astro/real6.h"
#include "astro/settings.h"
#include "astro/tables.h"
#include "astro/time_scales.h"
#include "events/compact_chart.h"
#include "events/data_series.h"
#include "events/kind_barycentre.h"
#include "tests/support/eval_fixture.h"

namespace events {
namespace {

using astro::NoValue;
using astro::OneDay;

constexpr double kJulianDay1900 = 2415020.0;
constexpr double kDaysPerCentury = 36525.0;
constexpr double kSolarRadiusAu = SolarRadiusKm / AstronomicalUnitKm;

using testkit::TIndexSeries;

// The shared samples; an arithmetic fault of the arm reaches the test.
struct TBarycentreFixture : testkit::TEvalFixture {
  bool Run(const TSingleEvent& event, TDataSeries* series = nullptr) {
    return RunUnguarded(EvaluateBarycentre, event, series);
  }
};

TSingleEvent Kind30(uint8_t subMode, uint8_t chartNo = 0) {
  TSingleEvent e = TSingleEvent::OfKind(30);
  e.As<30>().Mode = subMode;
  e.As<30>().NEV2 = chartNo;
  return e;
}

// A chart at moment t (Greenwich, zone 0) with the bodies computed.
astro::TChartData ChartAt(double t) {
  astro::TChartData chart;
  chart.T = t;
  for (int i = 0; i < astro::BodyCount; ++i) chart.ObjectMarks[static_cast<std::size_t>(i)] = 1;
  astro::RecalcChart(chart, 1);
  return chart;
}

struct TSwissBarycentre {
  double Direction;  // of the mass centre seen from the Sun, degrees
  double Distance;   // projected onto the ecliptic, AU
  double Latitude;   // of the mass centre seen from the Sun, degrees
};

// The library's barycentric Sun at moment t (UT), turned into the mass centre seen from the Sun;
// fails the test unless the data files served.
TSwissBarycentre SwissBarycentre(double t) {
  swe_set_ephe_path(const_cast<char*>("/usr/share/libswe/ephe"));
  double xx[6] = {};
  char serr[AS_MAXCH] = {};
  const int32_t flags = SEFLG_SWIEPH | SEFLG_BARYCTR | SEFLG_TRUEPOS | SEFLG_NONUT;
  const int32_t ret = swe_calc_ut(kJulianDay1900 + kDaysPerCentury * t, SE_SUN, flags, xx, serr);
  EXPECT_GE(ret, 0) << serr;
  EXPECT_TRUE(ret & SEFLG_SWIEPH) << "library fell back from its data files: " << serr;
  const double lat = xx[1] * M_PI / 180.0;
  return {std::fmod(xx[0] + 180.0, 360.0), xx[2] * std::cos(lat), -xx[1]};
}

double ArcBetween(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

TEST(BarycentreKind, MassCentreAgreesWithTheLibrarysBarycentricSun) {
  // Moments from 1930 to 2060, irregularly spaced (centuries from 1900 January 0.5).
  const double moments[] = {0.3012, 0.4737, 0.6021, 0.7785, 0.8443, 0.9260, 1.0007, 1.0413, 1.1838, 1.2561, 1.5977};
  for (double t : moments) {
    TBarycentreFixture fx;
    fx.charts[1] = ChartAt(t);
    fx.charts[2] = ChartAt(t + fx.params.Step * OneDay);
    fx.params.T = t;
    const TSwissBarycentre swiss = SwissBarycentre(t);

    ASSERT_TRUE(fx.Run(Kind30(1)));
    const double distance = static_cast<double>(fx.out.Strength) * 2.0 * kSolarRadiusAu;
    // The masses leave out the Moon as a body of its own and everything beyond Pluto: 3e-5 AU.
    EXPECT_NEAR(distance, swiss.Distance, 3e-5) << "t " << t;

    // Sub-mode 2 maps the direction from Jupiter's heliocentric longitude onto [0, 1].
    ASSERT_TRUE(fx.Run(Kind30(2)));
    const double direction = fx.charts[1].HelioLon[5] + static_cast<double>(fx.out.Strength) * 360.0 - 180.0;
    // A mass centre near the Sun's centre has an ill-defined direction; beyond 0.002 AU: 0.5 degree.
    if (swiss.Distance > 0.002) {
      EXPECT_LT(ArcBetween(direction, swiss.Direction), 0.5) << "t " << t;
    }

    ASSERT_TRUE(fx.Run(Kind30(19)));
    const double q = distance / kSolarRadiusAu;
    EXPECT_NEAR(static_cast<double>(fx.out.Strength), q > 1.0 ? q - 1.0 : 0.0, 1e-9);

    ASSERT_TRUE(fx.Run(Kind30(18)));
    // Latitude of the mass centre above the ecliptic: the plane's tilt in the masses, 0.1 degree.
    EXPECT_NEAR(static_cast<double>(fx.out.Strength), swiss.Latitude, 0.1) << "t " << t;

    ASSERT_TRUE(fx.Run(Kind30(3)));
    // The mass centre moves some 1e-4 solar radii per day: well inside the mapped range.
    EXPECT_GT(fx.out.Strength, 0.0L);
    EXPECT_LT(fx.out.Strength, 1.0L);
  }
}

// Samples with every body at heliocentric distance 0 but those given.
void PlaceBodies(astro::TChartData& chart, const std::array<double, 10>& distances) {
  for (std::size_t i = 0; i < 10; ++i) {
    chart.HelioLon[i] = 40.0 + 33.0 * static_cast<double>(i);
    chart.HelioLat[i] = 0.0;
    chart.HelioDist[i] = distances[i];
  }
}

TEST(BarycentreKind, MassCentreSubModesOnPlacedBodies) {
  struct Case {
    uint8_t subMode;
    std::array<double, 10> distances;
    double strength;
    double tolerance;
  };
  const double jupiterOnly = 5.2 * static_cast<double>(astro::PlanetMasses[5] /
                                                       (1.0L + astro::PlanetMasses[1] + astro::PlanetMasses[2] +
                                                        astro::PlanetMasses[3] + astro::PlanetMasses[4] +
                                                        astro::PlanetMasses[5] + astro::PlanetMasses[6] +
                                                        astro::PlanetMasses[7] + astro::PlanetMasses[8] +
                                                        astro::PlanetMasses[9]));
  const Case cases[] = {
      // The mass centre in Jupiter's direction.
      {2, {0, 0, 0, 0, 0, 5.2, 0, 0, 0, 0}, 0.5, 1e-12},
      // Jupiter alone pulls it 1.07 solar radii out; the Earth alone leaves it inside the Sun.
      {1, {0, 0, 0, 0, 0, 5.2, 0, 0, 0, 0}, jupiterOnly / kSolarRadiusAu / 2.0, 1e-9},
      {19, {0, 0, 0, 0, 0, 5.2, 0, 0, 0, 0}, jupiterOnly / kSolarRadiusAu - 1.0, 1e-9},
      {19, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0, 0.0},
      // The Moon's entry is not a body of the sums.
      {1, {0, 30, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0, 0.0},
      // Samples that do not move: no motion, the middle of the range.
      {3, {1, 0, 0, 0, 0, 5.2, 9.5, 0, 0, 0}, 0.5, 1e-12},
      // No latitudes: direction 0.
      {18, {1, 0, 0, 0, 0, 5.2, 9.5, 0, 0, 0}, 0.0, 0.0},
      {20, {1, 0, 0, 0, 0, 5.2, 9.5, 0, 0, 0}, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    TBarycentreFixture fx;
    for (auto& chart : fx.charts) PlaceBodies(chart, c.distances);
    ASSERT_TRUE(fx.Run(Kind30(c.subMode))) << int(c.subMode);
    EXPECT_NEAR(static_cast<double>(fx.out.Strength), c.strength, c.tolerance) << int(c.subMode);
  }
}

TEST(BarycentreKind, MassCentreOnCompactSamplesAndChartNumberTwo) {
  TBarycentreFixture fx;
  const std::array<double, 10> distances = {0, 0, 0, 0, 0, 5.2, 0, 0, 0, 0};
  astro::TChartData placed;
  PlaceBodies(placed, distances);
  for (auto& sample : fx.compacts) {
    sample.HelioLon = astro::DoublesToReal6(placed.HelioLon);
    sample.HelioDist = astro::TenDoublesToReal6(placed.HelioDist);
  }
  ASSERT_TRUE(fx.Run(Kind30(2, 1)));
  EXPECT_NEAR(static_cast<double>(fx.out.Strength), 0.5, 1e-9);  // Real6 keeps 39 bits
  EXPECT_FALSE(fx.Run(Kind30(2, 2)));
}

TEST(BarycentreKind, DistanceSubModesAgainstTheMeanDistance) {
  struct Case {
    uint8_t subMode;
    uint8_t body;
    double now, before;  // multiples of the mean distance (geocentric) or semi-major axis
    bool occurs;
    double strength;
  };
  const Case cases[] = {
      {6, 4, 1.0, 1.0, true, 0.0},   {10, 4, 2.0, 1.0, true, -0.5}, {8, 4, 2.0, 1.0, true, -0.875},
      {7, 4, 1.0, 2.0, true, 0.75},  {9, 4, 1.0, 2.0, true, 0.875}, {11, 4, 1.0, 2.0, true, 0.5},
      {12, 5, 0.5, 1.0, true, 3.0},  {14, 5, 0.5, 1.0, true, 7.0},  {16, 5, 0.5, 1.0, true, 1.0},
      {13, 5, 1.0, 0.5, true, -3.0}, {15, 5, 1.0, 0.5, true, -7.0}, {17, 5, 1.0, 0.5, true, -1.0},
      {6, 10, 1.0, 1.0, false, 0.0}, {6, 4, 0.0, 1.0, false, 0.0},
  };
  for (const Case& c : cases) {
    TBarycentreFixture fx;
    if (c.body < 10) {
      const double mean = c.subMode >= 12 ? astro::SemiMajorAxes[c.body] : astro::MeanDistances[c.body];
      auto& at = c.subMode >= 12 ? fx.compacts[1].HelioDist : fx.compacts[1].Dist;
      auto& prev = c.subMode >= 12 ? fx.compacts[0].HelioDist : fx.compacts[0].Dist;
      at[c.body] = astro::NarrowReal6(c.now * mean);
      prev[c.body] = astro::NarrowReal6(c.before * mean);
    }
    TSingleEvent e = Kind30(c.subMode, 0);  // the chart number is not read
    e.As<30>().NEV8 = c.body;
    EXPECT_EQ(fx.Run(e), c.occurs) << int(c.subMode);
    // Real6 keeps the distances to 39 bits.
    EXPECT_NEAR(static_cast<double>(fx.out.Strength), c.strength, 1e-9) << int(c.subMode);
  }
  // A missing distance (no second date) is no occurrence.
  TBarycentreFixture fx;
  TSingleEvent e = Kind30(6);
  e.As<30>().NEV8 = 4;
  EXPECT_FALSE(fx.Run(e));
}

TEST(BarycentreKind, WavesOfTime) {
  struct Case {
    uint8_t subMode;
    uint8_t origin;
    double period, phase, base;
    double d1Days;  // D1 - T in days
    double strength;
  };
  const Case cases[] = {
      {4, 1, 1.0, 90.0, 2.0, 0.0, 1.0},   {4, 1, 1.0, 0.0, 2.0, 0.25, 1.0}, {4, 1, 1.0, 0.0, 2.0, 0.5, 0.0},
      {4, 1, 2.0, 0.0, 2.0, 1.5, -1.0},   {25, 1, 1.0, 90.0, 2.0, 0.0, 1.0}, {25, 1, 1.0, 45.0, 1.0, 0.0, 0.5},
      {4, 2, 1.0, 90.0, 2.0, 0.0, 0.0},   // no such time origin: Strength stays 0
  };
  for (const Case& c : cases) {
    const astro::SettingGuard<uint8_t> origin(astro::WaveTimeOrigin, c.origin);
    TBarycentreFixture fx;
    fx.params.T = 1.05;
    fx.params.D1 = fx.params.T + c.d1Days * OneDay;
    TSingleEvent e = Kind30(c.subMode);
    e.As<30>().NEV3 = c.period;
    e.As<30>().NEV4 = c.phase;
    e.As<30>().NEV9 = c.base;
    ASSERT_TRUE(fx.Run(e));
    // Moments in centuries carry some 1e-12 of a day: the phase to 1e-7 radian.
    EXPECT_NEAR(static_cast<double>(fx.out.Strength), c.strength, 1e-7) << int(c.subMode) << " " << c.d1Days;
  }
  // Origin 0 counts from the epoch of T: D1 of a quarter day after it.
  TBarycentreFixture fx;
  fx.params.D1 = 0.25 * OneDay;
  TSingleEvent e = Kind30(4);
  e.As<30>().NEV3 = 1.0;
  ASSERT_TRUE(fx.Run(e));
  EXPECT_NEAR(static_cast<double>(fx.out.Strength), 1.0, 1e-9);
}

TEST(BarycentreKind, SeriesWavesNeedASeries) {
  TSingleEvent e = Kind30(4);
  e.As<30>().NEV3 = -4.0;  // four positions per cycle
  TBarycentreFixture fx;
  TIndexSeries one(1), none(-1);
  ASSERT_TRUE(fx.Run(e, &one));
  EXPECT_NEAR(static_cast<double>(fx.out.Strength), 1.0, 1e-12);
  EXPECT_FALSE(fx.Run(e, &none));
  EXPECT_FALSE(fx.Run(e, nullptr));
}

TEST(BarycentreKind, SubModesWithoutAComputation) {
  TBarycentreFixture fx;
  ASSERT_TRUE(fx.Run(Kind30(0)));
  EXPECT_EQ(fx.out.Strength, 1.0L);
  for (const uint8_t subMode : std::array<uint8_t, 7>{5, 21, 22, 23, 24, 26, 255})
    EXPECT_FALSE(fx.Run(Kind30(subMode))) << int(subMode);
}

}  // namespace
}  // namespace events
