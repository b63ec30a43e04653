#pragma once
// Event kind 2: an aspect of the aspect table between two chart objects, each from the chart or
// the compact samples, in one coordinate kind and harmonic: within an orb at the birth moment,
// with its applying or separating phase, or exact in the step after it.

#include "events/evaluator_frame.h"

namespace events {

// The arm of kind 2. Within orb (Flag 0): Strength the orb-curve influence of the deviation at
// sample 2 (1.0 when the aspect was exact between samples 1 and 2 under an orb below 5), Value
// that deviation, Output AspectNo the row and A5 the phase found among the wanted ones. Exact
// (Flag 1): Strength 1.0, with ComputeMoment the moment of exactness. With coordinate kind 3 the
// conjunction and the opposition are decided by the closest approach on the sphere (Flag 0
// only). No occurrence for another Flag or a family above 1.
bool EvaluateAspectPair(TEvalState& state);

}  // namespace events
