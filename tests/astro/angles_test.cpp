/*
 * Checks the angle, sign and house routines against tables of worked cases and, where a second
 * routine computes the same thing, against that routine. The house tests share a fixture with one
 * set of twelve cusps, stored as doubles and as Real6 values, and change single cusps or the house
 * mode to see the answers follow. Faults are expected as TArithmeticFault, while unset cusps give
 * a neutral result such as house 0, false or NoValue.
 */
#include "astro/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "astro/ayanamsa.h"
#include "astro/checked_math.h"
#include "astro/no_value.h"
#include "astro/real6.h"
#include "astro/settings.h"
#include "astro/tables.h"

namespace astro {
namespace {

constexpr double kPi = std::numbers::pi;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Angles, FloorIntAndFracPositiveSplitEveryValue) {
  struct Case {
    double x;
    int32_t floor;
    double frac;
  };
  // A negative whole number splits one lower: -3.0 gives -4 and 1.0, not -3 and 0.0. The fraction
  // can therefore reach 1.0 for negative values, and the two parts still add up to x.
  const Case cases[] = {{3.75, 3, 0.75}, {0.0, 0, 0.0},    {-3.0, -4, 1.0},
                        {-3.5, -4, 0.5}, {-0.25, -1, 0.75}, {2147483647.5, 2147483647, 0.5}};
  for (const auto& c : cases) {
    EXPECT_EQ(FloorInt(c.x), c.floor) << c.x;
    EXPECT_EQ(FracPositive(c.x), c.frac) << c.x;
    EXPECT_EQ(FloorInt(c.x) + FracPositive(c.x), c.x) << c.x;
  }
}

TEST(Angles, FloorIntFaultsOutsideTheIntegerRange) {
  // -2147483648.0 is itself a 32-bit integer, but as a negative whole number its floor would be
  // one lower, -2147483649, which does not fit.
  const double cases[] = {NoValue, NoValue * 60.0, -2147483648.0, kNaN, std::numeric_limits<double>::infinity()};
  for (double x : cases) EXPECT_THROW(FloorInt(x), TArithmeticFault) << x;
}

TEST(Angles, NormalizeAngleReducesIntoTheModulus) {
  struct Case {
    uint16_t n;
    double x, expected;
  };
  // A negative multiple of the modulus gives the modulus itself and a positive one gives 0. For
  // -360 the split is -361 and 1.0; -361 reduces to 359, and 359 + 1.0 is 360.
  const Case cases[] = {
      {360, -360, 360}, {360, -720, 360},     {360, -1, 359},  {360, 720, 0},     {24, 25.5, 1.5},
      {360, -0.5, 359.5}, {360, -359.5, 0.5}, {360, 359.75, 359.75}, {360, 0, 0}, {360, -361, 359},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeAngle(c.n, c.x), c.expected) << c.n << " " << c.x;
  EXPECT_THROW(NormalizeAngle(0, 5), TArithmeticFault);
  EXPECT_THROW(NormalizeAngle(360, NoValue), TArithmeticFault);
  EXPECT_THROW(NormalizeAngle(360, kNaN), TArithmeticFault);
}

// The inline reduction against the one through FloorInt and FracPositive: the same bits for
// small, large, negative, integral and boundary values, and the same faults.
TEST(Angles, NormalizeAngleMatchesTheCheckedReductionBitForBit) {
  std::vector<double> xs = {0.0, -0.0, 1e-300, -1e-300, 359.99999999999994, -360.0, 360.0, -1.0, 2147483645.5,
                            -2147483645.5, 2147483646.0, -2147483646.0, 2147483647.0, -2147483647.0, 2147483647.75};
  // A fixed start makes the sequence the same on every run, so a failing value can be reproduced.
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;  // [0, 1)
    // Centred on zero, the scales give values within ±360, ±500000 and ±2.1e9, the last just
    // inside the 32-bit range.
    const double scale = i % 3 == 0 ? 720.0 : i % 3 == 1 ? 1e6 : 4.2e9;
    xs.push_back((unit - 0.5) * scale);
    // Whole numbers within ±1000 exercise the case where a negative value has the fraction 1.0.
    xs.push_back(std::round((unit - 0.5) * 2000.0));
  }
  for (const uint16_t n : {uint16_t{360}, uint16_t{30}, uint16_t{24}, uint16_t{7}}) {
    for (const double x : xs) {
      // When both routines throw, both values stay 0.0 and the comparisons below hold, so one set
      // of assertions serves both outcomes.
      bool faulted = false, checkedFaulted = false;
      double value = 0.0, checkedValue = 0.0;
      try {
        value = NormalizeAngle(n, x);
      } catch (const TArithmeticFault&) {
        faulted = true;
      }
      try {
        checkedValue = CheckedNormalizeAngle(n, x);
      } catch (const TArithmeticFault&) {
        checkedFaulted = true;
      }
      ASSERT_EQ(faulted, checkedFaulted) << n << " " << x;
      // Compared separately because 0.0 == -0.0 would hide a difference in the sign of zero.
      ASSERT_EQ(std::signbit(value), std::signbit(checkedValue)) << n << " " << x;
      ASSERT_EQ(value, checkedValue) << n << " " << x;
    }
  }
}

