#pragma once
// Event kind 3: a third chart object in an aspect of the aspect table to the midpoint of two
// others, optionally in a harmonic chart: within an orb at samples 1 and 2, or exact between
// samples 2 and 3.

#include "events/evaluator_frame.h"

namespace events {

// The arm of kind 3. Within orb (Flag 0): Value the signed deviation at sample 2, Strength its
// orb-curve influence (0 when that faults). Exact (Flag 1): Strength 1.0, with ComputeMoment the
// moment of exactness. Output AspectNo the row found. A conjunction of the third object with one
// of the midpoint objects of the same family never occurs. No occurrence for another Flag, a
// family above 1 or a coordinate kind other than 0, 1, 2, 5.
bool EvaluateMidpointAspect(TEvalState& state);

}  // namespace events
