#pragma once
// Event kind 7: in which of the eight phases (45 degrees each) and in which third of it (15
// degrees each) the Moon or a planet stands at sample 2.

#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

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

// Entry of kind 7: Number over the members 1..8 of F2. Mode holds F0 (an object), Obj F1 (the
// sample family).
template <>
struct TKind<7> {
  using F = TSingleKind<7>;
  static constexpr std::tuple Copies{Copy(kind7::F0, &F::Mode), Copy(kind7::F1, &F::Obj), Copy(kind7::F3, &F::F3)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // The Sun, the Moon and F0 to chart F1.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // The Sun, the Moon and F0 available in chart F1.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluatePhase;
};

}  // namespace events
