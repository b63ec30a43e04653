#include "events/compact_chart.h"

#include <cmath>

#include <gtest/gtest.h>

#include "astro/calculation_lock.h"
#include "astro/chart_driver.h"
#include "astro/no_value.h"
#include "astro/real6.h"
#include "astro/time_scales.h"
#include "tests/support/chart_slots.h"

namespace events {
namespace {

using astro::NoValue;
using astro::Real6NoValue;
using astro::WidenReal6;

template <std::size_t N>
void ExpectAllNoValue(const std::array<astro::Real6, N>& values, const char* what) {
  for (std::size_t i = 0; i < N; ++i) EXPECT_EQ(values[i], Real6NoValue) << what << "[" << i << "]";
}

TEST(CompactChart, ClearedSampleReadsNoValueEverywhere) {
  TCompactChart sample;
  sample.Category = 7;
  sample.Code = 3;
  sample.Lon[5] = astro::NarrowReal6(12.5);
  ClearCompactChart(sample);
  ExpectAllNoValue(sample.Lon, "Lon");
  ExpectAllNoValue(sample.HelioLon, "HelioLon");
  ExpectAllNoValue(sample.Decl, "Decl");  // objects 10..39 included
  ExpectAllNoValue(sample.Lat, "Lat");
  ExpectAllNoValue(sample.RA, "RA");
  ExpectAllNoValue(sample.Dist, "Dist");
  ExpectAllNoValue(sample.HelioDist, "HelioDist");
  ExpectAllNoValue(sample.HelioLat, "HelioLat");
  ExpectAllNoValue(sample.Mundane, "Mundane");
  for (double x : sample.Extra) EXPECT_EQ(x, NoValue);
  EXPECT_EQ(sample.Category, 0);
  EXPECT_EQ(sample.Code, 0);
  EXPECT_EQ(sample.Moment1, NoValue);
  EXPECT_EQ(sample.Moment2, NoValue);
  EXPECT_EQ(WidenReal6(sample.Decl[39]), NoValue);

  TCompactChart other;
  ClearCompactChartValues(other);
  EXPECT_EQ(other.Lon, sample.Lon);
  EXPECT_EQ(other.Mundane, sample.Mundane);
}

TEST(CompactChart, FilledSampleHoldsTheChartOfItsMoment) {
  astro::CalculationLock lock;
  const testkit::TChartSlots slots;
  const double moment = astro::DateToCenturies(1990, 12, 24, 12.0);
  astro::TBirthData place;  // latitude 0, longitude 0, zone 0
  astro::TChartData full;
  full.Birth = place;
  astro::SetObjectMarks(full, astro::DefaultObjectSet(), {});
  full.T = moment;
  astro::RecalcChart(full, 1, NoValue);

  TCompactChart sample;
  FillCompactChart(sample, place, full.ObjectMarks, moment);
  // Real6 keeps 39 fraction bits: a longitude below 360 is held within 360 * 2^-39 (7e-10).
  for (int i = 0; i < astro::ObjectCount; ++i) {
    const double expected = full.Lon[static_cast<std::size_t>(i)];
    const double got = WidenReal6(sample.Lon[static_cast<std::size_t>(i)]);
    if (expected == NoValue) EXPECT_EQ(got, NoValue) << i;
    else EXPECT_NEAR(got, expected, 1e-9) << i;
  }
  for (int i = 0; i < astro::BodyCount; ++i) {
    EXPECT_NEAR(WidenReal6(sample.HelioDist[static_cast<std::size_t>(i)]), full.HelioDist[static_cast<std::size_t>(i)],
                1e-9)
        << i;
    EXPECT_NEAR(WidenReal6(sample.Lat[static_cast<std::size_t>(i)]), full.Lat[static_cast<std::size_t>(i)], 1e-9) << i;
  }
  EXPECT_EQ(sample.Moment1, NoValue);
  EXPECT_EQ(sample.Extra[0], NoValue);
  ASSERT_NE(astro::Charts[4], nullptr);
  EXPECT_EQ(astro::Charts[4]->T, moment);
  // The slot holds the sample's moment as its birth date (zone 0): 24 December 1990, 12:00.
  EXPECT_EQ(astro::Charts[4]->Birth.Day, 24);
  EXPECT_EQ(astro::Charts[4]->Birth.Month, 12);
}

TEST(CompactChart, SunOnlyMarksLeaveThePlanetsAndCuspsMissing) {
  astro::CalculationLock lock;
  const testkit::TChartSlots slots;
  astro::TChartData marks;
  astro::SetObjectMarks(marks, {0}, {});
  TCompactChart sample;
  FillCompactChart(sample, astro::TBirthData{}, marks.ObjectMarks, astro::DateToCenturies(2001, 3, 4, 5.0));
  EXPECT_NE(WidenReal6(sample.Lon[0]), NoValue);
  // The Moon, the nodes and the apogee are computed with every chart; the planets and the
  // points that depend on marks are not.
  for (int i : {2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 18, 27, 29, 34, 35, 36, 37, 38, 39})
    EXPECT_EQ(WidenReal6(sample.Lon[static_cast<std::size_t>(i)]), NoValue) << i;
  for (int i = 2; i <= 9; ++i) EXPECT_EQ(WidenReal6(sample.HelioLon[static_cast<std::size_t>(i)]), NoValue) << i;
}

TEST(CompactChart, Real6KeepsALongitudeToOnePartIn2To39) {
  TCompactChart sample;
  sample.Lon[3] = astro::NarrowReal6(123.456789);
  EXPECT_LT(std::fabs(WidenReal6(sample.Lon[3]) - 123.456789), 123.456789 * std::ldexp(1.0, -39));
}

// A sample with heliocentric positions (distance, longitude, latitude) for some bodies.
TCompactChart Heliocentric(std::initializer_list<std::array<double, 4>> bodies) {
  TCompactChart s;
  ClearCompactChart(s);
  for (const auto& [body, r, lon, lat] : bodies) {
    const auto i = static_cast<std::size_t>(body);
    s.HelioDist[i] = astro::NarrowReal6(r);
    s.HelioLon[i] = astro::NarrowReal6(lon);
    s.HelioLat[i] = astro::NarrowReal6(lat);
  }
  return s;
}

TEST(CompactChart, SpatialAngleIsTheAngleAtTheSmallerBody) {
  // Exact geometry: the values are narrowed to Real6 (relative 2^-39), the angle is good to 1e-9.
  struct Case {
    TCompactChart sample;
    int a, b;
    double expected;
  } cases[] = {
      // Body 3 at (0, 1, 0), body 5 at (1, 0, 0): at body 3 the direction away from the Sun and
      // the direction to body 5 make 135 degrees.
      {Heliocentric({{5, 1.0, 0.0, 0.0}, {3, 1.0, 90.0, 0.0}}), 3, 5, 135.0},
      {Heliocentric({{5, 1.0, 0.0, 0.0}, {3, 1.0, 90.0, 0.0}}), 5, 3, 135.0},
      // Body 3 on the other side: the longitude difference exceeds 180, the angle is mirrored.
      {Heliocentric({{5, 1.0, 0.0, 0.0}, {3, 1.0, 270.0, 0.0}}), 3, 5, 225.0},
      // Body 2 at (1, 0, 0), body 4 at (1, sqrt 3, 0): at body 2 the direction to body 4 is at
      // right angles to the direction away from the Sun, on the side of smaller longitude.
      {Heliocentric({{2, 1.0, 0.0, 0.0}, {4, 2.0, 60.0, 0.0}}), 4, 2, 270.0},
      // Out of the ecliptic: body 1 at the pole (0, 0, 1), body 6 at (1, 0, 0).
      {Heliocentric({{6, 1.0, 0.0, 0.0}, {1, 1.0, 0.0, 90.0}}), 1, 6, 135.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(SpatialAngle(c.a, c.b, c.sample), c.expected, 1e-9) << c.a << "," << c.b;
}

TEST(CompactChart, SpatialAngleOfCollinearOrMissingPositionsIsNoValue) {
  struct Case {
    const char* what;
    TCompactChart sample;
    int a, b;
  } cases[] = {
      {"same direction", Heliocentric({{5, 2.0, 40.0, 1.0}, {3, 1.0, 40.0, 1.0}}), 3, 5},
      {"opposite directions", Heliocentric({{5, 2.0, 40.0, 0.0}, {3, 1.0, 220.0, 0.0}}), 3, 5},
      {"same place", Heliocentric({{5, 1.5, 40.0, 0.0}, {3, 1.5, 40.0, 0.0}}), 3, 5},
      {"body at the Sun", Heliocentric({{5, 0.0, 40.0, 0.0}, {3, 1.0, 100.0, 0.0}}), 3, 5},
      {"missing distance", Heliocentric({{5, 1.0, 40.0, 0.0}}), 3, 5},
      {"body outside 0..9", Heliocentric({{5, 1.0, 40.0, 0.0}, {3, 1.0, 100.0, 0.0}}), 3, 12},
      {"negative body", Heliocentric({{5, 1.0, 40.0, 0.0}, {3, 1.0, 100.0, 0.0}}), -1, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(SpatialAngle(c.a, c.b, c.sample), NoValue) << c.what;
}

}  // namespace
}  // namespace events
