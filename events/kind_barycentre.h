#pragma once
// Event kind 30: physical quantities of the solar system as a strength: the mass centre of the
// Sun and the planets relative to the Sun, a body's distance relative to its mean distance (and
// its daily change), and sine waves of time.

#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// Astronomical unit and solar radius in km.
inline constexpr double AstronomicalUnitKm = 149597870.0;
inline constexpr double SolarRadiusKm = 696000.0;

// The arm of kind 30; the sub-mode is Mode (NEV1). Every sub-mode with a computation occurs
// with its result in Strength (unclamped):
//   0 1.0; 20 0;
//   1 half the distance of the mass centre from the Sun's centre, in solar radii; 19 its height
//     above the solar surface in solar radii (0 inside the Sun); 2 the direction of the mass
//     centre from Jupiter's heliocentric longitude, mapped from [-180, 180] onto [0, 1]; 3 its
//     motion away from the Sun in solar radii per day mapped from [-0.00123, 0.00123] onto
//     [0, 1]; 18 its direction above the ecliptic in degrees (0 when that faults); all on the
//     samples at and after the moment of chart number NEV2;
//   6..17 for body NEV8 (0..9) on CompactAt and CompactPrev: a/d - 1, a (1/d - 1/dp) and the
//     same with squares and cubes, a the mean geocentric (6..11) or heliocentric (12..17)
//     distance; no occurrence for a distance 0 or missing;
//   4 sin w and 25 PowerWeight(w, NEV9) of the wave w of period NEV3 days and phase NEV4 (with
//     a period <= 0, over the series position).
// Sub-modes 5, 21..24 and above 25 never occur.
bool EvaluateBarycentre(TEvalState& state);

// Entry of kind 30: one single event.
template <>
struct TKind<30> {
  using F = TSingleKind<30>;
  static constexpr std::tuple Copies{
      Copy(kind30::NEV1, &F::Mode), Copy(kind30::NEV2, &F::NEV2), Copy(kind30::NEV3, &F::NEV3),
      Copy(kind30::NEV4, &F::NEV4), Copy(kind30::NEV5, &F::NEV5), Copy(kind30::NEV6, &F::NEV6),
      Copy(kind30::NEV7, &F::NEV7), Copy(kind30::NEV8, &F::NEV8), Copy(kind30::NEV9, &F::NEV9)};
  // By NEV1: 1..3 the Sun and the planets, 5 the bodies, to chart NEV2; 6..17 NEV8 to chart 1.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Mode 1, 2, 3 or 5 and NEV2 0 or 1: the Sun and the planets available in that chart.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateBarycentre;
  static constexpr bool WeighsByStrength = true;
  static constexpr bool ConsultsDataSeries = true;
};

}  // namespace events
