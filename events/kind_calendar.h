#pragma once
// Event kinds that test the second date D1 (the moment of CompactAt) against the calendar, a
// fixed moment or a cycle: 14 (weekday, day of month, month, time of day), 39 (before or after a
// moment) and 40 (phase of a cycle counted from 1900 January 1, 0h). No chart positions are read.

#include "events/evaluator_frame.h"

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

}  // namespace events
