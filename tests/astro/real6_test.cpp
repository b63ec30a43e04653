/*
 * Exercises the conversions between floating-point numbers and a six-byte real with one exponent
 * byte and a 39-bit fraction. Narrowing is pinned to exact bytes first, including rounding and
 * both ends of the exponent range, and then to a fault for what does not fit. Widening is checked
 * against hand-built bytes, so a mistake shared by both directions can't cancel out in the random
 * round trips that follow. The array converters come last: they put the no-value marker where the
 * single conversion throws.
 */
#include "astro/real6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "astro/checked_math.h"
#include "astro/no_value.h"

namespace astro {
namespace {

using Bytes = std::array<uint8_t, 6>;

struct NarrowCase {
  const char* name;
  long double value;
  Bytes bytes;
};

// Exact expected bytes: exponent biased by 129, fraction little-endian, sign in bit 7 of byte 5.
TEST(Real6, NarrowsToExpectedBytes) {
  // Half a unit of the last kept bit for values in [1, 2), whose last bit is worth 2^-39, so 1 +
  // two40 is an exact tie. The case just below the tie needs 63 significant bits; where long
  // double is no wider than double, it would collapse into the tie and round up.
  const long double two40 = std::ldexp(1.0L, -40);
  // Worked example: -2.5 is -1.25 * 2^1, so the exponent byte is 129 + 1 = 0x82; the fraction 0.25
  // sets 0x20 in byte 5, and the sign makes it 0xA0. Exponent byte 0 means zero, so 2^-129
  // vanishes, yet a value that rounds up to 2^-128 survives: the range is judged after rounding.
  const NarrowCase cases[] = {
      {"NoValue", 1e10L, {0xA2, 0x00, 0x00, 0xF9, 0x02, 0x15}},
      {"zero", 0.0L, {0, 0, 0, 0, 0, 0}},
      {"negative zero", -0.0L, {0, 0, 0, 0, 0, 0}},
      {"one", 1.0L, {0x81, 0, 0, 0, 0, 0}},
      {"minus one", -1.0L, {0x81, 0, 0, 0, 0, 0x80}},
      {"half", 0.5L, {0x80, 0, 0, 0, 0, 0}},
      {"minus 2.5", -2.5L, {0x82, 0, 0, 0, 0, 0xA0}},
      {"1e-40 underflows", 1e-40L, {0, 0, 0, 0, 0, 0}},
      {"first dropped bit rounds up", 1.0L + two40, {0x81, 0x01, 0, 0, 0, 0}},
      {"first dropped bit rounds up, negative", -(1.0L + two40), {0x81, 0x01, 0, 0, 0, 0x80}},
      {"just below half rounds down", 1.0L + two40 - std::ldexp(1.0L, -62), {0x81, 0, 0, 0, 0, 0}},
      {"tie on an odd last bit rounds up", 1.0L + 3 * two40, {0x81, 0x02, 0, 0, 0, 0}},
      {"carry raises the exponent", 2.0L - two40, {0x82, 0, 0, 0, 0, 0}},
      {"largest fraction", 2.0L - 2 * two40, {0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"smallest exponent", std::ldexp(1.0L, -128), {0x01, 0, 0, 0, 0, 0}},
      {"below smallest exponent", std::ldexp(1.0L, -129), {0, 0, 0, 0, 0, 0}},
      {"carry out of underflow", std::ldexp(2.0L - two40, -129), {0x01, 0, 0, 0, 0, 0}},
      {"largest exponent", std::ldexp(1.0L, 126), {0xFF, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NarrowReal6(c.value).bytes, c.bytes) << c.name;
  }
}

TEST(Real6, NarrowingOutOfRangeIsAnArithmeticFault) {
  // 2^127 would need exponent byte 256. The fourth value starts with exponent 126 and reaches
  // 2^127 only through rounding.
  const long double cases[] = {1e40L,
                               -1e40L,
                               std::ldexp(1.0L, 127),
                               std::ldexp(2.0L - std::ldexp(1.0L, -40), 126),  // carry overflows
                               std::numeric_limits<long double>::infinity(),
                               -std::numeric_limits<long double>::infinity(),
                               std::numeric_limits<long double>::quiet_NaN()};
  for (long double x : cases) {
    EXPECT_THROW(NarrowReal6(x), TArithmeticFault) << static_cast<double>(x);
  }
}

TEST(Real6, WidensExactly) {
  EXPECT_EQ(WidenReal6(Real6NoValue), NoValue);
  EXPECT_EQ(WidenReal6(NarrowReal6(1e10L)), 1e10);
  EXPECT_EQ(WidenReal6(Real6{}), 0.0);
  EXPECT_EQ(WidenReal6(Real6{{0x82, 0, 0, 0, 0, 0xA0}}), -2.5);
  // All 39 fraction bits set give 2 - 2^-39, the largest magnitude. Exact comparison works because
  // a double holds 40 significant bits without loss.
  EXPECT_EQ(WidenReal6(Real6{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}),
            std::ldexp(2.0 - std::ldexp(1.0, -39), 126));
  EXPECT_EQ(WidenReal6(Real6{{0x01, 0, 0, 0, 0, 0x80}}), -std::ldexp(1.0, -128));
}

// Round half up on a 39-bit fraction: the error is at most half a unit of the last kept bit,
// that is 2^-40 of the value's power of two, so at most 2^-40 relative.
TEST(Real6, RandomRoundTripsStayWithinHalfAUnit) {
  std::mt19937_64 rng(20240601);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  // Stays inside -128 to 126, so even a rounding carry neither faults nor flushes to zero, which
  // would break the relative bound.
  std::uniform_int_distribution<int> exponent(-120, 120);
  const double bound = std::ldexp(1.0, -40);
  for (int i = 0; i < 100000; ++i) {
    double x = std::ldexp(mantissa(rng), exponent(rng));
    if (i % 2) x = -x;
    const double back = WidenReal6(NarrowReal6(x));
    ASSERT_LE(std::fabs(back - x), bound * std::fabs(x)) << x;
    ASSERT_EQ(std::signbit(back), std::signbit(x)) << x;
  }
  // Values with at most 40 significant bits survive exactly.
  for (double x : {123.5, -0.375, 1e10, 1099511627775.0}) EXPECT_EQ(WidenReal6(NarrowReal6(x)), x);
}

TEST(Real6, ArrayConvertersStoreNoValueForWhatCannotBeNarrowed) {
  std::array<double, 40> source{};
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<double>(i) * 9.25 - 100.0;
  source[3] = 1e40;
  source[7] = -1e40;
  source[11] = std::numeric_limits<double>::infinity();
  source[12] = std::numeric_limits<double>::quiet_NaN();
  source[20] = NoValue;
  // Too small is not a failure: it becomes 0.0, not NoValue.
  source[21] = 1e-40;

  const auto narrowed = DoublesToReal6(source);
  const auto back = Real6ToDoubles(narrowed);
  for (std::size_t i = 0; i < source.size(); ++i) {
    switch (i) {
      case 3: case 7: case 11: case 12:
        EXPECT_EQ(narrowed[i], Real6NoValue) << i;
        EXPECT_EQ(back[i], NoValue) << i;
        break;
      case 21:
        EXPECT_EQ(back[i], 0.0);
        break;
      default:
        EXPECT_EQ(back[i], source[i]) << i;  // multiples of 0.25 below 2^40 are exact
    }
  }

  std::array<double, 10> ten{};
  // Reciprocals such as 1/3 don't fit in 40 bits, hence the relative tolerance below instead of
  // equality.
  for (std::size_t i = 0; i < ten.size(); ++i) ten[i] = 1.0 / static_cast<double>(i + 1);
  ten[4] = 1e40;
  const auto ten6 = TenDoublesToReal6(ten);
  const auto tenBack = Real6ToTenDoubles(ten6);
  for (std::size_t i = 0; i < ten.size(); ++i) {
    if (i == 4)
      EXPECT_EQ(tenBack[i], NoValue);
    else
      EXPECT_NEAR(tenBack[i], ten[i], std::ldexp(ten[i], -40)) << i;
  }
}

}  // namespace
}  // namespace astro
