#pragma once
// Event kind 7: in which of the eight phases (45 degrees each) and in which third of it (15
// degrees each) the Moon or a planet stands at sample 2.

#include "events/evaluator_frame.h"

namespace events {

// Phase number 1..8 and third 1..3 of an angle a in [0, 360): the whole part of a / 45 plus 1,
// and the whole part of a / 15 modulo 3, plus 1.
struct TPhaseAndThird {
  int Phase;
  int Third;
};
TPhaseAndThird PhaseAndThird(double a);

// The arm of kind 7. Mode is the body: 1 the Moon (its elongation from the Sun, taken from the
// two longitudes), 2..9 a planet (its phase angle from the heliocentric values); Obj the family
// (0 ChartAt, 1 CompactAt). Occurs with Strength 1.0 when the phase is Number and its third a
// member of F3. No occurrence for another body, a family above 1 or a phase that cannot be
// computed.
bool EvaluatePhase(TEvalState& state);

}  // namespace events
