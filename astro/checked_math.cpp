/*
 * Throws the arithmetic fault and converts doubles to integers, rounding first and checking the
 * range afterwards.
 */
#include "astro/checked_math.h"

#include <limits>

namespace astro::checked {

void Fault(const char* what) { throw TArithmeticFault(what); }

namespace {
constexpr double kMinInt32 = -2147483648.0;
constexpr double kMaxInt32 = 2147483647.0;

int32_t ToInt32(double x) {
  // Written as a negated range test so that NaN, which fails every comparison, faults too.
  if (!(x >= kMinInt32 && x <= kMaxInt32)) Fault("value out of range for a 32-bit integer");
  return static_cast<int32_t>(x);
}
}  // namespace

int32_t Trunc(double x) { return ToInt32(std::trunc(x)); }
int32_t Round(double x) { return ToInt32(std::round(x)); }
int32_t Floor(double x) { return ToInt32(std::floor(x)); }

int64_t Trunc64(double x) {
  const double t = std::trunc(x);
  // The upper bound is exclusive because 2^63 itself does not fit.
  if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) Fault("value out of range for a 64-bit integer");
  return static_cast<int64_t>(t);
}

}  // namespace astro::checked
