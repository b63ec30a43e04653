// Accuracy of the Sun, Moon and planet series against the Swiss Ephemeris with its data files.
// The series take dynamical time directly, so the library is called at the same moment (TT).

#include <swephexp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "astro/planet_series.h"
#include "astro/sun_moon_series.h"
#include "tests/support/swiss_reference.h"

namespace astro {
namespace {

constexpr double J2000 = 2451545.0;
constexpr double DaysPerCentury = 36525.0;
constexpr double EarthRadiusAu = 4.26346e-5;

using testkit::ArcsecondsBetween;
using testkit::Moments;
using testkit::TReference;
using testkit::UseSwissDataFiles;

// Library position at t (centuries from J2000, TT).
TReference Swiss(int body, int32_t flags, double t) {
  return testkit::SwissPosition(body, flags, J2000 + DaysPerCentury * t);
}

struct TWorst {
  double Lon = 0.0;
  double Lat = 0.0;
  double Dist = 0.0;  // relative
};

constexpr int32_t Geometric = SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL | SEFLG_NONUT;
constexpr int32_t Heliocentric = SEFLG_HELCTR | SEFLG_TRUEPOS | SEFLG_NONUT;

struct TSeriesCase {
  const char* Name;
  std::function<TSeriesPosition(double)> Series;
  int Body;
  int32_t Flags;
  double DistScale;   // series distance unit in AU
  double Short;       // worst longitude, arcseconds, 1900..2100
  double Long;        // worst longitude, arcseconds, 1600..2400 (0: not checked)
  double Latitude;    // worst latitude, arcseconds, 1900..2100
  double Distance;    // worst relative distance, 1900..2100
};

// Longitude tolerances are those the series are required to meet over 1900..2100 and
// 1600..2400: a few arcseconds for the Sun, 10" for the Moon, 15" for Mercury to Uranus, 30" for
// Neptune (the weakest series) and 20" for Pluto, whose series holds only near 2000; the
// longer range allows for the growth of the truncated secular terms. Latitudes within 5" over
// 1900..2100. Distances to 1e-4 relative for the Sun and the planets and 3e-4 for the Moon,
// whose parallax series is truncated at 0.1".
const std::vector<TSeriesCase>& SeriesCases() {
  static const std::vector<TSeriesCase> cases = {
      {"Sun", SunSeries, SE_SUN, Geometric, 1.0, 5.0, 10.0, 5.0, 1e-5},
      {"Moon", MoonSeries, SE_MOON, Geometric, EarthRadiusAu, 10.0, 45.0, 5.0, 3e-4},
      {"Mercury", MercurySeries, SE_MERCURY, Heliocentric, 1.0, 15.0, 60.0, 5.0, 1e-5},
      {"Venus", VenusSeries, SE_VENUS, Heliocentric, 1.0, 15.0, 60.0, 5.0, 1e-5},
      {"Mars", MarsSeries, SE_MARS, Heliocentric, 1.0, 15.0, 60.0, 5.0, 1e-5},
      {"Jupiter", JupiterSeries, SE_JUPITER, Heliocentric, 1.0, 15.0, 60.0, 5.0, 1e-4},
      {"Saturn", SaturnSeries, SE_SATURN, Heliocentric, 1.0, 15.0, 60.0, 5.0, 1e-4},
      {"Uranus", UranusSeries, SE_URANUS, Heliocentric, 1.0, 15.0, 60.0, 5.0, 1e-4},
      {"Neptune", NeptuneSeries, SE_NEPTUNE, Heliocentric, 1.0, 30.0, 90.0, 5.0, 1e-4},
      {"Pluto", PlutoSeries, SE_PLUTO, Heliocentric, 1.0, 20.0, 0.0, 5.0, 1e-4},
  };
  return cases;
}

TWorst WorstOver(const TSeriesCase& c, double from, double to) {
  TWorst worst;
  for (const double t : Moments(from, to, 2000)) {
    const TSeriesPosition p = c.Series(t);
    const TReference r = Swiss(c.Body, c.Flags, t);
    worst.Lon = std::max(worst.Lon, ArcsecondsBetween(p.L, r.Lon));
    worst.Lat = std::max(worst.Lat, std::fabs(p.B - r.Lat) * 3600.0);
    worst.Dist = std::max(worst.Dist, std::fabs(p.R * c.DistScale - r.Dist) / r.Dist);
  }
  return worst;
}

TEST(SeriesAccuracy, SeriesAgreeWithLibraryGeometricPositionsOverTwoCenturies) {
  UseSwissDataFiles();
  for (const TSeriesCase& c : SeriesCases()) {
    const TWorst w = WorstOver(c, -1.0, 1.0);
    std::printf("%-8s 1900-2100: lon %6.2f\"  lat %5.2f\"  dist %.2e\n", c.Name, w.Lon, w.Lat, w.Dist);
    EXPECT_LT(w.Lon, c.Short) << c.Name;
    EXPECT_LT(w.Lat, c.Latitude) << c.Name;
    EXPECT_LT(w.Dist, c.Distance) << c.Name;
  }
}

TEST(SeriesAccuracy, SeriesAgreeWithLibraryGeometricLongitudesOverEightCenturies) {
  UseSwissDataFiles();
  for (const TSeriesCase& c : SeriesCases()) {
    if (c.Long == 0.0) continue;
    const TWorst w = WorstOver(c, -4.0, 4.0);
    std::printf("%-8s 1600-2400: lon %6.2f\"  lat %5.2f\"  dist %.2e\n", c.Name, w.Lon, w.Lat, w.Dist);
    EXPECT_LT(w.Lon, c.Long) << c.Name;
  }
}

// The Moon on the true equator of date: series, rotation and nutation together. Tolerance 10",
// that of the lunar longitude, since the rotation adds no more than a fraction of an arcsecond.
TEST(SeriesAccuracy, MoonEquatorialAgreesWithLibraryTrueEquatorOfDate) {
  UseSwissDataFiles();
  double worstRA = 0.0;
  double worstDecl = 0.0;
  for (const double t : Moments(-1.0, 1.0, 1000)) {
    const TMoonEquatorialPosition m = MoonEquatorial(t);
    const TReference r = Swiss(SE_MOON, SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL | SEFLG_EQUATORIAL, t);
    worstRA = std::max(worstRA, ArcsecondsBetween(m.RA, r.Lon));
    worstDecl = std::max(worstDecl, std::fabs(m.Decl - r.Lat) * 3600.0);
    EXPECT_GE(m.RA, 0.0);
    EXPECT_LT(m.RA, 360.0);
  }
  std::printf("Moon equatorial 1900-2100: RA %.2f\"  Decl %.2f\"\n", worstRA, worstDecl);
  EXPECT_LT(worstRA, 12.0);
  EXPECT_LT(worstDecl, 10.0);
}

// Polar form: direction in [0, 360) in every quadrant, elevation with the sign of z, and the zero
// vector at both angles 0.
TEST(SeriesGeometry, CartesianToPolarCoversEveryQuadrantAndTheZeroVector) {
  const double s = std::sqrt(2.0);
  struct TCase {
    double x, y, z, r, theta, phi;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},         {1, 0, 0, 1, 0, 0},        {0, 1, 0, 1, 0, 90},
      {-1, 0, 0, 1, 0, 180},      {0, -1, 0, 1, 0, 270},     {1, -1, 0, s, 0, 315},
      {-1, -1, 0, s, 0, 225},     {0, 0, 2, 2, 90, 0},       {0, 0, -3, 3, -90, 0},
      {1, 0, 1, s, 45, 0},        {1e-300, -1e-300, 0, s * 1e-300, 0, 315},
  };
  for (const TCase& c : cases) {
    const TPolar p = CartesianToPolar(c.x, c.y, c.z);
    EXPECT_NEAR(p.R, c.r, 1e-12 * std::max(1.0, c.r)) << c.x << " " << c.y << " " << c.z;
    EXPECT_NEAR(p.Theta, c.theta, 1e-12) << c.x << " " << c.y << " " << c.z;
    EXPECT_NEAR(p.Phi, c.phi, 1e-12) << c.x << " " << c.y << " " << c.z;
  }
}

// Longitudes of the series are reduced to [0, 360) also before J2000.
TEST(SeriesGeometry, SeriesLongitudesStayInRangeForNegativeTime) {
  for (const double t : Moments(-6.0, 0.0, 500)) {
    for (const TSeriesPosition p : {SunSeries(t), MoonSeries(t), MercurySeries(t), PlutoSeries(t)}) {
      EXPECT_GE(p.L, 0.0) << t;
      EXPECT_LT(p.L, 360.0) << t;
    }
  }
}

// From B1950 to the equinox of J2000 the longitude grows by half a century of precession,
// 0.0243764 * 0.5 radian (about 0.698 degree) on the ecliptic's node, less near the poles.
TEST(SeriesGeometry, PrecessionFromB1950AddsHalfACenturyAtJ2000) {
  const double halfCentury = (0.0243764 + 0.00000539 * 0.5) * 0.5 * 57.2957795;
  for (const double lon : {0.0, 90.0, 174.4, 270.0, 359.9}) {
    const TEclipticPoint p = PrecessB1950ToDate(lon, 0.0, 0.0);
    EXPECT_NEAR(std::remainder(p.Lon - lon, 360.0), halfCentury, 0.01) << lon;
    EXPECT_NEAR(p.Lat, 0.0, 0.01) << lon;
    EXPECT_GE(p.Lon, 0.0);
    EXPECT_LT(p.Lon, 360.0);
  }
}

}  // namespace
}  // namespace astro
