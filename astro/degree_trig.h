#pragma once
// Trigonometry in degrees and the guarded inverse functions: the inline fast paths of
// NormalizeAngle and VectorAngle, sine and cosine of degrees, arc sine, arc cosine and the
// direction of a vector in degrees.

#include <cmath>
#include <cstdint>
#include <numbers>

#include "astro/angles.h"
#include "astro/settings.h"

namespace astro {

// NormalizeAngle(360, x), the same value computed inline for the angles of the chart routines;
// an x whose integer part does not fit 32 bits goes to NormalizeAngle, which faults as it does.
inline double NormalizeDegrees(double x) {
  const double whole = std::trunc(x);
  if (!(whole > -2147483648.0 && whole < 2147483647.0)) return NormalizeAngle(360, x);
  const double frac = x - whole;
  const auto t = static_cast<int32_t>(whole);
  if (x >= 0) return t % 360 + frac;
  const int32_t r = (t - 1) % 360;  // the floor's remainder, with the sign of the dividend
  return r != 0 ? r + (frac + 1.0) + 360 : frac + 1.0;
}

// VectorAngle(y, x), the same value computed inline; a zero or non-finite x or y, or a quotient
// y / x out of range, goes to VectorAngle, which answers or faults as it does.
inline double DirectionAngle(double y, double x) {
  constexpr double pi = std::numbers::pi;
  if (x == 0.0 || !std::isfinite(x) || !std::isfinite(y)) return VectorAngle(y, x);
  const double q = y / x;
  if (!std::isfinite(q)) return VectorAngle(y, x);
  const double a = std::atan(std::fabs(q));
  if (x > 0) return y >= 0 ? a : 2 * pi - a;
  return y >= 0 ? pi - a : pi + a;
}

// sin and cos of an angle in degrees; inline, so that a sine and a cosine of one angle are
// computed together.
inline double SinDeg(double x) { return std::sin(x * DegToRad); }
inline double CosDeg(double x) { return std::cos(x * DegToRad); }

// Arc sine in radians; x = +-1 gives +-pi/2 exactly. |x| > 1 is an arithmetic fault.
double ArcSinSafe(double x);
// Arc cosine in radians, [0, pi]; x = 0 gives pi/2 exactly. |x| > 1 is an arithmetic fault.
double ArcCosSafe(double x);
// Direction of the vector (x, y) in degrees, [0, 360]; x = 0 gives 90 for y >= 0, else 270.
double ArcTan2Deg(double y, double x);

}  // namespace astro