TEST(Angles, SignedArcAndArcDistanceTakeTheShorterWay) {
  struct Case {
    double a, b, signedArc;
  };
  // The result lies in (-180, 180]: half a circle counts as +180 from either end, while 0 to 181
  // is -179. Arguments outside one turn are reduced first, so 725 to 0 is 5 to 0, or -5.
  const Case cases[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180},  {180, 0, 180},
                        {90, 90, 0},   {0, 181, -179}, {-720, 30, 30}, {725, 0, -5}};
  for (const auto& c : cases) {
    EXPECT_EQ(SignedArc(c.a, c.b), c.signedArc) << c.a << " -> " << c.b;
    EXPECT_EQ(ArcDistance(c.b - c.a), std::fabs(c.signedArc)) << c.a << " -> " << c.b;
  }
  // The arc is taken from the second argument to the first: 350 to 10 is +20, hence true, and 10
  // to 350 is -20, hence false.
  EXPECT_TRUE(IsForwardArc(10, 350));
  EXPECT_FALSE(IsForwardArc(350, 10));
  EXPECT_TRUE(IsForwardArc(180, 0));
}

TEST(Angles, IsInShorterArcIncludesBothEndsAndSwapsLongArcs) {
  struct Case {
    double a, b, c;
    bool inside;
  };
  // The middle value is the point, the outer two are the ends of the arc. Between ends exactly 180
  // apart both arcs are equally long, and the one running forward from the first end is used: from
  // 0 to 180, the point 270 is outside.
  const Case cases[] = {
      {350, 5, 20, true},  {20, 5, 350, true},  {0, 100, 90, false}, {10, 10, 50, true},
      {10, 50, 50, true},  {10, 60, 50, false}, {0, 180, 180, true}, {0, 270, 180, false},
      {300, 10, 60, true}, {60, 200, 300, false},  // 60 -> 300 is long: the arc is 300 -> 60
  };
  for (const auto& c : cases) EXPECT_EQ(IsInShorterArc(c.a, c.b, c.c), c.inside) << c.a << " " << c.b << " " << c.c;
}

TEST(Angles, VectorAnglePlacesTheDirectionInItsQuadrant) {
  struct Case {
    double y, x, angle;
  };
  // The arguments come in the order y, x, as for atan2, but the angle runs from 0 up to 2 pi: (-1,
  // 1) gives 7 pi / 4 instead of -pi / 4. The zero vector has no direction and gives pi / 2
  // without a fault.
  const Case cases[] = {{0, 1, 0},           {1, 1, kPi / 4},      {1, 0, kPi / 2},      {1, -1, 3 * kPi / 4},
                        {0, -1, kPi},        {-1, -1, 5 * kPi / 4}, {-1, 0, 3 * kPi / 2}, {-1, 1, 7 * kPi / 4},
                        {0, 0, kPi / 2}};
  // Within 4 ulps: one arctangent and one addition.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(VectorAngle(c.y, c.x), c.angle) << c.y << ", " << c.x;
  EXPECT_THROW(VectorAngle(kNaN, 1), TArithmeticFault);
}

