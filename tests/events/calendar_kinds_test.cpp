// Kinds 14 (calendar), 39 (before or after a moment) and 40 (phase of a cycle) on the second
// date D1, called on their arms with samples of the test's own.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/no_value.h"
#include "astro/settings.h"
#include "astro/time_scales.h"
#include "events/compact_chart.h"
#include "events/data_series.h"
#include "events/kind_calendar.h"
#include "tests/support/eval_fixture.h"

namespace events {
namespace {

using astro::NoValue;
using astro::OneDay;

using testkit::TIndexSeries;

// The shared samples; an arithmetic fault of the arm reaches the test.
struct TCalendarFixture : testkit::TEvalFixture {
  bool Run(TEvaluatorArm arm, const TSingleEvent& event, TDataSeries* series = nullptr) {
    return RunUnguarded(arm, event, series);
  }
};

double Moment(int year, int month, int day, int h, int m, double s) {
  return astro::DateToCenturies(year, month, day, h + m / 60.0 + s / 3600.0);
}

TSingleEvent Calendar(uint8_t flag, uint8_t mode, int value, int32_t day5 = 0, int32_t day6 = 59) {
  TSingleEvent e = TSingleEvent::OfKind(14);
  e.Flag = flag;
  auto& f = e.As<14>();
  f.Mode = mode;
  f.Weekday = f.MonthDay = f.Month = static_cast<uint8_t>(value);
  f.DAY5 = day5;
  f.DAY6 = day6;
  return e;
}

TEST(CalendarKind, TimeOfDayRoundsToTheNearestMinuteHalvesToEven) {
  struct Case {
    int h, m;
    double s;
    int32_t day5, day6;
    bool occurs;
  };
  const Case cases[] = {
      {0, 0, 0.0, 0, 59, true},     {0, 59, 29.0, 0, 59, true},   {0, 59, 30.0, 0, 59, false},
      {1, 0, 0.0, 0, 59, false},    {0, 0, 31.0, 1, 59, true},    {0, 0, 29.0, 1, 59, false},
      {23, 59, 45.0, 1439, 1439, true}, {23, 59, 45.0, 0, 1438, false}, {12, 0, 0.0, 720, 720, true},
      {10, 30, 30.0, 630, 630, true}, {10, 31, 30.0, 632, 632, true},  // halves go to the even minute
  };
  for (const Case& c : cases) {
    TCalendarFixture fx;
    fx.params.D1 = Moment(2003, 6, 17, c.h, c.m, c.s);
    EXPECT_EQ(fx.Run(EvaluateCalendar, Calendar(0, 3, 0, c.day5, c.day6)), c.occurs)
        << c.h << ":" << c.m << ":" << c.s << " in " << c.day5 << ".." << c.day6;
    EXPECT_EQ(fx.out.Strength, 0.0L);
    EXPECT_EQ(fx.out.Output.Moment, NoValue);
  }
}

TEST(CalendarKind, WeekdayDayAndMonthOfTheLocalDate) {
  struct Case {
    uint8_t mode;
    int value;
    double hourOffset;
    bool occurs;
  };
  // 2000-01-03 22:00 UT is a Monday; three hours east it is Tuesday, 2000-01-04.
  const Case cases[] = {
      {0, 1, 0.0, true}, {0, 2, 0.0, false}, {0, 2, 3.0, true}, {1, 3, 0.0, true}, {1, 4, 3.0, true},
      {1, 4, 0.0, false}, {2, 1, 0.0, true}, {2, 2, 0.0, false}, {4, 1, 0.0, false},
  };
  for (const Case& c : cases) {
    TCalendarFixture fx;
    fx.params.D1 = Moment(2000, 1, 3, 22, 0, 0.0);
    fx.params.X = c.hourOffset;
    EXPECT_EQ(fx.Run(EvaluateCalendar, Calendar(0, c.mode, c.value)), c.occurs)
        << "mode " << int(c.mode) << " value " << c.value << " offset " << c.hourOffset;
  }
}

TEST(CalendarKind, OnsetOccursOnTheFirstDayWithItsZeroHourMoment) {
  struct Case {
    double d1;
    double hourOffset;
    double compactStep;
    bool occurs;
    double moment;
  };
  const double march1 = astro::DateToCenturies(2000, 3, 1, 0.0);
  const Case cases[] = {
      {Moment(2000, 3, 1, 12, 0, 0.0), 0.0, 1.0, true, march1},
      {Moment(2000, 3, 2, 12, 0, 0.0), 0.0, 1.0, false, NoValue},
      // 22:00 UT on 29 February is 01:00 on 1 March three hours east: 0h local is 21:00 UT.
      {Moment(2000, 2, 29, 22, 0, 0.0), 3.0, 1.0, true, march1 - 3.0 * OneDay / 24.0},
      // Half a day earlier is still the first: no onset.
      {Moment(2000, 3, 1, 18, 0, 0.0), 0.0, 0.5, false, NoValue},
  };
  for (const Case& c : cases) {
    TCalendarFixture fx;
    fx.params.D1 = c.d1;
    fx.params.X = c.hourOffset;
    fx.params.CompactStep = c.compactStep;
    EXPECT_EQ(fx.Run(EvaluateCalendar, Calendar(1, 1, 1)), c.occurs);
    // The moment is 0h of a date: exact up to the rounding of the date conversion.
    if (c.occurs) {
      EXPECT_NEAR(fx.out.Output.Moment, c.moment, 1e-12);
    } else {
      EXPECT_EQ(fx.out.Output.Moment, NoValue);
    }
  }
}

TEST(CalendarKind, OnsetNeverOccursForTimeOfDayOrAnotherFlag) {
  TCalendarFixture fx;
  fx.params.D1 = Moment(2000, 3, 1, 0, 10, 0.0);
  EXPECT_FALSE(fx.Run(EvaluateCalendar, Calendar(1, 3, 0, 0, 59)));
  EXPECT_FALSE(fx.Run(EvaluateCalendar, Calendar(2, 1, 1)));
  EXPECT_TRUE(fx.Run(EvaluateCalendar, Calendar(0, 1, 1)));
}

TEST(CalendarKind, WeekdaysOfDatesThatAreNoGregorianDateNeverOccur) {
  struct Case {
    double d1;
    int weekday;
    bool occurs;
  };
  const Case cases[] = {
      {NoValue, 1, true},  // no second date reads 0001-01-01, a Monday as a Gregorian date
      {NoValue, 6, false},
      // 1582-10-04 (Julian), the day before the reform, is weekday'd as the Gregorian 1582-10-04
      {astro::DateToCenturies(1582, 10, 4, 12.0), 1, true},
      {astro::DateToCenturies(1582, 10, 4, 12.0), 4, false},
      {astro::DateToCenturies(1582, 10, 15, 12.0), 5, true},
  };
  for (const Case& c : cases) {
    TCalendarFixture fx;
    fx.params.D1 = c.d1;
    EXPECT_EQ(fx.Run(EvaluateCalendar, Calendar(0, 0, c.weekday)), c.occurs) << c.d1 << " weekday " << c.weekday;
  }
  // The Julian leap day 1500-02-29 has no Gregorian weekday: no weekday test occurs, and no
  // error leaves the arm (the fixture lets every exception through).
  for (int weekday = 1; weekday <= 7; ++weekday)
    for (uint8_t flag : {uint8_t{0}, uint8_t{1}}) {
      TCalendarFixture fx;
      fx.params.D1 = astro::DateToCenturies(1500, 2, 29, 12.0);
      EXPECT_FALSE(fx.Run(EvaluateCalendar, Calendar(flag, 0, weekday))) << weekday << " flag " << int(flag);
    }
  // The day after: an onset whose previous day has no weekday does not occur either.
  TCalendarFixture fx;
  fx.params.D1 = astro::DateToCenturies(1500, 3, 1, 12.0);
  EXPECT_TRUE(fx.Run(EvaluateCalendar, Calendar(0, 0, 4)));  // Gregorian 1500-03-01 a Thursday
  EXPECT_FALSE(fx.Run(EvaluateCalendar, Calendar(1, 0, 4)));
}

TEST(CalendarKind, WithoutASecondDateReadsYearOneAndFaultsOnTheOnset) {
  TCalendarFixture fx;  // D1 NoValue: 0001-01-01 00:00
  EXPECT_TRUE(fx.Run(EvaluateCalendar, Calendar(0, 1, 1)));
  EXPECT_TRUE(fx.Run(EvaluateCalendar, Calendar(0, 2, 1)));
  EXPECT_TRUE(fx.Run(EvaluateCalendar, Calendar(0, 3, 0, 0, 59)));
  EXPECT_FALSE(fx.Run(EvaluateCalendar, Calendar(0, 3, 0, 1, 59)));
  // One compact step before NoValue is no calendar date: a fault, which the frame turns into no
  // occurrence.
  EXPECT_THROW(fx.Run(EvaluateCalendar, Calendar(1, 1, 1)), astro::TArithmeticFault);
}

TSingleEvent Order(int32_t t1, double t2) {
  TSingleEvent e = TSingleEvent::OfKind(39);
  e.As<39>().IMPORTANT_T1 = t1;
  e.As<39>().IMPORTANT_T2 = t2;
  return e;
}

TEST(MomentOrderKind, BeforeIncludesTheMomentAfterDoesNot) {
  const double t2 = 0.87;
  struct Case {
    double d1;
    int32_t t1;
    bool occurs;
  };
  const Case cases[] = {
      {t2, 0, true},           {t2, 1, false},          {t2 - 1e-9, 0, true}, {t2 + 1e-9, 0, false},
      {t2 + 1e-9, 1, true},    {t2, 2, false},          {NoValue, 0, false},  {NoValue, 1, false},
  };
  for (const Case& c : cases) {
    TCalendarFixture fx;
    fx.params.D1 = c.d1;
    EXPECT_EQ(fx.Run(EvaluateMomentOrder, Order(c.t1, t2)), c.occurs) << c.d1 << " " << c.t1;
    EXPECT_EQ(fx.out.Strength, c.occurs ? 1.0L : 0.0L);
  }
}

TSingleEvent Cycle(double period, double target, double orb, uint8_t curve = 0) {
  TSingleEvent e = TSingleEvent::OfKind(40);
  auto& f = e.As<40>();
  f.INTERACT_1 = period;
  f.INTERACT_2 = target;
  f.INTERACT_3 = orb;
  f.INTERACT_4 = curve;
  return e;
}

TEST(CycleKind, PhaseCountsFromNineteenHundredJanuaryFirst) {
  const double t0 = astro::DateToCenturies(1900, 1, 1, 0.0);
  // A phase of x degrees lies x / 360 periods after t0.
  auto at = [t0](double phase, double period) { return t0 + phase / 360.0 * period * OneDay; };
  struct Case {
    double d1;
    double target, orb;
    uint8_t curve;
    bool occurs;
    double value, strength;
  };
  const Case cases[] = {
      {t0, 0.0, 10.0, 0, true, 0.0, 1.0},
      {at(10.0, 365.25), 0.0, 15.0, 0, true, -10.0, 0.25},         // (cos 120 deg + 1) / 2
      {at(350.0, 365.25), 0.0, 15.0, 0, true, 10.0, 0.25},
      {at(10.0, 365.25), 0.0, 15.0, 1, true, -10.0, std::exp(-4.0 / 9.0) * 5.0 / 9.0},  // shape 4
      {at(10.0, 365.25), 0.0, 15.0, 2, true, -10.0, 0.0},
      {at(20.0, 365.25), 0.0, 15.0, 0, false, 0.0, 0.0},
      {at(10.0 + 360.0 * 40, 365.25), 0.0, 15.0, 0, true, -10.0, 0.25},  // forty cycles later
  };
  for (const Case& c : cases) {
    TCalendarFixture fx;
    fx.params.D1 = c.d1;
    EXPECT_EQ(fx.Run(EvaluateCycle, Cycle(365.25, c.target, c.orb, c.curve)), c.occurs);
    // Phases come from moments in centuries: a few 1e-9 degrees of rounding.
    EXPECT_NEAR(static_cast<double>(fx.out.Value), c.value, 1e-7);
    EXPECT_NEAR(static_cast<double>(fx.out.Strength), c.strength, 1e-9);
  }
}

TEST(CycleKind, WithoutASecondDateThePhaseIsThatOfTheMarker) {
  // D1 NoValue is the number 1e10: the degrees counted from 1900-01-01 0h to it, some 3.6e14
  // for a year's period, reduced modulo 360 like any other count (here by the library's fmod).
  const double t0 = astro::DateToCenturies(1900, 1, 1, 0.0);
  const double period = 365.25;
  const double phase = std::fmod((NoValue - t0) * 360.0 / (OneDay * period), 360.0);
  struct Case {
    double target, orb;
    bool occurs;
  };
  const Case cases[] = {{phase, 0.01, true}, {astro::NormalizeAngle(360, phase + 20.0), 10.0, false},
                        {astro::NormalizeAngle(360, phase - 5.0), 10.0, true}};
  for (const Case& c : cases) {
    TCalendarFixture fx;
    EXPECT_EQ(fx.Run(EvaluateCycle, Cycle(period, c.target, c.orb)), c.occurs) << c.target;
    if (c.occurs) {
      EXPECT_NEAR(static_cast<double>(fx.out.Value), astro::SignedArc(phase, c.target), 1e-9);
    }
  }
}

TEST(CycleKind, PeriodBelowOneCountsTheSeriesPosition) {
  struct Case {
    bool series;
    int32_t index;
    bool occurs;
    double value;
  };
  // Period -4: the position over four cycles; position 1 is the phase 90.
  const Case cases[] = {{true, 1, true, 0.0}, {true, 2, false, 0.0}, {true, -1, false, 0.0}, {false, 1, false, 0.0}};
  for (const Case& c : cases) {
    TCalendarFixture fx;
    TIndexSeries series(c.index);
    EXPECT_EQ(fx.Run(EvaluateCycle, Cycle(-4.0, 90.0, 10.0), c.series ? &series : nullptr), c.occurs);
    if (c.occurs) {
      EXPECT_EQ(fx.out.Strength, 1.0L);
    }
  }
  TCalendarFixture fx;
  TIndexSeries series(3);
  EXPECT_THROW(fx.Run(EvaluateCycle, Cycle(0.0, 90.0, 10.0), &series), astro::TArithmeticFault);
}

}  // namespace
}  // namespace events
