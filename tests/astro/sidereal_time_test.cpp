#include "astro/sidereal_time.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>

#include "astro/time_scales.h"

namespace astro {
namespace {

// Difference of two times of day in seconds, across midnight.
double ClockGapSeconds(double a, double b) {
  double d = std::fmod(a - b + 48.0, 24.0);
  if (d > 12.0) d -= 24.0;
  return std::fabs(d) * 3600.0;
}

TEST(LocalSiderealTime, GivesTheReferenceValueAt1900January0Noon) {
  EXPECT_NEAR(LocalSiderealTime(0.0, 0.0), 18.6460659, 1e-9);
  // Longitude east adds longitude / 15 hours, wrapped into [0, 24).
  EXPECT_NEAR(LocalSiderealTime(0.0, 90.0), 24.6460659 - 24.0, 1e-9);
  EXPECT_NEAR(LocalSiderealTime(0.0, -180.0), 6.6460659, 1e-9);
}

// Library state is per thread and reset by each test: our Delta-T is passed in, then the
// library's own is restored.
class SiderealTimeVsLibrary : public ::testing::Test {
 protected:
  void SetUp() override { swe_set_ephe_path("/usr/share/libswe/ephe/"); }
  void TearDown() override { swe_set_delta_t_userdef(SE_DELTAT_AUTOMATIC); }

  // The library's nutation and obliquity at the dynamical time of t.
  static void Nutation(double t, double xx[6]) {
    const double td = ApplyDeltaT(t);
    swe_set_delta_t_userdef((td - t) * 36525.0);
    char message[AS_MAXCH] = {};
    ASSERT_GE(swe_calc(2415020.0 + 36525.0 * td, SE_ECL_NUT, 0, xx, message), 0) << message;
  }
};

TEST_F(SiderealTimeVsLibrary, LocalMeanSiderealTimeAgreesFrom1500To2100) {
  const double longitudes[] = {0.0, 13.4, -74.0, 151.2};
  double worst = 0.0;
  for (double year = 1500.0; year <= 2100.0; year += 0.731) {
    const double t = (year - 1900.0) / 100.0;
    double xx[6] = {};
    Nutation(t, xx);
    const double greenwich = swe_sidtime0(2415020.0 + 36525.0 * t, xx[1], 0.0);  // mean: no nutation
    for (double longitude : longitudes)
      worst = std::fmax(worst, ClockGapSeconds(LocalSiderealTime(t, longitude), greenwich + longitude / 15.0));
  }
  EXPECT_LT(worst, 0.5);  // seconds: the older sidereal-time polynomial against IAU 2006 over 600 years
}

TEST_F(SiderealTimeVsLibrary, TrueObliquityAgreesFrom1500To2100) {
  EXPECT_NEAR(TrueObliquity(0.0), 23.451814, 2e-6);  // the reference value, printed to 6 decimals
  double worst = 0.0;
  for (double year = 1500.0; year <= 2100.0; year += 0.173) {
    const double t = (year - 1900.0) / 100.0;
    double xx[6] = {};
    Nutation(t, xx);
    worst = std::fmax(worst, std::fabs(TrueObliquity(ApplyDeltaT(t)) - xx[0]) * 3600.0);
  }
  EXPECT_LT(worst, 1.5);  // arcseconds: only the principal nutation term is kept
}

TEST(SlowPointLongitude, DependsOnTheCalendarDayOnly) {
  struct Case {
    int year, month, day;
    double expected;  // from the defining formula, worked by hand
  };
  const Case cases[] = {{2009, 4, 16, 221.58913589702058}, {2400, 1, 1, 401.41426648726076}};
  for (const Case& c : cases) {
    for (double hour : {0.25, 12.0, 23.75})
      EXPECT_NEAR(SlowPointLongitude(DateToCenturies(c.year, c.month, c.day, hour)), c.expected, 1e-9)
          << c.year << "-" << c.month << "-" << c.day << " " << hour << "h";
  }
  EXPECT_NE(SlowPointLongitude(DateToCenturies(2009, 4, 16, 12.0)),
            SlowPointLongitude(DateToCenturies(2009, 4, 17, 12.0)));
}

}  // namespace
}  // namespace astro
