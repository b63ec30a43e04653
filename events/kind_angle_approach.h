#pragma once
// Event kind 13: the angular distance between two objects (or an object and 0 degrees) moving
// towards or away from an angle in the step after the moment. Event kind 26: an aspect between a
// chart object and a numbered asteroid of the outside ephemeris library.

#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// The arm of kind 13. Strength by ApproachStrengthMode: 0 always 1.0; 1 graded 1.0, 0.5 or 0 by
// how close the pair is to the angle at sample 3; other modes 0. No occurrence for a value kind
// above 3, a family above 1, a direction above 1 or a missing value.
bool EvaluateAngleApproach(TEvalState& state);

// The arm of kind 26. Never occurs unless SwissLoaded (which this program keeps off). Flag 0:
// the aspect within orb ATA6 at sample 2, Value its deviation, Strength its orb-curve influence;
// Flag 1: exact between samples 2 and 3, Strength 1.0, Output Moment the moment of exactness.
bool EvaluateAsteroidAspect(TEvalState& state);

// Entry of kind 13: Obj2 over CT2.
template <>
struct TKind<13> {
  using F = TSingleKind<13>;
  static constexpr std::tuple Copies{Copy(kind13::CT0, &F::Mode), Copy(kind13::CT1, &F::CT1),
                                     Copy(kind13::CT3, &F::CT3),  Copy(kind13::CT4, &F::CT4),
                                     Copy(kind13::CT5, &F::CT5),  Copy(kind13::CT6, &F::CT6)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // CT2 to chart CT1, CT4 to chart CT3.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Obj2 available in chart CT1, CT4 in chart CT3; by Mode the kinds of object both must be.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateAngleApproach;
  static constexpr bool WeighsByStrength = true;
};

// Entry of kind 26: Obj over ATA5, AspectNo over the aspects of ATA3, ArrayValue over the
// values of ATA2 that are not 0.
template <>
struct TKind<26> {
  using F = TSingleKind<26>;
  static constexpr std::tuple Copies{Copy(kind26::ATA1, &F::Mode), Copy(kind26::ATA4, &F::ATA4),
                                     Copy(kind26::ATA6, &F::ATA6)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // ATA5 to chart ATA4.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // ATA4 0 or 1: Obj available in that chart.
  static bool PreFilter(const F& f, const TAvailability& a);
  // Exactly one value of ATA2 is not 0.
  static bool IsSinglePair(const TEventDefinition& def);
  static constexpr TEvaluatorArm Arm = EvaluateAsteroidAspect;
  static constexpr bool WeighsByStrength = true;
};

}  // namespace events
