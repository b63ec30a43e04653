#pragma once
// Event kinds that read the second date's compact samples or tables rather than chart geometry:
// 32 (the category and code of the compact samples' header with their starting moments), 33 (the
// planetary metric of a pair of planets as a sine or cosine) and 41 (the event's user wave at an
// angle built from compact positions, or at the second date).

#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// Kind 32. PL_HOURS2 0: the Category of CompactAt is in PL_HOURS1 (Flag 0), or, with Flag 1, the
// Category of CompactNext is and its Moment1 falls within one compact step from D1 (Output Moment
// the Moment1 of CompactAt, which must be set). PL_HOURS2 1: the same with Code = PL_HOURS3 and
// Moment2 within 1.2 compact steps. Strength 1.
bool EvaluatePlanetaryHour(TEvalState& state);

// Kind 33: the metric v of the planets METR2, METR3 at D1 (reduced to [0, 360) when METR5 is 1)
// times METR4, reduced to [0, 360) and taken in radians: its sine (METR11 0), its cosine
// (METR11 1) or itself. No occurrence without the metrics file or a value for the pair.
bool EvaluateMetric(TEvalState& state);

// Kind 41. By time (wave Kind 1): Strength the wave's sum at D1 (0 without a second date), Value
// 1. By angle (Kind 0): x, the sum of Coef[i] times the value chosen by Coord (0 Lon, 1 HelioLon,
// 2 Mundane, 3 Extra, others 0) of Obj[i] in CompactAt, reduced to [0, 360); Strength the wave's
// sum at x, Value x; no occurrence when a value is missing. Any other Kind: Strength 0.
bool EvaluateUserWave(TEvalState& state);

// Entry of kind 32: one single event.
template <>
struct TKind<32> {
  using F = TSingleKind<32>;
  static constexpr std::tuple Copies{Copy(kind32::PL_HOURS1, &F::PL_HOURS1), Copy(kind32::PL_HOURS2, &F::PL_HOURS2),
                                     Copy(kind32::PL_HOURS3, &F::PL_HOURS3)};
  static constexpr TEvaluatorArm Arm = EvaluatePlanetaryHour;
  static constexpr bool WeighsByStrength = true;
};

// Entry of kind 33: one single event.
template <>
struct TKind<33> {
  using F = TSingleKind<33>;
  static constexpr std::tuple Copies{Copy(kind33::METR1, &F::Mode),  Copy(kind33::METR11, &F::METR11),
                                     Copy(kind33::METR2, &F::METR2), Copy(kind33::METR3, &F::METR3),
                                     Copy(kind33::METR4, &F::METR4), Copy(kind33::METR5, &F::METR5)};
  static constexpr TEvaluatorArm Arm = EvaluateMetric;
  static constexpr bool WeighsByStrength = true;
};

// Entry of kind 41: one single event.
template <>
struct TKind<41> {
  using F = TSingleKind<41>;
  static constexpr std::tuple Copies{Copy(kind41::UWAVE, &F::UWAVE)};
  // The compact samples need the wave's objects (whatever the chart numbers).
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  static constexpr TEvaluatorArm Arm = EvaluateUserWave;
  static constexpr bool WeighsByStrength = true;
  static constexpr bool ConsultsDataSeries = true;
};

}  // namespace events
