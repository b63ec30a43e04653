#include "astro/lunations.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>

#include "astro/angles.h"
#include "astro/apparent_positions.h"
#include "astro/no_value.h"
#include "astro/settings.h"
#include "astro/time_scales.h"
#include "tests/support/held_calculation_lock.h"

namespace astro {
namespace {

constexpr double kMinute = OneDay / 1440.0;

double JulianDay(double t) { return 2415020.0 + 36525.0 * t; }

// Moon - Sun of the ephemeris library at the universal time t, taken to dynamical time with
// this engine's Delta-T; the data files asked for, so that a fallback shows in the flag.
double LibraryElongation(double t) {
  double sun[6], moon[6];
  char message[AS_MAXCH];
  const double jd = JulianDay(ApplyDeltaT(t));
  const int32_t rs = swe_calc(jd, SE_SUN, SEFLG_SWIEPH, sun, message);
  const int32_t rm = swe_calc(jd, SE_MOON, SEFLG_SWIEPH, moon, message);
  EXPECT_TRUE((rs & SEFLG_SWIEPH) && (rm & SEFLG_SWIEPH)) << "library fell back from its data files";
  return SignedArc(sun[0], moon[0]);
}

// The library's new moon between a and b (elongation changing sign), by bisection.
double LibraryNewMoon(double a, double b) {
  double ea = LibraryElongation(a);
  for (int i = 0; i < 50; ++i) {
    const double m = (a + b) / 2.0;
    const double em = LibraryElongation(m);
    if ((ea <= 0.0) == (em <= 0.0)) {
      a = m;
      ea = em;
    } else {
      b = m;
    }
  }
  return (a + b) / 2.0;
}

struct CalendarDay {
  int year, month, day;
};

void ExpectDay(double t, CalendarDay expected, const char* what) {
  ASSERT_NE(t, NoValue) << what;
  const TCalendarDate d = CenturiesToDate(t);
  EXPECT_EQ(d.Year, expected.year) << what;
  EXPECT_EQ(d.Month, expected.month) << what;
  EXPECT_EQ(d.Day, expected.day) << what;
}

class Lunations : public ::testing::Test {
 protected:
  void SetUp() override { swe_set_ephe_path(const_cast<char*>("/usr/share/libswe/ephe/")); }
};

TEST_F(Lunations, MeanLunationEstimateFollowsTheMeanPhaseFormula) {
  EXPECT_NEAR(NewMoonEstimate(0, 1.0), 1.000144022, 5e-10);  // the digits given
  // Successive estimates are one synodic month apart, 29.27 to 29.83 days.
  for (int k = -3; k <= 3; ++k) {
    const double month = (NewMoonEstimate(k + 1, 0.7) - NewMoonEstimate(k, 0.7)) / OneDay;
    EXPECT_GT(month, 29.2) << k;
    EXPECT_LT(month, 29.9) << k;
  }
  // k = 0 is close to the first new moon after t and -1 to the one before, before 1900 (where
  // the lunation count rounds down) as after. "Close" is within two days: the true new moon
  // strays up to 14 hours from the mean lunation, and lunation 0 of the count falls 0.76 day
  // after T = 0.
  for (double t : {-35.0, -3.21, -0.35, -0.001, 0.0, 0.42, 1.0, 1.7}) {
    EXPECT_GT(NewMoonEstimate(0, t), t - 2.0 * OneDay) << t;
    EXPECT_LT(NewMoonEstimate(0, t), t + 31.6 * OneDay) << t;
    EXPECT_LT(NewMoonEstimate(-1, t), t + 2.0 * OneDay) << t;
  }
}

TEST_F(Lunations, RefinedNewMoonsAgreeWithTheLibraryWithinAMinute) {
  // Tolerance 1 minute: the Moon theory's few arcseconds at 0.5 arcsecond per second of time,
  // plus the two linear interpolations.
  for (double t = -0.6; t <= 1.8; t += 0.0937) {
    const double ours = RefineNewMoon(NewMoonEstimate(0, t));
    const double library = LibraryNewMoon(ours - OneDay / 12.0, ours + OneDay / 12.0);
    EXPECT_NEAR(ours, library, kMinute) << "t = " << t;
    EXPECT_NEAR(SignedArc(SunPosition(ours).Lon, MoonPosition(ours).Lon), 0.0, 0.01) << "t = " << t;
  }
}

TEST_F(Lunations, PrenatalNewMoonIsTheNearOneWithinTwoHoursElseTheLastBefore) {
  const double newMoon = RefineNewMoon(NewMoonEstimate(0, 1.2));
  const double previous = RefineNewMoon(NewMoonEstimate(-1, newMoon - OneDay));
  ASSERT_NEAR(newMoon - previous, 29.5 * OneDay, 0.5 * OneDay);
  struct Case {
    double offsetHours;  // from the new moon
    double expected;
  };
  const Case cases[] = {
      {0.0, newMoon},   {1.9, newMoon},     {-1.9, newMoon},  // within two hours, even after t
      {-2.1, previous}, {-300.0, previous}, {2.1, newMoon},  {300.0, newMoon},
  };
  for (const Case& c : cases) {
    const double t = newMoon + c.offsetHours * OneDay / 24.0;
    const TNewMoon p = PrenatalNewMoon(t);
    EXPECT_DOUBLE_EQ(p.T, c.expected) << c.offsetHours << " hours";
    EXPECT_EQ(p.MoonLon, MoonPosition(p.T).Lon) << c.offsetHours << " hours";
  }
}

TEST_F(Lunations, AscendantAgreesWithTheLibrary) {
  struct Case {
    double t, latitude, longitude;
  };
  const Case cases[] = {
      {0.12, 52.5, 13.4}, {0.45, 40.7, -74.0}, {0.78, 48.85, 2.35}, {1.05, -33.9, 151.2},
      {1.21, 62.0, 37.6}, {1.47, 0.0, -99.1},  {0.5, -5.0, 20.0},
  };
  for (const Case& c : cases) {
    double cusps[13], ascmc[10];
    swe_houses(JulianDay(c.t), c.latitude, c.longitude, 'P', cusps, ascmc);
    // Tolerance 0.02 degree: mean against apparent sidereal time and the one-term obliquity.
    EXPECT_NEAR(SignedArc(ascmc[0], AscendantAt(c.t, c.latitude, c.longitude)), 0.0, 0.02) << c.t;
  }
}

TEST_F(Lunations, GlobalSearchFindsEclipsesOnTheEasternHalfGlobe) {
  SettingGuard<uint8_t> mode(EclipseMode, 1);
  struct Case {
    CalendarDay from, prev, next;
  };
  const Case cases[] = {
      {{2017, 8, 1}, {2017, 2, 26}, {2017, 8, 21}},
      // 2014-10-23 was seen in North America only: west of the grid.
      {{2014, 10, 1}, {2014, 4, 29}, {2015, 3, 20}},
  };
  for (const Case& c : cases) {
    const double t = DateToCenturies(c.from.year, c.from.month, c.from.day, 0.0);
    const TSolarEclipses e = FindSolarEclipses(t, 0.0, 0.0);
    EXPECT_EQ(EclipseSearchLunations, 200);
    ExpectDay(e.PrevT, c.prev, "previous");
    ExpectDay(e.NextT, c.next, "next");
    EXPECT_EQ(e.PrevLon, MoonPosition(e.PrevT).Lon);
    EXPECT_EQ(e.NextLon, MoonPosition(e.NextT).Lon);
  }
}

TEST_F(Lunations, LocalSearchNeedsTheEclipseAboveThePlace) {
  SettingGuard<uint8_t> mode(EclipseMode, 0);
  struct Case {
    const char* place;
    double latitude, longitude;
    CalendarDay prev, next;
  };
  // From 2017-08-01. Per the library's local circumstances the eclipses found covered 58 % to
  // all of the disc there, and every eclipse seen there between them 49 % or less (2017-08-21:
  // 8 % at Madrid, night at Beijing; 2020-06-21: 49 % at Beijing).
  const Case cases[] = {
      {"Nashville", 36.16, -86.78, {1994, 5, 10}, {2017, 8, 21}},
      {"Madrid", 40.4, -3.7, {2015, 3, 20}, {2026, 8, 12}},
      {"Beijing", 39.9, 116.4, {2012, 5, 20}, {2030, 6, 1}},
  };
  const double t = DateToCenturies(2017, 8, 1, 0.0);
  for (const Case& c : cases) {
    const TSolarEclipses e = FindSolarEclipses(t, c.latitude, c.longitude);
    EXPECT_EQ(EclipseSearchLunations, 5000);
    ExpectDay(e.PrevT, c.prev, c.place);
    ExpectDay(e.NextT, c.next, c.place);
  }
}

TEST_F(Lunations, AnEclipseAtTheMomentIsBothPreviousAndNext) {
  SettingGuard<uint8_t> mode(EclipseMode, 1);
  const double t = FindSolarEclipses(DateToCenturies(2017, 8, 1, 0.0), 0.0, 0.0).NextT;
  const TSolarEclipses e = FindSolarEclipses(t, 0.0, 0.0);
  EXPECT_EQ(e.PrevT, t);
  EXPECT_EQ(e.NextT, t);
}

TEST_F(Lunations, SearchesWithoutAnEclipseGiveNoValue) {
  // An unknown mode tests no lunation as an eclipse and searches the stored count.
  SettingGuard<uint8_t> mode(EclipseMode, 7);
  SettingGuard<int32_t> count(EclipseSearchLunations, 3);
  const TSolarEclipses e = FindSolarEclipses(1.1, 10.0, 10.0);
  EXPECT_EQ(EclipseSearchLunations, 3);
  EXPECT_EQ(e.PrevT, NoValue);
  EXPECT_EQ(e.NextT, NoValue);
  EXPECT_EQ(e.PrevLon, NoValue);
  EXPECT_EQ(e.NextLon, NoValue);
  EXPECT_FALSE(SolarEclipseVisible(RefineNewMoon(NewMoonEstimate(0, 1.176)), 0.0, 0.0));
}

TEST_F(Lunations, LeastCoveredPercentSelectsHowMuchOfTheDiscCounts) {
  SettingGuard<uint8_t> mode(EclipseMode, 1);
  // 2016-03-09, total over Indonesia and the western Pacific at the moment of the new moon. The
  // best place of the coarse grid is covered 92 %, that of the finer grid, used from 95 % on,
  // 98 %: a threshold of 94 finds nothing where 95 does.
  const double total = NewMoonEstimate(0, DateToCenturies(2016, 3, 1, 0.0));
  struct Case {
    uint8_t percent;
    bool visible;
  };
  const Case cases[] = {{50, true}, {90, true}, {94, false}, {95, true}, {99, false}};
  for (const Case& c : cases) {
    SettingGuard<uint8_t> least(EclipseMinPercent, c.percent);
    EXPECT_EQ(SolarEclipseVisible(total, 0.0, 0.0), c.visible) << int{c.percent};
  }
  // A new moon far from the nodes covers nothing anywhere, whatever the threshold.
  const double plain = NewMoonEstimate(0, DateToCenturies(2017, 5, 1, 0.0));
  SettingGuard<uint8_t> least(EclipseMinPercent, 0);
  EXPECT_FALSE(SolarEclipseVisible(plain, 0.0, 0.0));
}

}  // namespace
}  // namespace astro
