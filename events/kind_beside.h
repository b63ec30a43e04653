#pragma once
// Event kinds 11 and 12: the longitude of one object at sample 2 beside a reference object, or
// between two reference objects that stand close together.

#include "events/evaluator_frame.h"

namespace events {

// Kind 11: object Obj of family Mode against reference LR4 of family LR3. LR5 0: the object at
// or behind the reference, 1: ahead of it; in both the separation strictly below the orb LR6.
// No occurrence for another side, a family above 1 or a missing longitude. Writes nothing.
bool EvaluateBeside(TEvalState& state);

// Kind 12: object Obj of family Mode on the shorter arc between the references BT4 and BT5 of
// family BT3, ends included, the two references less than BT6 apart. Strength (d - m) / d with d
// the references' separation and m the object's distance from their midpoint: 1.0 at the
// midpoint, 0.5 at a reference, 0 when the references coincide. No occurrence for a family above
// 1 or a missing longitude.
bool EvaluateBetween(TEvalState& state);

}  // namespace events
