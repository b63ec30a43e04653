#pragma once
// Event kind 3: a third chart object in an aspect of the aspect table to the midpoint of two
// others, optionally in a harmonic chart: within an orb at samples 1 and 2, or exact between
// samples 2 and 3.

#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// The arm of kind 3. Within orb (Flag 0): Value the signed deviation at sample 2, Strength its
// orb-curve influence (0 when that faults). Exact (Flag 1): Strength 1.0, with ComputeMoment the
// moment of exactness. Output AspectNo the row found. A conjunction of the third object with one
// of the midpoint objects of the same family never occurs. No occurrence for another Flag, a
// family above 1 or a coordinate kind other than 0, 1, 2, 5.
bool EvaluateMidpointAspect(TEvalState& state);

// Entry of kind 3: Obj over M1, Obj2 over M2 (pairs AcceptObjectPair accepts), Obj3 over M5
// (with M0 = M4 not Obj or Obj2), AspectNo over the aspects of M3.
template <>
struct TKind<3> {
  using F = TSingleKind<3>;
  static constexpr std::tuple Copies{Copy(kind3::M0, &F::Mode), Copy(kind3::M4, &F::M4), Copy(kind3::M6, &F::M6),
                                     Copy(kind3::M7, &F::M7), Copy(kind3::M8, &F::M8)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // M1 and M2 to chart M0, M5 to chart M4.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Obj and Obj2 available in chart Mode, Obj3 in chart M4, all three defined for M7.
  static bool PreFilter(const F& f, const TAvailability& a);
  // M1, M2 and M5 have one member each.
  static bool IsSinglePair(const TEventDefinition& def);
  static constexpr TEvaluatorArm Arm = EvaluateMidpointAspect;
  static constexpr bool WeighsByStrength = true;
};

}  // namespace events
