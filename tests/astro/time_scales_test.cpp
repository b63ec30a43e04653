/*
 * Checks the conversions between calendar dates and T, a time in Julian centuries of 36525 days
 * counted from noon of 0 January 1900, and the Delta T and birth-time functions that work on T.
 * DateToCenturies is compared with fixed values and with the Swiss Ephemeris; later tests then use
 * it to make their inputs and expected results, so an error there shows up in them too.
 * CenturiesToDate is tested as its inverse, and SetBirthFromUT as the inverse of BirthUT.
 */
#include "astro/time_scales.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <string>
#include <vector>

#include "astro/no_value.h"
#include "astro/settings.h"

namespace astro {
namespace {

// T = 0 is Julian day 2415020.0 and T = 1 is 2451545.0, noon of 1 January 2000.
double JulianDay(double t) { return 2415020.0 + 36525.0 * t; }

TEST(DateToCenturies, GivesTheReferenceMoments) {
  struct Case {
    int year, month, day;
    double hour, t, tolerance;  // tolerance: the last printed digit of t
  };
  // Day 0 of January 1900 is 31 December 1899, so the input must not be rejected as out of range.
  // Year -1 is 1 BC: its first midnight is 693962.5 days before the zero point, and -693962.5 /
  // 36525 = -18.99965777.
  const Case cases[] = {
      {1900, 1, 0, 12.0, 0.0, 1e-12},
      {2000, 1, 1, 12.0, 1.0, 1e-12},
      {-1, 1, 1, 0.0, -18.99965777, 5e-9},
      {1961, 5, 12, 12.0, 0.613607118, 5e-10},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(DateToCenturies(c.year, c.month, c.day, c.hour), c.t, c.tolerance)
        << c.year << "-" << c.month << "-" << c.day << " " << c.hour << "h";
}

TEST(DateToCenturies, GregorianReformLeavesOneDayBetweenOctober4And15) {
  // 4 October is read in the Julian calendar and 15 October in the Gregorian; the ten dates
  // between them do not exist, so the two noons are one day apart.
  const double julian = DateToCenturies(1582, 10, 4, 12.0);
  const double gregorian = DateToCenturies(1582, 10, 15, 12.0);
  EXPECT_NEAR(gregorian - julian, 1.0 / 36525.0, 1e-12);
  // The first Gregorian day starts at 0h: half a day before its noon, not ten and a half days.
  EXPECT_NEAR(gregorian - DateToCenturies(1582, 10, 15, 0.0), 0.5 / 36525.0, 1e-12);
  EXPECT_NEAR(JulianDay(DateToCenturies(1582, 10, 15, 0.0)), 2299160.5, 1e-6);
}

// The library numbers years astronomically (0 is 1 BC) and switches calendars at the same reform.
TEST(DateToCenturies, AgreesWithTheEphemerisLibraryFrom1500BCTo3000) {
  const double hours[] = {0.0, 7.25, 12.0, 23.5};
  for (int year = -1500; year <= 3000; year += 7) {
    if (year == 0) continue;
    // The tested code has no year 0, the library does: -1 becomes 0 and -1500 becomes -1499, while
    // years after Christ stay as they are.
    const int astronomical = year < 0 ? year + 1 : year;
    for (int month = 1; month <= 12; month += 5) {
      for (double hour : hours) {
        const bool gregorian = year > 1582 || (year == 1582 && month > 10);
        const double expected = swe_julday(astronomical, month, 17, hour, gregorian ? SE_GREG_CAL : SE_JUL_CAL);
        // 1e-6 day: the rounding of 36525 T for |T| up to 35.
        ASSERT_NEAR(JulianDay(DateToCenturies(year, month, 17, hour)), expected, 1e-6)
            << year << "-" << month << "-17 " << hour << "h";
      }
    }
  }
}

TEST(CenturiesToDate, RoundTripsEveryDayFrom1800To2100) {
  // Midnight is the delicate hour: a T rounded slightly low would come back as the previous day at
  // almost 24 h, and the day comparison would fail.
  const double hours[] = {0.0, 0.5, 12.0, 17.75, 23.5};
  const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int mismatches = 0;
  for (int year = 1800; year <= 2100; ++year) {
    // The range holds both kinds of century year: 1800, 1900 and 2100 have no 29 February, 2000
    // has one.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    for (int month = 1; month <= 12; ++month) {
      const int days = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
      for (int day = 1; day <= days; ++day) {
        for (double hour : hours) {
          const TCalendarDate date = CenturiesToDate(DateToCenturies(year, month, day, hour));
          // 1e-6 h (3.6 ms): the rounding of T in centuries.
          if (date.Year != year || date.Month != month || date.Day != day || std::fabs(date.Hour - hour) > 1e-6) {
            // About 550,000 moments are tried, so just the first four failures are printed; the
            // count goes on and decides the result at the end.
            if (++mismatches < 5)
              ADD_FAILURE() << year << "-" << month << "-" << day << " " << hour << "h came back as " << date.Year
                            << "-" << date.Month << "-" << date.Day << " " << date.Hour << "h";
          }
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(CenturiesToDate, NumbersYearsBeforeChristWithoutAYearZero) {
  struct Case {
    int year, month, day;
  };
  // 31 December of -1 and 1 January of 1 are neighbouring days, and the last two entries are the
  // days on either side of the reform.
  const Case cases[] = {{-1, 1, 1}, {-1, 12, 31}, {1, 1, 1}, {-44, 3, 15}, {-1500, 6, 30}, {1582, 10, 4}, {1582, 10, 15}};
  for (const Case& c : cases) {
    const TCalendarDate date = CenturiesToDate(DateToCenturies(c.year, c.month, c.day, 6.0));
    EXPECT_EQ(date.Year, c.year);
    EXPECT_EQ(date.Month, c.month);
    EXPECT_EQ(date.Day, c.day);
    EXPECT_NEAR(date.Hour, 6.0, 1e-6);
  }
}

TEST(CenturiesToDate, GivesTheClockTimeAndReadsNoValueAsYearOne) {
  // Hour is decimal while Clock is packed as H.MMSS: 14 h 30 min 15 s is 14.504167 in Hour and
  // 14.3015 in Clock.
  const TCalendarDate date = CenturiesToDate(DateToCenturies(1961, 5, 12, 14.5 + 15.0 / 3600.0));
  EXPECT_NEAR(date.Clock, 14.3015, 1e-9);

  const TCalendarDate none = CenturiesToDate(NoValue);
  EXPECT_EQ(none.Year, 1);
  EXPECT_EQ(none.Month, 1);
  EXPECT_EQ(none.Day, 1);
  EXPECT_EQ(none.Hour, 0.0);
  EXPECT_EQ(none.Clock, 0.0);
}

TEST(DeltaT, FollowsTheTableInside1900To1981AndTheFormulaOutside) {
  struct Case {
    double t, seconds;
  };
  // Outside the table the result is 0.41 + 1.2053 T + 0.4992 T² minutes, less 29 s. For T = 0.81
  // that is 1.71382 min = 102.83 s, less 29 s = 73.83 s. Both ends of the table, 0 and 0.81,
  // belong to the formula.
  const Case cases[] = {
      {0.0, -4.40},   // 1900 is not strictly inside: 0.41 min - 29 s
      {0.5, 29.00},   // 1950, a table entry
      {0.625, 34.5},  // 1962.5, between 1960 and 1965
      {0.81, 73.83},  // 1981 is not strictly inside
      {-1.0, -46.766},  // 1800: (0.41 - 1.2053 + 0.4992) min - 29 s
  };
  // DeltaT answers in centuries, the unit of T, so that it can be added to T directly; the
  // division turns it back into seconds.
  for (const Case& c : cases)  // 0.005 s: the printed digits
    EXPECT_NEAR(DeltaT(c.t) / SecondToCenturies, c.seconds, 0.005) << "T = " << c.t;
}

TEST(DeltaT, AppliedOnlyInMode1) {
  const double t = 0.613607118;
  {
    // The mode is a shared setting, so each value is held by a guard in its own block and the
    // first guard is gone before the second is made.
    SettingGuard mode(DeltaTMode, uint8_t{1});
    EXPECT_DOUBLE_EQ(ApplyDeltaT(t), t + DeltaT(t));
  }
  {
    SettingGuard mode(DeltaTMode, uint8_t{0});
    EXPECT_EQ(ApplyDeltaT(t), t);
  }
}

TEST(BirthTime, ConvertsLocalClockTimeToUniversalTimeAndBack) {
  struct Case {
    int year, month, day;
    double time, zone, utHour;
    int utDay;
  };
  // Time and zone are packed as H.MM, and the zone is subtracted: 14.30 at 2.00 is 14.5 - 2 = 12.5
  // h. 1.00 at 3.00 gives -2 h, which is 22 h on the 11th; 20.15 at -5.00 gives 25.25 h, which is
  // 1.25 h on 1 January.
  const Case cases[] = {
      {1961, 5, 12, 14.30, 2.00, 12.5, 12},   // east of Greenwich
      {1961, 5, 12, 1.00, 3.00, 22.0, 11},    // universal time on the day before
      {1999, 12, 31, 20.15, -5.00, 1.25, 1},  // west: universal time in the next year
  };
  for (const Case& c : cases) {
    TBirthData birth;
    birth.Year = c.year;
    birth.Month = c.month;
    birth.Day = c.day;
    birth.Time = c.time;
    birth.Zone = c.zone;
    birth.Place = "Somewhere";
    birth.Latitude = 52.30;
    birth.Longitude = -13.1530;
    const double t = BirthUT(birth);
    const TCalendarDate ut = CenturiesToDate(t);
    EXPECT_EQ(ut.Day, c.utDay);
    EXPECT_NEAR(ut.Hour, c.utHour, 1e-6);

    // Date and time are cleared so that they can come only from SetBirthFromUT. Zone, place and
    // coordinates are kept: the zone is needed for the way back, and the comparison covers the
    // whole record.
    TBirthData back = birth;
    back.Year = back.Month = back.Day = 0;
    back.Time = 0.0;
    SetBirthFromUT(back, t);
    EXPECT_EQ(back, birth) << back.Year << "-" << back.Month << "-" << back.Day << " " << back.Time;
  }
}

TEST(BirthTime, PlaceCoordinatesAreDecimalDegrees) {
  TBirthData birth;
  birth.Latitude = 52.30;
  birth.Longitude = -13.1530;
  // The fields are packed as D.MMSS: 52.30 is 52° 30', and -13.1530 is 13° 15' 30" with the sign
  // applied to the whole sum, not just to the degrees.
  EXPECT_DOUBLE_EQ(BirthLatitude(birth), 52.5);
  EXPECT_DOUBLE_EQ(BirthLongitude(birth), -(13.0 + 15.0 / 60.0 + 30.0 / 3600.0));
}

TEST(ParseBirthDateField, ReadsNoonOfTheDateInTheSecondWord) {
  struct Case {
    std::string text;
    double d1;
  };
  const double may12 = DateToCenturies(1961, 5, 12, 12.0);
  // Words are separated by '|'. The date appears twice with different expectations: once against
  // DateToCenturies and once against a literal number, which would still catch an error shared by
  // both functions. One failing entry has the letter O in place of a zero.
  const Case cases[] = {
      {"x|12.05.1961", may12},
      {"Name|12.05.1961|more", may12},
      {"|12.05.1961", NoValue},  // an empty first field is no word: the date is word 1
      {"x|12.05.1961", 0.613607118},
      {"no second word", NoValue},
      {"x|", NoValue},
      {"x|12.05", NoValue},
      {"x|12.O5.1961", NoValue},
      {"x|01.01.-1", DateToCenturies(-1, 1, 1, 12.0)},
  };
  for (const Case& c : cases) {
    const TBirthDates dates = ParseBirthDateField(c.text);
    // NoValue is a marker and must come back exactly; the tolerance for real dates allows for the
    // nine printed digits of the literal.
    if (c.d1 == NoValue)
      EXPECT_EQ(dates.D1, NoValue) << c.text;
    else
      EXPECT_NEAR(dates.D1, c.d1, 5e-10) << c.text;
    EXPECT_EQ(dates.D2, 0.0);
    EXPECT_EQ(dates.D3, 0.0);
  }
}

}  // namespace
}  // namespace astro
