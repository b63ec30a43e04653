#pragma once
// Event kind 31: one chart quantity of one object, or its difference between two objects, over
// the previous, current and next sample of one family: its value, sine, cosine or power weight,
// its maxima, minima and zero crossings, its motion and the change of its motion, and
// declinations beyond the obliquity of the ecliptic.

#include <array>
#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// The quantity kind 31 reads for object obj at sample k (1..4) of a family, by coordinate kind:
// 0 Lon, 1 RA, 2 HelioLon, 4 Lat, 5 Decl, 6 HelioLat, 7 Phase (bodies 1..9; on compact samples
// the Extra array), 8 Mundane, 11 Dist less the body's mean distance, 12 HelioDist less its
// semi-major axis. 0.0 for any other coordinate kind or an object outside the quantity's range;
// the value read (NoValue included) otherwise.
double ChartQuantity(const TEvalState& state, int family, int k, uint8_t coordKind, int obj);

// The arm of kind 31: family NUMANGL1 (0 or 1), objects NUMANGL2 (A) and NUMANGL3 (B), coordinate
// kind NUMANGL4, measure NUMANGL5, test NUMANGL6, harmonic NUMANGL7, power-weight base NUMANGL8
// and offset NUMANGL9. Tests 0, 1, 2, 18 and 19 always occur (with the Strength the measure
// left); the others occur where their test holds. Missing values are not tested: they enter the
// arithmetic as read.
bool EvaluateChartQuantity(TEvalState& state);

// Entry of kind 31: one single event.
template <>
struct TKind<31> {
  using F = TSingleKind<31>;
  static constexpr std::tuple Copies{
      Copy(kind31::NUMANGL1, &F::Mode),     Copy(kind31::NUMANGL2, &F::NUMANGL2), Copy(kind31::NUMANGL3, &F::NUMANGL3),
      Copy(kind31::NUMANGL4, &F::NUMANGL4), Copy(kind31::NUMANGL5, &F::NUMANGL5), Copy(kind31::NUMANGL6, &F::NUMANGL6),
      Copy(kind31::NUMANGL7, &F::NUMANGL7), Copy(kind31::NUMANGL8, &F::NUMANGL8), Copy(kind31::NUMANGL9, &F::NUMANGL9)};
  // NUMANGL2 and NUMANGL3 to chart NUMANGL1.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // NUMANGL2 and NUMANGL3 defined for NUMANGL4; Mode 0 or 1: both available in that chart.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateChartQuantity;
  static constexpr bool WeighsByStrength = true;
};

}  // namespace events
