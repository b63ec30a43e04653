// Apparent geocentric positions of the Sun, the Moon and the planets against the Swiss Ephemeris
// with its data files, the switches that change them, the order dependency on LastSun and the
// mean-element method of Uranus and Neptune.
//
// The library is asked for the dynamical time the engine itself uses (T plus its own Delta-T), so
// that differences between Delta-T models do not enter the comparison.

#include <swephexp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "astro/apparent_positions.h"
#include "astro/chart_record.h"
#include "astro/checked_math.h"
#include "astro/mean_elements.h"
#include "astro/no_value.h"
#include "astro/planet_series.h"
#include "astro/settings.h"
#include "astro/time_scales.h"
#include "tests/support/swiss_reference.h"

namespace astro {
namespace {

constexpr double Jd1900 = 2415020.0;
constexpr double DaysPerCentury = 36525.0;

using testkit::ArcsecondsBetween;
using testkit::Moments;
using testkit::TReference;
using testkit::UseSwissDataFiles;

// Library position at dynamical time td (centuries from 1900 January 0.5).
TReference Swiss(int body, int32_t flags, double td) {
  return testkit::SwissPosition(body, flags, Jd1900 + DaysPerCentury * td);
}

int SwissBody(int body) {
  static const int numbers[10] = {SE_SUN,     SE_MOON,   SE_MERCURY, SE_VENUS,   SE_MARS,
                                  SE_JUPITER, SE_SATURN, SE_URANUS,  SE_NEPTUNE, SE_PLUTO};
  return numbers[body];
}

// One body's position of date at T: Lon, Lat, Dist, RA, Decl. The Sun is computed first, as the
// chart driver does.
struct TComputed {
  double Lon, Lat, Dist, RA, Decl;
};
TComputed Compute(int body, double t) {
  const TSunPosition sun = SunPosition(t);
  if (body == ObjSun) return {sun.Lon, sun.Lat, sun.Dist, sun.RA, sun.Decl};
  if (body == ObjMoon) {
    const TMoonPosition m = MoonPosition(t);
    return {m.Lon, m.Lat, m.Dist, m.RA, m.Decl};
  }
  const TPlanetPosition p = PlanetPosition(body, t);
  return {p.Lon, p.Lat, p.Dist, p.RA, p.Decl};
}

struct TWorst {
  double Lon = 0.0, Lat = 0.0, Dist = 0.0, RA = 0.0, Decl = 0.0;
};

TWorst WorstOver(int body, double from, double to) {
  TWorst w;
  for (const double t : Moments(from, to, 1000)) {
    const TComputed c = Compute(body, t);
    const double td = ApplyDeltaT(t);
    const TReference ecl = Swiss(SwissBody(body), 0, td);
    const TReference equ = Swiss(SwissBody(body), SEFLG_EQUATORIAL, td);
    w.Lon = std::max(w.Lon, ArcsecondsBetween(c.Lon, ecl.Lon));
    w.Lat = std::max(w.Lat, std::fabs(c.Lat - ecl.Lat) * 3600.0);
    w.Dist = std::max(w.Dist, std::fabs(c.Dist - ecl.Dist) / ecl.Dist);
    w.RA = std::max(w.RA, ArcsecondsBetween(c.RA, equ.Lon));
    w.Decl = std::max(w.Decl, std::fabs(c.Decl - equ.Lat) * 3600.0);
  }
  return w;
}

struct TBodyCase {
  int Body;
  const char* Name;
  double Short;     // worst longitude, arcseconds, 1900..2100
  double Long;      // worst longitude, arcseconds, 1600..2400; 0 where the series does not hold
  double Distance;  // worst relative distance
};

// Longitude tolerances are the accuracy the engine is required to reach: the series errors plus
// the simplified aberration, the five-term nutation and the older obliquity formula. Neptune's
// series is the weakest, Pluto's holds only near 2000. Latitudes within 5" (1900..2100) for all.
// Distances: the Sun's is the series distance (1e-5 relative); the Moon's parallax series is
// truncated (3e-4); a planet's is the length of its light-time and aberration corrected vector,
// which the aberration term stretches by up to v/c, about 1e-4, beyond the library's light-time
// distance (2e-4).
const std::vector<TBodyCase> BodyCases = {
    {ObjSun, "Sun", 5.0, 10.0, 1e-5},        {ObjMoon, "Moon", 10.0, 45.0, 3e-4},
    {ObjMercury, "Mercury", 15.0, 60.0, 2e-4}, {ObjVenus, "Venus", 15.0, 60.0, 2e-4},
    {ObjMars, "Mars", 15.0, 60.0, 2e-4},       {ObjJupiter, "Jupiter", 15.0, 60.0, 2e-4},
    {ObjSaturn, "Saturn", 15.0, 60.0, 2e-4},   {ObjUranus, "Uranus", 15.0, 60.0, 2e-4},
    {ObjNeptune, "Neptune", 30.0, 90.0, 2e-4}, {ObjPluto, "Pluto", 20.0, 0.0, 2e-4},
};

TEST(ApparentPositions, AgreeWithLibraryApparentPositionsOfDate1900To2100) {
  UseSwissDataFiles();
  SettingGuard deltaT(DeltaTMode, uint8_t{1});
  SettingGuard apparent(ApparentPositions, uint8_t{1});
  for (const TBodyCase& c : BodyCases) {
    const TWorst w = WorstOver(c.Body, 0.0, 2.0);
    std::printf("%-8s 1900-2100: lon %6.2f\" lat %5.2f\" RA %6.2f\" decl %5.2f\" dist %.2e\n", c.Name, w.Lon, w.Lat,
                w.RA, w.Decl, w.Dist);
    EXPECT_LT(w.Lon, c.Short) << c.Name;
    EXPECT_LT(w.Lat, 5.0) << c.Name;
    EXPECT_LT(w.Dist, c.Distance) << c.Name;
    // RA and Decl carry the same errors turned onto the equator (RA by up to 1/cos(Decl)).
    EXPECT_LT(w.RA, 1.3 * c.Short) << c.Name;
    EXPECT_LT(w.Decl, c.Short) << c.Name;
  }
}

TEST(ApparentPositions, AgreeWithLibraryApparentLongitudes1600To2400) {
  UseSwissDataFiles();
  SettingGuard deltaT(DeltaTMode, uint8_t{1});
  SettingGuard apparent(ApparentPositions, uint8_t{1});
  for (const TBodyCase& c : BodyCases) {
    if (c.Long == 0.0) continue;
    const TWorst w = WorstOver(c.Body, -3.0, 5.0);
    std::printf("%-8s 1600-2400: lon %6.2f\" lat %5.2f\" dist %.2e\n", c.Name, w.Lon, w.Lat, w.Dist);
    EXPECT_LT(w.Lon, c.Long) << c.Name;
  }
}

// Before 1600 the longitudes of Uranus and Neptune come from mean elements with perturbations,
// good to about a minute of arc; 2' allowed.
TEST(ApparentPositions, UranusAndNeptuneFromMeanElementsBefore1600WithinTwoArcminutes) {
  UseSwissDataFiles();
  SettingGuard deltaT(DeltaTMode, uint8_t{1});
  SettingGuard apparent(ApparentPositions, uint8_t{1});
  for (const int body : {static_cast<int>(ObjUranus), static_cast<int>(ObjNeptune)}) {
    double worst = 0.0;
    for (const double t : Moments(-4.0, -3.0001, 500)) {
      ASSERT_LT(ApplyDeltaT(t), -3.0);
      const TComputed c = Compute(body, t);
      worst = std::max(worst, ArcsecondsBetween(c.Lon, Swiss(SwissBody(body), 0, ApplyDeltaT(t)).Lon));
    }
    std::printf("%s 1500-1600 (mean elements): lon %.1f\"\n", body == ObjUranus ? "Uranus" : "Neptune", worst);
    EXPECT_LT(worst, 120.0);
  }
}

// Td = -3.0 exactly keeps the series; just below it Lon alone comes from the mean elements while
// RA, Decl, Lat, Dist and the heliocentric values still come from the series.
TEST(ApparentPositions, UranusAndNeptuneSwitchToMeanElementsStrictlyBeforeTdMinusThree) {
  SettingGuard deltaT(DeltaTMode, uint8_t{0});
  const double atSwitch = -3.0;
  const double below = std::nextafter(-3.0, -4.0);
  for (const int body : {static_cast<int>(ObjUranus), static_cast<int>(ObjNeptune)}) {
    const int planet = body == ObjUranus ? 6 : 7;
    SunPosition(atSwitch);
    const TPlanetPosition at = PlanetPosition(body, atSwitch);
    const TEcliptic fromEquator = EquatorialToEclipticOfDate(atSwitch, at.RA, at.Decl);
    EXPECT_NEAR(at.Lon, fromEquator.Lon, 1e-9);
    EXPECT_NE(at.Lon, OuterPlanetFromElements(planet, atSwitch));

    SunPosition(below);
    const TPlanetPosition p = PlanetPosition(body, below);
    EXPECT_EQ(p.Lon, OuterPlanetFromElements(planet, below));
    EXPECT_GT(ArcsecondsBetween(p.Lon, EquatorialToEclipticOfDate(below, p.RA, p.Decl).Lon), 1.0);
    EXPECT_NEAR(p.Lat, at.Lat, 1e-9);
    EXPECT_NEAR(p.RA, at.RA, 1e-9);
    EXPECT_NEAR(p.Decl, at.Decl, 1e-9);
    EXPECT_NEAR(p.Dist, at.Dist, 1e-9);
    EXPECT_NEAR(p.HelioLon, at.HelioLon, 1e-9);
  }
}

// Geometric positions differ from apparent ones by the aberration, about 20.5" for the Sun; the
// Moon is never corrected, and nutation stays in both.
TEST(ApparentPositions, GeometricSettingMovesTheSunByTheAberrationAndLeavesTheMoon) {
  for (const double t : {0.1, 0.73, 1.0, 1.25}) {
    TSunPosition apparentSun{}, geometricSun{};
    TMoonPosition apparentMoon{}, geometricMoon{};
    {
      SettingGuard apparent(ApparentPositions, uint8_t{1});
      apparentSun = SunPosition(t);
      apparentMoon = MoonPosition(t);
    }
    {
      SettingGuard apparent(ApparentPositions, uint8_t{0});
      geometricSun = SunPosition(t);
      geometricMoon = MoonPosition(t);
    }
    const double shift = std::remainder(geometricSun.Lon - apparentSun.Lon, 360.0) * 3600.0;
    EXPECT_GT(shift, 19.5) << t;  // apparent Sun lags the geometric one
    EXPECT_LT(shift, 21.5) << t;
    EXPECT_EQ(geometricSun.SeriesLon, apparentSun.SeriesLon);
    EXPECT_EQ(geometricSun.Dist, apparentSun.Dist);
    EXPECT_EQ(geometricMoon.Lon, apparentMoon.Lon);
    EXPECT_EQ(geometricMoon.Lat, apparentMoon.Lat);
    EXPECT_EQ(geometricMoon.RA, apparentMoon.RA);

    // Geometric positions of date still agree with the library's geometric positions of date
    // (true equinox): 5" as for the apparent Sun.
    UseSwissDataFiles();
    const TReference ref = Swiss(SE_SUN, SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL, ApplyDeltaT(t));
    EXPECT_LT(ArcsecondsBetween(geometricSun.Lon, ref.Lon), 5.0) << t;
  }
}

// DeltaTMode 0 runs the series at T itself; 1 at T plus Delta-T.
TEST(ApparentPositions, DeltaTModeSelectsTheSeriesTime) {
  for (const double t : {-2.5, 0.0, 0.8, 1.2}) {
    {
      SettingGuard mode(DeltaTMode, uint8_t{0});
      EXPECT_EQ(SunPosition(t).SeriesLon, SunSeries(t - 1.0).L) << t;
      EXPECT_EQ(MoonPosition(t).RA, MoonEquatorial(t - 1.0).RA) << t;
    }
    {
      SettingGuard mode(DeltaTMode, uint8_t{1});
      EXPECT_EQ(SunPosition(t).SeriesLon, SunSeries(t + DeltaT(t) - 1.0).L) << t;
      EXPECT_EQ(MoonPosition(t).RA, MoonEquatorial(t + DeltaT(t) - 1.0).RA) << t;
    }
  }
}

// The planets take the Sun of the last SunPosition call.
TEST(ApparentPositions, PlanetsUseTheSunOfTheLastSunPositionCall) {
  const double t = 1.1;
  const double month = 30.0 * OneDay;
  const TSunPosition sun = SunPosition(t);
  EXPECT_EQ(LastSun.SeriesLon, sun.SeriesLon);
  EXPECT_EQ(LastSun.SeriesLat, -sun.HelioLat);
  EXPECT_EQ(LastSun.SeriesDist, sun.Dist);
  EXPECT_EQ(LastSun.Dist, sun.Dist);
  EXPECT_EQ(LastSun.Lon, sun.Lon);
  const TLastSun sunOfT = LastSun;

  for (int body = ObjMercury; body <= ObjPluto; ++body) {
    SunPosition(t);
    const TPlanetPosition inOrder = PlanetPosition(body, t);
    const TPlanetPosition explicitSun = PlanetPosition(body, t, sunOfT);
    EXPECT_EQ(inOrder.Lon, explicitSun.Lon) << body;
    EXPECT_EQ(inOrder.Dist, explicitSun.Dist) << body;

    // A SunPosition for another moment in between moves the planet; its heliocentric values
    // stay, since they do not involve the Sun.
    SunPosition(t + month);
    const TPlanetPosition outOfOrder = PlanetPosition(body, t);
    EXPECT_GT(ArcsecondsBetween(outOfOrder.Lon, inOrder.Lon), 60.0) << body;
    EXPECT_EQ(outOfOrder.HelioLon, inOrder.HelioLon) << body;
  }

  // The mean-element longitude of Uranus before 1600 reads the Sun's final Lon and Dist.
  SettingGuard mode(DeltaTMode, uint8_t{0});
  const double early = -3.5;
  SunPosition(early);
  const double inOrder = PlanetPosition(ObjUranus, early).Lon;
  EXPECT_EQ(inOrder, OuterPlanetFromElements(6, early, LastSun));
  SunPosition(early + 3.0 * month);
  EXPECT_GT(ArcsecondsBetween(PlanetPosition(ObjUranus, early).Lon, inOrder), 60.0);
}

// Mode 1 (light time only, never selected by the settings) against the library's astrometric
// positions of the mean equinox of date: the planets' 15" tolerance.
TEST(ApparentPositions, LightTimeModeAgreesWithLibraryAstrometricPositions) {
  UseSwissDataFiles();
  SettingGuard deltaT(DeltaTMode, uint8_t{1});
  double worst = 0.0;
  for (const double t : Moments(0.0, 2.0, 300)) {
    const double td = ApplyDeltaT(t);
    SunPosition(t);
    const TSeriesPosition mars = MarsSeries(td - 1.0);
    const TGeocentricVectors v = GeocentricCoordinates(GeocentricPlanetNumber[ObjMars], 1, td - 1.0, mars.L, mars.B,
                                                       mars.R, LastSun.SeriesLon, LastSun.SeriesLat, LastSun.SeriesDist);
    const TPolar p = CartesianToPolar(v.Geocentric.X, v.Geocentric.Y, v.Geocentric.Z);
    const TReference r = Swiss(SE_MARS, SEFLG_NOABERR | SEFLG_NOGDEFL | SEFLG_NONUT, td);
    worst = std::max(worst, ArcsecondsBetween(p.Phi, r.Lon));
    EXPECT_LT(std::fabs(p.R - r.Dist) / r.Dist, 1e-4);
  }
  std::printf("Mars light time only 1900-2100: lon %.2f\"\n", worst);
  EXPECT_LT(worst, 15.0);
}

TEST(ApparentPositions, BodiesOutsideMercuryToPlutoGiveNoValue) {
  for (const int body : {-1, 0, 1, 10, 39}) {
    const TPlanetPosition p = PlanetPosition(body, 1.0);
    for (const double v : {p.HelioLon, p.HelioLat, p.HelioDist, p.Lon, p.Lat, p.Dist, p.RA, p.Decl})
      EXPECT_EQ(v, NoValue) << body;
  }
}

// The node is reduced after the true-node correction: a mean node of 0.5 degrees with a
// correction of 1.0 gives 359.5.
TEST(ApparentPositions, LunarNodeIsReducedAfterTheTrueNodeCorrection) {
  // 1.6 sin(2d - 2f) = 1.0 for d - f = asin(0.625) / 2.
  const double half = std::asin(0.625) / 2.0 * RadToDeg;
  struct TCase {
    uint8_t meanNode;
    double omega, d, f, expected;
  } cases[] = {
      {0, 0.5, 100.0 + half, 100.0, 359.5},
      {0, 360.5, 100.0 + half, 100.0, 359.5},
      {0, -10.0, 100.0 - half, 100.0, 351.0},
      {1, 0.5, 100.0 + half, 100.0, 0.5},
      {1, -0.5, 100.0 + half, 100.0, 359.5},
  };
  for (const TCase& c : cases) {
    SettingGuard mode(MeanNode, c.meanNode);
    EXPECT_NEAR(NodeFromMeanNode(c.omega, c.d, c.f), c.expected, 1e-9) << c.omega;
  }
}

// Node and apogee against the library: the mean node to 0.01 degree (slightly different
// polynomials); the true node by a single correction term against the osculating node, up to
// about 1.6 degrees; the mean apogee to 0.2 degree (the library's mean apogee is not
// exactly the mean perigee turned by 180 degrees).
TEST(ApparentPositions, NodeAndApogeeFollowTheLibrary) {
  UseSwissDataFiles();
  double worstMean = 0.0, worstTrue = 0.0, worstApogee = 0.0;
  for (const double t : Moments(0.0, 2.0, 300)) {
    const double td = ApplyDeltaT(t);
    TMoonPosition mean{}, truePos{};
    {
      SettingGuard mode(MeanNode, uint8_t{1});
      mean = MoonPosition(t);
    }
    {
      SettingGuard mode(MeanNode, uint8_t{0});
      truePos = MoonPosition(t);
    }
    worstMean = std::max(worstMean, ArcsecondsBetween(mean.Node, Swiss(SE_MEAN_NODE, SEFLG_NONUT, td).Lon) / 3600.0);
    worstTrue = std::max(worstTrue, ArcsecondsBetween(truePos.Node, Swiss(SE_TRUE_NODE, SEFLG_NONUT, td).Lon) / 3600.0);
    worstApogee =
        std::max(worstApogee, ArcsecondsBetween(mean.Apogee, Swiss(SE_MEAN_APOG, SEFLG_NONUT, td).Lon) / 3600.0);
    EXPECT_EQ(mean.Apogee, truePos.Apogee);
  }
  std::printf("node: mean %.4f deg, true %.4f deg; apogee %.4f deg\n", worstMean, worstTrue, worstApogee);
  EXPECT_LT(worstMean, 0.01);
  EXPECT_LT(worstTrue, 1.6);
  EXPECT_LT(worstApogee, 0.2);
}

TEST(MeanElements, SolveKeplerConvergesToTheEccentricAnomaly) {
  struct TCase {
    double m, e, expected;
  } cases[] = {
      {5.0, 0.1, 5.554589},      // E - e sin E = M in radians
      {0.0, 0.05, 0.0},
      {180.0, 0.05, 180.0},
      {-2069.0, 0.046, -2069.0},  // unreduced anomaly: checked by Kepler's equation below
  };
  for (const TCase& c : cases) {
    const double e = SolveKepler(c.m, c.e);
    EXPECT_NEAR(e - c.e * RadToDeg * std::sin(e * DegToRad), c.m, 2e-5) << c.m;
    if (c.m != -2069.0) {
      EXPECT_NEAR(e, c.expected, 1e-5) << c.m;
    }
  }
  EXPECT_THROW(SolveKepler(std::numeric_limits<double>::quiet_NaN(), 0.05), TArithmeticFault);
}

// The mean anomaly is not reduced: at Td = -5 Uranus's is about -2069 degrees, and the longitude
// still comes out right (against the library, within the method's 2').
TEST(MeanElements, UnreducedAnomalyStillGivesTheLongitude) {
  UseSwissDataFiles();
  SettingGuard mode(DeltaTMode, uint8_t{0});
  const double td = -5.0;
  EXPECT_NEAR(MeanElementsAt(td).Uranus.M, -2069.24, 0.01);
  SunPosition(td);
  EXPECT_LT(ArcsecondsBetween(OuterPlanetFromElements(6, td), Swiss(SE_URANUS, 0, td).Lon), 120.0);
  EXPECT_LT(ArcsecondsBetween(OuterPlanetFromElements(7, td), Swiss(SE_NEPTUNE, 0, td).Lon), 120.0);
  EXPECT_EQ(OuterPlanetFromElements(5, td), NoValue);
}

// The result is reduced to [0, 360) whatever the Sun's longitude; with the Sun near 359 degrees
// and the planet a degree behind it the direction angle and the Sun's longitude add up to about
// 718 degrees, which reduces to the planet's longitude.
TEST(MeanElements, LongitudeStaysBelow360ForEverySunLongitude) {
  for (double sunLon = 0.0; sunLon < 360.0; sunLon += 0.25) {
    TLastSun sun;
    sun.Lon = sunLon;
    sun.Dist = 1.0;
    for (const int planet : {6, 7}) {
      const double lon = OuterPlanetFromElements(planet, -3.5, sun);
      EXPECT_GE(lon, 0.0);
      EXPECT_LT(lon, 360.0);
    }
  }
  // A Sun of zero distance at longitude 0 gives the heliocentric longitude itself: find a moment
  // where Uranus stands near 358 degrees.
  TLastSun centre;
  double td = -3.9;
  while (td < -3.0 && std::fabs(OuterPlanetFromElements(6, td, centre) - 358.0) > 0.05) td += 0.0002;
  ASSERT_LT(td, -3.0);
  const double helio = OuterPlanetFromElements(6, td, centre);
  TLastSun sun;
  sun.Lon = 359.05;
  sun.Dist = 1e-3;
  const double lon = OuterPlanetFromElements(6, td, sun);
  EXPECT_LT(lon, 360.0);
  EXPECT_NEAR(lon, helio, 0.01);
}

}  // namespace
}  // namespace astro
