#include "events/kind_sign_house.h"

#include <gtest/gtest.h>

#include "astro/ayanamsa.h"
#include "astro/real6.h"
#include "astro/settings.h"
#include "events/dispatcher.h"
#include "tests/support/eval_fixture.h"

namespace events {
namespace {

using astro::NoValue;
using astro::TObjectSet;

constexpr double kT = 0.9;
constexpr double kD1 = 0.95;

// Samples for kind 0: object 4 at given longitudes in samples 2 and 3 of a family; the chart
// samples carry equal houses of 30 degrees from 15 (house h from 15 + 30 (h - 1)).
class TKind0 : public testkit::TEvalFixture {
 public:
  TKind0() {
    for (auto& c : charts) {
      for (int h = 1; h <= 12; ++h) {
        c.Lon[static_cast<std::size_t>(17 + h)] = 15.0 + 30.0 * (h - 1);
        c.ObjectMarks[static_cast<std::size_t>(17 + h)] = 1;
      }
      c.ObjectMarks[4] = 1;
    }
    params.T = kT;
    params.D1 = kD1;
  }

  // Positions of object 4 at samples 2 and 3 (and 1 and 4 beside them).
  TKind0& Chart(double at, double next) {
    for (std::size_t k : {0u, 1u}) charts[k].Lon[4] = at;
    for (std::size_t k : {2u, 3u}) charts[k].Lon[4] = next;
    return *this;
  }
  TKind0& Compact(double at, double next) {
    for (std::size_t k : {0u, 1u}) compacts[k].Lon[4] = astro::NarrowReal6(at);
    for (std::size_t k : {2u, 3u}) compacts[k].Lon[4] = astro::NarrowReal6(next);
    return *this;
  }
  TKind0& CompactCusps(double first) {
    for (auto& c : compacts)
      for (int h = 1; h <= 12; ++h) c.Lon[static_cast<std::size_t>(17 + h)] = astro::NarrowReal6(first + 30.0 * (h - 1));
    return *this;
  }
  TEvalParams& Params() { return params; }

