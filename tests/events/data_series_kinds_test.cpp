// Kinds 34, 35 and 37 over a data series of the test's own, and the kinds without an arm.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "astro/checked_math.h"
#include "astro/no_value.h"
#include "astro/time_scales.h"
#include "events/compact_chart.h"
#include "events/data_series.h"
#include "tests/support/eval_fixture.h"

namespace events {
namespace {

using astro::NoValue;

// A series with a settable position, answers and values; it records the positions asked for.
class TFakeSeries : public TDataSeries {
 public:
  // The arms subtract their own count of steps back from this: index 20 with 3 steps back asks for
  // position 17. At -1 the series has no position and none of the three arms occurs.
  int32_t index = 0;
  bool testAnswer = true;
  bool measureAnswer = true;
  long double measure = 2.5L;
  std::array<bool, 3> valueAnswers{true, true, true};
  std::array<long double, 3> values{3.0L, 6.0L, 9.0L};
  int32_t cycleIndex = -1;
  // Mutable because the overridden queries are const. The list shows which positions were asked
  // for and how often; CycleIndexAt leaves no entry in it.
  mutable std::vector<int32_t> positions;
  mutable int tests = 0, measures = 0;

  int32_t Index() const override { return index; }
  bool TestAt(int32_t position, int32_t) const override {
    positions.push_back(position);
    ++tests;
    return testAnswer;
  }
  bool MeasureAt(int32_t position, uint8_t, int32_t, const TValueSpec&, long double& value) const override {
    positions.push_back(position);
    ++measures;
    // The value is written even when the answer is false, so a strength of 0 proves that the arm
    // discards the value of a failed query.
    value = measure;
    return measureAnswer;
  }
  bool FirstValueAt(int32_t position, const TValueSpec&, long double& value) const override {
    return ValueAt(0, position, value);
  }
  bool SecondValueAt(int32_t position, const TValueSpec&, long double& value) const override {
    return ValueAt(1, position, value);
  }
  bool ThirdValueAt(int32_t position, const TValueSpec&, long double& value) const override {
    return ValueAt(2, position, value);
  }
  int32_t CycleIndexAt(int32_t) const override { return cycleIndex; }

