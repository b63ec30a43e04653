#pragma once
// Event kind 16: a chart object in an aspect of the aspect table to a composite point (a
// weighted sum of up to four objects plus a constant), optionally in a harmonic chart: within
// an orb at the birth moment or exact in the step after it.

#include "events/evaluator_frame.h"

namespace events {

// The arm of kind 16. Within orb (Flag 0): Value the deviation at sample 2 and Strength its
// orb-curve influence (1.0 when exact between samples 1 and 2 under an orb below 5). Exact
// (Flag 1): Strength 1.0, with ComputeMoment the moment of exactness. Output AspectNo the row
// found. No occurrence for another Flag, a coordinate kind other than 0, 1, 2, 4, 5, or a
// composite or object without a value (a composite object or coefficient code out of range
// included).
bool EvaluateCompositeAspect(TEvalState& state);

}  // namespace events