TEST(Angles, CyclicStepWrapsInBothDirections) {
  struct Case {
    int i, n;
    uint8_t direction;
    int expected;
  };
  // Positions count from 1 to n. Direction 1 steps forward and 255, the byte form of -1, steps
  // back; 0 and 2 leave the position unchanged.
  const Case cases[] = {{5, 12, 1, 6},   {12, 12, 1, 1},  {1, 12, 255, 12}, {7, 12, 255, 6},
                        {7, 12, 0, 7},   {7, 12, 2, 7},   {1, 1, 1, 1}};
  for (const auto& c : cases) EXPECT_EQ(CyclicStep(c.i, c.n, c.direction), c.expected) << c.i << " dir " << +c.direction;
}

TEST(Interpolation, LinearAndAngularValuesAndAbscissae) {
  using Routine = long double (*)(long double, long double, long double, long double, long double);
  struct Case {
    const char* name;
    Routine routine;
    long double y1, y2, x1, x2, x;
    double expected;
  };
  // The ByArc routines measure x along the shorter arc from x1 to x2. For y from 1 to 3 over 350
  // to 10, x = 5 lies 15 of 20 degrees along, which gives 1 + 2 * 15 / 20 = 2.5. Angular results
  // are reduced: halfway from 350 to 10 must be 0, as 360 would miss the tolerance.
  const Case cases[] = {
      {"Interpolate", Interpolate, 10, 20, 0, 10, 5, 15},
      {"Interpolate extrapolates", Interpolate, 10, 20, 0, 10, 20, 30},
      {"Interpolate x1 = x2", Interpolate, 10, 20, 3, 3, 7, 10},
      {"InterpolateAngle across 0", InterpolateAngle, 350, 10, 0, 1, 0.5L, 0},
      {"InterpolateAngle", InterpolateAngle, 350, 10, 0, 1, 0.25L, 355},
      {"InterpolateAngularByArc", InterpolateAngularByArc, 350, 10, 355, 5, 0, 0},
      {"InterpolateAngularByArc backwards", InterpolateAngularByArc, 10, 350, 355, 5, 0, 0},
      {"InterpolateByArc", InterpolateByArc, 1, 3, 350, 10, 0, 2},
      {"InterpolateByArc quarter", InterpolateByArc, 1, 3, 350, 10, 5, 2.5},
      {"InterpolateByArc same angle", InterpolateByArc, 1, 3, 10, 370, 5, 1},
      {"InterpolateByArc x1 = x2", InterpolateByArc, 1, 3, 10, 10, 5, 1},
  };
  // Small integer cases: exact up to the rounding of one division.
  const double tolerance = 1e-12;
  for (const auto& c : cases)
    EXPECT_NEAR(static_cast<double>(c.routine(c.y1, c.y2, c.x1, c.x2, c.x)), c.expected, tolerance) << c.name;
  // Equal abscissae fault when the result is an angle, whereas Interpolate and InterpolateByArc
  // return y1. The abscissae 5 and 365 count as equal because they are the same angle.
  EXPECT_THROW(InterpolateAngle(350, 10, 1, 1, 1), TArithmeticFault);
  EXPECT_THROW(InterpolateAngularByArc(350, 10, 5, 365, 1), TArithmeticFault);
}

TEST(Signs, ZodiacSignOfReducedLongitudes) {
  struct Case {
    double x;
    int sign;
  };
  // Each sign covers 30 degrees and includes its start: 29.999 is still sign 1 and 30 is sign 2.
  // Both 360 and 375 come round to sign 1.
  const Case cases[] = {{0, 1}, {29.999, 1}, {30, 2}, {185, 7}, {359.99, 12}, {360, 1}, {375, 1}};
  for (const auto& c : cases) EXPECT_EQ(ZodiacSign(c.x), c.sign) << c.x;
}

TEST(Signs, SiderealSignSubtractsTheAyanamsa) {
  const double t = 0.8;  // 1980
  const double ayanamsa = Ayanamsa(t);
  ASSERT_NE(ayanamsa, NoValue);
  // Adding the ayanamsa cancels its subtraction, so the expected signs are those of 15, -1 (that
  // is, 359) and 200, whatever the ayanamsa's value.
  EXPECT_EQ(SiderealSign(ayanamsa + 15.0, t), 1);
  EXPECT_EQ(SiderealSign(ayanamsa - 1.0, t), 12);
  EXPECT_EQ(SiderealSign(ayanamsa + 200.0, t), 7);
}

