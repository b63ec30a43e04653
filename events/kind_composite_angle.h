#pragma once
// Event kind 16: a chart object in an aspect of the aspect table to a composite point (a
// weighted sum of up to four objects plus a constant), optionally in a harmonic chart: within
// an orb at the birth moment or exact in the step after it.

#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// The arm of kind 16. Within orb (Flag 0): Value the deviation at sample 2 and Strength its
// orb-curve influence (1.0 when exact between samples 1 and 2 under an orb below 5). Exact
// (Flag 1): Strength 1.0, with ComputeMoment the moment of exactness. Output AspectNo the row
// found. No occurrence for another Flag, a coordinate kind other than 0, 1, 2, 4, 5, or a
// composite or object without a value (a composite object or coefficient code out of range
// included).
bool EvaluateCompositeAspect(TEvalState& state);

// Entry of kind 16: Obj over PT8, AspectNo over the aspects of PT7; always a single pair.
template <>
struct TKind<16> {
  using F = TSingleKind<16>;
  static constexpr std::tuple Copies{
      Copy(kind16::PT1, &F::Mode),   Copy(kind16::PT2, &F::PT2),   Copy(kind16::PT3, &F::PT3),
      Copy(kind16::PT35, &F::PT35),  Copy(kind16::PT4, &F::PT4),   Copy(kind16::PT5, &F::PT5),
      Copy(kind16::PT6, &F::PT6),    Copy(kind16::PT65, &F::PT65), Copy(kind16::PT100, &F::PT100),
      Copy(kind16::PT9, &F::PT9),    Copy(kind16::PT10, &F::PT10), Copy(kind16::PT11, &F::PT11),
      Copy(kind16::PT12, &F::PT12)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // By PT9 the families of PT8 and of the composite's objects PT1, PT2, PT3.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // The composite's objects and Obj available in their families by PT9; all defined for PT12.
  static bool PreFilter(const F& f, const TAvailability& a);
  static bool IsSinglePair(const TEventDefinition&) { return true; }
  static constexpr TEvaluatorArm Arm = EvaluateCompositeAspect;
  static constexpr bool WeighsByStrength = true;
};

}  // namespace events
