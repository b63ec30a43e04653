// Time search of chart quantities and return charts, against quantities of the test's own and
// against the Swiss Ephemeris' solar and lunar crossings.

#include <swephexp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "astro/angles.h"
#include "astro/chart_driver.h"
#include "astro/chart_record.h"
#include "astro/no_value.h"
#include "astro/settings.h"
#include "events/time_search.h"

namespace events {
namespace {

using astro::NoValue;
using astro::OneDay;

constexpr double kJulianDay1900 = 2415020.0;
constexpr double kDaysPerCentury = 36525.0;
constexpr double kSecond = OneDay / 86400.0;
constexpr double kEpoch = 0.9;  // centuries

double ArcBetween(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

// A quantity moving 10 degrees a day, 0 at kEpoch.
double TenDegreesADay(const astro::TBirthData&, double t) {
  return astro::NormalizeAngle(360, 10.0 * (t - kEpoch) / OneDay);
}

int constantCalls = 0;
double ConstantQuantity(const astro::TBirthData&, double) {
  ++constantCalls;
  return 10.0;
}

double MissingQuantity(const astro::TBirthData&, double) { return NoValue; }

class TimeSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    astro::AllocateCharts();
    swe_set_ephe_path(const_cast<char*>("/usr/share/libswe/ephe"));
    // Berlin, 1990-06-15 14:30 at zone +2.
    base_.Birth.Year = 1990;
    base_.Birth.Month = 6;
    base_.Birth.Day = 15;
    base_.Birth.Time = 14.30;
    base_.Birth.Zone = 2.0;
    base_.Birth.Latitude = 52.30;
    base_.Birth.Longitude = 13.25;
    for (int i = 0; i < astro::BodyCount; ++i) base_.ObjectMarks[static_cast<std::size_t>(i)] = 1;
    astro::RecalcChart(base_, 0);
  }
  astro::TChartData base_;
  astro::TBirthData elsewhere_{};  // latitude and longitude 0
};

using TSearch = double (*)(TValueCallback, const astro::TBirthData&, bool, double, double, double);

TEST_F(TimeSearch, BothSearchesFindTheLastCrossingWithinASecond) {
  struct Case {
    TSearch search;
    bool fine;
    double stepDays;
  };
  const Case cases[] = {
      {FindTimeOfValue, false, 10.0}, {FindTimeOfValue, true, 2.0},  {FindTimeOfValue, false, 0.5},
      {FindTimeOfValue2, false, 2.0}, {FindTimeOfValue2, true, 1.0}, {FindTimeOfValue2, false, 1.0 / 48.0},
  };
  // At kEpoch + 100 days the quantity reads 280; it last read 123.4 at 84.34 days. Steps stay
  // below 180 degrees of motion, as the search needs.
  const double from = kEpoch + 100.0 * OneDay;
  const double expected = kEpoch + 84.34 * OneDay;
  for (const Case& c : cases) {
    const double found = c.search(TenDegreesADay, base_.Birth, c.fine, 123.4, from, c.stepDays * OneDay);
    EXPECT_NEAR(found, expected, kSecond) << c.stepDays << " " << c.fine;
    // Within the quantity's motion in one second of the target.
    EXPECT_LT(ArcBetween(TenDegreesADay(base_.Birth, found), 123.4), 10.0 / 86400.0);
  }
}

TEST_F(TimeSearch, AQuantityAtTheTargetAlreadyGivesTheStartMoment) {
  const double from = kEpoch + 3.7 * OneDay;
  const double target = TenDegreesADay(base_.Birth, from);
  EXPECT_NEAR(FindTimeOfValue2(TenDegreesADay, base_.Birth, false, target, from, OneDay), from, kSecond);
  EXPECT_NEAR(FindTimeOfValue(TenDegreesADay, base_.Birth, false, target, from, OneDay), from, kSecond);
}

TEST_F(TimeSearch, ASearchWithoutACrossingEndsAtTheStepLimit) {
  for (TSearch search : {FindTimeOfValue, FindTimeOfValue2}) {
    constantCalls = 0;
    EXPECT_EQ(search(ConstantQuantity, base_.Birth, false, 100.0, kEpoch, OneDay), NoValue);
    EXPECT_EQ(constantCalls, 2 * TimeSearchStepLimit);
  }
}

TEST_F(TimeSearch, AMissingQuantityOrMomentGivesNoMoment) {
  EXPECT_EQ(FindTimeOfValue(MissingQuantity, base_.Birth, false, 0.0, kEpoch, OneDay), NoValue);
  EXPECT_EQ(FindTimeOfValue2(MissingQuantity, base_.Birth, false, 0.0, kEpoch, OneDay), NoValue);
  EXPECT_EQ(FindTimeOfValue2(TenDegreesADay, base_.Birth, false, 0.0, NoValue, OneDay), NoValue);
}

// Moment in centuries of a Julian day (UT) and back.
double JulianDay(double t) { return kJulianDay1900 + kDaysPerCentury * t; }

TEST_F(TimeSearch, SolarReturnAgainstTheLibrarysSolarCrossing) {
  const double sampleDays[] = {365.25 + 10.0, 3 * 365.25 + 200.0, 20 * 365.25 + 5.0};
  for (double days : sampleDays) {
    TCompactChartExtra extra;
    extra.Kind = 1;
    const double moment = base_.T + days * OneDay;
    ASSERT_TRUE(FindReturnChart(extra, base_, elsewhere_, moment));
    const double found = extra.Chart.T;
    EXPECT_LT(found, moment);
    EXPECT_GT(found, moment - 366.0 * OneDay);
    // The quantity at the moment found: within the Sun's motion in one second (1.2e-5 degree).
    EXPECT_LT(ArcBetween(SunLongitudeValue(base_.Birth, found), base_.Lon[0]), 1.2e-5);
    EXPECT_LT(ArcBetween(extra.Chart.Lon[0], base_.Lon[0]), 1.2e-5);

    char serr[AS_MAXCH] = {};
    const double swiss = swe_solcross_ut(base_.Lon[0], JulianDay(found) - 5.0, SEFLG_SWIEPH, serr);
    ASSERT_GT(swiss, 0.0) << serr;
    // The two ephemerides differ by arcseconds; the Sun takes 24 s per arcsecond: 2 minutes.
    EXPECT_NEAR(JulianDay(found), swiss, 2.0 / 1440.0) << days;
  }
}

TEST_F(TimeSearch, LunarReturnAgainstTheLibrarysLunarCrossing) {
  const double sampleDays[] = {3.0, 40.0, 1000.0};
  for (double days : sampleDays) {
    TCompactChartExtra extra;
    extra.Kind = 3;
    const double moment = base_.T + days * OneDay;
    ASSERT_TRUE(FindReturnChart(extra, base_, elsewhere_, moment));
    const double found = extra.Chart.T;
    EXPECT_LT(found, moment);
    EXPECT_GT(found, moment - 28.0 * OneDay);
    // Within the Moon's motion in one second (1.7e-4 degree at its fastest).
    EXPECT_LT(ArcBetween(MoonLongitudeValue(base_.Birth, found), base_.Lon[1]), 1.7e-4);

    char serr[AS_MAXCH] = {};
    const double swiss = swe_mooncross_ut(base_.Lon[1], JulianDay(found) - 1.0, SEFLG_SWIEPH, serr);
    ASSERT_GT(swiss, 0.0) << serr;
    // Arcseconds between the ephemerides, 2 s of lunar motion each: 2 minutes.
    EXPECT_NEAR(JulianDay(found), swiss, 2.0 / 1440.0) << days;
  }
}

TEST_F(TimeSearch, RisingAndCulminationWithinTheLastDay) {
  struct Case {
    int32_t kind;
    TValueCallback quantity;
    double target;
  };
  const Case cases[] = {
      {12, SunMundaneValue, 0.0}, {13, SunMundaneValue, 270.0}, {14, MoonMundaneValue, 0.0}, {15, MoonMundaneValue, 270.0},
      {5, ElongationValue, 0.0},  {10, DoubleElongationValue, 0.0},
  };
  const double moment = base_.T + 100.3 * OneDay;
  for (const Case& c : cases) {
    TCompactChartExtra extra;
    extra.Kind = c.kind;
    ASSERT_TRUE(FindReturnChart(extra, base_, elsewhere_, moment)) << c.kind;
    const double found = extra.Chart.T;
    EXPECT_LT(found, moment) << c.kind;
    // The new moon within a month, the first quarter or full moon within half a month, the rest
    // within a day (of the Moon's 25 hours).
    const double window = c.kind == 5 ? 30.0 : c.kind == 10 ? 15.0 : 1.05;
    EXPECT_GT(found, moment - window * OneDay) << c.kind;
    // Within the motion of one second: mundane angles turn 360 degrees a day, the elongation 12.
    const double motion = c.kind >= 12 ? 361.0 / 86400.0 : 2 * 15.5 / 86400.0;
    EXPECT_LT(ArcBetween(c.quantity(base_.Birth, found), c.target), motion) << c.kind;
  }
}

TEST_F(TimeSearch, WholeDaysKindAndKindsWithoutASearch) {
  TCompactChartExtra extra;
  extra.Kind = 16;
  ASSERT_TRUE(FindReturnChart(extra, base_, elsewhere_, base_.T + 10.7 * OneDay));
  EXPECT_NEAR(extra.Chart.T, base_.T + 10.0 * OneDay, 1e-15);
  EXPECT_EQ(extra.Chart.Birth.Latitude, base_.Birth.Latitude);

  extra.Mode = 1;  // at the sample's place
  ASSERT_TRUE(FindReturnChart(extra, base_, elsewhere_, base_.T + 10.7 * OneDay));
  EXPECT_EQ(extra.Chart.Birth.Latitude, 0.0);
  EXPECT_EQ(extra.Chart.Birth.Longitude, 0.0);

  for (const int32_t kind : {0, 17, -1}) {
    TCompactChartExtra none;
    none.Kind = kind;
    EXPECT_FALSE(FindReturnChart(none, base_, elsewhere_, base_.T + 10.7 * OneDay)) << kind;
    EXPECT_EQ(none.Chart.T, NoValue);
  }
}

TEST_F(TimeSearch, HouseMarksAreThoseOfTheHouseDependentObjects) {
  for (int i = 0; i < astro::ObjectCount; ++i) {
    astro::TObjectMarks marks{};
    marks[static_cast<std::size_t>(i)] = 9;
    const bool house = (i >= 18 && i <= 29) || i == 35 || i == 36 || i == 38 || i == 39;
    EXPECT_EQ(HasHouseMarks(marks), house) << i;
  }
  astro::TObjectMarks bodies{};
  for (int i = 0; i < astro::BodyCount; ++i) bodies[static_cast<std::size_t>(i)] = 1;
  EXPECT_FALSE(HasHouseMarks(bodies));
}

TEST_F(TimeSearch, ExtendedSampleTakesTheReturnChartsValues) {
  TCompactChartExtra extra;
  extra.Kind = 1;
  extra.Marks[0] = 1;
  extra.Marks[35] = 1;
  const double moment = base_.T + 400.0 * OneDay;
  ASSERT_TRUE(FillCompactChartExtra(extra, base_, elsewhere_, moment));
  EXPECT_LT(ArcBetween(extra.Values.Lon[0], base_.Lon[0]), 1.2e-5);
  EXPECT_EQ(extra.Values.Lat[1], extra.Chart.Lat[1]);
  for (int k = 18; k <= 29; ++k) EXPECT_NE(extra.Values.Lon[static_cast<std::size_t>(k)], NoValue) << k;
  EXPECT_NE(extra.Values.Mundane[0], NoValue);

  // The midheaven from the return chart's sidereal time agrees with the chart computation's to
  // the difference of the two obliquities (hundredths of a degree).
  astro::TChartData withHouses = extra.Chart;
  withHouses.ObjectMarks[27] = 1;
  astro::RecalcChart(withHouses, 1);
  EXPECT_LT(ArcBetween(extra.Values.Lon[27], withHouses.Lon[27]), 0.05);

  extra.Kind = 0;
  EXPECT_FALSE(FillCompactChartExtra(extra, base_, elsewhere_, moment));
  EXPECT_EQ(extra.Values.Lon[0], NoValue);
  EXPECT_EQ(extra.Values.Mundane[0], NoValue);
}

TEST_F(TimeSearch, ClearingKeepsTheMarks) {
  TCompactChartExtra extra;
  extra.Values.ObjectMarks[3] = 1;
  extra.Values.Lon[3] = 12.0;
  extra.Values.Dist[3] = 1.5;
  ClearExtraValues(extra);
  EXPECT_EQ(extra.Values.ObjectMarks[3], 1);
  EXPECT_EQ(extra.Values.Lon[3], NoValue);
  EXPECT_EQ(extra.Values.Dist[3], NoValue);
}

}  // namespace
}  // namespace events