// Cusps with Gemini intercepted in house 2, Sagittarius in house 8 and Aries in house 12.
class HouseFixture : public ::testing::Test {
 protected:
  // House k runs from entry k - 1 to the next entry, and house 12 wraps from 350 through 0 to 35.
  // House 2, from 50 to 100, thus contains all of Gemini, 60 to 90.
  static constexpr double kCusps[12] = {35, 50, 100, 125, 150, 170, 190, 230, 280, 305, 330, 350};

  void SetUp() override {
    for (int k = 1; k <= 12; ++k) chart.Lon[HouseCuspIndex[k]] = kCusps[k - 1];
    for (int k = 1; k <= 12; ++k) real6[HouseCuspIndex[k]] = NarrowReal6(kCusps[k - 1]);
  }
  double Cusp(int k) const { return kCusps[k - 1]; }

  TChartData chart;
  std::array<Real6, ObjectCount> real6{};
};

TEST_F(HouseFixture, ArcModeGivesACuspItsOwnHouseAndThePreviousOneTheNextCusp) {
  SettingGuard mode(HouseOfPointMode, uint8_t{0});
  struct Case {
    double x;
    int house;
  };
  // A cusp ends one house and starts the next, and the lower house number wins: 50 gives house 1,
  // not 2, and 35, shared by houses 12 and 1, gives 1. Points are reduced first, so -350 is 10 and
  // falls in house 12.
  std::vector<Case> cases = {{Cusp(1), 1}, {40, 1}, {75, 2}, {352, 12}, {0, 12}, {360, 12}, {-350, 12}, {395, 1}};
  for (int k = 2; k <= 12; ++k) cases.push_back({Cusp(k), k - 1});
  for (const auto& c : cases) {
    EXPECT_EQ(HouseOfPoint(chart, c.x), c.house) << c.x;
    EXPECT_EQ(HouseOfPointDoubles(chart.Lon, c.x), c.house) << c.x;
    EXPECT_EQ(HouseOfPointReal6(real6, c.x), c.house) << c.x;
  }
}

TEST_F(HouseFixture, SignModeGivesHouseZeroInAnInterceptedSign) {
  SettingGuard mode(HouseOfPointMode, uint8_t{1});
  struct Case {
    double x;
    int house;
  };
  // The house is that of a cusp in the point's sign, the lowest when there are several: Virgo
  // holds cusps 5 and 6 (150 and 170), so 160 gives 5. Gemini, Aries and Sagittarius hold none, so
  // 75, 5 and 255 give 0.
  const Case cases[] = {{75, 0}, {5, 0}, {255, 0}, {40, 1}, {160, 5}, {355, 11}, {310, 10}};
  for (const auto& c : cases) {
    EXPECT_EQ(HouseOfPoint(chart, c.x), c.house) << c.x;
    EXPECT_EQ(HouseOfPointDoubles(chart.Lon, c.x), c.house) << c.x;
    EXPECT_EQ(HouseOfPointReal6(real6, c.x), c.house) << c.x;
  }
}

TEST_F(HouseFixture, UnknownModeAndUnsetCuspsGiveHouseZero) {
  {
    SettingGuard mode(HouseOfPointMode, uint8_t{2});
    EXPECT_EQ(HouseOfPoint(chart, 40), 0);
  }
  EXPECT_TRUE(ChartCuspsSet(chart));
  EXPECT_TRUE(AllCuspsSet(chart.Lon));
  EXPECT_TRUE(AllCuspsSetReal6(real6));
  chart.Lon[HouseCuspIndex[7]] = NoValue;
  real6[HouseCuspIndex[7]] = Real6NoValue;
  EXPECT_FALSE(ChartCuspsSet(chart));
  EXPECT_FALSE(AllCuspsSet(chart.Lon));
  EXPECT_FALSE(AllCuspsSetReal6(real6));
  // The point lies between cusps 1 and 2, both still set; a single unset cusp elsewhere is enough
  // to give 0.
  EXPECT_EQ(HouseOfPoint(chart, 40), 0);
}

