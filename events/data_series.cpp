/*
 * Evaluates three kinds of event against the current place in a data series. Each evaluator
 * returns false with the output untouched when the state has no series; otherwise it first sets
 * Strength to 0, then gives up if the series has no current place (index -1). When the event
 * occurs, it leaves a strength and the moment D1 in the state's output.
 */
#include "events/data_series.h"

#include <array>
#include <optional>

#include "astro/checked_math.h"
#include "astro/time_scales.h"
#include "astro/settings.h"
#include "astro/weekday.h"

namespace events {

namespace {

namespace ck = astro::checked;

// The position `offset` places before the current one; a position outside the Integer range is
// an arithmetic fault.
int32_t PositionBack(const TDataSeries& series, int32_t offset) {
  // Subtracting in 64 bits keeps the difference exact until Narrow checks it. A negative offset
  // looks ahead, and a result below 0, such as 5 - 8 = -3, passes through to the series.
  return ck::Narrow<int32_t>(static_cast<int64_t>(series.Index()) - offset);
}

// Whether n mod m (the remainder with the sign of n) is one of the remainders.
bool RemainderIn(int64_t n, int64_t m, const astro::TObjectSet& remainders) {
  // A negative n does not wrap round: -2 % 5 is -2, not 3, and is never a member.
  const int64_t r = n % m;
  return r >= 0 && r < astro::TObjectSet::kMembers && remainders.Contains(static_cast<int>(r));
}

}  // namespace

int32_t DataSeriesIndex(const TEvalState& state) {
  return state.DataSeries != nullptr ? state.DataSeries->Index() : -1;
}

bool EvaluateSeriesMeasure(TEvalState& state) {
  const TDataSeries* series = state.DataSeries;
  if (series == nullptr) return false;
  state.Out.Strength = 0.0L;
  if (series->Index() == -1) return false;
  const auto& f = state.Event.As<34>();
  const int32_t position = PositionBack(*series, f.PRICE0);
  bool occurs = false;
  // Only a plain test code, with PRICE2 and P1 both 0 and a kind other than 4, is a yes-or-no test
  // of strength 1. Everything else is measured, and the measured value becomes the strength.
  if (f.PRICE3.Kind != 4 && f.PRICE3.P1 == 0 && SeriesTestCodes.Contains(f.PRICE5) && f.PRICE2 == 0) {
    occurs = series->TestAt(position, f.PRICE5);
    if (occurs) state.Out.Strength = 1.0L;
  } else {
    long double value = 0.0L;
    occurs = series->MeasureAt(position, f.PRICE2, f.PRICE5, f.PRICE3, value);
    if (occurs) state.Out.Strength = value;
  }
  if (occurs) state.Out.Output.Moment = state.Params.D1;
  return occurs;
}

bool EvaluateSeriesValues(TEvalState& state) {
  const TDataSeries* series = state.DataSeries;
  if (series == nullptr) return false;
  state.Out.Strength = 0.0L;
  if (series->Index() == -1) return false;
  const auto& f = state.Event.As<35>();

  if (f.PRICE8 != -1 || f.PRICE9 != -1) {
    // One unit of X shifts the moment by an hour. The shift comes before the split into date and
    // clock, so it can also change the weekday tested below.
    const astro::TCalendarDate date = astro::CenturiesToDate(state.Params.D1 + state.Params.X * astro::OneDay / 24.0);
    if (f.PRICE8 != -1) {
      const std::optional<int> weekday = astro::IsoWeekday(date.Year, date.Month, date.Day);
      if (!weekday || *weekday != f.PRICE8) return false;
    }
    if (f.PRICE9 != -1) {
      const double h = date.Clock;
      // Hours count from 1: 14 covers 13.0 up to but not including 14.0. A clock of exactly 24.0
      // belongs to hour 24.
      const bool inHour = (f.PRICE9 - 1 <= h && h < f.PRICE9) || (h == 24.0 && f.PRICE9 == 24);
      if (!inHour) return false;
    }
  }

  const int32_t position = PositionBack(*series, f.PRICE1);
  using TValueAt = bool (TDataSeries::*)(int32_t, const TValueSpec&, long double&) const;
  const std::array<TValueAt, 3> reads = {&TDataSeries::FirstValueAt, &TDataSeries::SecondValueAt,
                                         &TDataSeries::ThirdValueAt};
  const std::array<const TValueSpec*, 3> specs = {&f.PRICE3, &f.PRICE5, &f.PRICE7};
  long double sum = 0.0L;
  for (std::size_t i = 0; i < reads.size(); ++i) {
    long double value = 0.0L;
    const bool read = (series->*reads[i])(position, *specs[i], value);
    if (!ValueSpecKindNot3(*specs[i])) continue;  // counts as 0, may fail
    if (!read) return false;
    sum += value;
  }
  // The divisor stays 3 even when a value was passed over: 6 and 9 with one skipped give 15 / 3 =
  // 5.
  state.Out.Strength = sum / 3.0L;
  state.Out.Output.Moment = state.Params.D1;
  return true;
}

bool EvaluateSeriesCycle(TEvalState& state) {
  const TDataSeries* series = state.DataSeries;
  if (series == nullptr) return false;
  state.Out.Strength = 0.0L;
  if (series->Index() == -1) return false;
  const auto& f = state.Event.As<37>();
  // A modulus of 0 would divide by zero in RemainderIn.
  if (f.PR_M1 == 0) return false;
  const int64_t m = f.PR_M1;
  bool occurs = false;
  if (f.PR_M0 == 0) {
    const int64_t n = series->Index();
    // Looks k places to either side, so strength fades with distance from a match. With modulus
    // 10, remainder 0 and index 12, the index and its neighbours 11 and 13 fail, but 10 matches
    // two places back, giving 0.4. The modulus checks below drop distances that add nothing:
    // modulo 4, three places one way is one place the other. Modulus 2 accepts exact matches only,
    // since a neighbour has the other remainder.
    auto near = [&](int64_t k) { return RemainderIn(n + k, m, f.PR_M2) || RemainderIn(n - k, m, f.PR_M2); };
    long double strength = 0.0L;
    if (RemainderIn(n, m, f.PR_M2))
      strength = 1.0L;
    else if (m != 2 && near(1))
      strength = 0.6L;
    else if (m != 2 && m != 3 && near(2))
      strength = 0.4L;
    else if (m != 2 && m != 3 && m != 4 && near(3))
      strength = 0.2L;
    occurs = strength != 0.0L;
    state.Out.Strength = strength;
  } else if (f.PR_M0 == 1) {
    // This mode tests the series' own cycle index and has no fading: a match gives 1, anything
    // else 0.
    const int64_t k = series->CycleIndexAt(series->Index());
    if (k == -1) return false;
    occurs = RemainderIn(k, m, f.PR_M2);
    if (occurs) state.Out.Strength = 1.0L;
  }
  if (occurs) state.Out.Output.Moment = state.Params.D1;
  return occurs;
}

}  // namespace events
