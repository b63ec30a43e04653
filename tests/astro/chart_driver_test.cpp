/*
 * Charts for a handful of fixed births are run through the chart driver, and the results are held
 * against the Swiss Ephemeris, against the engine's own lower-level functions or against closed
 * formulas. A typical test builds a TChartData with its birth data and T, chooses the objects
 * through the marks, runs ComputeChart, CalcChart or RecalcChart, and reads the arrays filled in
 * the same chart. NoValue stands for "not computed" throughout, so many checks are about which
 * entries stay empty. Settings are shared variables held by SettingGuard objects for the length of
 * a scope, and the library's data folder has to be set before it is asked for a position. The
 * later tests cover the calculation lock and the library as the driver's source of positions.
 */
#include "astro/chart_driver.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "astro/angles.h"
#include "astro/apparent_positions.h"
#include "astro/derived_points.h"
#include "astro/ayanamsa.h"
#include "astro/calculation_lock.h"
#include "astro/checked_math.h"
#include "astro/coordinates.h"
#include "astro/lunations.h"
#include "astro/settings.h"
#include "astro/sidereal_time.h"
#include "astro/swiss_backend.h"
#include "astro/tables.h"
#include "astro/text_utils.h"
#include "astro/time_scales.h"
#include "tests/support/birth_of.h"

