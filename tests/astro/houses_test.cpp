#include "astro/houses.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

#include "astro/angles.h"
#include "astro/coordinates.h"
#include "astro/settings.h"
#include "astro/sidereal_time.h"
#include "astro/text_utils.h"
#include "astro/time_scales.h"

namespace astro {
namespace {

// Unsigned difference of two longitudes on the circle, [0, 180].
double Gap(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

double Cusp(const THouseCusps& cusps, int k) { return cusps[static_cast<std::size_t>(k - 1)]; }

// A chart whose stored latitude (D.MMSS) is the given decimal latitude.
TChartData ChartAtLatitude(double latitude) {
  TChartData chart;
  chart.Birth.Latitude = DegToDms(latitude);
  return chart;
}

struct Reference {
  std::array<double, 13> cusps{};  // 1-based
  std::array<double, 10> ascmc{};  // 0 ascendant, 1 midheaven, 4 equatorial ascendant (East point)
};

Reference LibraryHouses(double ramc, double latitude, double eps, char system) {
  Reference r;
  swe_houses_armc(NormalizeAngle(360, ramc), latitude, eps, system, r.cusps.data(), r.ascmc.data());
  return r;
}

// The sidereal angle and obliquity that ComputeHouseCusps uses for moment t and longitude.
double Ramc(double t, double longitude) { return 15.0 * LocalSiderealTime(t, 0.0) + longitude; }

struct SharedSystem {
  int system;
  char library;
  double tolerance;  // degrees
};

// Placidus: the semi-arc scan stops at an interval of at most 0.001 degree, so the cusp differs
// from the library's converged iteration by up to about two thousandths of a degree. Every other
// system is a closed form of the same spherical geometry and agrees to rounding.
constexpr SharedSystem kSharedSystems[] = {
    {0, 'T', 1e-7}, {1, 'P', 0.002}, {2, 'R', 1e-7}, {3, 'C', 1e-7}, {4, 'K', 1e-7},
    {5, 'E', 1e-7}, {6, 'D', 1e-7},  {10, 'M', 1e-7}, {11, 'W', 1e-7},
};

// Bound of the values a system returns (cusps of some systems are not reduced); whole-sign
// cusps reach 660 itself.
double UpperBound(int system) {
  switch (system) {
    case 0: case 1: return 540.0;
    case 5: case 7: return 690.0;
    default: return 360.0;
  }
}

TEST(HouseCusps, AgreeWithReferenceBelowPolarCircle) {
  std::mt19937 random(20240501);
  std::uniform_real_distribution<double> moment(-1.0, 2.0);  // 1800 to 2100
  std::uniform_real_distribution<double> longitude(-180.0, 180.0);
  std::uniform_real_distribution<double> latitude(-65.9, 65.9);
  constexpr int kCases = 3000;

  for (const SharedSystem& s : kSharedSystems) {
    SettingGuard<uint8_t> system(HouseSystem, static_cast<uint8_t>(s.system));
    double worst = 0.0, worstFromMC = 0.0, worstAngles = 0.0;
    for (int i = 0; i < kCases; ++i) {
      const double t = moment(random), lon = longitude(random), phi = latitude(random);
      const TChartData chart = ChartAtLatitude(phi);
      const THouseCusps cusps = ComputeHouseCusps(chart, t, lon, phi);
      const Reference ref = LibraryHouses(Ramc(t, lon), phi, TrueObliquity(t), s.library);
      const THouseCusps fromMC = HouseCuspsFromMC(ref.ascmc[1], 0.0, t, lon, phi);
      for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE(testing::Message() << "system " << s.system << " t " << t << " lon " << lon
                                        << " phi " << phi << " cusp " << k);
        const double c = Cusp(cusps, k);
        ASSERT_GE(c, 0.0);
        if (s.system == 11)
          ASSERT_LE(c, 660.0);
        else
          ASSERT_LT(c, UpperBound(s.system));
        worst = std::max(worst, Gap(c, ref.cusps[k]));
        const double m = Cusp(fromMC, k);
        ASSERT_GE(m, 0.0);
        ASSERT_LT(m, 360.0);
        worstFromMC = std::max(worstFromMC, Gap(m, ref.cusps[k]));
      }
      if (s.system <= 4) {
        worstAngles = std::max(worstAngles, Gap(Cusp(cusps, 1), ref.ascmc[0]));
        worstAngles = std::max(worstAngles, Gap(Cusp(cusps, 10), ref.ascmc[1]));
      }
    }
    EXPECT_LE(worst, s.tolerance) << "system " << s.system;
    EXPECT_LE(worstFromMC, s.tolerance) << "system " << s.system << " from the midheaven";
    EXPECT_LE(worstAngles, s.tolerance) << "system " << s.system << " ascendant and midheaven";
  }
}

TEST(HouseCusps, QuadrantSystemsCoincideAtEquator) {
  // At latitude 0 every quadrant system divides the equator in steps of 30 degrees from the RAMC.
  constexpr double kT = 0.9;
  const double eps = TrueObliquity(kT);
  const TChartData chart = ChartAtLatitude(0.0);
  for (double lon : {-170.0, -60.5, 0.0, 33.3, 120.0, 179.0}) {
    for (int system = 0; system <= 4; ++system) {
      SettingGuard<uint8_t> guard(HouseSystem, static_cast<uint8_t>(system));
      const THouseCusps cusps = ComputeHouseCusps(chart, kT, lon, 0.0);
      // Placidus within its scan resolution, the others to rounding.
      const double tolerance = system == 1 ? 0.002 : 1e-9;
      for (int k = 1; k <= 12; ++k) {
        const double h = (Ramc(kT, lon) + 30.0 * k + 60.0) * DegToRad;
        const double expected = std::atan2(std::sin(h), std::cos(h) * std::cos(eps * DegToRad)) * RadToDeg;
        EXPECT_LE(Gap(Cusp(cusps, k), expected), tolerance)
            << "system " << system << " lon " << lon << " cusp " << k;
      }
    }
  }
}

TEST(HouseCusps, PolarFallbackUsesStoredLatitude) {
  constexpr double kT = 0.87, kLon = 25.0;
  struct Case {
    double stored;  // D.MMSS
    int system;
    uint8_t policy;
    bool fallback;
  };
  const Case cases[] = {
      {66.00, 1, 0, false}, {66.01, 1, 0, true},  {-66.01, 1, 0, true}, {66.01, 0, 0, true},
      {66.01, 2, 0, true},  {66.01, 3, 1, true},  {66.01, 4, 0, true},  {80.0, 5, 0, false},
      {80.0, 10, 0, false}, {66.01, 2, 2, false}, {70.0, 0, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << c.stored << " system " << c.system << " policy "
                                    << int(c.policy));
    SettingGuard<uint8_t> policy(PolarPolicy, c.policy);
    const double phi = DmsToDeg(c.stored);
    THouseCusps expected;
    {
      // The same computation without the polar test, or with system 9.
      SettingGuard<uint8_t> system(HouseSystem, static_cast<uint8_t>(c.fallback ? 9 : c.system));
      expected = ComputeHouseCusps(ChartAtLatitude(0.0), kT, kLon, phi);
    }
    SettingGuard<uint8_t> system(HouseSystem, static_cast<uint8_t>(c.system));
    TChartData chart;
    chart.Birth.Latitude = c.stored;
    EXPECT_EQ(ComputeHouseCusps(chart, kT, kLon, phi), expected);
    EXPECT_EQ(HouseSystem, c.system);
  }
}

TEST(HouseCusps, EastPointSystemsFollowTheBirthMoment) {
  TChartData chart;
  chart.Birth.Year = 1990;
  chart.Birth.Month = 6;
  chart.Birth.Day = 15;
  chart.Birth.Time = 14.30;
  chart.Birth.Zone = 2.0;
  chart.Birth.Latitude = 52.31;
  chart.Birth.Longitude = 13.24;
  const double r0 = 15.0 * LocalSiderealTime(BirthUT(chart.Birth), BirthLongitude(chart.Birth));
  // The T argument serves the obliquity only.
  for (double t : {0.2, 0.9, 1.5}) {
    const double eps = TrueObliquity(t);
    {
      SettingGuard<uint8_t> system(HouseSystem, 8);
      const THouseCusps cusps = ComputeHouseCusps(chart, t, 100.0, 10.0);
      const double ep = LibraryHouses(r0, 52.0, eps, 'E').ascmc[4];
      for (int k = 1; k <= 12; ++k) {
        EXPECT_LE(Gap(Cusp(cusps, k), ep + 30.0 * (k - 1)), 1e-9) << "t " << t << " cusp " << k;
        EXPECT_LT(Cusp(cusps, k), 360.0);
      }
    }
    {
      // Twelve moments (1 - 1/year)/12 day apart: 30 degrees of sidereal angle less 0.0003, so
      // cusp k lies within 0.004 degree of the East point 30 (k - 1) degrees on.
      SettingGuard<uint8_t> system(HouseSystem, 9);
      const THouseCusps cusps = ComputeHouseCusps(chart, t, 100.0, 10.0);
      for (int k = 1; k <= 12; ++k) {
        const double ep = LibraryHouses(r0 + 30.0 * (k - 1), 52.0, eps, 'E').ascmc[4];
        EXPECT_LE(Gap(Cusp(cusps, k), ep), 0.004) << "t " << t << " cusp " << k;
      }
      EXPECT_LE(Gap(Cusp(cusps, 1), LibraryHouses(r0, 52.0, eps, 'E').ascmc[4]), 1e-9);
    }
  }
}

TEST(HouseCusps, UnreducedSystemsStepFromTheirFirstCusp) {
  // Ascendant 359.9 at the equator: the RAMC whose ascendant that is, reached by the longitude.
  constexpr double kT = 0.5;
  const double eps = TrueObliquity(kT);
  const double ramc = EclipticToRightAscension(359.9, eps) - 90.0;
  const double lon = ramc - 15.0 * LocalSiderealTime(kT, 0.0);
  TChartData chart = ChartAtLatitude(0.0);
  chart.Lon[ObjSun] = 355.0;
  struct Case {
    int system;
    double cusp1, cusp12;
  };
  const Case cases[] = {{11, 330.0, 660.0}, {5, 359.9, 689.9}, {7, 355.0, 685.0}};
  for (const Case& c : cases) {
    SettingGuard<uint8_t> system(HouseSystem, static_cast<uint8_t>(c.system));
    const THouseCusps cusps = ComputeHouseCusps(chart, kT, lon, 0.0);
    EXPECT_NEAR(Cusp(cusps, 1), c.cusp1, 1e-9) << "system " << c.system;
    EXPECT_NEAR(Cusp(cusps, 12), c.cusp12, 1e-9) << "system " << c.system;
    const double mc = std::atan2(std::sin(ramc * DegToRad),
                                 std::cos(ramc * DegToRad) * std::cos(eps * DegToRad)) * RadToDeg;
    const THouseCusps fromMC = HouseCuspsFromMC(mc, 355.0, kT, lon, 0.0);
    EXPECT_NEAR(Cusp(fromMC, 12), c.cusp12 - 360.0, 1e-9) << "system " << c.system << " reduced";
  }
}

TEST(HouseCusps, UnknownSystemGivesNoValue) {
  SettingGuard<uint8_t> system(HouseSystem, 12);
  const TChartData chart = ChartAtLatitude(45.0);
  for (double c : ComputeHouseCusps(chart, 0.5, 10.0, 45.0)) EXPECT_EQ(c, NoValue);
  for (double c : HouseCuspsFromMC(100.0, 0.0, 0.5, 10.0, 45.0)) EXPECT_EQ(c, NoValue);
}

TEST(TopocentricCusps, KeepHouseOrderNearPolarCircle) {
  // The orientation test of the vector method alone picks the intersection 180 degrees off here.
  constexpr double kEps = 23.44;
  EXPECT_NEAR(TopocentricCusp(6, 235.8 * DegToRad, kEps * DegToRad, 65.5 * DegToRad) * RadToDeg,
              78.535, 0.001);
  // Rounding only: both compute the same closed form.
  constexpr double kTolerance = 1e-7;
  for (double phi : {-65.9, -65.5, 60.0, 65.0, 65.3, 65.5, 65.7, 65.9}) {
    double worst = 0.0;
    for (int i = 0; i < 3600; ++i) {
      const double ramc = 0.1 * i;
      const Reference ref = LibraryHouses(ramc, phi, kEps, 'T');
      for (int k = 1; k <= 6; ++k) {
        const double c = TopocentricCusp(k, ramc * DegToRad, kEps * DegToRad, phi * DegToRad);
        ASSERT_GE(c, 0.0);
        ASSERT_LT(c, 2.0 * std::numbers::pi);
        worst = std::max(worst, Gap(c * RadToDeg, ref.cusps[k]));
      }
    }
    EXPECT_LE(worst, kTolerance) << "latitude " << phi;
  }
}

TEST(PlacidusSemiArc, GivesUpWithoutRoot) {
  // cos x + 2 sin 90 never vanishes; nor does anything with a NaN coefficient.
  EXPECT_EQ(PlacidusSemiArc(2.0, 0.0, 90.0, 0.0), NoValue);
  EXPECT_EQ(PlacidusSemiArc(std::nan(""), 1.0 / 3.0, 90.0, 0.0), NoValue);
  // With a root the scan ends on the left of it within 0.001 degree: cos x = 0.5 at x = 60.
  const double x = PlacidusSemiArc(-0.5, 0.0, 90.0, 0.0);
  EXPECT_LE(x, 60.0);
  EXPECT_GT(x, 60.0 - 0.001);
}

TEST(PlacidusSemiArc, PolarPlacidusEndsWithMidheaven) {
  // Latitude 80 and RAMC 90: the scan of cusp 10 has no root. The midheaven and its opposite do
  // not depend on the semi-arc; the other cusps are a value in [0, 360) or NoValue.
  SettingGuard<uint8_t> system(HouseSystem, 1);
  SettingGuard<uint8_t> policy(PolarPolicy, 2);
  const THouseCusps fromMC = HouseCuspsFromMC(90.0, 0.0, 0.5, 0.0, 80.0);
  EXPECT_NEAR(Cusp(fromMC, 10), 90.0, 1e-9);
  EXPECT_NEAR(Cusp(fromMC, 4), 270.0, 1e-9);
  for (double c : fromMC) EXPECT_TRUE(c == NoValue || (c >= 0.0 && c < 360.0)) << c;

  const double lon = 90.0 - 15.0 * LocalSiderealTime(0.5, 0.0);
  TChartData chart;
  chart.Birth.Latitude = 80.0;
  const THouseCusps cusps = ComputeHouseCusps(chart, 0.5, lon, 80.0);
  EXPECT_LE(Gap(Cusp(cusps, 10), 90.0), 1e-9);
}

}  // namespace
}  // namespace astro
