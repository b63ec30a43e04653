#pragma once
// Event kind 29: an age test on the two moments, decided by the dispatcher without an arm. With
// Y = TST2 and Z = TST3 in tropical years, TST1 0 holds when T + Y >= D1, 1 when T + Y < D1, 2 when
// T + Y < D1 <= T + Z; never with a missing moment or another TST1. An occurrence counts 1.0 into
// both sums and into StrengthTotal (Flag 0 for the sums) and stores the single event itself.

#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// Entry of kind 29.
template <>
struct TKind<29> {
  using F = TSingleKind<29>;
  static constexpr std::tuple Copies{Copy(kind29::TST1, &F::TST1), Copy(kind29::TST2, &F::TST2),
                                     Copy(kind29::TST3, &F::TST3)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  static constexpr TEvaluatorArm Arm = nullptr;
};

}  // namespace events
