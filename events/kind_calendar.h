#pragma once
// Event kinds that test the second date D1 (the moment of CompactAt) against the calendar, a
// fixed moment or a cycle: 14 (weekday, day of month, month, time of day), 39 (before or after a
// moment) and 40 (phase of a cycle counted from 1900 January 1, 0h). No chart positions are read.

#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// Kind 14 on D1 shifted by the hour offset X into local time. Mode 0 the ISO weekday (1 =
// Monday) is Weekday, 1 the day is MonthDay, 2 the month is Month, 3 the minute of the day
// (rounded, halves to even; 1440 read as 1439) lies in DAY5..DAY6. Flag 0: the test holds at
// D1; Flag 1 (modes 0..2): it holds at D1 and not one compact step earlier, Output Moment the
// start (0h local) of that day. Strength and Value stay 0.
bool EvaluateCalendar(TEvalState& state);

// Kind 39: IMPORTANT_T1 0, D1 <= IMPORTANT_T2; 1, D1 > IMPORTANT_T2; never without a second
// date. Strength 1.
bool EvaluateMomentOrder(TEvalState& state);

// Kind 40: the phase of D1 in a cycle of INTERACT_1 days from 1900 January 1, 0h (with a period
// <= 0, the series position over |INTERACT_1| cycles) within INTERACT_3 degrees of the target
// phase INTERACT_2. Value the arc from the phase to the target, (-180, 180]; Strength its orb
// influence, shape 1 (INTERACT_4 0) or shape 4 (INTERACT_4 1), else 0.
bool EvaluateCycle(TEvalState& state);

// Entry of kind 14: by Mode (DAY1) Weekday over the members 1..7 of DAY2, MonthDay over 1..31 of
// DAY3, Month over 1..12 of DAY4, or (Mode 3) one single event; nothing for another Mode.
template <>
struct TKind<14> {
  using F = TSingleKind<14>;
  static constexpr std::tuple Copies{Copy(kind14::DAY1, &F::Mode), Copy(kind14::DAY5, &F::DAY5),
                                     Copy(kind14::DAY6, &F::DAY6)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  static constexpr TEvaluatorArm Arm = EvaluateCalendar;
};

// Entry of kind 39: one single event.
template <>
struct TKind<39> {
  using F = TSingleKind<39>;
  static constexpr std::tuple Copies{Copy(kind39::IMPORTANT_T1, &F::IMPORTANT_T1),
                                     Copy(kind39::IMPORTANT_T2, &F::IMPORTANT_T2)};
  static constexpr TEvaluatorArm Arm = EvaluateMomentOrder;
  static constexpr bool WeighsByStrength = true;
};

// Entry of kind 40: one single event, always a single pair.
template <>
struct TKind<40> {
  using F = TSingleKind<40>;
  static constexpr std::tuple Copies{Copy(kind40::INTERACT_1, &F::INTERACT_1), Copy(kind40::INTERACT_2, &F::INTERACT_2),
                                     Copy(kind40::INTERACT_3, &F::INTERACT_3), Copy(kind40::INTERACT_4, &F::INTERACT_4)};
  static bool IsSinglePair(const TEventDefinition&) { return true; }
  static constexpr TEvaluatorArm Arm = EvaluateCycle;
  static constexpr bool WeighsByStrength = true;
  static constexpr bool ConsultsDataSeries = true;
};

}  // namespace events