// The same point asked again after its chart's cusps or the mode changed gets the new answer,
// and every answer equals the one computed from the cusps without the memory of recent points.
TEST_F(HouseFixture, HouseOfPointFollowsChangedCuspsAndMode) {
  SettingGuard mode(HouseOfPointMode, uint8_t{0});
  EXPECT_EQ(HouseOfPoint(chart, 40), 1);
  // With cusp 2 moved from 50 to 39, the point 40 passes from house 1 into house 2.
  chart.Lon[HouseCuspIndex[2]] = 39;
  EXPECT_EQ(HouseOfPoint(chart, 40), 2);
  chart.Lon[HouseCuspIndex[2]] = Cusp(2);
  EXPECT_EQ(HouseOfPoint(chart, 40), 1);
  HouseOfPointMode = 2;
  EXPECT_EQ(HouseOfPoint(chart, 40), 0);
  HouseOfPointMode = 0;
  chart.Lon[HouseCuspIndex[7]] = NoValue;
  EXPECT_EQ(HouseOfPoint(chart, 40), 0);
  chart.Lon[HouseCuspIndex[7]] = Cusp(7);
  for (int i = 0; i < 2000; ++i) {
    // Covers about -720 to 753, a little over four turns on both sides of zero.
    const double x = -720.0 + 0.7371 * i;
    ASSERT_EQ(HouseOfPoint(chart, x), HouseOfPointDoubles(chart.Lon, x)) << x;
    ASSERT_EQ(HouseOfPoint(chart, x), HouseOfPointDoubles(chart.Lon, x)) << x;  // answered from memory
  }
}

TEST_F(HouseFixture, InterceptedSignsAreFoundPerHouseAndPerSign) {
  struct Case {
    int house;
    bool intercepted;
  };
  const Case cases[] = {{1, false}, {2, true}, {3, false}, {8, true}, {11, false}, {12, true}, {0, false}, {13, false}};
  for (const auto& c : cases) EXPECT_EQ(HasInterceptedSign(chart.Lon, c.house), c.intercepted) << c.house;

  struct SignCase {
    double x;
    bool intercepted;
  };
  const SignCase signCases[] = {{75, true}, {5, true}, {255, true}, {160, false}, {40, false}};
  for (const auto& c : signCases) EXPECT_EQ(IsSignIntercepted(chart.Lon, c.x), c.intercepted) << c.x;

  chart.Lon[HouseCuspIndex[1]] = NoValue;
  EXPECT_FALSE(HasInterceptedSign(chart.Lon, 12));  // compares cusp 12 with the unset cusp 1
  // Cusps 2 and 3, which enclose Gemini, are still set, yet the unset cusp 1 makes the answer
  // false.
  EXPECT_FALSE(IsSignIntercepted(chart.Lon, 75));
}

TEST_F(HouseFixture, HouseRulersAreTheDomicileRulersOfTheCuspSign) {
  EXPECT_EQ(HouseRulers(1, chart.Lon), TObjectSet{ObjVenus});    // Taurus
  EXPECT_EQ(HouseRulers(10, chart.Lon), TObjectSet{ObjUranus});  // Aquarius
  EXPECT_EQ(HouseRulers(0, chart.Lon), TObjectSet{});
  EXPECT_EQ(HouseRulers(13, chart.Lon), TObjectSet{});
  chart.Lon[HouseCuspIndex[10]] = NoValue;
  // An unset cusp gives the same empty set as a house number outside 1..12.
  EXPECT_EQ(HouseRulers(10, chart.Lon), TObjectSet{});
}

TEST_F(HouseFixture, SignToHouseSpaceMapsASignOntoItsHouseArc) {
  // Linear maps of small integers: exact up to one division.
  const double tolerance = 1e-9;
  struct Case {
    double x, mapped;
  };
  // The position within the sign is carried over to the house of the same number. 45 is halfway
  // through sign 2, so it maps halfway from 50 to 100, to 75. 345 is halfway through sign 12,
  // whose house spans 45 degrees from 350, so it maps to 372.5, reduced to 12.5.
  const Case cases[] = {{45, 75}, {30, 50}, {345, 12.5}, {705, 12.5}};
  for (const auto& c : cases) EXPECT_NEAR(SignToHouseSpace(chart, c.x), c.mapped, tolerance) << c.x;
  chart.Lon[HouseCuspIndex[1]] = NoValue;
  EXPECT_EQ(SignToHouseSpace(chart, 45), NoValue);
}

}  // namespace
}  // namespace astro
