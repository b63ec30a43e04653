#pragma once
// Event kind 8: two objects combined into their difference or their midpoint, at a target
// value: within an orb at the birth moment (with its phase) or reached in the step after it. A
// special coordinate kind (9) takes the spatial angle between two bodies of the compact samples
// instead.

#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// The arm of kind 8. Within orb (Flag 0, and always for the spatial angle): Value the gap from
// the combination to the target at sample 2, Strength its orb-curve influence, Output AN8 the
// phase found (among the wanted ones). Reached (Flag 1): Strength 1.0, with ComputeMoment the
// moment the target is reached. No occurrence for another Flag, a family above 1, a combination
// other than 0 and 1, a coordinate kind above 9, or a spatial angle that has no value.
bool EvaluateCombinedAspect(TEvalState& state);

// Entry of kind 8: Obj over AN2, Obj2 over AN4; with AN1 = AN3 a pair lying in both sets only
// with Obj >= Obj2.
template <>
struct TKind<8> {
  using F = TSingleKind<8>;
  static constexpr std::tuple Copies{Copy(kind8::AN1, &F::Mode), Copy(kind8::AN3, &F::AN3),
                                     Copy(kind8::AN5, &F::AN5),  Copy(kind8::AN6, &F::AN6),
                                     Copy(kind8::AN61, &F::AN61), Copy(kind8::AN7, &F::AN7),
                                     Copy(kind8::AN8, &F::AN8)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // AN2 to chart AN1, AN4 to chart AN3.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Both objects defined for AN7 and available in their charts; for AN7 7 their phase angles set.
  static bool PreFilter(const F& f, const TAvailability& a);
  // AN2 and AN4 have one member each.
  static bool IsSinglePair(const TEventDefinition& def);
  static constexpr TEvaluatorArm Arm = EvaluateCombinedAspect;
  static constexpr bool WeighsByStrength = true;
};

}  // namespace events
