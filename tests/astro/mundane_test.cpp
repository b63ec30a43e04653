#include "astro/mundane.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "astro/angles.h"
#include "astro/coordinates.h"
#include "astro/houses.h"
#include "astro/settings.h"
#include "astro/sidereal_time.h"
#include "astro/text_utils.h"
#include "astro/time_scales.h"

namespace astro {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// Unsigned difference of two angles on the circle, [0, 180].
double Gap(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

double Mundane(double phi, double decl, double hourAngle) {
  return NormalizeAngle(360, MundanePosition(phi, decl, 100.0, 100.0 + hourAngle)[0]);
}

// The roots are found to |F| < 1e-10 on a slope of order pi/180 per degree: 1e-6 degree is
// ample for points on named circles.
constexpr double kRootTolerance = 1e-6;

TEST(MundanePosition, MatchesKnownAngles) {
  const double phi = 40.0, decl = 10.0;
  const double semiArc = std::acos(-std::tan(phi * kDeg) * std::tan(decl * kDeg)) / kDeg;
  struct Case {
    double phi, decl, hourAngle, angle, tolerance;
  };
  const Case cases[] = {
      {phi, decl, 30.0, 242.583, 0.0005},  // three decimals as given
      {phi, decl, 120.0, 156.253, 0.0005},
      {phi, decl, 0.0, 270.0, kRootTolerance},     // upper meridian
      {phi, decl, 180.0, 90.0, kRootTolerance},    // lower meridian
      // Just above the horizon, rising and setting (exactly on it both ends of the lower
      // interval are roots).
      {phi, decl, -semiArc + 1e-9, 0.0, kRootTolerance},
      {phi, decl, semiArc - 1e-9, 180.0, kRootTolerance},
      {phi, decl, -semiArc - 1e-9, 0.0, kRootTolerance},
      {phi, decl, semiArc + 1e-9, 180.0, kRootTolerance},
      // At the equator the angle is 270 - H above the horizon.
      {0.0, 15.0, -60.0, 330.0, kRootTolerance},
      {0.0, 15.0, 45.0, 225.0, kRootTolerance},
      {0.0, -20.0, 10.0, 260.0, kRootTolerance},
  };
  for (const Case& c : cases)
    EXPECT_LE(Gap(Mundane(c.phi, c.decl, c.hourAngle), c.angle), c.tolerance)
        << "phi " << c.phi << " decl " << c.decl << " H " << c.hourAngle;
}

TEST(MundanePosition, PointOnTopocentricCuspHasItsAngle) {
  SettingGuard<uint8_t> system(HouseSystem, 0);
  constexpr double kT = 0.93;
  for (double phi : {-50.0, -20.0, 30.0, 52.5}) {
    for (double lon : {-100.0, 0.0, 75.0}) {
      TChartData chart;
      chart.Birth.Latitude = DegToDms(phi);
      const THouseCusps cusps = ComputeHouseCusps(chart, kT, lon, phi);
      const double ramc = 15.0 * LocalSiderealTime(kT, 0.0) + lon;
      for (int n : {2, 3, 5, 6, 8, 9, 11, 12}) {
        const TEquatorial eq = EclipticToEquatorial(cusps[static_cast<std::size_t>(n - 1)], 0.0, kT);
        const double angle = NormalizeAngle(360, MundanePosition(phi, eq.Decl, eq.RA, ramc)[0]);
        EXPECT_LE(Gap(angle, 30.0 * (n - 1)), kRootTolerance)
            << "phi " << phi << " lon " << lon << " cusp " << n;
      }
    }
  }
}

// The library's Topocentric house position h in [1, 13) of an equatorial point, as the angle
// 30 (h - 1).
double LibraryAngle(double phi, double decl, double ra, double ramc, double eps) {
  double equatorial[6] = {ra, decl, 1.0, 0.0, 0.0, 0.0};
  double ecliptic[6];
  swe_cotrans(equatorial, ecliptic, eps);
  char error[256] = "";
  return 30.0 * (swe_house_pos(ramc, phi, eps, 'T', ecliptic, error) - 1.0);
}

TEST(MundanePosition, AgreesWithLibraryHousePosition) {
  // The library's iteration stops near 1e-5 degree; 1e-4 leaves room for both.
  constexpr double kTolerance = 1e-4;
  constexpr double kEps = 23.44;
  struct Region {
    double maxLatitude, maxDecl;
    bool circumpolar;  // only points with |tan(phi) tan(decl)| above pi/2
  };
  // Planets reach declinations near 31 degrees; near-circumpolar points of the first region
  // can give the equation three roots, of which the library reports one and this the first.
  const Region regions[] = {{60.0, 35.0, false}, {80.0, 85.0, true}};
  std::mt19937 random(7);
  for (const Region& r : regions) {
    std::uniform_real_distribution<double> latitude(-r.maxLatitude, r.maxLatitude),
        declination(-r.maxDecl, r.maxDecl), angle(0.0, 360.0);
    double worst = 0.0;
    int cases = 0, multiple = 0;
    while (cases < 20000) {
      const double phi = latitude(random), decl = declination(random), ra = angle(random),
                   ramc = angle(random);
      const double q = std::tan(phi * kDeg) * std::tan(decl * kDeg);
      if (r.circumpolar != (std::fabs(q) > std::numbers::pi / 2.0)) continue;
      ++cases;
      const TMundaneRoots roots = MundanePosition(phi, decl, ra, ramc);
      const double library = LibraryAngle(phi, decl, ra, ramc, kEps);
      double gap = Gap(NormalizeAngle(360, roots[0]), library);
      if (roots[1] != NoValue) {
        ++multiple;
        for (double root : roots)
          if (root != NoValue) gap = std::min(gap, Gap(root, library));
      }
      if (gap > worst) {
        worst = gap;
        EXPECT_LE(gap, kTolerance) << "phi " << phi << " decl " << decl << " ra " << ra << " ramc "
                                   << ramc;
      }
    }
    EXPECT_LE(worst, kTolerance) << "latitudes to " << r.maxLatitude;
    if (!r.circumpolar) {
      EXPECT_GT(multiple, 0) << "no case with several roots";
    }
  }
}

TEST(MundanePosition, ReportsFurtherRootsInOrder) {
  // Latitude 59.6, declination 30.25, just below the horizon after the lower culmination:
  // three roots, in increasing order of the equation's variable.
  const TMundaneRoots roots = MundanePosition(59.6112, 30.2472, 100.0, 100.0 + 195.464);
  ASSERT_NE(roots[2], NoValue);
  EXPECT_EQ(roots[3], NoValue);
  EXPECT_LT(roots[0], roots[1]);
  EXPECT_LT(roots[1], roots[2]);
  EXPECT_LE(Gap(roots[2], LibraryAngle(59.6112, 30.2472, 100.0, 295.464, 23.44)), 1e-4);
}

TEST(MundaneAngles, MissingInputsSkipOnlyThatBody) {
  TBirthData birth;
  birth.Year = 1975;
  birth.Month = 3;
  birth.Day = 21;
  birth.Time = 6.45;
  birth.Zone = 1.0;
  birth.Latitude = 48.51;
  birth.Longitude = 2.21;
  TBodyArray ra;
  TObjectArray decl = NoValues<ObjectCount>();
  for (int i = 0; i < BodyCount; ++i) {
    ra[static_cast<std::size_t>(i)] = 36.0 * i + 5.0;
    decl[static_cast<std::size_t>(i)] = -22.0 + 4.5 * i;
  }
  ra[3] = NoValue;
  decl[6] = NoValue;
  const TBodyArray mundane = MundaneAngles(birth, ra, decl);
  const double ramc = 15.0 * LocalSiderealTime(BirthUT(birth), BirthLongitude(birth));
  for (int i = 0; i < BodyCount; ++i) {
    const auto b = static_cast<std::size_t>(i);
    if (i == 3 || i == 6) {
      EXPECT_EQ(mundane[b], NoValue) << i;
      continue;
    }
    const double expected =
        NormalizeAngle(360, MundanePosition(BirthLatitude(birth), decl[b], ra[b], ramc)[0]);
    EXPECT_EQ(mundane[b], expected) << i;
    EXPECT_GE(mundane[b], 0.0);
    EXPECT_LT(mundane[b], 360.0);
  }
}

}  // namespace
}  // namespace astro
