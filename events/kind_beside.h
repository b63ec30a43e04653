#pragma once
// Event kinds 11 and 12: the longitude of one object at sample 2 beside a reference object, or
// between two reference objects that stand close together.

#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// Kind 11: object Obj of family Mode against reference LR4 of family LR3. LR5 0: the object at
// or behind the reference, 1: ahead of it; in both the separation strictly below the orb LR6.
// No occurrence for another side, a family above 1 or a missing longitude. Writes nothing.
bool EvaluateBeside(TEvalState& state);

// Kind 12: object Obj of family Mode on the shorter arc between the references BT4 and BT5 of
// family BT3, ends included, the two references less than BT6 apart. Strength (d - m) / d with d
// the references' separation and m the object's distance from their midpoint: 1.0 at the
// midpoint, 0.5 at a reference, 0 when the references coincide. No occurrence for a family above
// 1 or a missing longitude.
bool EvaluateBetween(TEvalState& state);

// Entry of kind 11: Obj over LR2, without LR4 when LR1 = LR3.
template <>
struct TKind<11> {
  using F = TSingleKind<11>;
  static constexpr std::tuple Copies{Copy(kind11::LR1, &F::Mode), Copy(kind11::LR3, &F::LR3),
                                     Copy(kind11::LR4, &F::LR4),  Copy(kind11::LR5, &F::LR5),
                                     Copy(kind11::LR6, &F::LR6)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // LR2 to chart LR1, LR4 to chart LR3.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Obj available in chart Mode, LR4 in chart LR3.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateBeside;
};

// Entry of kind 12: Obj over BT2, without BT4 and BT5 when BT1 = BT3.
template <>
struct TKind<12> {
  using F = TSingleKind<12>;
  static constexpr std::tuple Copies{Copy(kind12::BT1, &F::Mode), Copy(kind12::BT3, &F::BT3),
                                     Copy(kind12::BT4, &F::BT4),  Copy(kind12::BT5, &F::BT5),
                                     Copy(kind12::BT6, &F::BT6)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // BT2 to chart BT1, BT4 and BT5 to chart BT3.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Obj available in chart Mode, BT4 and BT5 in chart BT3.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateBetween;
};

}  // namespace events