namespace astro {
namespace {

constexpr const char* kDataFolder = "/usr/share/libswe/ephe/";

// T counts centuries of 36525 days from Julian day 2415020.0, so t = 1.0 gives 2451545.0. The time
// scale is whatever t is in: universal for chart.T, dynamical after ApplyDeltaT.
double JulianDay(double t) { return 2415020.0 + 36525.0 * t; }

struct Birth {
  int32_t Year, Month, Day;
  double Time, Zone;           // D.MMSS hours
  double Latitude, Longitude;  // D.MMSS degrees
};

// Births from 1900 to 2040 at places from the equator to 62 degrees.
const Birth kBirths[] = {
    {1912, 2, 14, 6.15, 1.0, 52.30, 13.24},     {1945, 6, 30, 23.05, -4.0, 40.42, -74.0},
    {1961, 5, 12, 12.0, 9.0, 35.41, 139.42},    {1978, 11, 3, 3.40, 1.0, 48.51, 2.21},
    {1993, 8, 21, 17.30, -3.0, -22.54, -43.12}, {2005, 1, 9, 9.10, 10.0, -33.52, 151.12},
    {2021, 3, 28, 20.45, 3.0, 62.0, 37.37},     {2040, 12, 1, 0.20, -6.0, 19.24, -99.08},
    {1999, 9, 9, 14.0, 0.0, 0.0, 10.0},
};

// Birth has to be filled before T, because BirthUT derives T from it. The caller still has to
// choose the marks.
TChartData ChartOf(const Birth& b) {
  TChartData chart;
  chart.Birth = testkit::BirthOf(b);
  chart.T = BirthUT(chart.Birth);
  return chart;
}

// Clears the earlier marks first, so a second call on the same chart replaces the selection
// instead of adding to it. Several tests rely on this when they recompute a chart with fewer
// objects.
void Mark(TChartData& chart, std::initializer_list<int> objects) {
  chart.ObjectMarks.fill(0);
  for (int i : objects) chart.ObjectMarks[i] = 1;
}

// Every object the driver fills, the eclipses left out.
void MarkAll(TChartData& chart) {
  // With the two eclipse objects unmarked their longitudes stay NoValue, which loops over every
  // object have to allow for. PrenatalNewMoonAndEclipseObjects marks them itself.
  TObjectSet marks = DefaultObjectSet();
  marks.Exclude(ObjPrevEclipse);
  marks.Exclude(ObjNextEclipse);
  SetObjectMarks(chart, marks, {});
}

// A position of the ephemeris library at the universal time t, taken to dynamical time with
// this engine's Delta-T; the data files asked for, so that a fallback shows in the flag.
std::array<double, 6> Library(int body, double t, int32_t flags) {
  // The six values are longitude, latitude and distance, then their daily motions, which are
  // meaningful when SEFLG_SPEED is passed; hence index 3 for the speed in longitude in the tests
  // below.
  std::array<double, 6> xx{};
  char message[AS_MAXCH];
  // swe_calc expects dynamical time, while chart.T is universal time. Without ApplyDeltaT the
  // Moon, which moves about half an arcsecond per second of time, would be compared at the wrong
  // moment.
  const int32_t r = swe_calc(JulianDay(ApplyDeltaT(t)), body, flags | SEFLG_SWIEPH, xx.data(), message);
  EXPECT_TRUE(r & SEFLG_SWIEPH) << "library fell back from its data files: " << message;
  return xx;
}
double LibraryLongitude(int body, double t, int32_t flags) { return Library(body, t, flags)[0]; }

// GoogleTest builds a new fixture for each test, so the house system is set and the data folder is
// given to the library before each body runs.
class ChartDriver : public ::testing::Test {
 protected:
  void SetUp() override { swe_set_ephe_path(const_cast<char*>(kDataFolder)); }
  // Constructed before the test body and destroyed after it. A test that needs another house
  // system can therefore put its own guard on HouseSystem inside its body, as the Koch test does.
  SettingGuard<uint8_t> houses_{HouseSystem, 1};
};

// Marking nothing but the Part of Fortune forces the driver to compute ascendant, Moon and Sun as
// hidden inputs. They may keep their longitudes, but their marks must be back at 0 afterwards.
TEST_F(ChartDriver, PartOfFortuneAloneComputesItsInputsAndRestoresTheMarks) {
  struct Case {
    double time;  // local clock time, D.MMSS
    uint8_t mode;
    bool night;  // ascendant - Moon + Sun
  };
  // At 12h local time the Sun is up, at 0h down.
  const Case cases[] = {{12.0, 1, false}, {0.0, 1, true}, {0.0, 0, false}};
  // Mode 1 switches the formula between day and night, mode 0 keeps the day formula even at
  // midnight. That is why the two midnight cases expect different results.
  for (const Case& c : cases) {
    SettingGuard<uint8_t> fortune(FortuneMode, c.mode);
    TChartData chart = ChartOf({1980, 6, 15, c.time, 2.0, 48.0, 16.0});
    Mark(chart, {ObjFortune});
    ComputeChart(chart);

    const double asc = chart.Lon[ObjAscendant], moon = chart.Lon[ObjMoon], sun = chart.Lon[ObjSun];
    ASSERT_NE(asc, NoValue);
    // With ascendant 100, Moon 250 and Sun 84 the day formula gives 266. The night formula gives
    // -66, which reduces to 294.
    const double expected = c.night ? asc - moon + sun : asc + moon - sun;
    // The difference is taken on the circle, so that a result just below 360 and an expected value
    // just above 0 count as close.
    EXPECT_NEAR(SignedArc(chart.Lon[ObjFortune], NormalizeAngle(360, expected)), 0.0, 1e-9) << c.time;
    EXPECT_GE(chart.Lon[ObjFortune], 0.0);
    EXPECT_LT(chart.Lon[ObjFortune], 360.0);
    for (int i = 0; i < ObjectCount; ++i) EXPECT_EQ(chart.ObjectMarks[i], i == ObjFortune ? 1 : 0) << i;
    // The dependencies keep their values; the steps that test marks skip them.
    EXPECT_GE(asc, 0.0);
    EXPECT_LT(asc, 360.0);
    EXPECT_EQ(chart.Decl[ObjAscendant], NoValue);
    EXPECT_EQ(chart.Altitude[ObjMoon], NoValue);
    // For an object without a declination of its own DeclLon is simply the longitude, so the
    // unmarked Moon still gets a value here.
    EXPECT_EQ(chart.DeclLon[ObjMoon], moon);
    EXPECT_NE(chart.Decl[ObjFortune], NoValue);
  }
  // Mode 2 matches neither formula, so the point stays NoValue although it is marked.
  SettingGuard<uint8_t> unknown(FortuneMode, 2);
  TChartData chart = ChartOf(kBirths[0]);
  Mark(chart, {ObjFortune});
  ComputeChart(chart);
  EXPECT_EQ(chart.Lon[ObjFortune], NoValue);
}

// Unlike the marks of dependencies, which return to what the caller set, the marks of objects 10
// to 14 are taken away from the caller's chart and stay 0 after the call.
TEST_F(ChartDriver, MinorBodyMarksAreClearedForGood) {
  TChartData chart = ChartOf(kBirths[1]);
  Mark(chart, {ObjSun, 10, 11, 12, 13, 14, ObjSecondPart});
  ComputeChart(chart);
  for (int i = 10; i <= 14; ++i) {
    EXPECT_EQ(chart.ObjectMarks[i], 0) << i;
    EXPECT_EQ(chart.Lon[i], NoValue) << i;
    EXPECT_EQ(chart.SiderealLon[i], NoValue) << i;
    EXPECT_EQ(chart.Decl[i], NoValue) << i;
  }
  EXPECT_EQ(chart.ObjectMarks[ObjSun], 1);
  EXPECT_EQ(chart.ObjectMarks[ObjMars], 0);  // a dependency of the second part only
  EXPECT_NE(chart.Lon[ObjSecondPart], NoValue);
}

TEST_F(ChartDriver, SiderealAndNodeLongitudesFollowTheLongitudes) {
  // 2000-03-25: the Sun at 5 degrees of Aries, less than the ayanamsa.
  for (const Birth& b : {kBirths[3], kBirths[5], Birth{2000, 3, 25, 12.0, 0.0, 10.0, 0.0}}) {
    TChartData chart = ChartOf(b);
    MarkAll(chart);
    ComputeChart(chart);
    EXPECT_EQ(chart.NegAyanamsa, -Ayanamsa(chart.T));
    for (int i = 0; i < ObjectCount; ++i) {
      if (chart.Lon[i] == NoValue) {
        EXPECT_EQ(chart.SiderealLon[i], NoValue) << i;
        EXPECT_EQ(chart.NodeLon[i], NoValue) << i;
        continue;
      }
      // The sidereal longitude is a plain sum and is not reduced: a Sun at 5 degrees with an
      // ayanamsa of, say, 24 gives -19, not 341. Readers of SiderealLon must expect negative
      // values.
      EXPECT_EQ(chart.SiderealLon[i], chart.Lon[i] + chart.NegAyanamsa) << i;
      // In contrast to the sidereal longitude, the distance from the north node is reduced to [0,
      // 360), so the node itself gives exactly 0.
      EXPECT_EQ(chart.NodeLon[i], NormalizeAngle(360, chart.Lon[i] - chart.Lon[ObjNorthNode])) << i;
    }
    EXPECT_EQ(chart.NodeLon[ObjNorthNode], 0.0);
    EXPECT_NEAR(chart.NodeLon[ObjSouthNode], 180.0, 1e-9);
  }
  TChartData spring = ChartOf({2000, 3, 25, 12.0, 0.0, 10.0, 0.0});
  Mark(spring, {ObjSun});
  ComputeChart(spring);
  EXPECT_LT(spring.SiderealLon[ObjSun], 0.0);
}

// Node and apogee are filled even when just the Sun is marked, but their opposite points are then
// left as the raw sum: an apogee at 200 puts the perigee at 380. Marking them brings them below
// 360.
TEST_F(ChartDriver, OnlyMarkedObjectsAreReduced) {
  TChartData chart = ChartOf(kBirths[0]);
  Mark(chart, {ObjSun});
  ComputeChart(chart);
  EXPECT_EQ(chart.Lon[ObjSouthNode], chart.Lon[ObjNorthNode] + 180.0);
  EXPECT_EQ(chart.Lon[ObjPerigee], chart.Lon[ObjApogee] + 180.0);
  EXPECT_GE(chart.Lon[ObjPerigee], 180.0);
  Mark(chart, {ObjNorthNode, ObjSouthNode, ObjPerigee});
  ComputeChart(chart);
  for (int i : {ObjNorthNode, ObjSouthNode, ObjPerigee}) {
    EXPECT_GE(chart.Lon[i], 0.0) << i;
    EXPECT_LT(chart.Lon[i], 360.0) << i;
  }
  // After reduction the south node may be numerically smaller than the north node, so the two are
  // compared by their distance on the circle and not by subtraction alone.
  EXPECT_NEAR(ArcDistance(chart.Lon[ObjSouthNode] - chart.Lon[ObjNorthNode]), 180.0, 1e-9);
}

TEST_F(ChartDriver, AgreesWithTheLibraryAtFixedBirths) {
  for (const Birth& b : kBirths) {
    TChartData chart = ChartOf(b);
    MarkAll(chart);
    ComputeChart(chart);
    const double phi = BirthLatitude(chart.Birth), lambda = BirthLongitude(chart.Birth);
    const double jd = JulianDay(chart.T);
    double cusps[13], ascmc[10];
    // swe_houses takes universal time, unlike swe_calc, so jd goes in without Delta-T. From ascmc
    // the entries 0, 1, 3 and 4 are used: ascendant, midheaven, Vertex and equatorial ascendant,
    // the East point. The cusps are not compared.
    swe_houses(jd, phi, lambda, 'P', cusps, ascmc);
    // Tolerances: ascendant and midheaven 0.1 degree and Vertex 0.1 degree away from the tropics
    // (where the library turns the Vertex to the western side), East point 0.01 degree: mean
    // against apparent sidereal time and the one-term obliquity. Mean node 0.001 degree: the same
    // polynomial, in universal time. True node 0.7 degree: the one-term correction against the
    // osculating node, whose further terms reach about half a degree.
    EXPECT_NEAR(SignedArc(ascmc[0], chart.Lon[ObjAscendant]), 0.0, 0.1) << b.Year;
    EXPECT_NEAR(SignedArc(ascmc[1], chart.Lon[ObjMidheaven]), 0.0, 0.1) << b.Year;
    EXPECT_NEAR(SignedArc(ascmc[4], chart.Lon[ObjEastPoint]), 0.0, 0.01) << b.Year;
    // Leaves out the births at 22 degrees 54 minutes south, at 19 degrees 24 minutes north and on
    // the equator.
    if (std::fabs(phi) > 24.0) {
      EXPECT_NEAR(SignedArc(ascmc[3], chart.Lon[ObjVertex]), 0.0, 0.1) << b.Year;
    }
    EXPECT_NEAR(SignedArc(LibraryLongitude(SE_TRUE_NODE, chart.T, 0), chart.Lon[ObjNorthNode]), 0.0, 0.7) << b.Year;
    {
      SettingGuard<uint8_t> mean(MeanNode, 1);
      // Works on a copy, so that chart keeps the values computed with the setting in force outside
      // this block for the checks that follow.
      TChartData meanChart = chart;
      ComputeChart(meanChart);
      EXPECT_NEAR(SignedArc(LibraryLongitude(SE_MEAN_NODE, chart.T, SEFLG_NONUT), meanChart.Lon[ObjNorthNode]), 0.0,
                  0.001)
          << b.Year;
    }
    // Altitude of the Sun above the true horizon: 0.01 degree, the series' position.
    std::array<double, 6> sun = Library(SE_SUN, chart.T, 0);
    // The library wants the longitude first, then latitude and height. Entry 1 of the result is
    // the true altitude, without refraction, so the pressure and temperature of 0 do not affect
    // the comparison.
    double geopos[3] = {lambda, phi, 0.0}, horizon[3];
    swe_azalt(jd, SE_ECL2HOR, geopos, 0.0, 0.0, sun.data(), horizon);
    EXPECT_NEAR(chart.Altitude[ObjSun], horizon[1], 0.01) << b.Year;
    // Declination of the midheaven: the ecliptic point of the cusp.
    double point[3] = {chart.Lon[ObjMidheaven], 0.0, 1.0}, equatorial[3];
    // A negative obliquity makes swe_cotrans turn from the ecliptic to the equator; a positive one
    // would turn the other way. The engine's own obliquity is passed in, so the tolerance can be
    // 1e-9.
    swe_cotrans(point, equatorial, -TrueObliquity(chart.T));
    EXPECT_NEAR(chart.Decl[ObjMidheaven], equatorial[1], 1e-9) << b.Year;
  }
}

TEST_F(ChartDriver, VertexTakesTheShortcutWithinATenthOfADegreeOfTheEquator) {
  struct Case {
    double latitude;  // D.MMSS
    bool shortcut;
  };
  // In D.MMSS 0.0300 is 0.05 degree, inside the limit, while 0.0600 is 0.1 degree, which already
  // takes the full formula on both sides of the equator.
  const Case cases[] = {{0.0300, true}, {-0.0300, true}, {0.0600, false}, {-0.0600, false}, {0.0, true}};
  for (const Case& c : cases) {
    TChartData chart = ChartOf({1999, 9, 9, 14.0, 0.0, c.latitude, 10.0});
    Mark(chart, {ObjVertex});
    ComputeChart(chart);
    const double phi = BirthLatitude(chart.Birth);
    // LocalSiderealTime is in hours; 15 degrees per hour turn it into the right ascension of the
    // midheaven.
    const double ramc = 15.0 * LocalSiderealTime(chart.T, BirthLongitude(chart.Birth));
    const double eps = TrueObliquity(chart.T);
    double x = SinDeg(ramc) * CosDeg(eps);
    // This term grows without bound towards the equator and divides by zero on it. At 0.1 degree
    // it is about 0.398 * 573 = 228, far larger than the first term. The shortcut drops it
    // entirely.
    if (!c.shortcut) x -= SinDeg(eps) * CosDeg(phi) / SinDeg(phi);
    EXPECT_NEAR(SignedArc(ArcTan2Deg(-CosDeg(ramc), x), chart.Lon[ObjVertex]), 0.0, 1e-9) << c.latitude;
  }
}

TEST_F(ChartDriver, CalcChartWithSpeedsFillsTheOneStepLaterArrays) {
  TChartData chart = ChartOf(kBirths[2]);
  MarkAll(chart);
  CalcChart(chart, 0, 1);
  // The speeds need a second computation at a later moment; T must nevertheless come back as the
  // moment of birth.
  EXPECT_EQ(chart.T, BirthUT(chart.Birth));
  EXPECT_GT(chart.Speed[ObjMoon], 12.0);
  EXPECT_LT(chart.Speed[ObjMoon], 15.0);
  // Against the library's daily motions: 0.01 degree per day, the series' positions 40 seconds
  // apart (1e-5 degree of noise in 4.6e-4 day).
  for (int i = ObjSun; i <= ObjPluto; ++i) EXPECT_NEAR(chart.Speed[i], Library(i, chart.T, SEFLG_SPEED)[3], 0.01) << i;
  // The later arrays are those of the chart one speed step later.
  TChartData later = chart;
  // Repeating the computation by hand at T plus one step must give bit for bit the same arrays,
  // hence the exact comparisons below.
  later.T = chart.T + SpeedStep;
  ComputeChart(later);
  EXPECT_EQ(chart.LonNext, later.Lon);
  EXPECT_EQ(chart.DeclNext, later.Decl);
  EXPECT_EQ(chart.SiderealLonNext, later.SiderealLon);
  EXPECT_EQ(chart.NodeLonNext, later.NodeLon);
  EXPECT_EQ(chart.DeclLonNext, later.DeclLon);
  EXPECT_EQ(chart.PhaseNext, later.Phase);
  // Speeds are per day, so the difference over one step is scaled by OneDay / SpeedStep. A Moon at
  // 13.2 degrees per day moves about 0.0061 degree in the 40 seconds.
  EXPECT_NEAR(chart.LonNext[ObjMoon] - chart.Lon[ObjMoon], chart.Speed[ObjMoon] * SpeedStep / OneDay, 1e-12);

  // The same chart is used again on purpose: a run without speeds has to clear what the run before
  // it left behind, or old speeds would look current.
  CalcChart(chart, 0, 0);
  EXPECT_EQ(chart.Speed, NoValues<BodyCount>());
  for (const TObjectArray* a :
       {&chart.LonNext, &chart.SiderealLonNext, &chart.NodeLonNext, &chart.DeclLonNext, &chart.DeclNext})
    EXPECT_EQ(*a, NoValues<ObjectCount>());
  EXPECT_EQ(chart.PhaseNext, NoValues<BodyCount>());
  EXPECT_NE(chart.Lon[ObjMoon], NoValue);

  // Any other speeds flag does nothing at all.
  TChartData untouched = ChartOf(kBirths[2]);
  // An arbitrary moment that does not belong to the birth data. Had CalcChart done any work in
  // mode 0, it would have replaced it.
  untouched.T = 0.123;
  CalcChart(untouched, 0, 2);
  EXPECT_EQ(untouched.T, 0.123);
  EXPECT_EQ(untouched.Lon[ObjSun], NoValue);
}

// Mode 1 reverses the direction: T is given, and the date and clock time are derived from it. The
// zone must be set beforehand, since 10.5 hours universal time plus 2 gives 12.5, stored as 12.30.
TEST_F(ChartDriver, CalcChartInModeOneKeepsTheMomentAndSetsTheBirthData) {
  TChartData chart;
  chart.Birth.Zone = 2.0;
  chart.T = DateToCenturies(1990, 7, 4, 10.5);  // 12h30 local time
  Mark(chart, {ObjSun, ObjMoon});
  const double t0 = chart.T;
  CalcChart(chart, 1, 1);
  // T must not be computed again from the derived birth data, whose clock time is rounded, so
  // equality is exact.
  EXPECT_EQ(chart.T, t0);
  EXPECT_EQ(chart.Birth.Year, 1990);
  EXPECT_EQ(chart.Birth.Month, 7);
  EXPECT_EQ(chart.Birth.Day, 4);
  EXPECT_NEAR(chart.Birth.Time, 12.30, 1e-9);
  EXPECT_NEAR(chart.Speed[ObjMoon], Library(SE_MOON, t0, SEFLG_SPEED)[3], 0.01);  // 11.9 that day
}

TEST_F(ChartDriver, RecalcChartResetsOnlyItsOneStepLaterArrays) {
  TChartData chart = ChartOf(kBirths[4]);
  MarkAll(chart);
  CalcChart(chart, 0, 1);
  // Copies are taken before the call, because RecalcChart works on the chart in place and these
  // are the arrays it must leave partly or wholly alone.
  const TObjectArray declLonNext = chart.DeclLonNext, declNext = chart.DeclNext;
  const TBodyArray phaseNext = chart.PhaseNext;
  RecalcChart(chart, 0);
  EXPECT_EQ(chart.LonNext, NoValues<ObjectCount>());
  EXPECT_EQ(chart.SiderealLonNext, NoValues<ObjectCount>());
  EXPECT_EQ(chart.NodeLonNext, NoValues<ObjectCount>());
  // DeclNext is reset for the bodies alone; the entries from BodyCount on, such as the ascendant,
  // keep their earlier values.
  for (int i = 0; i < ObjectCount; ++i) EXPECT_EQ(chart.DeclNext[i], i < BodyCount ? NoValue : declNext[i]) << i;
  EXPECT_NE(chart.DeclNext[ObjAscendant], NoValue);
  EXPECT_EQ(chart.DeclLonNext, declLonNext);
  EXPECT_EQ(chart.PhaseNext, phaseNext);
  EXPECT_EQ(chart.Speed, NoValues<BodyCount>());

  // Mode 0 takes T from the birth data, mode 1 the birth data from T, mode 2 neither.
  TChartData moved = chart;
  // 0.01 century is 365.25 days, so a birth in August 1993 moves to August 1994 and a changed year
  // shows that mode 1 rewrote the birth data.
  moved.T = chart.T + 0.01;
  RecalcChart(moved, 0);
  EXPECT_EQ(moved.T, chart.T);
  moved.T = chart.T + 0.01;
  RecalcChart(moved, 2);
  EXPECT_EQ(moved.T, chart.T + 0.01);
  EXPECT_EQ(moved.Birth, chart.Birth);
  RecalcChart(moved, 1);
  EXPECT_NE(moved.Birth.Year, chart.Birth.Year);
  // The clock time is kept to seconds, so converting back to T may be off by up to one second:
  // OneDay / 86400.
  EXPECT_NEAR(BirthUT(moved.Birth), moved.T, OneDay / 86400.0);
}

TEST_F(ChartDriver, PrenatalNewMoonAndEclipseObjects) {
  // The eclipse and new moon searches are called directly here, outside the driver. ComputeChart
  // takes the same lock again on this thread, which works because the mutex is recursive.
  const CalculationLock held;
  SettingGuard<uint8_t> global(EclipseMode, 1);
  TChartData chart = ChartOf({2017, 8, 1, 12.0, 0.0, 45.0, 7.0});
  Mark(chart, {ObjPrevEclipse, ObjNextEclipse, ObjPrenatalNewMoon});
  ComputeChart(chart);
  // Whole degrees read the same in D.MMSS and in decimal, so 45.0 and 7.0 can be passed straight
  // on.
  const TSolarEclipses e = FindSolarEclipses(chart.T, 45.0, 7.0);
  EXPECT_EQ(chart.PrevEclipseT, e.PrevT);
  EXPECT_EQ(chart.NextEclipseT, e.NextT);
  EXPECT_EQ(chart.Lon[ObjPrevEclipse], NormalizeAngle(360, e.PrevLon));
  EXPECT_EQ(chart.Lon[ObjNextEclipse], NormalizeAngle(360, e.NextLon));
  EXPECT_EQ(chart.Lon[ObjPrenatalNewMoon], NormalizeAngle(360, PrenatalNewMoon(chart.T).MoonLon));
  EXPECT_LT(PrenatalNewMoon(chart.T).T, chart.T);

  // Recomputing with just the Sun marked checks that eclipse times and longitudes from the
  // previous run do not survive in the chart.
  Mark(chart, {ObjSun});
  ComputeChart(chart);
  EXPECT_EQ(chart.PrevEclipseT, NoValue);
  EXPECT_EQ(chart.NextEclipseT, NoValue);
  for (int i : {ObjPrevEclipse, ObjNextEclipse, ObjPrenatalNewMoon}) EXPECT_EQ(chart.Lon[i], NoValue) << i;
}

TEST_F(ChartDriver, BarycentreNeedsEveryPlanet) {
  for (const Birth& b : kBirths) {
    TChartData chart = ChartOf(b);
    Mark(chart, {ObjNorthNode});  // marks the bodies for the barycentre
    ComputeChart(chart);
    ASSERT_NE(chart.HelioLon[HelioBarycentre], NoValue);
    EXPECT_EQ(chart.ObjectMarks[ObjJupiter], 0);
    double sun[6];
    char message[AS_MAXCH];
    // The library gives the Sun as seen from the barycentre. The driver's value is the barycentre
    // as seen from the Sun, the opposite direction, hence the 180 degrees added below.
    swe_calc(JulianDay(ApplyDeltaT(chart.T)), SE_SUN, SEFLG_SWIEPH | SEFLG_BARYCTR | SEFLG_TRUEPOS | SEFLG_NOABERR, sun,
             message);
    // Tolerance 1 degree: the projection on the ecliptic and the nine masses place the
    // barycentre, a few solar radii from the Sun's centre, within 3e-5 AU of the library's.
    EXPECT_NEAR(SignedArc(sun[0] + 180.0, chart.HelioLon[HelioBarycentre]), 0.0, 1.0) << b.Year;
  }
  TChartData chart = ChartOf(kBirths[0]);
  // Two bodies are not enough: with planets missing the barycentre is NoValue rather than a centre
  // of mass of those that happen to be there.
  Mark(chart, {ObjSun, ObjJupiter});
  ComputeChart(chart);
  EXPECT_EQ(chart.HelioLon[HelioBarycentre], NoValue);
}

TEST_F(ChartDriver, TopocentricPositions) {
  const Birth b = kBirths[3];
  double moonTopo[6];
  {
    TChartData probe = ChartOf(b);
    char message[AS_MAXCH];
    // The observer's place is state kept inside the library and must be set before a call with
    // SEFLG_TOPOCTR. Longitude comes first, in decimal degrees, which is why a probe chart is
    // built to convert the birth data.
    swe_set_topo(BirthLongitude(probe.Birth), BirthLatitude(probe.Birth), 0.0);
    const int32_t r =
        swe_calc(JulianDay(ApplyDeltaT(probe.T)), SE_MOON, SEFLG_SWIEPH | SEFLG_TOPOCTR, moonTopo, message);
    ASSERT_TRUE(r & SEFLG_SWIEPH);
  }
  // Tolerance 0.02 degree: the series' Moon and a spherical Earth against an ellipsoid.
  TChartData geocentric = ChartOf(b);
  // Marking the Moon is enough to fill MoonTopoLon and MoonTopoLat; the main longitude remains
  // geocentric as long as the setting is off.
  Mark(geocentric, {ObjMoon});
  ComputeChart(geocentric);
  EXPECT_NEAR(SignedArc(moonTopo[0], geocentric.MoonTopoLon), 0.0, 0.02);
  EXPECT_NEAR(geocentric.MoonTopoLat, moonTopo[1], 0.02);
  EXPECT_GT(ArcDistance(geocentric.Lon[ObjMoon] - geocentric.MoonTopoLon), 0.1);  // the parallax

  SettingGuard<uint8_t> topocentric(Topocentric, 1);
  TChartData topo = ChartOf(b);
  Mark(topo, {ObjMoon, ObjSun});
  ComputeChart(topo);
  // With the setting on, the topocentric values also take the place of the Moon's ordinary
  // longitude and latitude.
  EXPECT_EQ(topo.Lon[ObjMoon], topo.MoonTopoLon);
  EXPECT_EQ(topo.Lat[ObjMoon], topo.MoonTopoLat);
  EXPECT_NEAR(SignedArc(moonTopo[0], topo.Lon[ObjMoon]), 0.0, 0.02);

  // Without the Moon marked and the setting off, there is no topocentric Moon.
  SettingGuard<uint8_t> off(Topocentric, 0);
  // The chart still holds the topocentric Moon of the previous run, so NoValue afterwards shows
  // that the fields are reset and not merely left unfilled.
  Mark(topo, {ObjSun});
  ComputeChart(topo);
  EXPECT_EQ(topo.MoonTopoLon, NoValue);
  EXPECT_EQ(topo.MoonTopoLat, NoValue);
}

TEST_F(ChartDriver, HeliocentricCuspsFollowTheirMode) {
  for (uint8_t mode : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{3}}) {
    SettingGuard<uint8_t> helio(CuspHelioMode, mode);
    TChartData chart = ChartOf(kBirths[5]);
    MarkAll(chart);
    ComputeChart(chart);
    for (int i = ObjCusp1; i <= ObjCusp12; ++i) {
      // Mode 1 counts equal steps of 30 degrees from 0, so the fourth cusp gets 90 whatever the
      // birth; mode 2 copies the chart's own cusps.
      const double expected = mode == 0   ? NoValue
                              : mode == 1 ? (i - ObjCusp1) * 30.0
                              : mode == 2 ? chart.Lon[i]
                                          : NoValue;
      EXPECT_EQ(chart.HelioLon[i], expected) << int{mode} << " " << i;  // mode 3 keeps the preset
    }
  }
}

TEST_F(ChartDriver, FormulaPointComputesTheObjectsItNames) {
  TChartData chart = ChartOf(kBirths[6]);
  Mark(chart, {ObjFormulaPoint});
  ComputeChart(chart);
  ASSERT_NE(chart.Lon[ObjMercury], NoValue);  // named by the formula Sun + Moon - Mercury
  EXPECT_EQ(chart.ObjectMarks[ObjMercury], 0);
  EXPECT_EQ(chart.Altitude[ObjMercury], NoValue);
  const double expected = chart.Lon[ObjSun] + chart.Lon[ObjMoon] - chart.Lon[ObjMercury];
  EXPECT_NEAR(SignedArc(NormalizeAngle(360, expected), chart.Lon[ObjFormulaPoint]), 0.0, 1e-9);
  // The same formula is evaluated a second time over the heliocentric longitudes, giving the point
  // a heliocentric value of its own.
  EXPECT_EQ(chart.HelioLon[ObjFormulaPoint], EvaluateFormula(FormulaText, chart.HelioLon, chart.T));
}

// In this mode the perigee's slot holds a point moving at a constant rate. After 10000 days it has
// reached 36.1333 + 1408.138 = 1444.2713, which reduces to 4.2713. T is set directly, since
// ComputeChart reads T and not the birth data.
TEST_F(ChartDriver, LinearPointMovesFromEighteenHundred) {
  SettingGuard<uint8_t> linear(LinearPointMode, 1);
  TChartData chart;
  Mark(chart, {ObjPerigee});
  for (double days : {0.0, 1.0, 10000.0}) {
    chart.T = DateToCenturies(1800, 1, 1, 0.0) + days * OneDay;
    ComputeChart(chart);
    EXPECT_NEAR(chart.Lon[ObjPerigee], NormalizeAngle(360, 36.13333333333 + 0.1408138 * days), 1e-6) << days;
  }
}

TEST_F(ChartDriver, DeclinationsOfTheBodiesBecomeEclipticLongitudes) {
  TChartData chart = ChartOf(kBirths[7]);
  MarkAll(chart);
  ComputeChart(chart);
  const double eps = TrueObliquity(chart.T);
  for (int i = ObjSun; i <= ObjPluto; ++i) {
    const double lon = chart.DeclLon[i];
    const double decl = chart.Decl[i];
    ASSERT_NE(lon, NoValue);
    // The point of that longitude has the body's declination (reflected within the obliquity)
    // and lies on the side of the body's right ascension.
    double reflected = decl > eps ? 2 * eps - decl : decl;
    if (reflected < -eps) reflected = -2 * eps - reflected;
    EXPECT_NEAR(EclipticToEquatorial(lon, 0.0, chart.T).Decl, reflected, 1e-9) << i;
    // Each declination belongs to two ecliptic longitudes, mirrored about the solstices; the right
    // ascension decides which of them is taken.
    const bool westSide = chart.RA[i] > 90.0 && chart.RA[i] < 270.0;
    EXPECT_EQ(lon > 90.0 && lon < 270.0, westSide) << i;
  }
  EXPECT_EQ(chart.DeclLon[ObjAscendant], chart.Lon[ObjAscendant]);
}

TEST(DeclinationToLongitude, SideReflectionAndLimits) {
  const double t = 0.9;
  const double eps = TrueObliquity(t);
  EXPECT_EQ(DeclinationToLongitude(t, 123.4, NoValue), 123.4);
  // For a declination of 10 and an obliquity of about 23.44 the two solutions are near 25.9 and
  // 154.1 degrees. The hint of 100 selects the second, the hint of 10 the first, and together they
  // make 180.
  const double east = DeclinationToLongitude(t, 100.0, 10.0);
  const double west = DeclinationToLongitude(t, 10.0, 10.0);
  EXPECT_GT(east, 90.0);
  EXPECT_LT(east, 270.0);
  EXPECT_TRUE(west < 90.0 || west > 270.0);
  EXPECT_NEAR(east + west, 180.0, 1e-9);
  EXPECT_EQ(DeclinationToLongitude(t, 10.0, 30.0), DeclinationToLongitude(t, 10.0, 2 * eps - 30.0));
  EXPECT_EQ(DeclinationToLongitude(t, 200.0, -30.0), DeclinationToLongitude(t, 200.0, 30.0 - 2 * eps));
  // At the obliquity itself the solstice points, not the fault value 0.
  struct Case {
    double hint, decl, expected;
  };
  // At the obliquity both solutions meet at a solstice point, so the hint no longer matters. On
  // the equator they are furthest apart, and the hint chooses between 0 and 180.
  const Case cases[] = {{10.0, eps, 90.0},    {100.0, eps, 90.0}, {10.0, -eps, 270.0},
                        {200.0, -eps, 270.0}, {10.0, 0.0, 0.0},   {100.0, 0.0, 180.0}};
  for (const Case& c : cases)
    EXPECT_NEAR(DeclinationToLongitude(t, c.hint, c.decl), c.expected, 1e-6) << c.hint << " " << c.decl;
}

TEST(SunMoonDistance, AgreesWithTheLibrary) {
  const CalculationLock held;
  // This test does not use the fixture, so it has to name the data folder itself.
  swe_set_ephe_path(const_cast<char*>(kDataFolder));
  for (double t : {0.1, 0.55, 0.98, 1.3}) {
    // Tolerances: the Sun's series radius 2e-5 AU; the Moon's 1e-6 AU (150 km).
    EXPECT_NEAR(SunMoonDistance(0, t), Library(SE_SUN, t, 0)[2], 2e-5) << t;
    EXPECT_NEAR(SunMoonDistance(1, t), Library(SE_MOON, t, 0)[2], 1e-6) << t;
  }
}

// --- The calculation lock ---

TEST_F(ChartDriver, ChartsComputedAtOnceEqualChartsComputedInTurn) {
  // The reference results come from one thread, before any other is started.
  std::vector<TChartData> sequential;
  for (const Birth& b : kBirths) {
    TChartData chart = ChartOf(b);
    MarkAll(chart);
    CalcChart(chart, 0, 1);
    sequential.push_back(chart);
  }
  std::vector<TChartData> a(sequential.size()), b(sequential.size());
  // One thread goes through the births forwards and the other backwards, so that they mostly work
  // on different charts at the same time. Planets use the Sun left by the last SunPosition call;
  // if two computations interleaved, a planet could be given the Sun of the other chart.
  auto work = [&](std::vector<TChartData>& out, bool reverse) {
    for (int round = 0; round < 5; ++round)
      for (std::size_t k = 0; k < out.size(); ++k) {
        const std::size_t i = reverse ? out.size() - 1 - k : k;
        TChartData chart = ChartOf(kBirths[i]);
        MarkAll(chart);
        CalcChart(chart, 0, 1);
        out[i] = chart;
      }
  };
  std::thread first(work, std::ref(a), false);
  std::thread second(work, std::ref(b), true);
  first.join();
  second.join();
  // Both threads have been joined, so their vectors can be read. Equality is exact: waiting for
  // the lock must not change a single bit.
  for (std::size_t i = 0; i < sequential.size(); ++i) {
    EXPECT_EQ(a[i].Lon, sequential[i].Lon) << i;
    EXPECT_EQ(b[i].Lon, sequential[i].Lon) << i;
    EXPECT_EQ(a[i].Speed, sequential[i].Speed) << i;
    EXPECT_EQ(b[i].HelioLon, sequential[i].HelioLon) << i;
    EXPECT_EQ(b[i].Mundane, sequential[i].Mundane) << i;
  }
}

TEST_F(ChartDriver, AThreadHoldingTheLockReentersItAndOthersWait) {
  std::atomic<bool> done{false};
  // Declared outside the block because it must be joined after the lock is released. Joining
  // inside would wait for ever, as the thread needs the lock to finish.
  std::thread other;
  {
    const CalculationLock held;
    TChartData chart = ChartOf(kBirths[0]);
    MarkAll(chart);
    ComputeChart(chart);  // re-enters at once
    EXPECT_NE(chart.Lon[ObjPluto], NoValue);
    other = std::thread([&] {
      TChartData c = ChartOf(kBirths[1]);
      ComputeChart(c);
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);  // waits while this thread holds the lock
  }
  other.join();
  EXPECT_TRUE(done);
}

TEST_F(ChartDriver, TheLockIsReleasedWhenTheComputationThrows) {
  // Koch beyond the polar circle without the polar fallback has no midheaven semi-arc.
  SettingGuard<uint8_t> koch(HouseSystem, 4);
  SettingGuard<uint8_t> policy(PolarPolicy, 2);
  TChartData chart = ChartOf({1990, 1, 1, 12.0, 0.0, 80.0, 20.0});
  Mark(chart, {ObjAscendant});
  EXPECT_THROW(ComputeChart(chart), TArithmeticFault);
  bool free = false;
  // The attempt has to come from another thread: the mutex is recursive, so try_lock on this
  // thread would succeed even if the exception had left it locked.
  std::thread probe([&] {
    std::unique_lock<std::recursive_mutex> lock(CalculationMutex(), std::try_to_lock);
    free = lock.owns_lock();
  });
  probe.join();
  EXPECT_TRUE(free);
}

// --- The ephemeris library as a source of positions ---

class ChartDriverWithLibrary : public ChartDriver {
 protected:
  void SetUp() override {
    // The data folder is set by the base fixture before the entry points are loaded. SwissLoaded
    // is already 1 by then, since members are constructed before SetUp runs.
    ChartDriver::SetUp();
    LoadSwissEntryPoints();
  }
  void TearDown() override { UnloadSwissLibrary(); }
  SettingGuard<uint8_t> loaded_{SwissLoaded, 1};
};

TEST_F(ChartDriverWithLibrary, TakesTheBodiesNodeAndApogeeFromTheLibraryInModeTwo) {
  SettingGuard<int32_t> mode(EphemerisMode, 2);
  TChartData chart = ChartOf(kBirths[3]);
  MarkAll(chart);
  ComputeChart(chart);
  for (int body = ObjSun; body <= ObjPluto; ++body) {
    TSwissPosition p{};
    ASSERT_TRUE(SwissCalcBody(body, chart.T, p));
    // The Sun is left out because its heliocentric slot holds the Earth, checked separately below.
    if (body != ObjSun) {
      EXPECT_EQ(chart.HelioLon[body], p.HelioLon) << body;
    }
    EXPECT_EQ(chart.Lat[body], p.Lat) << body;
    EXPECT_EQ(chart.Lon[body], NormalizeAngle(360, p.Lon)) << body;
    EXPECT_EQ(chart.Dist[body], p.Dist) << body;
  }
  // The Earth's heliocentric position follows the library's Sun, not its heliocentric origin.
  EXPECT_EQ(chart.HelioLon[ObjSun], NormalizeAngle(360, chart.Lon[ObjSun] + 180.0));
  EXPECT_EQ(chart.HelioDist[ObjSun], chart.Dist[ObjSun]);
  // A distance near 1 AU rules out the library's heliocentric Sun, which would lie at the origin
  // with distance 0.
  EXPECT_GT(chart.HelioDist[ObjSun], 0.98);
  EXPECT_NE(chart.HelioLon[HelioBarycentre], NoValue);
  TSwissPosition node{}, apogee{};
  ASSERT_TRUE(SwissCalcBody(SwissTrueNode, chart.T, node));
  ASSERT_TRUE(SwissCalcBody(SwissMeanApogee, chart.T, apogee));
  EXPECT_EQ(chart.Lon[ObjNorthNode], NormalizeAngle(360, node.Lon));
  EXPECT_EQ(chart.Lon[ObjApogee], NormalizeAngle(360, apogee.Lon));
  EXPECT_NEAR(ArcDistance(chart.Lon[ObjPerigee] - chart.Lon[ObjApogee]), 180.0, 1e-9);
}

// Mode 1 mixes the sources: Pluto comes from its series in 1950 and from the library in 1890 and
// 2060, while the marked node is taken from the library for each of the three dates.
TEST_F(ChartDriverWithLibrary, TakesPlutoFromTheLibraryOutsideItsSeriesInModeOne) {
  SettingGuard<int32_t> mode(EphemerisMode, 1);
  struct Case {
    Birth birth;
    bool library;
  };
  const Case cases[] = {{{1890, 5, 1, 12.0, 0.0, 50.0, 0.0}, true},
                        {{1950, 5, 1, 12.0, 0.0, 50.0, 0.0}, false},
                        {{2060, 5, 1, 12.0, 0.0, 50.0, 0.0}, true}};
  for (const Case& c : cases) {
    TChartData chart = ChartOf(c.birth);
    Mark(chart, {ObjPluto, ObjNorthNode});
    ComputeChart(chart);
    TSwissPosition pluto{}, node{};
    ASSERT_TRUE(SwissCalcBody(ObjPluto, chart.T, pluto));
    ASSERT_TRUE(SwissCalcBody(SwissTrueNode, chart.T, node));
    // Exact equality tells the sources apart: the series comes close to the library's longitude
    // but is not expected to match it to the last bit.
    EXPECT_EQ(chart.Lon[ObjPluto] == NormalizeAngle(360, pluto.Lon), c.library) << c.birth.Year;
    EXPECT_EQ(chart.Lon[ObjNorthNode], NormalizeAngle(360, node.Lon)) << c.birth.Year;  // node 30 marked
  }
}

}  // namespace
}  // namespace astro
