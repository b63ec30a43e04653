/*
 * Tests the degree trigonometry, the ecliptic to equatorial rotation, the topocentric shift and
 * the power weight. Expected values come from known angles, from a separate vector calculation and
 * from the Swiss Ephemeris. Where the rotation is checked, both sides take the obliquity from
 * TrueObliquity for the same t, so a difference there comes from the rotation alone.
 */
#include "astro/coordinates.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <array>
#include <cmath>
#include <numbers>

#include "astro/checked_math.h"
#include "astro/sidereal_time.h"
#include "astro/time_scales.h"

namespace astro {
namespace {

constexpr double kPi = std::numbers::pi;

// Length of the shorter arc between two angles, so that values on either side of 0 compare as
// close: 359.9 and 0.1 differ by 359.8, which gives 0.2.
double Gap(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::fmin(d, 360.0 - d);
}

TEST(DegreeTrigonometry, ArcTan2DegPlacesTheDirectionInItsQuadrant) {
  struct Case {
    double y, x, expected;
  };
  // The zero vector gives 90, unlike std::atan2, which returns 0 for it. A y of -0.0 with positive
  // x must give 0, not 360.
  const Case cases[] = {
      {0, -1, 180}, {-1, 0, 270}, {0, 0, 90}, {1, 0, 90}, {0, 1, 0},      {1, 1, 45},
      {1, -1, 135}, {-1, -1, 225}, {-1, 1, 315}, {-0.0, 1, 0}, {std::sqrt(3.0), 1, 60},
  };
  for (const Case& c : cases) EXPECT_NEAR(ArcTan2Deg(c.y, c.x), c.expected, 1e-12) << c.y << ", " << c.x;
}

TEST(DegreeTrigonometry, GuardedInverseFunctions) {
  // Exact equality is asked at the points where an arctangent form would divide by zero: sqrt(1 -
  // x * x) vanishes at 1 and -1 for the arcsine, x itself at 0 for the arccosine.
  EXPECT_EQ(ArcSinSafe(1.0), kPi / 2);
  EXPECT_EQ(ArcSinSafe(-1.0), -kPi / 2);
  EXPECT_EQ(ArcCosSafe(0.0), kPi / 2);
  struct Case {
    double x, asin, acos;
  };
  const Case cases[] = {{0.5, kPi / 6, kPi / 3}, {-0.5, -kPi / 6, 2 * kPi / 3}, {0.0, 0.0, kPi / 2},
                        {1.0, kPi / 2, 0.0},      {-1.0, -kPi / 2, kPi},          {0.999999, std::asin(0.999999), std::acos(0.999999)}};
  for (const Case& c : cases) {
    EXPECT_NEAR(ArcSinSafe(c.x), c.asin, 1e-12) << c.x;
    EXPECT_NEAR(ArcCosSafe(c.x), c.acos, 1e-12) << c.x;
  }
  // Beyond [-1, 1] the square root faults.
  for (double x : {1.0000001, -2.0}) {
    EXPECT_THROW(ArcSinSafe(x), TArithmeticFault) << x;
    EXPECT_THROW(ArcCosSafe(x), TArithmeticFault) << x;
  }
  EXPECT_NEAR(SinDeg(30.0), 0.5, 1e-15);
  EXPECT_NEAR(CosDeg(60.0), 0.5, 1e-15);
}

TEST(EclipticToEquatorial, GivesTheCardinalPoints) {
  const double t = 0.8;
  const double eps = TrueObliquity(t);
  struct Case {
    double lon, lat, ra, decl;
  };
  // The last case is the ecliptic pole, which lies at right ascension 270 and eps short of the
  // celestial pole. Right ascension is compared without Gap, so longitude 0 must come out near 0
  // and not just below 360.
  const Case cases[] = {{0, 0, 0, 0}, {90, 0, 90, eps}, {180, 0, 180, 0}, {270, 0, 270, -eps}, {0, 90, 270, 90 - eps}};
  for (const Case& c : cases) {
    const TEquatorial eq = EclipticToEquatorial(c.lon, c.lat, t);
    EXPECT_NEAR(eq.RA, c.ra, 1e-9) << c.lon << ", " << c.lat;
    EXPECT_NEAR(eq.Decl, c.decl, 1e-9) << c.lon << ", " << c.lat;
  }
}

TEST(EclipticToEquatorial, AgreesWithTheLibrarysRotation) {
  const double t = 1.2;
  const double eps = TrueObliquity(t);
  for (double lon = 0.0; lon < 360.0; lon += 17.0) {
    for (double lat : {-60.0, -5.2, 0.0, 3.3, 45.0, 89.0}) {
      double ecliptic[3] = {lon, lat, 1.0}, equatorial[3] = {};
      // The sign of the obliquity selects the direction: negative turns ecliptic into equatorial
      // coordinates, positive the reverse.
      swe_cotrans(ecliptic, equatorial, -eps);
      const TEquatorial eq = EclipticToEquatorial(lon, lat, t);
      EXPECT_LT(Gap(eq.RA, equatorial[0]), 1e-9) << lon << ", " << lat;  // rounding of the rotation
      EXPECT_NEAR(eq.Decl, equatorial[1], 1e-9) << lon << ", " << lat;
      EXPECT_GE(eq.RA, 0.0);
      EXPECT_LT(eq.RA, 360.0);
    }
  }
}

// The parallax shift of a body from a spherical Earth, by subtracting the observer's position
// vector from the body's in ecliptic coordinates; the body's distance in Earth radii is
// 1 / sin p for the horizontal parallax p = 0.00244277 deg / dist.
TEcliptic ShiftedByVectors(double lon, double lat, double phi, double geoLon, double t, double dist) {
  // At the Moon's 0.00257 AU the parallax is about 0.9505 degree and r about 60.3. The observer's
  // vector below has length 1 in the same unit.
  const double r = 1.0 / std::sin(0.00244277 / dist * kPi / 180.0);
  const double d2r = kPi / 180.0;
  // Sidereal time is in hours; 15 degrees an hour turns it into the right ascension of the
  // observer's meridian.
  const double theta = 15.0 * LocalSiderealTime(t, geoLon) * d2r;
  const double eps = TrueObliquity(t) * d2r;
  const double ph = phi * d2r;
  const std::array<double, 3> body = {r * std::cos(lat * d2r) * std::cos(lon * d2r),
                                      r * std::cos(lat * d2r) * std::sin(lon * d2r), r * std::sin(lat * d2r)};
  const double ex = std::cos(ph) * std::cos(theta), ey = std::cos(ph) * std::sin(theta), ez = std::sin(ph);
  // The observer is first placed in equatorial axes, then turned about the x axis by the
  // obliquity; the subtraction is valid only once both vectors share the ecliptic axes.
  const std::array<double, 3> observer = {ex, std::cos(eps) * ey + std::sin(eps) * ez,
                                          -std::sin(eps) * ey + std::cos(eps) * ez};
  const double x = body[0] - observer[0], y = body[1] - observer[1], z = body[2] - observer[2];
  double l = std::atan2(y, x) / d2r;
  // atan2 returns -180 to 180, while the longitude under test lies in [0, 360).
  if (l < 0) l += 360.0;
  return {l, std::atan2(z, std::hypot(x, y)) / d2r};
}

TEST(TopocentricEcliptic, ShiftsByTheParallaxOfASphericalEarth) {
  struct Case {
    double lon, lat, phi, geoLon, t, dist;
  };
  const Case cases[] = {
      {10.0, 5.0, 52.5, 13.4, 0.6136, 0.00257},   // the Moon from Berlin
      {200.0, -4.9, -33.9, 151.2, 1.05, 0.00242},  // the Moon from Sydney
      {123.4, 1.2, 0.0, -74.0, 0.95, 0.0027},      // on the equator
      {300.0, 0.0, 78.0, 15.6, 1.2, 1.0},          // the Sun from far north
  };
  for (const Case& c : cases) {
    const TEcliptic topo = TopocentricEcliptic(c.lon, c.lat, c.phi, c.geoLon, c.t, c.dist);
    const TEcliptic expected = ShiftedByVectors(c.lon, c.lat, c.phi, c.geoLon, c.t, c.dist);
    EXPECT_LT(Gap(topo.Lon, expected.Lon), 1e-9) << c.lon;  // degrees: rounding only
    EXPECT_NEAR(topo.Lat, expected.Lat, 1e-9) << c.lon;
    EXPECT_GE(topo.Lon, 0.0);
    EXPECT_LT(topo.Lon, 360.0);
  }
  // Parallax grows as 1 / dist, so distance 0 has no finite shift and must fault instead of
  // returning a NaN.
  EXPECT_THROW(TopocentricEcliptic(10, 5, 52.5, 13.4, 0.6, 0.0), TArithmeticFault);  // distance 0
}

// The library's topocentric Moon (on an ellipsoid, with apparent sidereal time) bounds the
// model's error: the flattening moves the Moon by at most about 25 arcseconds.
TEST(TopocentricEcliptic, StaysNearTheLibrarysTopocentricMoon) {
  swe_set_ephe_path("/usr/share/libswe/ephe/");
  struct Place {
    double phi, geoLon;
  };
  const Place places[] = {{52.5, 13.4}, {-33.9, 151.2}, {0.0, -74.0}, {64.1, -21.9}};
  for (const Place& p : places) {
    // A step of 0.0137 century is about 500 days, so the 15 moments from 1990 on meet the Moon at
    // varied longitudes and hour angles.
    for (double t = 0.9; t < 1.1; t += 0.0137) {
      // t counts Julian centuries from JD 2415020.0; t = 1 gives 2451545.0, the epoch J2000.
      const double jdUt = 2415020.0 + 36525.0 * t;
      double geo[6] = {}, topo[6] = {};
      char message[AS_MAXCH] = {};
      ASSERT_GE(swe_calc_ut(jdUt, SE_MOON, SEFLG_SWIEPH, geo, message), 0) << message;
      // The library keeps this place as global state and needs it before a call with
      // SEFLG_TOPOCTR. It takes longitude before latitude, the reverse of TopocentricEcliptic.
      swe_set_topo(p.geoLon, p.phi, 0.0);
      ASSERT_GE(swe_calc_ut(jdUt, SE_MOON, SEFLG_SWIEPH | SEFLG_TOPOCTR, topo, message), 0) << message;
      // The library's own geocentric longitude, latitude and distance go in, so the comparison
      // measures the parallax model and not a difference between two lunar theories.
      const TEcliptic ours = TopocentricEcliptic(geo[0], geo[1], p.phi, p.geoLon, t, geo[2]);
      EXPECT_LT(Gap(ours.Lon, topo[0]) * 3600.0, 25.0) << p.phi << ", " << p.geoLon << " T " << t;
      EXPECT_LT(std::fabs(ours.Lat - topo[1]) * 3600.0, 25.0) << p.phi << ", " << p.geoLon << " T " << t;
    }
  }
}

TEST(PowerWeight, IsSignedAndPeaksAtRightAngles) {
  struct Case {
    double x, a, expected;
  };
  // The expected values follow |sin x| to the power 2a, with the sign of sin x: 45 with a = 1
  // gives 0.5, and 135 with a = 2 gives 0.25. An exponent of 0 leaves the bare sign, as at 200,
  // and the negative exponent at 30 gives 1 rather than 0.25 to the power -1, which is 4.
  const Case cases[] = {
      {90, 2, 1},   {270, 2, -1},  {45, 1, 0.5},  {200, 0, -1}, {0, 1, 0},     {180, 1, 0},
      {135, 2, 0.25}, {-90, 1, -1}, {450, 1, 1},  {30, -1, 1},  {315, 0.5, -std::sqrt(0.5)},
  };
  for (const Case& c : cases) EXPECT_NEAR(PowerWeight(c.x, c.a), c.expected, 1e-12) << c.x << ", " << c.a;
  // The same weight a quarter turn on, following the cosine: the peak is at 0, the zero at 90 and
  // the negative peak at 180.
  EXPECT_NEAR(PowerWeight90(0, 1), 1.0, 1e-12);
  EXPECT_NEAR(PowerWeight90(90, 1), 0.0, 1e-12);
  EXPECT_NEAR(PowerWeight90(180, 2), -1.0, 1e-12);
}

}  // namespace
}  // namespace astro
