#pragma once
// Event kind 13: the angular distance between two objects (or an object and 0 degrees) moving
// towards or away from an angle in the step after the moment. Event kind 26: an aspect between a
// chart object and a numbered asteroid of the outside ephemeris library.

#include "events/evaluator_frame.h"

namespace events {

// The arm of kind 13. Strength by ApproachStrengthMode: 0 always 1.0; 1 graded 1.0, 0.5 or 0 by
// how close the pair is to the angle at sample 3; other modes 0. No occurrence for a value kind
// above 3, a family above 1, a direction above 1 or a missing value.
bool EvaluateAngleApproach(TEvalState& state);

// The arm of kind 26. Never occurs unless SwissLoaded (which this program keeps off). Flag 0:
// the aspect within orb ATA6 at sample 2, Value its deviation, Strength its orb-curve influence;
// Flag 1: exact between samples 2 and 3, Strength 1.0, Output Moment the moment of exactness.
bool EvaluateAsteroidAspect(TEvalState& state);

}  // namespace events
