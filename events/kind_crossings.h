#pragma once
// Event kinds 4, 5 and 6: a coordinate of one object, its speed, or its speed relative to another
// object meets a target over samples 1..3 of a family: a point passed between samples 2 and 3
// (ends included), or a zone (see DetectCrossing). None of them writes Strength or Value; with
// ComputeMoment and a point target the moment goes into Output Moment.

#include "events/evaluator_frame.h"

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

}  // namespace events
