#pragma once
// Event kind 31: one chart quantity of one object, or its difference between two objects, over
// the previous, current and next sample of one family: its value, sine, cosine or power weight,
// its maxima, minima and zero crossings, its motion and the change of its motion, and
// declinations beyond the obliquity of the ecliptic.

#include <array>

#include "events/evaluator_frame.h"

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

}  // namespace events
