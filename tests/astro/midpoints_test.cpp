// Midpoints, B1950 conversions, the weekday, closest approaches and single chart values.

#include "astro/midpoints.h"

#include <gtest/gtest.h>

#include <optional>

#include "astro/angles.h"
#include "astro/b1950.h"
#include "astro/body_values.h"
#include "astro/chart_driver.h"
#include "astro/chart_record.h"
#include "astro/closest_approach.h"
#include "astro/settings.h"
#include "astro/time_scales.h"
#include "astro/weekday.h"

namespace astro {
namespace {

TEST(Midpoint, NearerMidpointAndItsHarmonics) {
  struct Case {
    int n;
    double a, b, expected;
  };
  const Case cases[] = {
      {1, 350.0, 10.0, 0.0},    {1, 10.0, 350.0, 0.0}, {1, 10.0, 20.0, 15.0},
      {1, 100.0, 280.0, 190.0},  // equal arcs: m - a = 90 keeps the mean
      {1, 300.0, 40.0, 350.0},  {2, 350.0, 10.0, 0.0}, {3, 10.0, 20.0, 45.0},
      {4, 170.0, 250.0, 120.0}, {1, 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const double m = c.n == 1 ? Midpoint(c.a, c.b) : HarmonicMidpoint(c.n, c.a, c.b);
    EXPECT_NEAR(m, c.expected, 1e-12) << c.n << " " << c.a << " " << c.b;
  }
  EXPECT_EQ(HarmonicMidpoint(1, 100.0, 280.0), Midpoint(100.0, 280.0));
}

TEST(B1950, ConversionsOfEclipticPoints) {
  EXPECT_NEAR(EclipticToEquatorialB1950(90.0), 90.0, 1e-12);
  EXPECT_NEAR(EquatorialToEclipticB1950(270.0), 270.0, 1e-12);
  EXPECT_NEAR(EclipticToEquatorialB1950(0.0), 0.0, 1e-12);
  // tan RA = tan lon cos eps: 45 degrees of longitude lie at RA 42.53442.
  EXPECT_NEAR(EclipticToEquatorialB1950(45.0), 42.53442, 1e-5);
  for (double lon = 0.5; lon < 360.0; lon += 36.5) {
    const double ra = EclipticToEquatorialB1950(lon);
    EXPECT_GE(ra, 0.0);
    EXPECT_LT(ra, 360.0);
    EXPECT_NEAR(EquatorialToEclipticB1950(ra), lon, 1e-9) << lon;
  }
  EXPECT_NEAR(EquatorialToEclipticB1950(EclipticToEquatorialB1950(37.0)), 37.0, 1e-12);
}

TEST(IsoWeekday, ReadsTheNumbersAsAProlepticGregorianDate) {
  struct Case {
    int year, month, day;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {2000, 1, 3, 1},   {2000, 1, 2, 7},   {2000, 1, 1, 6},   {2024, 2, 29, 4}, {1900, 3, 1, 4},
      {1, 1, 1, 1},      // the stand-in date of a missing moment: a Monday
      {1582, 10, 4, 1},  // as numbers of the Gregorian calendar, not the Julian Thursday
      {1582, 10, 15, 5}, {9999, 12, 31, 5}, {1600, 2, 29, 2},
      // not Gregorian dates, or years outside 1..9999: no weekday
      {1500, 2, 29, std::nullopt},  // a Julian leap day only
      {1900, 2, 29, std::nullopt}, {2001, 2, 29, std::nullopt}, {2001, 4, 31, std::nullopt},
      {2001, 13, 1, std::nullopt}, {2001, 0, 1, std::nullopt},  {2000, 1, 0, std::nullopt},
      {0, 1, 1, std::nullopt},      {-1, 12, 31, std::nullopt}, {10000, 1, 1, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsoWeekday(c.year, c.month, c.day), c.expected) << c.year << "-" << c.month << "-" << c.day;
}

TEST(IsoWeekday, AdvancesOneDayAtATimeOverFourCenturies) {
  // 1601-01-01 was a Monday; 146097 days (400 Gregorian years) later the cycle closes.
  int expected = 1;
  int count = 0;
  for (int y = 1601; y <= 2000; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d) {
        const std::optional<int> w = IsoWeekday(y, m, d);
        if (!w) continue;
        ASSERT_EQ(*w, expected) << y << "-" << m << "-" << d;
        expected = expected % 7 + 1;
        ++count;
      }
  EXPECT_EQ(count, 146097);
}

TEST(SphericalDistance, AngleFromLongitudeAndLatitudeDifferences) {
  struct Case {
    double a, b, expected, tolerance;
  };
  const Case cases[] = {
      {0.0, 0.0, 0.0, 1e-12},     {180.0, 0.0, 180.0, 1e-12}, {3.0, 4.0, 4.99854, 5e-6},
      {-3.0, 4.0, 4.99854, 5e-6}, {90.0, 45.0, 90.0, 1e-9},   {0.0, -30.0, 30.0, 1e-9},
  };
  for (const Case& c : cases) EXPECT_NEAR(SphericalDistance(c.a, c.b), c.expected, c.tolerance) << c.a << " " << c.b;
}

TEST(ClosestApproach, ConjunctionBetweenTwoSamples) {
  // The line from 3 to -3 passes 0; the nearest of the 50 steps is 3 - 6 * 24/49 = 0.0612.
  double best = -1.0;
  EXPECT_TRUE(FindParallel(best, 3.0, 0.0, 0.0, -3.0, 0.0, 1.0, 0.5, 10.0));
  EXPECT_NEAR(best, 3.0 - 6.0 * 24.0 / 49.0, 1e-9);  // the arc tangent of small angles
  EXPECT_NEAR(best, 0.0612, 5e-5);
  // Closest 0.0612 but an orb of 0.05: found, not below the orb.
  EXPECT_FALSE(FindParallel(best, 3.0, 0.0, 0.0, -3.0, 0.0, 1.0, 0.05, 10.0));
  EXPECT_NEAR(best, 0.0612, 5e-5);
  // A sample beyond the limit: false at once, best untouched.
  best = -1.0;
  EXPECT_FALSE(FindParallel(best, 12.0, 0.0, 0.0, -3.0, 0.0, 1.0, 0.5, 10.0));
  EXPECT_EQ(best, -1.0);
  // Both samples on the same side: the closer end, at most the limit.
  EXPECT_TRUE(FindParallel(best, 2.0, 1.0, 0.0, 0.3, 0.0, 1.0, 0.5, 10.0));
  EXPECT_NEAR(best, 0.3, 1e-12);
  // Equal sample moments take the first sample's values.
  EXPECT_FALSE(FindParallel(best, 2.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0.5, 10.0));
  EXPECT_NEAR(best, 2.0, 1e-12);
}

TEST(ClosestApproach, OppositionBetweenTwoSamples) {
  double best = -1.0;
  // 170 degrees apart at both moments, limit 5: false at once.
  EXPECT_FALSE(FindContraParallel(best, 10.0, 180.0, 0.0, 0.0, 0.0, 20.0, 190.0, 0.0, 0.0, 1.0, 1.0, 5.0));
  EXPECT_EQ(best, -1.0);
  // From 177 to 183 degrees apart: exact opposition halfway, the nearest step 0.0612 from it.
  EXPECT_TRUE(FindContraParallel(best, 0.0, 177.0, 0.0, 0.0, 0.0, 0.0, 183.0, 0.0, 0.0, 1.0, 0.5, 5.0));
  EXPECT_NEAR(best, 0.0612, 5e-5);
  // Latitudes keep the bodies off exact opposition: 2 degrees at the closest (the nearest step
  // lies 0.04 degree of longitude from it).
  EXPECT_FALSE(FindContraParallel(best, 0.0, 178.0, 1.0, -1.0, 0.0, 0.0, 182.0, 1.0, -1.0, 1.0, 0.5, 5.0));
  EXPECT_NEAR(best, 2.0, 1e-3);
}

class BodyValues : public ::testing::Test {
 protected:
  void SetUp() override { AllocateCharts(); }
};

TEST_F(BodyValues, ComputeOneObjectInTheScratchChart) {
  const double t = DateToCenturies(1985, 3, 10, 6.5);
  TChartData reference;
  reference.T = t;
  reference.Birth.Latitude = 51.3000;
  reference.Birth.Longitude = -0.0730;
  reference.ObjectMarks.fill(0);
  reference.ObjectMarks[ObjMars] = 1;
  RecalcChart(reference, 1);
  const double longitude = -(7.0 + 30.0 / 60.0) / 60.0, latitude = 51.5;
  for (int kind = 0; kind <= 10; ++kind)
    EXPECT_EQ(BodyValueAt(ObjMars, kind, t, longitude, latitude), GetChartValue(reference, kind, ObjMars)) << kind;
  EXPECT_EQ(BodySiderealAt(ObjMars, t, longitude, latitude), reference.SiderealLon[ObjMars]);

  const TChartData& scratch = *Charts[5];
  EXPECT_EQ(scratch.T, t);
  EXPECT_EQ(scratch.Birth.Zone, 0.0);
  EXPECT_EQ(scratch.ObjectMarks[ObjMars], 1);
  EXPECT_EQ(scratch.ObjectMarks[ObjSun], 0);
  EXPECT_EQ(scratch.Birth.Year, 1985);  // birth data from T

  // A cusp needs its houses; an unknown kind or object gives NoValue.
  EXPECT_NE(BodyValueAt(ObjMidheaven, 0, t, longitude, latitude), NoValue);
  EXPECT_EQ(BodyValueAt(ObjMars, 11, t, longitude, latitude), NoValue);
  EXPECT_EQ(BodyValueAt(40, 0, t, longitude, latitude), NoValue);
  EXPECT_EQ(BodyValueAt(-1, 0, t, longitude, latitude), NoValue);
  EXPECT_EQ(BodySiderealAt(40, t, longitude, latitude), NoValue);
}

}  // namespace
}  // namespace astro