  // Evaluates kind 0 for object 4.
  bool Evaluate(uint8_t flag, std::initializer_list<int> houses, std::initializer_list<int> signs, uint8_t p4 = 0,
                uint8_t p5 = 0, uint8_t p6 = 0, uint8_t family = 0) {
    TSingleEvent e = TSingleEvent::OfKind(0);
    e.Flag = flag;
    auto& f = e.As<0>();
    f.Mode = family;
    f.Obj = 4;
    for (int h : houses) f.P2.Include(h);
    for (int s : signs) f.P3.Include(s);
    f.P4 = p4;
    f.P5 = p5;
    f.P6 = p6;
    return EvaluateSingleEvent(e, samples, out, params, nullptr);
  }
  const TEvalOutputs& Out() const { return out; }
  const TEvalSamples& View() const { return samples; }
};

TEST(SignHouseKind, PositionInASign) {
  struct Case {
    double lon;
    std::initializer_list<int> signs;
    bool expected;
  } cases[] = {
      {29.9, {1}, true}, {30.0, {1}, false}, {30.0, {2}, true}, {359.9, {12}, true}, {0.0, {1}, true},
      {45.0, {1, 3}, false}, {75.0, {1, 3}, true},
  };
  for (const Case& c : cases) {
    TKind0 k;
    k.Chart(c.lon, c.lon + 0.1);
    EXPECT_EQ(k.Evaluate(0, {}, c.signs), c.expected) << c.lon;
    EXPECT_DOUBLE_EQ(static_cast<double>(k.Out().Strength), c.lon);
    EXPECT_EQ(k.Out().Value, 0.0L);  // no house asked
    EXPECT_EQ(!k.Out().Output.As<0>().P3.Empty(), c.expected);
  }
}

TEST(SignHouseKind, PositionInAHouse) {
  TKind0 k;
  k.Chart(50.0, 50.1);  // house 2 (45..75), sign 2
  EXPECT_TRUE(k.Evaluate(0, {2}, {}));
  EXPECT_EQ(k.Out().Value, 2.0L);
  EXPECT_EQ(k.Out().Output.As<0>().P2, (TObjectSet{2}));
  EXPECT_FALSE(k.Evaluate(0, {3}, {}));
  EXPECT_EQ(k.Out().Value, 2.0L);
  EXPECT_TRUE(k.Evaluate(0, {3}, {2}));  // either set found suffices
  EXPECT_FALSE(k.Evaluate(0, {3}, {4}));
}

TEST(SignHouseKind, HouseSetIsIgnoredForRightAscension) {
  TKind0 k;
  k.Chart(50.0, 50.1);
  TEvalSamples v = k.View();
  astro::TChartData at = v.ChartAt();
  at.RA[4] = 100.0;  // sign 4
  v.Chart[1] = &at;
  TSingleEvent e = TSingleEvent::OfKind(0);
  auto& f = e.As<0>();
  f.Obj = 4;
  f.P4 = 1;
  f.P2 = TObjectSet{5};  // house 5 would fail
  TEvalOutputs out;
  EXPECT_TRUE(EvaluateSingleEvent(e, v, out, k.Params(), nullptr));  // P2 and P3 both empty now
  f.P3 = TObjectSet{4};
  EXPECT_TRUE(EvaluateSingleEvent(e, v, out, k.Params(), nullptr));
  EXPECT_EQ(out.Value, 0.0L);
  f.P3 = TObjectSet{5};
  EXPECT_FALSE(EvaluateSingleEvent(e, v, out, k.Params(), nullptr));
}

TEST(SignHouseKind, IngressIntoASignWithItsDirection) {
  struct Case {
    double at, next;
    int sign;
    uint8_t p6;
    bool expected;
  } cases[] = {
      {29.5, 30.2, 2, 0, true},   {29.5, 30.2, 2, 1, true},    {29.5, 30.2, 2, 2, false},
      {359.8, 0.1, 1, 1, true},   {359.8, 0.1, 1, 2, false},   // from sign 12 into sign 1: forward
      {0.1, 359.8, 12, 2, true},  {0.1, 359.8, 12, 1, false},  // back into sign 12
      {30.2, 29.5, 1, 2, true},   {29.5, 29.9, 2, 0, false},   // no sign change
      {29.5, 30.2, 3, 0, false},  // another sign entered
  };
  for (const Case& c : cases) {
    TKind0 k;
    k.Chart(c.at, c.next);
    EXPECT_EQ(k.Evaluate(1, {}, {c.sign}, 0, 0, c.p6), c.expected) << c.at << " -> " << c.next << " P6 " << int(c.p6);
    EXPECT_EQ(k.Out().Strength, 0.0L);
    EXPECT_EQ(k.Out().Output.Moment, NoValue);  // no moment unless asked
  }
}

TEST(SignHouseKind, IngressMomentIsTheCrossingOfTheBoundary) {
  TKind0 k;
  k.Chart(29.5, 30.2);
  k.Params().ComputeMoment = 1;
  ASSERT_TRUE(k.Evaluate(1, {}, {2}));
  // 0.5 of 0.7 degrees into the 15-minute step; 1e-15 centuries is the rounding.
  EXPECT_NEAR(k.Out().Output.Moment, kT + (0.5 / 0.7) * astro::OneDay / 96.0, 1e-15);
  EXPECT_EQ(k.Out().Output.As<0>().P3, (TObjectSet{2}));

  TKind0 house;
  house.Chart(44.0, 46.0);  // cusp of house 2 at 45
  house.Params().ComputeMoment = 1;
  ASSERT_TRUE(house.Evaluate(1, {2}, {}));
  EXPECT_NEAR(house.Out().Output.Moment, kT + 0.5 * astro::OneDay / 96.0, 1e-15);
  EXPECT_EQ(house.Out().Output.As<0>().P2, (TObjectSet{2}));
  EXPECT_FALSE(house.Evaluate(1, {2}, {}, 0, 0, 2));  // forward, not backward
  TKind0 back;
  back.Chart(46.0, 44.0);
  EXPECT_TRUE(back.Evaluate(1, {1}, {}, 0, 0, 2));
}

TEST(SignHouseKind, BothSetsEmptyAlwaysOccurs) {
  TKind0 k;
  k.Chart(123.0, 123.1);
  EXPECT_TRUE(k.Evaluate(0, {}, {}));
  EXPECT_TRUE(k.Evaluate(1, {}, {}));
  // No ingress is looked for, so no direction can be asked of one.
  EXPECT_FALSE(k.Evaluate(1, {}, {}, 0, 0, 1));
  // Any other Flag, a family above 1 or a house choice above 1: no occurrence.
  EXPECT_FALSE(k.Evaluate(2, {}, {}));
  EXPECT_FALSE(k.Evaluate(0, {}, {}, 0, 0, 0, 2));
  EXPECT_FALSE(k.Evaluate(0, {}, {}, 0, 2));
  EXPECT_FALSE(k.Evaluate(0, {}, {}, 7));
}

TEST(SignHouseKind, SiderealSignsAndTropicalHouses) {
  const astro::SettingGuard<int32_t> column(astro::AyanamsaIndex, 0);
  const double ayanamsa = astro::Ayanamsa(kT);
  ASSERT_NE(ayanamsa, NoValue);
  TKind0 k;
  const double lon = 40.0 + ayanamsa;  // sidereal 40 (sign 2), tropical in sign 2 or 3
  k.Chart(lon, lon + 0.1);
  EXPECT_TRUE(k.Evaluate(0, {}, {2}, 10));
  EXPECT_NEAR(static_cast<double>(k.Out().Strength), 40.0, 1e-9);
  const int tropicalHouse = 1 + static_cast<int>((lon - 15.0) / 30.0);
  EXPECT_TRUE(k.Evaluate(0, {tropicalHouse}, {}, 10));
  EXPECT_EQ(k.Out().Value, static_cast<long double>(tropicalHouse));
}

TEST(SignHouseKind, HousesOfTheCompactSamples) {
  TKind0 k;
  k.Chart(50.0, 50.1);
  // Cleared compact samples (no second date): no house is found, a house-only test never holds.
  EXPECT_FALSE(k.Evaluate(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, 0, 1));
  EXPECT_EQ(k.Out().Value, 0.0L);
  EXPECT_FALSE(k.Evaluate(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, 0, 1));

  k.CompactCusps(0.0);  // houses 0..30, 30..60, ...
  EXPECT_TRUE(k.Evaluate(0, {2}, {}, 0, 1));
  EXPECT_EQ(k.Out().Value, 2.0L);
  k.Params().NoCompact = 1;  // every compact value reads as missing
  EXPECT_FALSE(k.Evaluate(0, {2}, {}, 0, 1));
}

TEST(SignHouseKind, CompactFamily) {
  TKind0 k;
  k.Compact(29.5, 30.2);
  k.Params().ComputeMoment = 1;
  EXPECT_TRUE(k.Evaluate(1, {}, {2}, 0, 0, 1, 1));
  EXPECT_NEAR(k.Out().Output.Moment, kD1 + (0.5 / 0.7) * astro::OneDay, 1e-12);
  EXPECT_TRUE(k.Evaluate(0, {}, {1}, 0, 0, 0, 1));
}

TEST(SignHouseKind, HouseOnlyDefinitionWithoutSecondDateNeverOccurs) {
  // Through the dispatcher and the pre-filter, as the scorer runs it.
  TKind0 k;
  k.Chart(50.0, 50.1);
  k.Params().D1 = NoValue;
  k.Params().NoCompact = 1;
  TEventDefinition def;
  def.Kind = 0;
  def.Set(kind0::P1, TObjectSet{4});
  def.Set(kind0::P2, TObjectSet{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  def.Set(kind0::P5, uint8_t{1});
  TDefinitionTotals totals;
  EXPECT_EQ(EvaluateEventDefinition(def, k.View(), nullptr, totals, k.Params(), nullptr), 0);
  def.Set(kind0::P5, uint8_t{0});
  EXPECT_EQ(EvaluateEventDefinition(def, k.View(), nullptr, totals, k.Params(), nullptr), 1);
  EXPECT_EQ(totals.StrengthTotal, 1.0L);
  EXPECT_EQ(totals.ValueSum, 2.0L);  // the house
}

}  // namespace
}  // namespace events
