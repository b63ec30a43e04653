/*
 * Checks how strongly an aspect counts within its orb, how configurations are recognised from
 * those influences, and how coming aspects are timed against the end of a sign. Expected values
 * are worked out by hand from the curve formulas or from simple longitudes. Place builds sparse
 * position arrays for the configuration, aspect-sum and near-longitude tests, while TNextAspect
 * holds two position samples one step apart, with a matching chart, for the search tests. Settings
 * changed through a SettingGuard apply to the test that declares the guard, so the other tests run
 * on the settings already in force.
 */
#include "events/orb_routines.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "astro/checked_math.h"
#include "astro/settings.h"

namespace events {
namespace {

using astro::NoValue;

// Influence values are cosines and exponentials of exact inputs: 1e-12 covers rounding.
constexpr double kTight = 1e-12;

TEST(OrbInfluence, EveryShapeGivesOneAtExactnessAndZeroBeyondTheOrb) {
  for (uint8_t shape = 0; shape <= 5; ++shape) {
    // The shape is streamed as int because a uint8_t would print as a character. Exactness is
    // compared with a tolerance since the curves are computed there, whereas beyond the orb the
    // result must be exactly 0.
    EXPECT_NEAR(OrbInfluence(shape, 4.0, 0.0, 2.7, 0.0), 1.0, kTight) << int(shape);
    EXPECT_EQ(OrbInfluence(shape, 4.0, 0.0, 2.7, 4.0 + 1e-9), 0.0) << int(shape);
    EXPECT_EQ(OrbInfluence(shape, 4.0, 0.0, 2.7, -4.5), 0.0) << int(shape);
  }
  EXPECT_EQ(OrbInfluence(7, 4.0, 0.0, 2.7, 1.0), 0.0);  // unknown shape
}

TEST(OrbInfluence, ShapesAtTheOrbEdgeAndInside) {
  struct Case {
    uint8_t shape;
    double orb, center, param, x, expected;
  };
  // The Gaussian's value at the orb edge, about 0.00068. Renormalising subtracts it and divides by
  // 1 - e, so that the curve still gives 1 at exactness but falls to 0 at the edge.
  const double e = std::exp(-2.7 * 2.7);
  // With d as the distance from the centre, shape 0 is linear, 1 - d/orb: 1 in an orb of 4 gives
  // 0.75. Shape 1 is a raised cosine: 1 in an orb of 3 gives (cos 60° + 1) / 2 = 0.75. Shape 3
  // takes the root of the cosine's size and restores its sign, so 2.5 in an orb of 3 gives about
  // 0.035. Shape 5 stays at 1 up to the edge.
  const Case cases[] = {
      {0, 4.0, 0.0, 2.7, 4.0, 0.0},
      {1, 4.0, 0.0, 2.7, 4.0, 0.0},
      {2, 4.0, 0.0, 2.7, 4.0, 0.0},  // renormalised
      {3, 4.0, 0.0, 2.7, -4.0, 0.0},
      {0, 4.0, 0.0, 2.7, 1.0, 0.75},
      {1, 8.0, 0.0, 2.7, 6.0, (std::cos(M_PI * 0.75) + 1.0) / 2.0},  // 0.14645
      {1, 3.0, 0.0, 2.7, -1.0, 0.75},
      {2, 4.0, 0.0, 2.7, 2.0, (std::exp(-1.35 * 1.35) - e) / (1.0 - e)},
      {3, 3.0, 0.0, 2.7, 1.0, (std::sqrt(0.5) + 1.0) / 2.0},
      {3, 3.0, 0.0, 2.7, 2.5, (-std::sqrt(-std::cos(M_PI * 2.5 / 3.0)) + 1.0) / 2.0},
      {4, 4.0, 0.0, 2.7, 4.0, std::exp(-2.7 * 2.7) * (1.0 - 2.7 * 2.7)},  // below 0 near the edge
      {5, 4.0, 0.0, 2.7, 3.9, 1.0},
      {0, 4.0, 10.0, 2.7, 12.0, 0.5},     // measured from the centre
      {0, 4.0, NoValue, 2.7, -2.0, 0.5},  // no centre
  };
  for (const Case& c : cases)
    EXPECT_NEAR(OrbInfluence(c.shape, c.orb, c.center, c.param, c.x), c.expected, kTight)
        << int(c.shape) << " x " << c.x;
}

TEST(OrbInfluence, GaussianWithoutRenormalisationStopsAboveZero) {
  // The guard must be a named local: a temporary would end with this statement, before the
  // influence below is computed.
  const astro::SettingGuard<uint8_t> plain(astro::OrbCurveRenormalise, 0);
  EXPECT_NEAR(OrbInfluence(2, 4.0, 0.0, 2.7, 4.0), std::exp(-2.7 * 2.7), kTight);
}

TEST(OrbInfluence, AZeroOrbAtExactnessFaults) {
  // Distance 0 is not beyond an orb of 0, so the early zero result does not apply and the curve
  // divides by the orb. AspectSumBetweenSets meets the same fault with an orb of 0 and counts it
  // as 1.
  EXPECT_THROW(OrbInfluence(1, 0.0, 0.0, 2.7, 0.0), astro::TArithmeticFault);
  // A parameter of 0 makes the Gaussian 1 everywhere, so renormalising divides by 1 - 1 = 0. The
  // distance 0.5 lies inside the orb of 1, which is needed to reach that division.
  EXPECT_THROW(OrbInfluence(2, 1.0, 0.0, 0.0, 0.5), astro::TArithmeticFault);  // e = 1
}

TEST(ConfigurationTable, HoldsTheTenConfigurations) {
  // Rows are addressed from 1 to 10 while Angles is indexed from 0. Count leaves out the base
  // vertex: the grand trine has 2, and the fifth angle of row 10, 300, is at Angles[4].
  ASSERT_EQ(ConfigurationTable.size(), 10);
  EXPECT_EQ(ConfigurationTable[1].Name, "GRAND TRINE");
  EXPECT_EQ(ConfigurationTable[1].Count, 2);
  EXPECT_EQ(ConfigurationTable[1].Method, 1);
  EXPECT_EQ(ConfigurationTable[3].Method, 0);
  EXPECT_EQ(ConfigurationTable[6].ShortName, "Finger of God 150-150-6");
  EXPECT_EQ(ConfigurationTable[8].ShortName, "");
  EXPECT_EQ(ConfigurationTable[8].Angles[1], 300.0);
  EXPECT_EQ(ConfigurationTable[10].Count, 5);
  EXPECT_EQ(ConfigurationTable[10].Angles[4], 300.0);
  EXPECT_EQ(ConfigurationTable[9].Angles[4], 0.0);
}

// Positions with the given objects placed, every other object missing.
astro::TObjectArray Place(std::initializer_list<std::pair<int, double>> placed) {
  // Starting from missing values matters: an array of zeros would put the unplaced objects at 0
  // Aries, where they could complete a configuration by accident.
  astro::TObjectArray positions = astro::NoValues<astro::ObjectCount>();
  for (const auto& [obj, lon] : placed) positions[static_cast<std::size_t>(obj)] = lon;
  return positions;
}

TEST(ConfigurationPresent, DecidesByTheOrbInfluenceSum) {
  struct Case {
    const char* what;
    int row;
    astro::TObjectArray positions;
    TObjectSet objects;
    double base, orb;
    bool found;
    long double sum;
  };
  // The sums follow the cosine curve: 131 to 250 is 119 degrees, 1 short of the trine, and gives
  // 0.75 in an orb of 3. With 133 the pair is 3 short, its influence is 0 and nothing is found,
  // although both objects are near their vertices. In the grand square the last step, 180.5 to
  // 270, is 0.5 off in an orb of 1 and gives 0.5; adding the equally inexact step before it would
  // give 1.
  const Case cases[] = {
      // Vertices 130 and 250: each object within 3 degrees, the pair 1 degree from the trine.
      {"grand trine", 1, Place({{2, 131.0}, {3, 250.0}}), {2, 3}, 10.0, 3.0, true, 0.75L},
      {"pair at the orb edge", 1, Place({{2, 133.0}, {3, 250.0}}), {2, 3}, 10.0, 3.0, false, 0.0L},
      {"object outside the set", 1, Place({{2, 131.0}, {3, 250.0}}), {2}, 10.0, 3.0, false, 0.0L},
      // One object near both vertices never takes both.
      {"single object", 1, Place({{2, 190.0}}), {2}, 10.0, 60.0, false, 0.0L},
      {"60-60-120 never", 8, Place({{2, 70.0}, {3, 310.0}}), {2, 3}, 10.0, 3.0, false, 0.0L},
      {"T square", 5, Place({{2, 100.0}, {3, 280.0}}), {2, 3}, 10.0, 1.0, true, 1.0L},
      // The chain reports the sum of its last step.
      {"grand square", 2, Place({{2, 90.0}, {3, 180.5}, {4, 270.0}}), {2, 3, 4}, 0.0, 1.0, true,
       (std::cos(M_PI * 0.5L) + 1.0L) / 2.0L},
      {"grand square missing a vertex", 2, Place({{2, 90.0}, {3, 180.0}}), {2, 3}, 0.0, 1.0, false, 0.0L},
      {"grand sextile", 10, Place({{2, 60.0}, {3, 120.0}, {4, 180.0}, {5, 240.0}, {6, 300.0}}), {2, 3, 4, 5, 6}, 0.0,
       1.0, true, 1.0L},
      {"grand quintile missing a vertex", 9, Place({{2, 72.0}, {3, 144.0}, {4, 216.0}}), {2, 3, 4}, 0.0, 1.0, false,
       0.0L},
      // Method 0 with two further vertices: the mirror image alone suffices, and with both the
      // two sums add up.
      {"120-60-180 mirror only", 7, Place({{2, 310.0}, {3, 130.0}}), {2, 3}, 10.0, 1.0, true, 1.0L},
      {"120-60-180 forward", 7, Place({{2, 70.0}, {3, 250.0}}), {2, 3}, 10.0, 1.0, true, 1.0L},
      {"120-60-180 both", 7, Place({{2, 70.0}, {3, 250.0}, {4, 310.0}, {5, 130.0}}), {2, 3, 4, 5}, 10.0, 1.0, true,
       2.0L},
      {"mystic rectangle", 3, Place({{2, 60.0}, {3, 180.0}, {4, 240.0}}), {2, 3, 4}, 0.0, 1.0, true, 1.0L},
      {"mystic rectangle mirrored", 3, Place({{2, 300.0}, {3, 180.0}, {4, 120.0}}), {2, 3, 4}, 0.0, 1.0, true, 1.0L},
  };
  for (const Case& c : cases) {
    // The start value of -1 is no possible result in these cases, so a call that left the sum
    // unset would fail the check, including the cases where nothing is found.
    long double sum = -1.0L;
    EXPECT_EQ(ConfigurationPresent(ConfigurationTable[c.row], c.positions, c.objects, c.base, c.orb, sum), c.found)
        << c.what;
    EXPECT_NEAR(static_cast<double>(sum), static_cast<double>(c.sum), kTight) << c.what;
  }
}

TEST(ConfigurationPresent, AnUnknownMethodFindsNothing) {
  TConfigurationDef def = ConfigurationTable[5];
  // Only the method differs from the T square case above, which finds a sum of 1 with the same
  // positions, base and orb.
  def.Method = 2;
  long double sum = -1.0L;
  EXPECT_FALSE(ConfigurationPresent(def, Place({{2, 100.0}, {3, 280.0}}), {2, 3}, 10.0, 1.0, sum));
  EXPECT_EQ(sum, 0.0L);
}

TEST(AspectSumBetweenSets, CountsOrderedPairsAndAFaultAsOne) {
  const astro::TObjectArray positions = Place({{0, 10.0}, {1, 100.0}, {2, 190.0}});
  const TObjectSet all{0, 1, 2};
  long double sum = 0.0L;
  // Both sets hold the same three objects, so a pair counts once in each direction. Objects 0 and
  // 2 are 180 degrees apart and add nothing to a search for 90.
  AspectSumBetweenSets({positions, all, 1.0}, all, all, 90.0, sum);
  EXPECT_NEAR(static_cast<double>(sum), 4.0, kTight);  // (0,1) (1,0) (1,2) (2,1)
  sum = 0.0L;
  // A separation is at most 180 degrees, so an aspect of 270 cannot be matched by the pairs that
  // are 90 apart.
  AspectSumBetweenSets({positions, all, 1.0}, all, all, 270.0, sum);  // not folded: never
  EXPECT_EQ(sum, 0.0L);
  sum = 0.0L;
  AspectSumBetweenSets({positions, all, 0.0}, {0}, {1}, 90.0, sum);  // orb 0 at exactness
  EXPECT_EQ(sum, 1.0L);
}

TEST(AspectSumBetweenSets, TheOrbEdgeCounts) {
  // With the flat curve a pair exactly at the orb edge adds its full influence.
  const astro::SettingGuard<uint8_t> flat(astro::OrbCurveShape, 5);
  // The pair is 93 degrees apart, exactly 3 from the square. The cosine curve would give 0 here
  // and hide whether the edge is inside the orb; the flat curve makes the difference visible as 1
  // or 0.
  const astro::TObjectArray positions = Place({{0, 10.0}, {1, 103.0}});
  long double sum = 0.0L;
  AspectSumBetweenSets({positions, {0, 1}, 3.0}, {0}, {1}, 90.0, sum);
  EXPECT_EQ(sum, 1.0L);
}

TEST(ObjectsNearLongitude, IncludesTheOrbEdgeAndSkipsMissingObjects) {
  // Object 0 is 3 degrees from 0 across the end of the circle, object 1 is 3 degrees on the other
  // side, and object 2 is half a degree too far. Object 3 is in the searched set but has no
  // position.
  const astro::TObjectArray positions = Place({{0, 357.0}, {1, 3.0}, {2, 3.5}});
  const TObjectSet near = ObjectsNearLongitude({positions, {0, 1, 2, 3}, 3.0}, 0.0);
  EXPECT_EQ(near, (TObjectSet{0, 1}));
}

TEST(AspectPerfectsInSign, NeedsExactnessAheadWithinTheSign) {
  struct Case {
    const char* what;
    double m1, m2, p1, p2;
    bool expected;
  };
  // The first pair is the moving body at two samples, the second the point it should reach. From
  // 29.5 at 0.15 per step the body enters the next sign at 30 before it can meet 30.2. In the last
  // two rows the lines do meet within the step, but the point starts at a lower degree of its sign
  // than the body, and that alone gives false.
  const Case cases[] = {
      {"closing gap", 10.0, 11.0, 15.0, 15.0, true},
      {"exact at the first sample", 10.0, 11.0, 10.0, 10.0, true},
      {"gap above 30", 10.0, 11.0, 40.5, 40.5, false},
      {"separating", 10.0, 11.0, 9.0, 9.0, false},
      {"exact only after the sign change", 29.5, 29.65, 30.2, 30.2, false},
      // The point comes back to meet the body within its sign, from 0.5 of the next sign.
      {"point in the next sign", 29.9, 29.95, 30.5, 29.9, false},
      {"point's degree behind the body's", 10.0, 10.1, 5.0, 10.2, false},
  };
  for (const Case& c : cases) EXPECT_EQ(AspectPerfectsInSign(c.m1, c.m2, c.p1, c.p2), c.expected) << c.what;
}

TEST(MakesAspectBeforeSignChange, TriesTheRowsOnBothSides) {
  struct Case {
    const char* what;
    TObjectSet aspects;
    double m1, m2, o1, o2;
    bool expected;
  };
  // An aspect is tried on both sides of the object: a trine to 250.3 is exact at 250.3 + 120 - 360
  // = 10.3, which the body reaches from 10 in two steps of 0.15. For 270.2 the exact place is
  // 30.2, past the sign's end. A body that leaves its sign within one step, 10 to 41, gives true
  // even with no aspects enabled.
  const Case cases[] = {
      {"no rows", {}, 10.0, 10.15, 15.0, 15.0, false},
      {"no rows, fast body", {}, 10.0, 41.0, 15.0, 15.0, true},
      {"conjunction", {1}, 10.0, 10.15, 15.0, 15.0, true},
      {"opposition", {5}, 10.0, 10.15, 195.0, 195.0, true},
      {"trine, other side", {4}, 10.0, 10.15, 250.3, 250.3, true},
      {"trine after the sign change", {4}, 29.5, 29.65, 270.2, 270.2, false},
      {"antiscion never", {19}, 10.0, 10.15, 170.5, 170.5, false},
      {"conjunction not enabled", {2, 3, 4, 5}, 10.0, 10.15, 15.0, 15.0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MakesAspectBeforeSignChange(c.aspects, c.m1, c.m2, c.o1, c.o2), c.expected) << c.what;
}

TEST(TimeToExactAspect, CountsStepsAndWrapsSeparatingAspects) {
  struct Case {
    const char* what;
    double p1, p2, m1, m2, expected;
  };
  // The time is the gap at the first sample divided by how much it shrinks per step: 100 - 95 = 5,
  // then 4, gives 5 steps. A gap of -1 is taken as 359, so a separating aspect waits for the next
  // meeting. A gap that does not change gives 0 instead of a division by zero.
  const Case cases[] = {
      {"applying", 100.0, 100.0, 95.0, 96.0, 5.0},
      {"across 0 degrees", 2.0, 2.0, 359.0, 0.0, 3.0},
      {"separating: one relative cycle", 100.0, 100.0, 101.0, 102.0, 359.0},
      {"gap unchanged", 100.0, 101.0, 95.0, 96.0, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(TimeToExactAspect(c.p1, c.p2, c.m1, c.m2), c.expected, 1e-9) << c.what;
  EXPECT_EQ(TimeToExactAspect(100.0, 100.0, NoValue, 96.0), NoValue);
}

TEST(SameSeparationSide, HoldsForConjunctionOppositionAndOneSide) {
  // Here the differences are 90 and -90, so the side changes, yet rows 1 and 5 accept it. Other
  // rows compare signs: -89.9 and 89.9 in row 3 have a negative product and fail.
  EXPECT_TRUE(SameSeparationSide(1, 100.0, 10.0, 100.0, 190.0));
  EXPECT_TRUE(SameSeparationSide(5, 100.0, 10.0, 100.0, 190.0));
  EXPECT_TRUE(SameSeparationSide(3, 100.0, 190.2, 100.5, 190.3));
  EXPECT_FALSE(SameSeparationSide(3, 10.1, 100.0, 189.9, 100.0));
  EXPECT_TRUE(SameSeparationSide(3, 100.0, 100.0, 100.0, 190.0));  // product 0
}

// The Moon from 10 to 10.5 degrees per step: 40 steps to the sign change.
struct TNextAspect {
  astro::TObjectArray Now = astro::NoValues<astro::ObjectCount>();
  astro::TObjectArray Next = astro::NoValues<astro::ObjectCount>();
  astro::TChartData Chart;
  TCompactChart Compact;
  TCondition Cond;
  TNextAspect() {
    ClearCompactChart(Compact);
    Set(astro::ObjMoon, 10.0, 10.5);
  }
  // Keeps the chart's longitude equal to the current sample, since conditions are judged with the
  // chart while times come from Now and Next.
  void Set(int obj, double now, double next) {
    Now[static_cast<std::size_t>(obj)] = now;
    Next[static_cast<std::size_t>(obj)] = next;
    Chart.Lon[static_cast<std::size_t>(obj)] = now;
  }
  struct Found {
    bool Result;
    int Object, Aspect;
  };
  Found Run(uint8_t selectMode, const TObjectSet& targets, const TObjectSet& aspects = {1, 2, 3, 4, 5}) {
    // 99 is outside both the scanned objects and the aspect rows, so an output left unwritten
    // cannot pass for a selection.
    uint8_t object = 99, aspect = 99;
    const TObjectSet scan{0, 2, 3, 4, 5, 6, 7, 8, 9};
    const bool result = FindNextAspect(Now, Next, selectMode, scan, aspects, targets, {1, 2, 3, 4, 5}, 0, Cond, Chart,
                                       Chart, Compact, Compact, object, aspect);
    return {result, object, aspect};
  }
};

TEST(FindNextAspect, SelectsTheEarliestTheLatestOrTheFirstThatPasses) {
  TNextAspect s;
  s.Set(0, 20.0, 20.0);  // conjunction after 20 steps
  s.Set(6, 85.0, 85.0);  // sextile (85 - 60) after 30 steps
  s.Set(5, 35.0, 35.0);  // conjunction after 50 steps: beyond the sign change
  struct Case {
    uint8_t mode;
    TObjectSet targets;
    bool result;
    int object, aspect;
  };
  // Modes 0 and 1 choose by time first and test the target afterwards, so a wrong target gives
  // false while the outputs still name the chosen candidate. Mode 2 goes on past object 0 until a
  // target matches; with target 5, which is no candidate, it ends false with object 6, the last
  // one tried, in the outputs.
  const Case cases[] = {
      {0, {0, 6}, true, 0, 1},  {0, {6}, false, 0, 1}, {1, {0, 6}, true, 6, 2},
      {1, {0}, false, 6, 2},    {2, {6}, true, 6, 2},  {2, {5}, false, 6, 2},
  };
  for (const Case& c : cases) {
    const auto found = s.Run(c.mode, c.targets);
    EXPECT_EQ(found.Result, c.result) << int(c.mode);
    EXPECT_EQ(found.Object, c.object) << int(c.mode);
    EXPECT_EQ(found.Aspect, c.aspect) << int(c.mode);
  }
  EXPECT_FALSE(s.Run(3, {0, 6}).Result);
}

TEST(FindNextAspect, EqualTimesKeepTheOrderOfTheScan) {
  // Both exact after 20 steps: the lower object index comes first, whatever the row.
  TNextAspect s;
  s.Set(0, 20.0, 20.0);  // conjunction
  s.Set(2, 80.0, 80.0);  // sextile at 80 - 60
  auto found = s.Run(0, {0, 2});
  EXPECT_TRUE(found.Result);
  EXPECT_EQ(found.Object, 0);
  EXPECT_EQ(found.Aspect, 1);

  // Exchanging the two positions gives object 0 the sextile. It still wins over the conjunction of
  // object 2, which shows that the tie is not broken by aspect row.
  TNextAspect swapped;
  swapped.Set(0, 80.0, 80.0);
  swapped.Set(2, 20.0, 20.0);
  found = swapped.Run(0, {0, 2});
  EXPECT_EQ(found.Object, 0);
  EXPECT_EQ(found.Aspect, 2);
}

TEST(FindNextAspect, AConditionFiltersTheCandidates) {
  TNextAspect s;
  s.Set(0, 20.0, 20.0);  // in Aries
  s.Set(6, 85.0, 85.0);  // in Gemini
  s.Cond.SignSet.Include(3);
  const auto found = s.Run(2, {0, 6});
  EXPECT_TRUE(found.Result);
  EXPECT_EQ(found.Object, 6);
  // Mode 0 picks the Sun as the earliest candidate and then fails it on the sign condition; it
  // does not fall back to object 6, which would pass.
  EXPECT_FALSE(s.Run(0, {0, 6}).Result);
}

TEST(FindNextAspect, FindsNothingWithoutMoonParallelsOrCandidates) {
  TNextAspect s;
  s.Set(0, 20.0, 20.0);
  EXPECT_FALSE(s.Run(0, {0}, {22, 23}).Result);
  TNextAspect far;
  far.Set(0, 35.0, 35.0);
  EXPECT_FALSE(far.Run(0, {0}).Result);
  TNextAspect noMoon;
  noMoon.Set(0, 20.0, 20.0);
  // Only the current sample loses the Moon; its next sample and chart longitude remain, so the
  // missing first value alone must stop the search.
  noMoon.Now[astro::ObjMoon] = NoValue;
  EXPECT_FALSE(noMoon.Run(0, {0}).Result);
}

}  // namespace
}  // namespace events
