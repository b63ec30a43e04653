#pragma once
// Small numeric routines the evaluator arms share: harmonic values, angle reduction and
// folding, betweenness on the line and on the circle, combined positions, moments estimated from
// equally spaced samples, the crossing test and the composite point. Angles in degrees unless
// stated, moments in Julian centuries, steps in days. Conversions of values beyond the 32-bit
// range (NoValue among them) and divisions by zero raise astro::TArithmeticFault, which the
// evaluator frame turns into no occurrence.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "astro/checked_math.h"

#include "events/evaluation_state.h"

namespace events {

// Coefficients of the composite point, indexed 0..6.
inline constexpr std::array<double, 7> CompositeCoefficients = {1.0, -1.0, 0.0, 0.5, -0.5, 1.0 / 3.0, -1.0 / 3.0};

// x reduced to [0, m) by floor and fraction; an exact negative multiple of m gives m. Inline, so
// that a constant m turns the remainder into a multiplication.
inline double AngleMod(uint16_t m, double x) {
  namespace ck = astro::checked;
  if (m == 0) ck::Fault("angle modulus 0");
  const int64_t whole = ck::Trunc64(x);
  const double fraction = x - std::trunc(x);
  if (x >= 0) return static_cast<double>(whole % m) + fraction;
  // floor := whole part - 1 and fraction + 1; the remainder takes the sign of the floor
  if (whole == std::numeric_limits<int64_t>::min()) ck::Fault("value out of range for a 64-bit integer");
  const int64_t r = (whole - 1) % m;
  return r != 0 ? static_cast<double>(r) + (fraction + 1.0) + m : fraction + 1.0;
}
// AngleMod(360, x) folded onto [0, 180].
double AngleFold(double x);
// The value of a coordinate in the harmonic chart h: angular kinds (low 7 bits 0, 1, 2, 7, 8,
// 13) give AngleMod(360, h x), linear kinds (4, 5, 6) h x, kind 3 x unchanged; the kinds
// without a harmonic value (9..12, above 13) give NoValue.
double HarmonicValue(uint8_t h, uint8_t coordKind, double x);
// Whether b lies between a and c on the line, ends included.
bool ValueBetween(double a, double b, double c);
// Sine and cosine of an angle in radians, reduced through degrees first.
double SinOfAngle(double x);
double CosOfAngle(double x);
// cos(x pi / 180), x in degrees.
double CosScaled(double x);
long double Cube(long double x);
// mode -1: a - b (reduced unless coordKind is 4, 5 or 6); mode 1: the midpoint ((a + b) / 2 for
// 4, 5, 6, else the nearer midpoint on the circle); any other mode: NoValue.
double CombinePositions(uint8_t coordKind, int mode, double a, double b);
// Zodiac sign 1..12 of a longitude in [0, 360] (360 gives 1): the whole part of x / 30 plus 1.
// A value far outside the circle (NoValue) gives a number outside 1..12.
int SignOfLongitude(double x);

// The moment at which a value that is v1 at t1 and v2 at t2 reaches target, along the shorter
// arcs; t1 when v1 and v2 are the same angle.
double CrossingTimeLinear(double t1, double v1, double t2, double v2, double target);
// The vertex of the parabola through three equally spaced samples (t2 is not read).
double CrossingTimeParabolic(double t0, double y0, double t1, double y1, double t2, double y2);
// The inflection of the cubic through four equally spaced samples (t2, t3 are not read).
double CrossingTimeCubic(double t0, double y0, double t1, double y1, double t2, double y2, double t3, double y3);

// Whether a value sampled at samples 1, 2, 3 of a family (v1, v2, v3) meets a target: a point
// (lo = hi) reached between samples 2 and 3, ends included (with ComputeMoment its moment goes
// into the output's Moment), or the zone [lo, hi]. angular 1 compares on the circle.
bool DetectCrossing(TEvalState& state, uint8_t family, uint8_t angular, double v1, double v2, double v3, double lo,
                    double hi);

// The composite point of the single event (kind 16 fields: objects PT1 (Mode), PT2, PT3, PT35
// with coefficient indexes PT4, PT5, PT6, PT65 and the constant PT100) at sample 1..4: compact
// samples when PT9 is 0 or 2, chart samples otherwise; PT12 names the quantity (0, 1, 2 summed
// on the circle; 4, 5 plain). NoValue for another PT12, a coefficient index above 6, a sample
// outside 1..4, or a missing value of an object with a non-zero coefficient.
double CompositePointValue(const TEvalState& state, int sample);

// angle when the shorter arc between a and b is below it, else 180 - angle.
double AngleOrSupplement(double a, double b, double angle);
// 0.0 when the position r of x between a (0) and b (1) is 0, 1.0 when r > 0.5, else 0.5.
long double ThreeStepLevel(long double a, long double b, long double x);

}  // namespace events
