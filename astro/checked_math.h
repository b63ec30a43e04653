#pragma once
// Checked arithmetic: the operations that fault in floating-point arithmetic (domain errors,
// division by zero, overflow, NaN, conversion of a Double out of range for an integer) either
// return their value or throw TArithmeticFault. Only the guards that the computations name catch
// it; nothing else does.

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace astro {

class TArithmeticFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace checked {

[[noreturn]] void Fault(const char* what);

// The value itself when finite; a fault for NaN and infinities.
inline double Finite(double x) {
  if (!std::isfinite(x)) Fault("non-finite value");
  return x;
}
inline long double Finite(long double x) {
  if (!std::isfinite(x)) Fault("non-finite value");
  return x;
}

inline double Add(double a, double b) { return Finite(a + b); }
inline double Sub(double a, double b) { return Finite(a - b); }
inline double Mul(double a, double b) { return Finite(a * b); }

inline double Div(double a, double b) {
  if (b == 0.0) Fault("division by zero");
  return Finite(a / b);
}
inline long double Div(long double a, long double b) {
  if (b == 0.0L) Fault("division by zero");
  return Finite(a / b);
}

inline double Sqrt(double x) {
  if (!(x >= 0.0)) Fault("square root of a negative number");
  return Finite(std::sqrt(x));
}
inline long double Sqrt(long double x) {
  if (!(x >= 0.0L)) Fault("square root of a negative number");
  return Finite(std::sqrt(x));
}

// Arc sine and arc cosine in radians; the argument must lie in [-1, 1].
inline double ArcSin(double x) {
  if (!(x >= -1.0 && x <= 1.0)) Fault("arc sine outside [-1, 1]");
  return std::asin(x);
}
inline double ArcCos(double x) {
  if (!(x >= -1.0 && x <= 1.0)) Fault("arc cosine outside [-1, 1]");
  return std::acos(x);
}
// Arc tangent of y/x in radians, (-pi, pi]; both arguments finite.
inline double ArcTan2(double y, double x) { return std::atan2(Finite(y), Finite(x)); }

inline double Ln(double x) {
  if (!(x > 0.0)) Fault("logarithm of a non-positive number");
  return Finite(std::log(x));
}
inline double Exp(double x) { return Finite(std::exp(Finite(x))); }
inline double Power(double base, double exponent) { return Finite(std::pow(Finite(base), Finite(exponent))); }

inline double Tan(double x) { return Finite(std::tan(Finite(x))); }

// Conversions of a Double to a 32-bit signed integer: truncation toward zero, rounding half
// away from zero, and floor. A value outside the 32-bit range, or NaN, is a fault.
int32_t Trunc(double x);
int32_t Round(double x);
int32_t Floor(double x);
int64_t Trunc64(double x);

// Narrowing of a 32-bit integer to a smaller width; a value that does not fit is a fault.
template <typename To>
To Narrow(int64_t v) {
  if (v < static_cast<int64_t>(std::numeric_limits<To>::min()) ||
      v > static_cast<int64_t>(std::numeric_limits<To>::max()))
    Fault("integer out of range");
  return static_cast<To>(v);
}

}  // namespace checked
}  // namespace astro
