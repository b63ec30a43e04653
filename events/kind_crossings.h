#pragma once
// Event kinds 4, 5 and 6: a coordinate of one object, its speed, or its speed relative to another
// object meets a target over samples 1..3 of a family: a point passed between samples 2 and 3
// (ends included), or a zone (see DetectCrossing). None of them writes Strength or Value; with
// ComputeMoment and a point target the moment goes into Output Moment.

#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// Kind 4: object Obj in coordinate kind C3 meets degrees C4..C5 of sign Number (angular kinds:
// 0 longitude, 1 right ascension, 2 heliocentric longitude, 7 phase angle computed at each
// sample) or the values C4..C5 themselves (linear kinds: 4 latitude, 5 declination,
// 6 heliocentric latitude). No occurrence for another C3, a family above 1, or a missing value.
bool EvaluateDegreeCrossing(TEvalState& state);

// Kind 5: the speed magnitude of Obj in coordinate V3 (0 longitude, 1 right ascension,
// 2 heliocentric longitude), degrees per day over the three intervals of samples 1..4, meets
// V4..V5; V6 0 only while retrograde, 1 only while direct, other values any. Missing values are
// not tested: the arc between two missing values is 0. No occurrence for V3 above 2 or a
// family above 1.
bool EvaluateSpeedCrossing(TEvalState& state);

// Kind 6: the rate of the separation Obj - Obj2 in coordinate D4 (as kind 5), degrees per day,
// meets D5..D6: its magnitude, or its signed value when D5 and D6 are both 0. D7 0 only while the
// separation grows, 1 only while it does not, other values any. Missing values as kind 5.
bool EvaluateRelativeSpeedCrossing(TEvalState& state);

// Entry of kind 4: Obj over C1, Number over the signs 1..12 of C2 (C3 0, 1, 2, 7) or the single
// number 1 (C3 4, 5, 6); no single events for another C3.
template <>
struct TKind<4> {
  using F = TSingleKind<4>;
  static constexpr std::tuple Copies{Copy(kind4::C0, &F::Mode), Copy(kind4::C3, &F::C3), Copy(kind4::C4, &F::C4),
                                     Copy(kind4::C5, &F::C5)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // C1 to chart C0.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Obj available in chart Mode and defined for C3.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateDegreeCrossing;
};

// Entry of kind 5: one single event per object of V2.
template <>
struct TKind<5> {
  using F = TSingleKind<5>;
  static constexpr std::tuple Copies{Copy(kind5::V1, &F::Mode), Copy(kind5::V3, &F::V3), Copy(kind5::V4, &F::V4),
                                     Copy(kind5::V5, &F::V5), Copy(kind5::V6, &F::V6)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // V2 to chart V1.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Obj available in chart Mode and defined for V3.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateSpeedCrossing;
};

// Entry of kind 6: Obj fixed (D2), Obj2 over D3.
template <>
struct TKind<6> {
  using F = TSingleKind<6>;
  static constexpr std::tuple Copies{Copy(kind6::D1, &F::Mode), Copy(kind6::D2, &F::Obj), Copy(kind6::D4, &F::D4),
                                     Copy(kind6::D5, &F::D5),   Copy(kind6::D6, &F::D6),  Copy(kind6::D7, &F::D7)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // D3 and D2 to chart D1.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Obj and Obj2 available in chart Mode and defined for D4.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateRelativeSpeedCrossing;
};

}  // namespace events
