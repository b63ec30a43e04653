/*
 * Inverse functions that settle exact special inputs first, since x = 1 in the arc sine would
 * otherwise divide by zero.
 */
#include "astro/degree_trig.h"

#include <cmath>

#include "astro/checked_math.h"

namespace astro {

namespace {
constexpr double kRadToDeg = 57.29577951308232;  // 180 / pi
constexpr double kHalfPi = 1.5707963267948966;
}  // namespace

double ArcSinSafe(double x) {
  if (x == 1.0) return kHalfPi;
  if (x == -1.0) return -kHalfPi;
  return std::atan(checked::Div(x, checked::Sqrt(1.0 - x * x)));
}

double ArcCosSafe(double x) {
  if (x == 0.0) return kHalfPi;
  // The root is never negative, so the angle stays in [0, pi]: x = -0.5 gives pi - pi/3.
  return DirectionAngle(checked::Sqrt(1.0 - x * x), x);
}

double ArcTan2Deg(double y, double x) {
  if (x == 0.0) return y >= 0.0 ? 90.0 : 270.0;
  const double a = std::fabs(std::atan(checked::Div(y, x))) * kRadToDeg;
  if (x > 0.0) return y >= 0.0 ? a : 360.0 - a;
  return y >= 0.0 ? 180.0 - a : 180.0 + a;
}

}  // namespace astro
