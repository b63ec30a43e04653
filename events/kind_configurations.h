#pragma once
// Event kinds that look at many objects at once: an aspect configuration standing on an object
// (kind 10), the Moon void of course (kind 15), and the Moon's next aspect before it leaves its
// sign (kind 25).

#include "events/evaluator_frame.h"

namespace events {

// The arm of kind 10: the configuration Config of ConfigurationTable on the base object at the
// birth moment, its other vertices taken by Set2, in geocentric (F7 0) or heliocentric (F7 1)
// longitudes. Strength the configuration's orb-influence sum. No occurrence for a family above
// 1, F7 above 1, a row outside 1..10 or a missing base.
bool EvaluateConfiguration(TEvalState& state);

// The arm of kind 15: true when the Moon completes none of the aspect rows VC2 with the objects
// VC1 before it leaves its sign, between samples 2 and 3 of the family Mode; true without a test
// for a family above 1. Objects without a position are passed over; a missing Moon never
// occurs.
bool EvaluateVoidOfCourse(TEvalState& state);

// The arm of kind 25: the Moon's first (MA2 0), last (1) or first passing (2) aspect of rows 1..5
// to a body of MA3A before it leaves its sign, tested against the target objects MA3, the target
// rows MA5 and the condition MA4. Output MA3 and MA5 hold the object and the row found. No
// occurrence for a family above 1 or a Moon that is missing or does not move.
bool EvaluateMoonNextAspect(TEvalState& state);

}  // namespace events
