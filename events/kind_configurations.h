#pragma once
// Event kinds that look at many objects at once: an aspect configuration standing on an object
// (kind 10), the Moon void of course (kind 15), and the Moon's next aspect before it leaves its
// sign (kind 25).

#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// The arm of kind 10: the configuration Config of ConfigurationTable on the base object at the
// birth moment, its other vertices taken by Set2, in geocentric (F7 0) or heliocentric (F7 1)
// longitudes. Strength the configuration's orb-influence sum. No occurrence for a family above
// 1, F7 above 1, a row outside 1..10 or a missing base.
bool EvaluateConfiguration(TEvalState& state);

// The arm of kind 15: true when the Moon completes none of the aspect rows VC2 with the objects
// VC1 before it leaves its sign, between samples 2 and 3 of the family Mode; true without a test
// for a family above 1. Objects without a position are passed over; a missing Moon never
// occurs.
bool EvaluateVoidOfCourse(TEvalState& state);

// The arm of kind 25: the Moon's first (MA2 0), last (1) or first passing (2) aspect of rows 1..5
// to a body of MA3A before it leaves its sign, tested against the target objects MA3, the target
// rows MA5 and the condition MA4. Output MA3 and MA5 hold the object and the row found. No
// occurrence for a family above 1 or a Moon that is missing or does not move.
bool EvaluateMoonNextAspect(TEvalState& state);

// Entry of kind 10: Flag 0; Config over the members 1..10 of F5 (outer), Obj over F2 within the
// mask ({0, 2..9} when F7 is 1, else 0..39), Set2 the masked F4 less Obj when F1 = F3; a
// combination whose condition F2A fails is skipped before the pre-filter.
template <>
struct TKind<10> {
  using F = TSingleKind<10>;
  static constexpr std::tuple Copies{Copy(kind10::F1, &F::Mode), Copy(kind10::F2A, &F::F2A), Copy(kind10::F3, &F::F3),
                                     Copy(kind10::F6, &F::F6), Copy(kind10::F7, &F::F7)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // F2 to chart F1, F4 to chart F3, the cusps for F2A.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // F7 1: Obj and Set2 within the Sun and the planets; Obj available in chart Mode, Set2 in F3.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateConfiguration;
  static constexpr bool WeighsByStrength = true;
};

// Entry of kind 15: one single event.
template <>
struct TKind<15> {
  using F = TSingleKind<15>;
  static constexpr std::tuple Copies{Copy(kind15::VC0, &F::Mode), Copy(kind15::VC1, &F::VC1),
                                     Copy(kind15::VC2, &F::VC2)};
  // VC1 and the Moon to chart VC0.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Mode 0 or 1: VC1 and the Moon available in that chart.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateVoidOfCourse;
};

// Entry of kind 25: one single event.
template <>
struct TKind<25> {
  using F = TSingleKind<25>;
  static constexpr std::tuple Copies{Copy(kind25::MA1, &F::Mode), Copy(kind25::MA2, &F::MA2),
                                     Copy(kind25::MA3, &F::MA3),  Copy(kind25::MA3A, &F::MA3A),
                                     Copy(kind25::MA4, &F::MA4),  Copy(kind25::MA5, &F::MA5)};
  // MA3A, the bodies and MA3 to chart MA1, the cusps for MA4.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Mode 0 or 1: the Moon available in that chart.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateMoonNextAspect;
};

}  // namespace events
