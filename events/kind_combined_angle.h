#pragma once
// Event kind 8: two objects combined into their difference or their midpoint, at a target
// value: within an orb at the birth moment (with its phase) or reached in the step after it. A
// special coordinate kind (9) takes the spatial angle between two bodies of the compact samples
// instead.

#include "events/evaluator_frame.h"

namespace events {

// The arm of kind 8. Within orb (Flag 0, and always for the spatial angle): Value the gap from
// the combination to the target at sample 2, Strength its orb-curve influence, Output AN8 the
// phase found (among the wanted ones). Reached (Flag 1): Strength 1.0, with ComputeMoment the
// moment the target is reached. No occurrence for another Flag, a family above 1, a combination
// other than 0 and 1, a coordinate kind above 9, or a spatial angle that has no value.
bool EvaluateCombinedAspect(TEvalState& state);

}  // namespace events
