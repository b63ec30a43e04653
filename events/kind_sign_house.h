#pragma once
// Event kind 0: where one chart object stands among the zodiac signs and the houses, at the
// moment (Flag 0) or entering one of them in the step after it (Flag 1, ingress).

#include "events/evaluator_frame.h"

namespace events {

// The arm of kind 0. Position test: Strength the position at sample 2, Value its house (0 when
// none was computed), Output P2 and P3 the house and sign found among the asked ones. Ingress
// test: Output P2 and P3 the house and sign entered, with ComputeMoment the moment of the
// crossing in Output Moment. No occurrence for a family above 1, a coordinate kind other than 0,
// 1, 2, 8, 10, or a choice of houses other than 0 and 1.
bool EvaluateSignHouse(TEvalState& state);

}  // namespace events
