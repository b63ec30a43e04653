#pragma once
// Event kind 1: how one chart object moves, either its state of motion at the birth moment
// (direction, speed class, acceleration) or a change of motion around it (a station or an
// extreme of speed).

#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// The arm of kind 1. Mode the sample family, V5 the coordinate (0 longitude, 1 right ascension);
// V2 (speed classes 0 slow, 1 normal, 2 fast), V3 (0 the rate grows, 1 it falls or stays) and V4
// (0 direct, 1 retrograde or stationary) are sets held as bits of one byte, empty meaning any.
// Flag 0, state test: the rate over samples 1..2 in degrees per day goes into Strength, the
// acceleration over samples 1..3 into Value, and Output V2, V3, V4 receive the wanted sets
// intersected with what was found; the event occurs when each given set is met. Flag 1, change
// test on the arcs between samples 1..4: a station (Output V4) or a speed extreme (Output V3,
// 1 for a maximum), with ComputeMoment its moment in Output Moment; the event occurs when a given
// V3 or V4 is met, never with both empty. No occurrence for another Flag, Mode or V5, a zero
// step (state test), or a missing value.
bool EvaluateMotion(TEvalState& state);

// Entry of kind 1: one single event per object of V1.
template <>
struct TKind<1> {
  using F = TSingleKind<1>;
  static constexpr std::tuple Copies{Copy(kind1::V0, &F::Mode), Copy(kind1::V2, &F::V2), Copy(kind1::V3, &F::V3),
                                     Copy(kind1::V4, &F::V4), Copy(kind1::V5, &F::V5)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // V1 to chart V0.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Obj available in chart Mode and defined for V5.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateMotion;
};

}  // namespace events
