#pragma once
// Real6: the 6-byte real in which compact chart samples and copied value arrays keep numbers.
// Byte 0 is the exponent biased by 129 (0 means the value 0); bytes 1..5 hold a 39-bit fraction,
// byte 1 least significant, with the sign in bit 7 of byte 5. The value is
// (-1)^sign * (1 + f / 2^39) * 2^(e - 129).

#include <array>
#include <cstddef>
#include <cstdint>

namespace astro {

struct Real6 {
  std::array<uint8_t, 6> bytes{};
  constexpr bool operator==(const Real6&) const = default;
};
static_assert(sizeof(Real6) == 6);

// NoValue (1e10) in Real6 form.
inline constexpr Real6 Real6NoValue{{0xA2, 0x00, 0x00, 0xF9, 0x02, 0x15}};

// Narrows x to Real6: the mantissa is cut to 39 fraction bits and rounded half up on the magnitude.
// A result too small for the exponent stores zero; a result too large, an infinity or a NaN
// throws TArithmeticFault.
Real6 NarrowReal6(long double x);
// The exact value of r.
double WidenReal6(const Real6& r);

// Array converters: a value that cannot be narrowed is stored as NoValue.
std::array<Real6, 40> DoublesToReal6(const std::array<double, 40>& source);
std::array<Real6, 10> TenDoublesToReal6(const std::array<double, 10>& source);
std::array<double, 40> Real6ToDoubles(const std::array<Real6, 40>& source);
std::array<double, 10> Real6ToTenDoubles(const std::array<Real6, 10>& source);

}  // namespace astro
