/*
 * Checks that the checked:: functions throw TArithmeticFault where plain floating point would
 * quietly return an infinity or a NaN, and that conversions to int32_t throw when the integer does
 * not fit. Values on the very edge of each domain are tested beside them and must still succeed.
 */
#include "astro/checked_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "astro/no_value.h"

namespace astro {
namespace {

TEST(CheckedMath, FaultsOnDomainErrorsAndNonFiniteResults) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(checked::Div(1.0, 0.0), TArithmeticFault);
  // Both operands are finite and the divisor is not zero, but the quotient 1e316 exceeds the
  // largest double, about 1.8e308.
  EXPECT_THROW(checked::Div(1e308, 1e-308), TArithmeticFault);
  EXPECT_THROW(checked::Sqrt(-1e-300), TArithmeticFault);
  EXPECT_THROW(checked::Sqrt(nan), TArithmeticFault);
  EXPECT_THROW(checked::ArcSin(1.0000000001), TArithmeticFault);
  EXPECT_THROW(checked::ArcCos(-1.0000000001), TArithmeticFault);
  EXPECT_THROW(checked::ArcTan2(inf, 1.0), TArithmeticFault);
  EXPECT_THROW(checked::Ln(0.0), TArithmeticFault);
  EXPECT_THROW(checked::Exp(1000.0), TArithmeticFault);
  EXPECT_THROW(checked::Mul(1e200, 1e200), TArithmeticFault);
  EXPECT_DOUBLE_EQ(checked::Sqrt(0.0), 0.0);
  EXPECT_DOUBLE_EQ(checked::ArcSin(1.0), M_PI / 2);
  EXPECT_DOUBLE_EQ(checked::Div(1.0, 4.0), 0.25);
}

TEST(CheckedMath, IntegerConversionsFaultOutsideThe32BitRange) {
  struct Case { double x; int32_t trunc, round, floor; };
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, where rounding to even would give
  // 2 and -2.
  const Case cases[] = {
      {2.5, 2, 3, 2}, {-2.5, -2, -3, -3}, {-3.0, -3, -3, -3}, {2147483647.0, 2147483647, 2147483647, 2147483647},
      {-2147483648.0, -2147483648, -2147483648, -2147483648}, {2147483647.4, 2147483647, 2147483647, 2147483647}};
  for (const Case& c : cases) {
    EXPECT_EQ(checked::Trunc(c.x), c.trunc) << c.x;
    EXPECT_EQ(checked::Round(c.x), c.round) << c.x;
    EXPECT_EQ(checked::Floor(c.x), c.floor) << c.x;
  }
  for (double bad : {NoValue * 100.0, 2147483648.0, -2147483649.0, std::nan("")}) {
    EXPECT_THROW(checked::Trunc(bad), TArithmeticFault) << bad;
    EXPECT_THROW(checked::Round(bad), TArithmeticFault) << bad;
    EXPECT_THROW(checked::Floor(bad), TArithmeticFault) << bad;
  }
  // The integer result decides, not the argument: the floor is -2147483649, one below the range,
  // while truncation gives -2147483648, which fits.
  EXPECT_THROW(checked::Floor(-2147483648.5), TArithmeticFault);
  EXPECT_EQ(checked::Trunc(-2147483648.5), -2147483648);
}

}  // namespace
}  // namespace astro