 private:
  bool ValueAt(std::size_t i, int32_t position, long double& value) const {
    positions.push_back(position);
    value = values[i];
    return valueAnswers[i];
  }
};

// The shared samples with the second date on a Monday; an arithmetic fault of the arm reaches
// the test.
struct TSeriesFixture : testkit::TEvalFixture {
  TSeriesFixture() { params.D1 = astro::DateToCenturies(2000, 1, 3, 12.0); }  // a Monday, noon UT
  bool Run(TEvaluatorArm arm, const TSingleEvent& event, TDataSeries* series) {
    return RunUnguarded(arm, event, series);
  }
};

TSingleEvent Measure(int32_t back, uint8_t mode, int32_t code, TValueSpec spec) {
  TSingleEvent e = TSingleEvent::OfKind(34);
  auto& f = e.As<34>();
  f.PRICE0 = back;
  f.PRICE2 = mode;
  f.PRICE5 = code;
  f.PRICE3 = spec;
  return e;
}

// A weekday or hour of -1 leaves that test out, so by default the three values alone decide
// whether the event occurs.
TSingleEvent Values(int32_t back, std::array<uint8_t, 3> kinds, int32_t weekday = -1, int32_t hour = -1) {
  TSingleEvent e = TSingleEvent::OfKind(35);
  auto& f = e.As<35>();
  f.PRICE1 = back;
  f.PRICE3.Kind = kinds[0];
  f.PRICE5.Kind = kinds[1];
  f.PRICE7.Kind = kinds[2];
  f.PRICE8 = weekday;
  f.PRICE9 = hour;
  return e;
}

TSingleEvent Cycle(int32_t mode, int32_t length, astro::TObjectSet remainders) {
  TSingleEvent e = TSingleEvent::OfKind(37);
  auto& f = e.As<37>();
  f.PR_M0 = mode;
  f.PR_M1 = length;
  f.PR_M2 = remainders;
  return e;
}

TEST(DataSeriesKinds, NeverOccurWithoutASeriesOrAPosition) {
  // Each event occurs with the fake's defaults, so a missing series or position is the one reason
  // left for a refusal. The cycle has length 1 and remainder 0, which index 0 meets as 0 mod 1 =
  // 0.
  const std::array<std::pair<TEvaluatorArm, TSingleEvent>, 3> kinds = {{
      {EvaluateSeriesMeasure, Measure(0, 0, 8, TValueSpec{0, 1.0, 0, 2})},
      {EvaluateSeriesValues, Values(0, {3, 3, 3})},
      {EvaluateSeriesCycle, Cycle(0, 1, {0})},
  }};
  for (const auto& [arm, event] : kinds) {
    TSeriesFixture fx;
    EXPECT_FALSE(fx.Run(arm, event, nullptr)) << "kind " << int(event.Kind);
    TFakeSeries series;
    EXPECT_TRUE(fx.Run(arm, event, &series)) << "kind " << int(event.Kind);
    EXPECT_EQ(fx.out.Output.Moment, fx.params.D1);
    // The outputs are reused after a hit: the refused run must set the moment back to NoValue and
    // not leave D1 standing.
    series.index = -1;
    EXPECT_FALSE(fx.Run(arm, event, &series)) << "kind " << int(event.Kind);
    EXPECT_EQ(fx.out.Output.Moment, NoValue);
  }
}

TEST(DataSeriesKinds, KindsWithoutAnArmNeverOccur) {
  TSeriesFixture fx;
  TFakeSeries series;
  for (const TEventKind kind : std::array<TEventKind, 4>{22, 28, 36, 38}) {
    const TSingleEvent e = TSingleEvent::OfKind(kind);
    EXPECT_FALSE(EvaluateSingleEvent(e, fx.samples, fx.out, fx.params, &series)) << int(kind);
    EXPECT_EQ(fx.out.Strength, 0.0L);
    EXPECT_EQ(fx.out.Value, 0.0L);
    EXPECT_EQ(fx.out.Output.Moment, NoValue);
  }
}

TEST(DataSeriesKinds, TestCodesAreTheListedRanges) {
  // Members and non-members lie side by side, so a range off by one fails: 8 is tested between 7
  // and 9, and 81 is a gap between 80 and 82.
  for (int code : {8, 15, 27, 37, 40, 45, 48, 57, 66, 69, 80, 82, 110})
    EXPECT_TRUE(SeriesTestCodes.Contains(code)) << code;
  for (int code : {0, 7, 9, 14, 28, 36, 41, 44, 49, 56, 67, 68, 81, 111, 207})
    EXPECT_FALSE(SeriesTestCodes.Contains(code)) << code;
}

TEST(SeriesMeasureKind, PlainTestsGoToTestAtEverythingElseToMeasureAt) {
  struct Case {
    uint8_t specKind;
    int32_t p1;
    uint8_t mode;
    int32_t code;
    bool test;  // answered by TestAt
  };
  // The first two rows are plain tests. The next five change one input of the first row at a time,
  // and one changed spec kind, P1, mode or code is enough to switch to MeasureAt. Spec kind 2 is
  // no such change, as the last row shows with code 57.
  const Case cases[] = {
      {0, 0, 0, 8, true},   {0, 0, 0, 110, true}, {4, 0, 0, 8, false}, {0, 1, 0, 8, false},
      {0, 0, 1, 8, false},  {0, 0, 0, 9, false},  {0, 0, 0, -5, false}, {2, 0, 0, 57, true},
  };
  for (const Case& c : cases) {
    TSeriesFixture fx;
    TFakeSeries series;
    series.index = 20;
    EXPECT_TRUE(fx.Run(EvaluateSeriesMeasure, Measure(3, c.mode, c.code, TValueSpec{c.specKind, 1.0, c.p1, 2}), &series));
    EXPECT_EQ(series.tests, c.test ? 1 : 0) << int(c.specKind) << " " << c.p1 << " " << int(c.mode) << " " << c.code;
    EXPECT_EQ(series.measures, c.test ? 0 : 1);
    EXPECT_EQ(fx.out.Strength, c.test ? 1.0L : 2.5L);
    EXPECT_EQ(series.positions, std::vector<int32_t>{17});
  }
}

TEST(SeriesMeasureKind, AFailedAnswerIsNoOccurrence) {
  TSeriesFixture fx;
  TFakeSeries series;
  series.testAnswer = false;
  series.measureAnswer = false;
  EXPECT_FALSE(fx.Run(EvaluateSeriesMeasure, Measure(0, 0, 8, TValueSpec{0, 1.0, 0, 2}), &series));
  // Spec kind 4 sends this second event to MeasureAt, where the first one went to TestAt, so both
  // refusals are covered.
  EXPECT_FALSE(fx.Run(EvaluateSeriesMeasure, Measure(0, 0, 8, TValueSpec{4, 1.0, 0, 2}), &series));
  EXPECT_EQ(fx.out.Strength, 0.0L);
  EXPECT_EQ(fx.out.Output.Moment, NoValue);
}

TEST(SeriesMeasureKind, APositionBeyondTheIntegerRangeFaults) {
  TSeriesFixture fx;
  TFakeSeries series;
  series.index = 5;
  // 5 - (-2147483648) is 2147483653, beyond the largest int32_t of 2147483647. The subtraction has
  // to be checked, as a wrapped result would name a wrong position.
  EXPECT_THROW(fx.Run(EvaluateSeriesMeasure, Measure(std::numeric_limits<int32_t>::min(), 0, 8, TValueSpec{}), &series),
               astro::TArithmeticFault);
}

TEST(SeriesValuesKind, StrengthIsTheMeanOfTheThreeValues) {
  struct Case {
    std::array<uint8_t, 3> kinds;
    std::array<bool, 3> answers;
    bool occurs;
    long double strength;
  };
  // The sum is divided by three even when a kind 3 adds nothing: (3 + 6 + 9) / 3 = 6, but (3 + 6 +
  // 0) / 3 = 3. A failed value of another kind, as in the last row, refuses the whole event and
  // leaves the strength at 0.
  const Case cases[] = {
      {{0, 0, 0}, {true, true, true}, true, 6.0L},
      {{0, 0, 3}, {true, true, false}, true, 3.0L},   // kind 3 counts 0 and may fail
      {{0, 0, 3}, {true, true, true}, true, 3.0L},    // ... and counts 0 when it answers
      {{3, 3, 3}, {false, false, false}, true, 0.0L},
      {{0, 1, 0}, {true, false, true}, false, 0.0L},
  };
  for (const Case& c : cases) {
    TSeriesFixture fx;
    TFakeSeries series;
    series.index = 10;
    series.valueAnswers = c.answers;
    EXPECT_EQ(fx.Run(EvaluateSeriesValues, Values(4, c.kinds), &series), c.occurs);
    EXPECT_EQ(fx.out.Strength, c.strength);
    // 10 - 4 = 6. front() needs an element, so this relies on the arm asking the series even when
    // all three values are of kind 3.
    EXPECT_EQ(series.positions.front(), 6);
  }
}

TEST(SeriesValuesKind, WeekdayAndHourOfTheLocalMoment) {
  // Hours count from 1, so 12:00 lies in hour 13 and 13:30, after an offset of 1.5, in hour 14.
  // Weekdays count from Monday as 1; an offset of 13 hours moves noon to 01:00 on Tuesday, weekday
  // 2. With both tests given, both have to hold.
  struct Case {
    int32_t weekday, hour;
    double hourOffset;
    bool occurs;
  };
  // D1: Monday 2000-01-03, 12:00 UT.
  const Case cases[] = {
      {1, -1, 0.0, true},  {2, -1, 0.0, false}, {-1, 13, 0.0, true}, {-1, 12, 0.0, false},
      {-1, 14, 1.5, true}, {1, 13, 0.0, true},  {2, 13, 0.0, false}, {2, -1, 13.0, true},
  };
  for (const Case& c : cases) {
    TSeriesFixture fx;
    fx.params.X = c.hourOffset;
    TFakeSeries series;
    EXPECT_EQ(fx.Run(EvaluateSeriesValues, Values(0, {0, 0, 0}, c.weekday, c.hour), &series), c.occurs)
        << c.weekday << " " << c.hour << " " << c.hourOffset;
  }
}

TEST(SeriesValuesKind, AWeekdayTestOnADateWithoutAGregorianWeekdayNeverOccurs) {
  for (int32_t weekday = 1; weekday <= 7; ++weekday) {
    TSeriesFixture fx;
    fx.params.D1 = astro::DateToCenturies(1500, 2, 29, 12.0);  // a Julian leap day
    TFakeSeries series;
    EXPECT_FALSE(fx.Run(EvaluateSeriesValues, Values(0, {0, 0, 0}, weekday), &series)) << weekday;
    // The same date occurs once the weekday test is left out, so the refusal above comes from that
    // test and not from the date itself.
    EXPECT_TRUE(fx.Run(EvaluateSeriesValues, Values(0, {0, 0, 0}), &series));
  }
}

TEST(SeriesCycleKind, PositionModuloTheCycleLength) {
  struct Case {
    int32_t length;
    astro::TObjectSet remainders;
    int32_t index;
    long double strength;  // 0: no occurrence
  };
  // The strength falls with the distance to a listed remainder: 1.0 for a hit, then 0.6, 0.4 and
  // 0.2 for one, two and three steps. Index 17 with length 7 leaves 3, and 17 - 3 = 14 leaves 0,
  // hence 0.2. In the row for remainder 4 the neighbour N + 3 is 2147483650, which must not wrap
  // in 32 bits.
  const Case cases[] = {
      {7, {0}, 15, 0.6L},  // 15 mod 7 = 1: one step away
      {7, {0}, 14, 1.0L},
      {7, {0}, 16, 0.4L},
      {7, {0}, 17, 0.2L},
      {10, {0}, 5, 0.0L},
      {2, {0}, 3, 0.0L},   // a cycle of 2 takes no neighbours
      {3, {0}, 4, 0.6L},
      {3, {2}, 0, 0.0L},   // nor two steps in a cycle of 3
      {4, {0}, 2, 0.4L},
      {4, {0}, 1, 0.6L},
      {7, {6}, 0, 0.0L},   // -1 mod 7 is -1, not 6
      {7, {1}, 0, 0.6L},
      {-7, {1}, 15, 1.0L},  // the sign of the remainder follows the position
      {-1, {0}, std::numeric_limits<int32_t>::max(), 1.0L},
      {7, {4}, std::numeric_limits<int32_t>::max(), 0.2L},  // 2147483647 mod 7 = 1; N + 3 gives 4
      {0, {0}, 14, 0.0L},
  };
  for (const Case& c : cases) {
    TSeriesFixture fx;
    TFakeSeries series;
    series.index = c.index;
    EXPECT_EQ(fx.Run(EvaluateSeriesCycle, Cycle(0, c.length, c.remainders), &series), c.strength != 0.0L)
        << c.length << " " << c.index;
    EXPECT_EQ(fx.out.Strength, c.strength) << c.length << " " << c.index;
  }
}

TEST(SeriesCycleKind, CycleIndexMode) {
  struct Case {
    int32_t mode;
    int32_t cycleIndex;
    bool occurs;
  };
  // With length 3 the cycle index 9 leaves 0 and hits, while 10 leaves 1 and is refused: unlike
  // mode 0, mode 1 gives nothing for a neighbour one step away.
  const Case cases[] = {{1, 9, true}, {1, 10, false}, {1, -1, false}, {2, 9, false}};
  for (const Case& c : cases) {
    TSeriesFixture fx;
    TFakeSeries series;
    // Position 100 leaves 1 and would earn 0.6 in mode 0, so the expected 1.0 shows that mode 1
    // goes by the cycle index instead.
    series.index = 100;
    series.cycleIndex = c.cycleIndex;
    EXPECT_EQ(fx.Run(EvaluateSeriesCycle, Cycle(c.mode, 3, {0}), &series), c.occurs) << c.mode << " " << c.cycleIndex;
    EXPECT_EQ(fx.out.Strength, c.occurs ? 1.0L : 0.0L);
  }
}

}  // namespace
}  // namespace events
