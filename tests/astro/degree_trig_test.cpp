#include "astro/degree_trig.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/no_value.h"

namespace astro {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDenorm = std::numeric_limits<double>::denorm_min();

// A call's result: its value, or nullopt when it threw TArithmeticFault.
template <typename F>
std::optional<double> Outcome(F f) {
  try {
    return f();
  } catch (const TArithmeticFault&) {
    return std::nullopt;
  }
}

std::string Show(const std::optional<double>& v) {
  if (!v) return "fault";
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", *v);
  return text;
}

// The same outcome to the bit (the sign of zero included), or a fault from both.
void ExpectSameOutcome(const std::optional<double>& fast, const std::optional<double>& reference,
                       const std::string& what) {
  ASSERT_EQ(fast.has_value(), reference.has_value()) << what << ": fast " << Show(fast) << ", reference "
                                                     << Show(reference);
  if (fast) {
    EXPECT_EQ(std::bit_cast<uint64_t>(*fast), std::bit_cast<uint64_t>(*reference))
        << what << ": fast " << Show(fast) << ", reference " << Show(reference);
  }
}

std::string Arg(double x) { return Show(x); }

TEST(DegreeTrig, NormalizeDegreesEqualsNormalizeAngleOnItsEdges) {
  struct Case {
    double x;
    std::optional<double> expected;  // nullopt: both fault
  };
  const Case cases[] = {
      {0.0, 0.0},
      {-0.0, 0.0},  // positive zero
      {360.0, 0.0},
      {720.0, 0.0},
      {-360.0, 360.0},  // an exact negative multiple gives the modulus
      {-720.0, 360.0},
      {2147483520.0, 0.0},  // 360 * 5965232
      {-2147483520.0, 360.0},
      {-1.0, 359.0},
      {-180.5, 179.5},
      {-359.5, 0.5},
      {540.25, 180.25},
      {359.99999999999994, 359.99999999999994},  // the largest double below 360 stays
      {-1e-14, 360.0},                           // just below 360, rounded to 360
      {-1e-300, 360.0},
      {-kDenorm, 360.0},
      {kDenorm, kDenorm},
      {1e-300, 1e-300},
      {2147483646.5, 126.5},   // the last integer part of the fast path
      {2147483647.0, 127.0},   // from here on the reference path
      {2147483647.5, 127.5},
      {-2147483647.0, 233.0},  // the floor reaches the 32-bit minimum
      {-2147483647.5, 232.5},
      {2147483648.0, std::nullopt},  // beyond 32 bits
      {-2147483648.0, std::nullopt},  // its floor is beyond 32 bits
      {-2147483648.5, std::nullopt},
      {NoValue, std::nullopt},
      {1e300, std::nullopt},
      {-1e300, std::nullopt},
      {kInf, std::nullopt},
      {-kInf, std::nullopt},
      {kNaN, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto fast = Outcome([&] { return NormalizeDegrees(c.x); });
    const auto reference = Outcome([&] { return NormalizeAngle(360, c.x); });
    ExpectSameOutcome(fast, reference, "x = " + Arg(c.x));
    ASSERT_EQ(fast.has_value(), c.expected.has_value()) << "x = " << Arg(c.x) << ": " << Show(fast);
    if (fast) {
      EXPECT_EQ(*fast, *c.expected) << "x = " << Arg(c.x);
      EXPECT_FALSE(std::signbit(*fast)) << "x = " << Arg(c.x);
    }
  }
}

TEST(DegreeTrig, NormalizeDegreesEqualsNormalizeAngleBesideEveryMultipleOf360) {
  std::vector<double> xs;
  for (int k = -6; k <= 6; ++k) xs.push_back(360.0 * k);
  for (double m : {2147483520.0, -2147483520.0, 2147483640.0, -2147483640.0}) xs.push_back(m);
  for (double m : std::vector<double>(xs)) {
    double below = m, above = m;
    for (int step = 0; step < 3; ++step) {
      below = std::nextafter(below, -kInf);
      above = std::nextafter(above, kInf);
      xs.push_back(below);
      xs.push_back(above);
    }
  }
  for (double x : xs)
    ExpectSameOutcome(Outcome([&] { return NormalizeDegrees(x); }), Outcome([&] { return NormalizeAngle(360, x); }),
                      "x = " + Arg(x));
}

TEST(DegreeTrig, DirectionAngleEqualsVectorAngleOnItsEdges) {
  struct Case {
    double y;
    double x;
    std::optional<double> expected;  // radians; nullopt: both fault
  };
  const Case cases[] = {
      {0.0, 1.0, 0.0},  // the axes
      {1.0, 0.0, kPi / 2},
      {0.0, -1.0, kPi},
      {-1.0, 0.0, 3 * kPi / 2},
      {-0.0, 1.0, 0.0},  // a negative zero counts as y >= 0
      {-0.0, -1.0, kPi},
      {1.0, -0.0, kPi / 2},
      {-1.0, -0.0, 3 * kPi / 2},
      {0.0, 0.0, kPi / 2},  // the zero vector
      {-0.0, -0.0, kPi / 2},
      {1.0, 1.0, kPi / 4},  // a vector and its opposite
      {-1.0, -1.0, 5 * kPi / 4},
      {1.0, -1.0, 3 * kPi / 4},
      {-1.0, 1.0, 7 * kPi / 4},
      {-1e-300, 1.0, 2 * kPi},  // just below 2 pi, rounded to 2 pi
      {1e-300, 1e300, 0.0},     // the quotient underflows
      {kDenorm, kDenorm, kPi / 4},
      {1e308, -1e308, 3 * kPi / 4},
      {1e300, 1e-300, std::nullopt},  // the quotient overflows
      {kInf, 1.0, std::nullopt},
      {1.0, kInf, std::nullopt},
      {-kInf, 0.0, std::nullopt},
      {kNaN, 1.0, std::nullopt},
      {1.0, kNaN, std::nullopt},
      {kNaN, 0.0, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string what = "(y, x) = (" + Arg(c.y) + ", " + Arg(c.x) + ")";
    const auto fast = Outcome([&] { return DirectionAngle(c.y, c.x); });
    const auto reference = Outcome([&] { return VectorAngle(c.y, c.x); });
    ExpectSameOutcome(fast, reference, what);
    ASSERT_EQ(fast.has_value(), c.expected.has_value()) << what << ": " << Show(fast);
    if (fast) {
      EXPECT_DOUBLE_EQ(*fast, *c.expected) << what;
    }
  }
}

TEST(DegreeTrig, DirectionAngleEqualsVectorAngleAroundTheCircle) {
  // Every quadrant and both sides of each axis, at magnitudes from tiny to huge.
  for (double scale : {1e-300, 1e-10, 1.0, 1e10, 1e300})
    for (int k = 0; k < 720; ++k) {
      const double a = k * kPi / 360.0;
      const double y = scale * std::sin(a), x = scale * std::cos(a);
      ExpectSameOutcome(Outcome([&] { return DirectionAngle(y, x); }), Outcome([&] { return VectorAngle(y, x); }),
                        "(y, x) = (" + Arg(y) + ", " + Arg(x) + ")");
    }
}

}  // namespace
}  // namespace astro
