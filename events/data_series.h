#pragma once
// The outside data series some event kinds consult, and the arms of the kinds that test it
// (34, 35, 37). This program never supplies a series, so those kinds never occur in it; kinds
// 22, 28, 36 and 38 have no arm at all and never occur either.

#include <cstdint>
#include <tuple>

#include "astro/object_set.h"
#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/series_values.h"
#include "events/single_event.h"

namespace events {

// A series of data the evaluator may receive. Positions are indexes into the series; what they,
// the codes, the modes and the value specs select is the series' own business.
class TDataSeries {
 public:
  virtual ~TDataSeries() = default;

  // The current position, -1 when there is none.
  virtual int32_t Index() const = 0;
  // Whether test `code` holds at the position.
  virtual bool TestAt(int32_t position, int32_t code) const = 0;
  // The measure of a mode and code at the position; false when there is none.
  virtual bool MeasureAt(int32_t position, uint8_t mode, int32_t code, const TValueSpec& spec,
                         long double& value) const = 0;
  // The first, second and third value the spec selects at the position; false when there is none.
  virtual bool FirstValueAt(int32_t position, const TValueSpec& spec, long double& value) const = 0;
  virtual bool SecondValueAt(int32_t position, const TValueSpec& spec, long double& value) const = 0;
  virtual bool ThirdValueAt(int32_t position, const TValueSpec& spec, long double& value) const = 0;
  // The index of the cycle the position lies in, -1 when none.
  virtual int32_t CycleIndexAt(int32_t position) const = 0;
};

namespace detail {
constexpr astro::TObjectSet MakeSeriesTestCodes() {
  astro::TObjectSet codes{8};
  codes.IncludeRange(15, 27);
  codes.IncludeRange(37, 40);
  codes.IncludeRange(45, 48);
  codes.IncludeRange(57, 66);
  codes.IncludeRange(69, 80);
  codes.IncludeRange(82, 110);
  return codes;
}
}  // namespace detail

// The codes of kind 34 that TDataSeries::TestAt answers.
inline constexpr astro::TObjectSet SeriesTestCodes = detail::MakeSeriesTestCodes();

// The current position of the evaluation's series; -1 when no series was passed or it has no
// current position.
int32_t DataSeriesIndex(const TEvalState& state);

// Kind 34: a test or a measure of the series PRICE0 positions before the current one: the plain
// test PRICE5 when the spec PRICE3 is not of kind 4, its P1 is 0, PRICE2 is 0 and PRICE5 is one
// of SeriesTestCodes (Strength 1); otherwise the measure of mode PRICE2 and code PRICE5, its
// value the Strength. Output Moment D1.
bool EvaluateSeriesMeasure(TEvalState& state);

// Kind 35: the mean of three values of the series PRICE1 positions back (a spec of kind 3 counts
// 0 and may fail), optionally only on weekday PRICE8 (1 = Monday .. 7 = Sunday) and in clock
// hour PRICE9 (1..24) of D1 shifted by the hour offset. Output Moment D1.
bool EvaluateSeriesValues(TEvalState& state);

// Kind 37: the current position (PR_M0 0) or its cycle index (PR_M0 1) modulo PR_M1 among the
// remainders PR_M2. Mode 0 also accepts positions one to three away, with Strength 0.6, 0.4 or
// 0.2 where the cycle is long enough; an exact match has Strength 1. Output Moment D1.
bool EvaluateSeriesCycle(TEvalState& state);

// Entry of kind 34: one single event.
template <>
struct TKind<34> {
  using F = TSingleKind<34>;
  static constexpr std::tuple Copies{Copy(kind34::PRICE0, &F::PRICE0), Copy(kind34::PRICE2, &F::PRICE2),
                                     Copy(kind34::PRICE5, &F::PRICE5), Copy(kind34::PRICE3, &F::PRICE3)};
  static constexpr TEvaluatorArm Arm = EvaluateSeriesMeasure;
  static constexpr bool WeighsByStrength = true;
  static constexpr bool ConsultsDataSeries = true;
};

// Entry of kind 35: one single event.
template <>
struct TKind<35> {
  using F = TSingleKind<35>;
  static constexpr std::tuple Copies{Copy(kind35::PRICE1, &F::PRICE1), Copy(kind35::PRICE3, &F::PRICE3),
                                     Copy(kind35::PRICE5, &F::PRICE5), Copy(kind35::PRICE7, &F::PRICE7),
                                     Copy(kind35::PRICE8, &F::PRICE8), Copy(kind35::PRICE9, &F::PRICE9),
                                     Copy(kind35::PRICE10, &F::PRICE10)};
  static constexpr TEvaluatorArm Arm = EvaluateSeriesValues;
  static constexpr bool WeighsByStrength = true;
  static constexpr bool ConsultsDataSeries = true;
};

// Entry of kind 37: one single event.
template <>
struct TKind<37> {
  using F = TSingleKind<37>;
  static constexpr std::tuple Copies{Copy(kind37::PR_M0, &F::PR_M0), Copy(kind37::PR_M1, &F::PR_M1),
                                     Copy(kind37::PR_M2, &F::PR_M2)};
  static constexpr TEvaluatorArm Arm = EvaluateSeriesCycle;
  static constexpr bool WeighsByStrength = true;
  static constexpr bool ConsultsDataSeries = true;
};

}  // namespace events
