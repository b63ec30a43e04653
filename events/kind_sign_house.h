#pragma once
// Event kind 0: where one chart object stands among the zodiac signs and the houses, at the
// moment (Flag 0) or entering one of them in the step after it (Flag 1, ingress).

#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// The arm of kind 0. Position test: Strength the position at sample 2, Value its house (0 when
// none was computed), Output P2 and P3 the house and sign found among the asked ones. Ingress
// test: Output P2 and P3 the house and sign entered, with ComputeMoment the moment of the
// crossing in Output Moment. No occurrence for a family above 1, a coordinate kind other than 0,
// 1, 2, 8, 10, or a choice of houses other than 0 and 1.
bool EvaluateSignHouse(TEvalState& state);

// Entry of kind 0: one single event per object of P1.
template <>
struct TKind<0> {
  using F = TSingleKind<0>;
  static constexpr std::tuple Copies{Copy(kind0::P0, &F::Mode), Copy(kind0::P2, &F::P2), Copy(kind0::P3, &F::P3),
                                     Copy(kind0::P4, &F::P4),   Copy(kind0::P5, &F::P5), Copy(kind0::P6, &F::P6)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // P1 to chart P0; the cusps to chart 0 (P5 0) or 1 when P2 is not empty.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Obj available in chart Mode and defined for P4.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateSignHouse;
};

}  // namespace events
