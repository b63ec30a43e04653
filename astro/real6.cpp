/*
 * Converts floating-point values to and from a six-byte real: exponent in byte 0, 39 fraction bits
 * from byte 1 upward, low byte first, and the sign in the top bit of byte 5. Narrowing rounds to
 * 40 significant bits, while widening to double is exact. The array functions apply these
 * conversions element by element.
 */
#include "astro/real6.h"

#include <cmath>

#include "astro/checked_math.h"
#include "astro/no_value.h"

namespace astro {

namespace {
// A stored exponent e scales a mantissa in [1, 2) by 2^(e - 129), so 1.0 has e = 129 and fraction
// 0.
constexpr int kBias = 129;
constexpr int kFractionBits = 39;
constexpr uint64_t kHiddenBit = uint64_t{1} << kFractionBits;
}  // namespace

Real6 NarrowReal6(long double x) {
  checked::Finite(x);
  Real6 r;
  if (x == 0.0L) return r;
  const bool negative = std::signbit(x);
  int exponent = 0;
  // |x| = m * 2^exponent with m in [0.5, 1); m * 2^41 is exact in extended precision.
  const long double m = std::frexp(std::fabs(x), &exponent);
  // Keeps one bit beyond the 40 stored; adding it back rounds the magnitude, so both signs round
  // alike.
  const auto bits41 = static_cast<uint64_t>(std::ldexp(m, kFractionBits + 2));
  uint64_t mantissa = (bits41 >> 1) + (bits41 & 1);  // 40 bits with the leading 1, rounded half up
  int e = exponent - 1 + kBias;
  // Rounding an all-ones mantissa carries to 2^40; halving it and raising the exponent keeps the
  // fraction within 39 bits.
  if (mantissa == (kHiddenBit << 1)) {
    mantissa >>= 1;
    ++e;
  }
  // Too small for the exponent byte, where 0 is reserved for zero; the sign is dropped too.
  if (e <= 0) return r;
  if (e > 255) checked::Fault("value out of range for Real6");
  const uint64_t fraction = mantissa - kHiddenBit;
  r.bytes[0] = static_cast<uint8_t>(e);
  for (int i = 0; i < 5; ++i) r.bytes[static_cast<std::size_t>(i + 1)] = static_cast<uint8_t>(fraction >> (8 * i));
  if (negative) r.bytes[5] |= 0x80;
  return r;
}

double WidenReal6(const Real6& r) {
  if (r.bytes[0] == 0) return 0.0;
  uint64_t fraction = 0;
  for (int i = 4; i >= 0; --i) fraction = (fraction << 8) | r.bytes[static_cast<std::size_t>(i + 1)];
  // Clears the sign bit that came in with byte 5.
  fraction &= kHiddenBit - 1;
  const double magnitude =
      std::ldexp(static_cast<double>(kHiddenBit | fraction), r.bytes[0] - kBias - kFractionBits);
  return (r.bytes[5] & 0x80) ? -magnitude : magnitude;
}

namespace {

template <std::size_t N>
std::array<Real6, N> Narrow(const std::array<double, N>& source) {
  std::array<Real6, N> out;
  for (std::size_t i = 0; i < N; ++i) {
    // Caught per element, so one unrepresentable value does not lose the rest of the array.
    try {
      out[i] = NarrowReal6(source[i]);
    } catch (const TArithmeticFault&) {
      out[i] = Real6NoValue;
    }
  }
  return out;
}

template <std::size_t N>
std::array<double, N> Widen(const std::array<Real6, N>& source) {
  std::array<double, N> out;
  for (std::size_t i = 0; i < N; ++i) out[i] = WidenReal6(source[i]);
  return out;
}

}  // namespace

std::array<Real6, 40> DoublesToReal6(const std::array<double, 40>& source) { return Narrow(source); }
std::array<Real6, 10> TenDoublesToReal6(const std::array<double, 10>& source) { return Narrow(source); }
std::array<double, 40> Real6ToDoubles(const std::array<Real6, 40>& source) { return Widen(source); }
std::array<double, 10> Real6ToTenDoubles(const std::array<Real6, 10>& source) { return Widen(source); }

}  // namespace astro
