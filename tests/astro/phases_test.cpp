#include "astro/phases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace astro {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

TEST(BodyPhase, MoonPhaseIsElongationFromSun) {
  struct Case {
    double moon, sun;
    double angle;
    int32_t number;
  };
  const Case cases[] = {
      {90.0, 100.0, 350.0, 8},  // 10 degrees behind the Sun
      {145.0, 100.0, 45.0, 2},  // a bound belongs to the following phase
      {100.0, 100.0, 0.0, 1},   {280.0, 100.0, 180.0, 5},
      {99.99, 100.0, 359.99, 8}, {10.0, 350.0, 20.0, 1},
  };
  for (const Case& c : cases) {
    const TBodyPhase p = BodyPhase(1, 0.5, c.moon, NoValue, NoValue, NoValue, c.sun, NoValue, NoValue);
    EXPECT_NEAR(p.Angle, c.angle, 1e-9) << c.moon << " " << c.sun;
    EXPECT_EQ(p.Number, c.number) << c.moon << " " << c.sun;
  }
}

TEST(BodyPhase, PlanetPhaseFromHeliocentricPositions) {
  // Earth at heliocentric longitude 40, 1 AU; Venus at 0.72 AU, Mars at 1.52 AU.
  constexpr double kEarthLon = 40.0, kEarthDist = 1.0;
  struct Case {
    int body;
    double helioLon, helioLat, helioDist;
    double angle;  // degrees
  };
  const Case cases[] = {
      {3, kEarthLon, 0.0, 0.72, 0.0},           // inferior conjunction
      {3, kEarthLon + 180.0, 0.0, 0.72, 180.0},  // superior conjunction
      {2, kEarthLon + 180.0, 0.0, 0.39, 180.0},
      {4, kEarthLon, 0.0, 1.52, 0.0},            // opposition
      {4, kEarthLon + 180.0, 0.0, 1.52, 180.0},  // conjunction with the Sun
      {9, kEarthLon, 0.0, 39.5, 0.0},
  };
  for (const Case& c : cases) {
    const TBodyPhase p = BodyPhase(c.body, 0.5, 0.0, c.helioLon, c.helioLat, c.helioDist, 0.0,
                                   kEarthLon, kEarthDist);
    EXPECT_NEAR(std::remainder(p.Angle - c.angle, 360.0), 0.0, 1e-9) << "body " << c.body;
    EXPECT_EQ(p.Number, static_cast<int32_t>(c.angle / 45.0) + 1) << "body " << c.body;
  }
}

TEST(BodyPhase, PlanetAtQuadratureUsesProjectedDistance) {
  // Venus 90 degrees ahead of the Earth in heliocentric longitude: g = 90, d = sqrt(r^2 + 1),
  // e = asin(r / d); with a latitude the distance r is projected onto the ecliptic first.
  for (double lat : {0.0, 3.0}) {
    const double r = 0.72 * std::cos(lat * kDeg);
    const double expected = 90.0 + std::asin(r / std::sqrt(r * r + 1.0)) / kDeg;
    const TBodyPhase p = BodyPhase(3, 0.5, 0.0, 130.0, lat, 0.72, 0.0, 40.0, 1.0);
    EXPECT_NEAR(p.Angle, expected, 1e-9) << lat;
    EXPECT_EQ(p.Number, 3);
  }
  // Mars exchanges the roles of the Earth and the planet: seen from Mars the Earth lies at
  // g = 40 - 130 = 270, at distance 1 against Mars' projected distance R.
  const double R = 1.52 * std::cos(2.0 * kDeg);
  const double e = std::asin(-1.0 / std::sqrt(R * R + 1.0)) / kDeg;
  const TBodyPhase mars = BodyPhase(4, 0.5, 0.0, 130.0, 2.0, 1.52, 0.0, 40.0, 1.0);
  EXPECT_NEAR(mars.Angle, 270.0 + e, 1e-9);
  EXPECT_EQ(mars.Number, 6);
}

TEST(BodyPhase, MissingInputGivesNoPhase) {
  struct Case {
    int body;
    double lon, helioLon, helioDist, sunLon, earthLon, earthDist;
  };
  const Case cases[] = {
      {1, NoValue, 0, 0, 10, 0, 0},      {1, 10, 0, 0, NoValue, 0, 0},
      {3, 0, NoValue, 0.7, 0, 40, 1},    {3, 0, 10, NoValue, 0, 40, 1},
      {5, 0, 10, 5.2, 0, NoValue, 1},    {5, 0, 10, 5.2, 0, 40, NoValue},
      {0, 10, 10, 1, 10, 10, 1},         {10, 10, 10, 1, 10, 10, 1},
      {-1, 10, 10, 1, 10, 10, 1},
  };
  for (const Case& c : cases) {
    const TBodyPhase p = BodyPhase(c.body, 0.5, c.lon, c.helioLon, 0.0, c.helioDist, c.sunLon,
                                   c.earthLon, c.earthDist);
    EXPECT_EQ(p.Number, -1) << "body " << c.body;
    EXPECT_EQ(p.Angle, NoValue) << "body " << c.body;
  }
}

TEST(ChartPhases, FillsBodiesAndKeepsMissingOnes) {
  TChartData chart;
  chart.T = 0.9;
  chart.Lon[ObjSun] = 100.0;
  chart.HelioLon[ObjSun] = 280.0;
  chart.HelioDist[ObjSun] = 1.0;
  chart.Lon[ObjMoon] = 90.0;
  chart.HelioLon[ObjVenus] = 280.0;  // inferior conjunction
  chart.HelioLat[ObjVenus] = 0.0;
  chart.HelioDist[ObjVenus] = 0.72;
  chart.HelioLon[ObjJupiter] = 100.0;  // conjunction with the Sun
  chart.HelioLat[ObjJupiter] = 0.0;
  chart.HelioDist[ObjJupiter] = 5.2;
  chart.Phase[ObjMars] = 123.0;  // no heliocentric longitude: NoValue
  ChartPhases(chart);
  EXPECT_EQ(chart.Phase[ObjSun], 0.0);
  EXPECT_NEAR(chart.Phase[ObjMoon], 350.0, 1e-9);
  EXPECT_NEAR(chart.Phase[ObjVenus], 0.0, 1e-9);
  EXPECT_NEAR(chart.Phase[ObjJupiter], 180.0, 1e-9);
  for (int i : {2, 4, 6, 7, 8, 9}) EXPECT_EQ(chart.Phase[static_cast<std::size_t>(i)], NoValue) << i;

  chart.Lon[ObjMoon] = NoValue;  // the Moon is always tried
  ChartPhases(chart);
  EXPECT_EQ(chart.Phase[ObjMoon], NoValue);
}

}  // namespace
}  // namespace astro
