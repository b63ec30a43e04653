#pragma once
// Event kind 2: an aspect of the aspect table between two chart objects, each from the chart or
// the compact samples, in one coordinate kind and harmonic: within an orb at the birth moment,
// with its applying or separating phase, or exact in the step after it.

#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// The arm of kind 2. Within orb (Flag 0): Strength the orb-curve influence of the deviation at
// sample 2 (1.0 when the aspect was exact between samples 1 and 2 under an orb below 5), Value
// that deviation, Output AspectNo the row and A5 the phase found among the wanted ones. Exact
// (Flag 1): Strength 1.0, with ComputeMoment the moment of exactness. With coordinate kind 3 the
// conjunction and the opposition are decided by the closest approach on the sphere (Flag 0
// only). No occurrence for another Flag or a family above 1.
bool EvaluateAspectPair(TEvalState& state);

// Entry of kind 2: Obj over A1, Obj2 over A4, AspectNo over the aspects of A2; with A0 = A3 and
// equal conditions a pair lying in both sets only once (Obj < Obj2). Each combination passes the
// pre-filter and then both conditions. A55 1: the arm sees mean-motion samples.
template <>
struct TKind<2> {
  using F = TSingleKind<2>;
  static constexpr std::tuple Copies{Copy(kind2::A0, &F::Mode), Copy(kind2::A11, &F::A11), Copy(kind2::A3, &F::A3),
                                     Copy(kind2::A44, &F::A44), Copy(kind2::A5, &F::A5),   Copy(kind2::A6, &F::A6),
                                     Copy(kind2::V7, &F::V7),   Copy(kind2::A8, &F::A8),   Copy(kind2::A9, &F::A9),
                                     Copy(kind2::A55, &F::A55)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // A1 to chart A0, A4 to chart A3, the cusps for A11 and A44.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Both objects defined for V7 and available in their charts; phase angles set for V7 7,
  // mundane angles for V7 8; empty conditions unless V7 is 0, 1, 2, 3, 8 or 13.
  static bool PreFilter(const F& f, const TAvailability& a);
  // A1 and A4 have one member each.
  static bool IsSinglePair(const TEventDefinition& def);
  static constexpr TEvaluatorArm Arm = EvaluateAspectPair;
  static constexpr bool WeighsByStrength = true;
};

}  // namespace events
