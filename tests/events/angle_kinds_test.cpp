/*
 * Checks the evaluators of nine event kinds, most of them angle aspects between objects, against
 * small hand-built skies. For each kind a builder makes a valid definition, a test fills the
 * positions of a TFixture and changes a field or two, and RunArm runs the evaluator and hands back
 * the result flag with a copy of the outputs. The chart samples stand for successive moments, and
 * much depends on which pair an evaluator reads: sample 2 is the moment T itself, so a crossing
 * between samples 1 and 2 lies before it and one between 2 and 3 after it. Expected strengths come
 * from RaisedCosine or from round numbers worked out by hand. Tests that expect no occurrence
 * mostly start from a sky that would otherwise match, so the changed field or position is what
 * decides.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "astro/angles.h"
#include "astro/real6.h"
#include "astro/settings.h"
#include "astro/swiss_backend.h"
#include "events/orb_routines.h"
#include "events/kind_angle_approach.h"
#include "events/kind_angle_pair.h"
#include "events/kind_combined_angle.h"
#include "events/kind_composite_angle.h"
#include "events/kind_configurations.h"
#include "events/kind_midpoint_angle.h"
#include "tests/support/eval_fixture.h"

namespace events {
namespace {

using astro::NoValue;
using astro::ObjectCount;

// Orb-curve values of exact inputs: 1e-12 covers rounding. Values widened from Real6 (39-bit
// fractions) of angles below 360: 1e-9.
constexpr double kTight = 1e-12;
constexpr double kReal6 = 1e-9;

// Falls from 1 at an exact aspect through 0.5 at half the orb to 0 at the edge. It has no cut-off
// of its own: beyond the orb the cosine rises again, so callers pass deviations within the orb.
double RaisedCosine(double x, double orb) { return (std::cos(M_PI * x / orb) + 1.0) / 2.0; }

// The shared samples, the chart samples at T - 15 min, T, T + 15 min, T + 30 min; no second date
// unless UseCompact.
struct TFixture : testkit::TEvalFixture {
  // Step is in days (1/96 day is 15 minutes), while T is in the unit that astro::OneDay converts
  // days to. The second date is switched off twice over, by the unset D1 and by NoCompact, and
  // UseCompact has to undo both.
  TFixture() {
    params.T = 0.9;
    params.Step = 1.0 / 96.0;
    params.CompactStep = 1.0;
    params.D1 = NoValue;
    params.NoCompact = 1;
  }

  // Sets both halves of the switch. The compact samples still have to be filled separately with
  // CompactLon or by hand.
  void UseCompact() {
    params.D1 = 0.91;
    params.NoCompact = 0;
  }
  // An array of the chart samples at samples 1, 2, 3 (sample 4 as sample 3).
  template <std::size_t N>
  void Chart(std::array<double, N> astro::TChartData::*field, int obj, double v1, double v2, double v3) {
    // Sample 4 repeats sample 3, so a test states three values and an object stands still over the
    // last interval. Taking the field as a member pointer lets the same code fill longitudes,
    // latitudes, declinations and heliocentric longitudes.
    const double v[] = {v1, v2, v3, v3};
    for (std::size_t k = 0; k < 4; ++k) (charts[k].*field)[static_cast<std::size_t>(obj)] = v[k];
  }
  void Lon(int obj, double v1, double v2, double v3) { Chart(&astro::TChartData::Lon, obj, v1, v2, v3); }
  void Lon(int obj, double v) { Lon(obj, v, v, v); }
  // Compact samples hold Real6 numbers, so a value such as 190.2 is rounded here and reads back
  // slightly different. Expectations built on it need a wider tolerance than kTight.
  void CompactLon(int obj, double v1, double v2, double v3) {
    const double v[] = {v1, v2, v3, v3};
    for (std::size_t k = 0; k < 4; ++k) compacts[k].Lon[static_cast<std::size_t>(obj)] = astro::NarrowReal6(v[k]);
  }
};

struct TRun {
  bool Occurs = false;
  TEvalOutputs Out;
};

// Runs an arm with the outputs reset as the evaluator frame resets them; an arithmetic fault
// reaches the test.
TRun RunArm(TFixture& fx, TEvaluatorArm arm, const TSingleEvent& event) {
  TRun run;
  run.Occurs = fx.RunUnguarded(arm, event);
  // The outputs belong to the fixture, so they are copied into the run. A test can then run a
  // second event on the same fixture and still hold the first result.
  run.Out = fx.out;
  return run;
}

// The moment two thirds of the chart step after T.
double TwoThirdsOfTheStep(const TFixture& fx) { return fx.params.T + fx.params.Step * astro::OneDay * 2.0 / 3.0; }

// --- Kind 2 ---

TSingleEvent AspectPair(uint8_t row, double orb) {
  // A definition in which the Moon aspects the Sun. AspectNo picks the row of the aspect table:
  // the tests use 1 as conjunction, 3 as square and 5 as opposition. A6 is the orb and A9 the
  // harmonic, where 1 leaves the positions as they are.
  TSingleEvent e = TSingleEvent::OfKind(2);
  auto& f = e.As<2>();
  f.Obj = astro::ObjSun;
  f.Obj2 = astro::ObjMoon;
  f.AspectNo = row;
  f.A6 = orb;
  f.A9 = 1;
  return e;
}

// A5 has two roles: in the definition it is the wanted phase, in the output the phase found. The
// codes differ, since wanted 3 is answered by phase 2 for a separating aspect. With wanted 0 the
// phase reads 0 even while the deviation shrinks from 0.3 to 0.2.
TEST(AspectPairKind, WithinOrbStrengthValueAndPhase) {
  // The Sun at 100, the Moon d degrees short of the square at 190 (deviation +d).
  struct Case {
    const char* what;
    double orb, d1, d2;
    uint8_t wanted;
    bool occurs;
    double strength, value;
    uint8_t phase;
  };
  // Two rules show in the rows. With orb 8 both samples must lie inside, so 9 then 6 fails. With
  // orb 1 the smaller deviation counts, and a change of sign between the samples, 0.3 to -0.2,
  // counts as exact with value 0 and strength 1.
  const Case cases[] = {
      {"wide orb", 8.0, 6.0, 6.0, 0, true, RaisedCosine(6.0, 8.0), 6.0, 0},
      {"exact between the samples", 1.0, 0.3, -0.2, 0, true, 1.0, 0.0, 0},
      {"small orb decides", 1.0, 0.3, 0.2, 0, true, RaisedCosine(0.2, 1.0), 0.2, 0},
      {"outside the small orb", 1.0, 3.0, 3.0, 0, false, 0.0, 0.0, 0},
      {"only at sample 2", 8.0, 9.0, 6.0, 0, false, 0.0, 0.0, 0},
      {"applying not wanted", 8.0, 7.0, 6.0, 2, false, RaisedCosine(6.0, 8.0), 6.0, 0},
      {"applying wanted", 8.0, 7.0, 6.0, 1, true, RaisedCosine(6.0, 8.0), 6.0, 1},
      {"separating wanted", 8.0, 6.0, 7.0, 3, true, RaisedCosine(7.0, 8.0), 7.0, 2},
  };
  for (const Case& c : cases) {
    TFixture fx;
    fx.Lon(astro::ObjSun, 100.0);
    // Sample 3 always stands exactly on the square. The row with deviation 3 and orb 1 must still
    // fail, which shows that the test at the moment does not look ahead to sample 3.
    fx.Lon(astro::ObjMoon, 190.0 - c.d1, 190.0 - c.d2, 190.0);
    TSingleEvent e = AspectPair(3, c.orb);
    e.As<2>().A5 = c.wanted;
    const TRun run = RunArm(fx, EvaluateAspectPair, e);
    EXPECT_EQ(run.Occurs, c.occurs) << c.what;
    // Rows that do not occur may still list a strength and value, as "applying not wanted" does,
    // but those are not compared.
    if (!c.occurs) continue;
    EXPECT_NEAR(static_cast<double>(run.Out.Strength), c.strength, 1e-9) << c.what;
    EXPECT_NEAR(static_cast<double>(run.Out.Value), c.value, 1e-9) << c.what;
    EXPECT_EQ(run.Out.Output.As<2>().A5, c.phase) << c.what;
    EXPECT_EQ(run.Out.Output.As<2>().AspectNo, 3) << c.what;
  }
}

// Six degrees off with an orb of 8 is three quarters of the half turn: cos(135 degrees) is
// -0.70711, and (1 - 0.70711) / 2 gives 0.14645. The literal checks the formula without going
// through RaisedCosine.
TEST(AspectPairKind, WideOrbStrengthIsTheRaisedCosine) {
  TFixture fx;
  fx.Lon(astro::ObjSun, 100.0);
  fx.Lon(astro::ObjMoon, 184.0);
  const TRun run = RunArm(fx, EvaluateAspectPair, AspectPair(3, 8.0));
  ASSERT_TRUE(run.Occurs);
  EXPECT_NEAR(static_cast<double>(run.Out.Strength), 0.14645, 5e-6);  // the printed digits
}

// Harmonic 2 doubles both longitudes: 10 becomes 20 and 190 becomes 380, which is 20 again. In
// harmonic 1 the same pair is 180 degrees apart and the conjunction row has to reject it.
TEST(AspectPairKind, HarmonicTwoMakesOppositePointsConjunct) {
  TFixture fx;
  fx.Lon(astro::ObjSun, 10.0);
  fx.Lon(astro::ObjMoon, 190.0);
  TSingleEvent e = AspectPair(1, 1.0);
  EXPECT_FALSE(RunArm(fx, EvaluateAspectPair, e).Occurs);
  e.As<2>().A9 = 2;
  const TRun run = RunArm(fx, EvaluateAspectPair, e);
  ASSERT_TRUE(run.Occurs);
  EXPECT_NEAR(static_cast<double>(run.Out.Strength), 1.0, kTight);
  EXPECT_NEAR(static_cast<double>(run.Out.Value), 0.0, kTight);
}

// The last row guards against a false crossing. With the Sun at 100 the square points are 10 and
// 190; the Moon goes from 0.1 past the first to 0.1 short of the second, so neither point is
// passed although the deviations are small at both ends.
TEST(AspectPairKind, ExactAfterTheMomentOnOneSideOnly) {
  struct Case {
    const char* what;
    double moon2, moon3;
    bool occurs;
  };
  const Case cases[] = {
      {"deviation +0.2 then -0.1", 189.8, 190.1, true},
      {"no sign change", 189.8, 189.9, false},
      {"waxing to waning square", 10.1, 189.9, false},
  };
  for (const Case& c : cases) {
    TFixture fx;
    // The moment is checked below, so its calculation is requested here. Samples 1 and 2 are
    // equal, which leaves the interval after T as the sole place for a crossing.
    fx.params.ComputeMoment = 1;
    fx.Lon(astro::ObjSun, 100.0);
    fx.Lon(astro::ObjMoon, c.moon2, c.moon2, c.moon3);
    TSingleEvent e = AspectPair(3, 1.0);
    e.Flag = 1;
    const TRun run = RunArm(fx, EvaluateAspectPair, e);
    EXPECT_EQ(run.Occurs, c.occurs) << c.what;
    if (!c.occurs) continue;
    EXPECT_EQ(run.Out.Strength, 1.0L);
    EXPECT_NEAR(run.Out.Output.Moment, TwoThirdsOfTheStep(fx), 1e-12);
  }
}

TEST(AspectPairKind, ChartObjectBesideACompactOneKeepsItsBirthValue) {
  // The Sun moves from 100 to 100.4 across the Moon's square point at 190.2: exact between
  // samples 2 and 3 when both come from the charts, not when the Moon comes from the compact
  // samples (the Sun then stays at its ChartAt value).
  for (const bool compactMoon : {false, true}) {
    TFixture fx;
    fx.UseCompact();
    fx.Lon(astro::ObjSun, 99.6, 100.0, 100.4);
    fx.Lon(astro::ObjMoon, 190.2);
    // The Moon has the same position in both sources, so the outcome depends on whether the Sun is
    // allowed to move. Its square to 190.2 is exact at 100.2, halfway between samples 2 and 3.
    fx.CompactLon(astro::ObjMoon, 190.2, 190.2, 190.2);
    TSingleEvent e = AspectPair(3, 1.0);
    e.Flag = 1;
    e.As<2>().A3 = compactMoon ? 1 : 0;
    EXPECT_EQ(RunArm(fx, EvaluateAspectPair, e).Occurs, !compactMoon) << compactMoon;
  }
}

// A8 set to 0 accepts either side. A Moon 90 degrees ahead of the Sun, 100 to 190, passes for side
// 2 and fails for side 1, and a conjunction with the Moon 0.5 ahead also counts as side 2.
TEST(AspectPairKind, SideOfTheSecondObject) {
  struct Case {
    uint8_t row;
    double sun, moon;
    uint8_t side;
    bool occurs;
  };
  const Case cases[] = {
      {19, 90.0, 90.0, 0, true},  {19, 90.0, 90.0, 1, true},   {19, 90.0, 90.0, 2, false},
      {3, 100.0, 190.0, 2, true}, {3, 100.0, 190.0, 1, false}, {1, 100.0, 100.5, 2, true},
  };
  for (const Case& c : cases) {
    TFixture fx;
    fx.Lon(astro::ObjSun, c.sun);
    fx.Lon(astro::ObjMoon, c.moon);
    TSingleEvent e = AspectPair(c.row, 1.0);
    e.As<2>().A8 = c.side;
    EXPECT_EQ(RunArm(fx, EvaluateAspectPair, e).Occurs, c.occurs) << int(c.row) << " side " << int(c.side);
  }
}

TEST(AspectPairKind, SphereModeDecidesConjunctionAndOppositionAlone) {
  struct Case {
    const char* what;
    uint8_t row, flag;
    double moon1, moon2, moon3, moonLat;
    bool occurs;
    double value;
  };
  // The 50 sample points lie 6/49 apart from -3 to +3, so none falls on zero and the nearest two
  // are at -3/49 and +3/49. The Moon's 300 at sample 1 is far from the aspect, so the match must
  // come from samples 2 and 3. The third row repeats that sky with Flag 1, where longitudes alone
  // would show a crossing, and must still fail.
  const Case cases[] = {
      // The longitude difference runs from -3 to +3: the closest of 50 steps is 3/49.
      {"conjunction on the sphere", 1, 0, 300.0, 97.0, 103.0, 0.0, true, 3.0 / 49.0},
      {"conjunct in longitude, 5 degrees apart", 1, 0, 100.0, 100.0, 100.0, 5.0, false, 0.0},
      {"exactness test", 1, 1, 300.0, 97.0, 103.0, 0.0, false, 0.0},
      {"opposition on the sphere", 5, 0, 280.0, 280.0, 280.0, 0.0, true, 0.0},
  };
  for (const Case& c : cases) {
    TFixture fx;
    fx.Lon(astro::ObjSun, 100.0);
    fx.Chart(&astro::TChartData::Lat, astro::ObjSun, 0.0, 0.0, 0.0);
    fx.Lon(astro::ObjMoon, c.moon1, c.moon2, c.moon3);
    fx.Chart(&astro::TChartData::Lat, astro::ObjMoon, c.moonLat, c.moonLat, c.moonLat);
    TSingleEvent e = AspectPair(c.row, 0.5);
    e.Flag = c.flag;
    // V7 set to 3 selects the distance on the sphere. It makes latitude count: 5 degrees of
    // latitude put the pair outside the 0.5 orb even when the longitudes agree.
    e.As<2>().V7 = 3;
    const TRun run = RunArm(fx, EvaluateAspectPair, e);
    EXPECT_EQ(run.Occurs, c.occurs) << c.what;
    if (!c.occurs) continue;
    // The closest approach is a cosine-based distance of the interpolated differences.
    EXPECT_NEAR(static_cast<double>(run.Out.Value), c.value, 1e-6) << c.what;
    // An angle taken back from its cosine loses about half its digits near 0 and 180 degrees,
    // where the cosine is flat. The tolerance is therefore 1e-6 here and not the 1e-9 used for
    // longitudes.
    EXPECT_NEAR(static_cast<double>(run.Out.Strength), RaisedCosine(c.value, 0.5), 1e-6) << c.what;
    EXPECT_EQ(run.Out.Output.As<2>().AspectNo, c.row);
  }
  // The same conjunction in longitude alone occurs.
  TFixture fx;
  fx.Lon(astro::ObjSun, 100.0);
  fx.Lon(astro::ObjMoon, 100.0);
  EXPECT_TRUE(RunArm(fx, EvaluateAspectPair, AspectPair(1, 0.5)).Occurs);
}

// The sky is an exact square that would occur with the unchanged definition, so each variant fails
// because of its single altered field. A code outside its range has to end in no occurrence and
// not in some default.
TEST(AspectPairKind, OutOfRangeDefinitionsNeverOccur) {
  TFixture fx;
  fx.Lon(astro::ObjSun, 100.0);
  fx.Lon(astro::ObjMoon, 190.0);
  for (int variant = 0; variant < 4; ++variant) {
    TSingleEvent e = AspectPair(3, 1.0);
    if (variant == 0) e.Flag = 2;
    if (variant == 1) e.As<2>().Mode = 2;
    if (variant == 2) e.As<2>().V7 = 9;
    if (variant == 3) e.As<2>().A3 = 1;  // compact samples without a second date
    EXPECT_FALSE(RunArm(fx, EvaluateAspectPair, e).Occurs) << variant;
  }
}

// --- Kind 3 ---

TSingleEvent MidpointAspect(uint8_t row) {
  // Obj and Obj2 form the midpoint and Obj3 is the object that aspects it. M6 is the orb and M8
  // the harmonic.
  TSingleEvent e = TSingleEvent::OfKind(3);
  auto& f = e.As<3>();
  f.Obj = astro::ObjSun;
  f.Obj2 = astro::ObjMercury;
  f.Obj3 = astro::ObjVenus;
  f.AspectNo = row;
  f.M6 = 1.0;
  f.M8 = 1;
  return e;
}

TEST(MidpointAspectKind, WithinOrbOfTheNearerMidpoint) {
  struct Case {
    const char* what;
    double a, b, c1, c2;
    bool occurs;
    double value, strength;
  };
  // The value is midpoint minus object, so the object at 0.5 against the midpoint 0 gives -0.5,
  // and half of the orb 1 gives strength 0.5. The midpoint is taken on the shorter arc, so 180
  // does not count for 350 and 10. In the last row 31.5 is 1.5 away at sample 1, and both samples
  // must be inside.
  const Case cases[] = {
      {"on the midpoint", 10.0, 50.0, 30.0, 30.0, true, 0.0, 1.0},
      {"midpoint of 350 and 10 is 0", 350.0, 10.0, 0.5, 0.5, true, -0.5, 0.5},
      {"not the far midpoint", 350.0, 10.0, 180.0, 180.0, false, 0.0, 0.0},
      {"only at sample 2", 10.0, 50.0, 31.5, 30.0, false, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    TFixture fx;
    fx.Lon(astro::ObjSun, c.a);
    fx.Lon(astro::ObjMercury, c.b);
    fx.Lon(astro::ObjVenus, c.c1, c.c2, c.c2);
    const TRun run = RunArm(fx, EvaluateMidpointAspect, MidpointAspect(1));
    EXPECT_EQ(run.Occurs, c.occurs) << c.what;
    if (!c.occurs) continue;
    EXPECT_NEAR(static_cast<double>(run.Out.Value), c.value, kTight) << c.what;
    EXPECT_NEAR(static_cast<double>(run.Out.Strength), c.strength, kTight) << c.what;
    EXPECT_EQ(run.Out.Output.As<3>().AspectNo, 1);
  }
}

TEST(MidpointAspectKind, HarmonicOfTheMidpointOrOfThePositions) {
  // Midpoint of 10 and 200 is 285 (taken twice: 210); the positions doubled (20, 40) have 30.
  struct Case {
    uint8_t mode;
    double third;
    bool occurs;
  };
  // In mode 1 the midpoint itself is doubled, 285 to 210, which an object at 105 meets because it
  // doubles to 210 too. In mode 0 the positions are doubled first, giving midpoint 30, which 15
  // meets. Each third object fails in the other mode, so a mix-up of the modes shows.
  const Case cases[] = {{1, 105.0, true}, {1, 15.0, false}, {0, 15.0, true}, {0, 105.0, false}};
  for (const Case& c : cases) {
    const astro::SettingGuard<uint8_t> mode(astro::MidpointHarmonicMode, c.mode);
    TFixture fx;
    fx.Lon(astro::ObjSun, 10.0);
    fx.Lon(astro::ObjMercury, 200.0);
    fx.Lon(astro::ObjVenus, c.third);
    TSingleEvent e = MidpointAspect(1);
    e.As<3>().M8 = 2;
    EXPECT_EQ(RunArm(fx, EvaluateMidpointAspect, e).Occurs, c.occurs) << int(c.mode) << " " << c.third;
  }
  // Harmonic 2 of the midpoint 30 of 10 and 50 is 60, where the third object at 30 stands.
  TFixture fx;
  // The two modes agree on this sky: doubling the midpoint 30 gives 60, and the midpoint of the
  // doubled 20 and 100 is 60 as well. The check therefore needs no particular setting.
  fx.Lon(astro::ObjSun, 10.0);
  fx.Lon(astro::ObjMercury, 50.0);
  fx.Lon(astro::ObjVenus, 30.0);
  TSingleEvent e = MidpointAspect(1);
  e.As<3>().M8 = 2;
  EXPECT_TRUE(RunArm(fx, EvaluateMidpointAspect, e).Occurs);
}

TEST(MidpointAspectKind, DeclinationsAreReducedLikeAngles) {
  TFixture fx;
  for (const int obj : {astro::ObjSun, astro::ObjMercury, astro::ObjVenus})
    fx.Chart(&astro::TChartData::Decl, obj, -10.0, -10.0, -10.0);
  TSingleEvent e = MidpointAspect(1);
  // M7 set to 5 makes the arm read declinations. No longitudes are written in this fixture, so the
  // match has to come from the declinations.
  e.As<3>().M7 = 5;
  const TRun run = RunArm(fx, EvaluateMidpointAspect, e);
  EXPECT_TRUE(run.Occurs);
  EXPECT_NEAR(static_cast<double>(run.Out.Value), 0.0, kTight);
}

TEST(MidpointAspectKind, ConjunctionWithAMidpointObjectNeverOccurs) {
  TFixture fx;
  fx.Lon(astro::ObjSun, 10.0);
  fx.Lon(astro::ObjMercury, 10.0);
  TSingleEvent e = MidpointAspect(1);
  // The Sun is half of the midpoint and also the aspecting object. At 10 it sits exactly on the
  // midpoint of 10 and 10, so the geometry alone would report an exact conjunction.
  e.As<3>().Obj3 = astro::ObjSun;
  EXPECT_FALSE(RunArm(fx, EvaluateMidpointAspect, e).Occurs);
}

TEST(MidpointAspectKind, ExactAfterTheMomentOnOneSideOnly) {
  // Midpoint 30; the square point 120 passed between samples 2 and 3.
  struct Case {
    const char* what;
    double third2, third3;
    bool occurs;
  };
  // The square points of midpoint 30 are 120 and 300. In the second row the object goes from 0.1
  // past 120 to 0.1 short of 300, so the deviation seems to change sign without either point being
  // reached.
  const Case cases[] = {
      {"deviation +0.2 then -0.1", 119.8, 120.1, true},
      {"separation flips side", 120.1, 299.9, false},
      {"no sign change", 119.8, 119.9, false},
  };
  for (const Case& c : cases) {
    TFixture fx;
    fx.params.ComputeMoment = 1;
    fx.Lon(astro::ObjSun, 10.0);
    fx.Lon(astro::ObjMercury, 50.0);
    fx.Lon(astro::ObjVenus, c.third2, c.third2, c.third3);
    TSingleEvent e = MidpointAspect(3);
    e.Flag = 1;
    const TRun run = RunArm(fx, EvaluateMidpointAspect, e);
    EXPECT_EQ(run.Occurs, c.occurs) << c.what;
    if (!c.occurs) continue;
    EXPECT_EQ(run.Out.Strength, 1.0L);
    EXPECT_EQ(run.Out.Output.As<3>().AspectNo, 3);
    EXPECT_NEAR(run.Out.Output.Moment, TwoThirdsOfTheStep(fx), 1e-12);
  }
}

// --- Kind 8 ---

TSingleEvent Combined(double target, double orb, uint8_t combination = 0) {
  // AN5 is the target angle and AN6 the orb. Combination 0 compares Obj2 minus Obj with the
  // target, and combination 1 compares their midpoint.
  TSingleEvent e = TSingleEvent::OfKind(8);
  auto& f = e.As<8>();
  f.Obj = astro::ObjSun;
  f.Obj2 = astro::ObjMoon;
  f.AN5 = target;
  f.AN6 = orb;
  f.AN61 = combination;
  return e;
}

// The difference goes from 89.5 to 90.3 and passes 90 before T. That crossing is enough for an
// occurrence although 0.3 exceeds the orb of 0.1. The value is target minus difference, and the
// phase is applying because the distance shrinks from 0.5 to 0.3.
TEST(CombinedAspectKind, MoonLessSunCrossesTheTarget) {
  TFixture fx;
  fx.Lon(astro::ObjSun, 10.0);
  fx.Lon(astro::ObjMoon, 99.5, 100.3, 101.0);
  const TRun run = RunArm(fx, EvaluateCombinedAspect, Combined(90.0, 0.1));
  ASSERT_TRUE(run.Occurs);
  EXPECT_NEAR(static_cast<double>(run.Out.Value), -0.3, 1e-9);
  EXPECT_EQ(run.Out.Strength, 0.0L);  // 0.3 lies beyond the orb
  EXPECT_EQ(run.Out.Output.As<8>().AN8, 1);  // applying
}

TEST(CombinedAspectKind, MidpointAndTheSameObjectTwice) {
  TFixture fx;
  fx.Lon(astro::ObjSun, 10.0);
  fx.Lon(astro::ObjMoon, 50.0);
  TRun run = RunArm(fx, EvaluateCombinedAspect, Combined(30.0, 1.0, 1));
  ASSERT_TRUE(run.Occurs);
  EXPECT_NEAR(static_cast<double>(run.Out.Value), 0.0, kTight);
  EXPECT_NEAR(static_cast<double>(run.Out.Strength), 1.0, kTight);

  TSingleEvent e = Combined(10.0, 1.0, 1);
  // With the same object on both sides the midpoint is that object's own position, so no special
  // result such as a zero difference may appear.
  e.As<8>().Obj2 = astro::ObjSun;
  run = RunArm(fx, EvaluateCombinedAspect, e);
  ASSERT_TRUE(run.Occurs);  // the Sun's own longitude against 10
  EXPECT_NEAR(static_cast<double>(run.Out.Value), 0.0, kTight);
}

TEST(CombinedAspectKind, WantedPhases) {
  struct Case {
    double p1, p2;
    uint8_t wanted;
    bool occurs;
    uint8_t phase;
  };
  // Moving from 90.2 to 90.4 leaves the target, so the phase is 2. Wanted codes 0 and 3 accept it,
  // 2 asks for it and 1 rejects it. Unlike kind 2, the phase is reported even when none was asked
  // for.
  const Case cases[] = {
      {90.2, 90.4, 0, true, 2}, {90.2, 90.4, 3, true, 2},  {90.2, 90.4, 1, false, 0},
      {90.2, 90.4, 2, true, 2}, {90.4, 90.2, 1, true, 1},
  };
  for (const Case& c : cases) {
    TFixture fx;
    fx.Lon(astro::ObjSun, 10.0);
    fx.Lon(astro::ObjMoon, 10.0 + c.p1, 10.0 + c.p2, 10.0 + c.p2);
    TSingleEvent e = Combined(90.0, 1.0);
    e.As<8>().AN8 = c.wanted;
    const TRun run = RunArm(fx, EvaluateCombinedAspect, e);
    EXPECT_EQ(run.Occurs, c.occurs) << c.p1 << " wanted " << int(c.wanted);
    // Checked for the rejected row too: an event that does not occur must leave the phase at 0.
    EXPECT_EQ(run.Out.Output.As<8>().AN8, c.phase) << c.p1 << " wanted " << int(c.wanted);
  }
}

TEST(CombinedAspectKind, ReachedAfterTheMoment) {
  struct Case {
    double p2, p3;
    bool occurs;
  };
  // Starting exactly on 90 does not count as reaching it later, so the second row fails although
  // the angle moves on to 90.3. In the third row the angle stops short at 89.9.
  const Case cases[] = {{89.8, 90.1, true}, {90.0, 90.3, false}, {89.8, 89.9, false}};
  for (const Case& c : cases) {
    TFixture fx;
    fx.params.ComputeMoment = 1;
    fx.Lon(astro::ObjSun, 10.0);
    fx.Lon(astro::ObjMoon, 10.0 + c.p2, 10.0 + c.p2, 10.0 + c.p3);
    TSingleEvent e = Combined(90.0, 1.0);
    e.Flag = 1;
    const TRun run = RunArm(fx, EvaluateCombinedAspect, e);
    EXPECT_EQ(run.Occurs, c.occurs) << c.p2;
    if (!c.occurs) continue;
    EXPECT_EQ(run.Out.Strength, 1.0L);
    EXPECT_NEAR(run.Out.Output.Moment, TwoThirdsOfTheStep(fx), 1e-9);
  }
}

TEST(CombinedAspectKind, SpatialAngleNeedsBothVectors) {
  TSingleEvent e = Combined(90.0, 1.0);
  e.As<8>().AN7 = 9;
  e.As<8>().Obj = astro::ObjMercury;
  e.As<8>().Obj2 = astro::ObjVenus;
  {
    TFixture fx;  // no second date
    EXPECT_FALSE(RunArm(fx, EvaluateCombinedAspect, e).Occurs);
  }
  TFixture fx;
  // A second date alone is not enough. The vectors must be present as well, which the cleared
  // samples do not provide.
  fx.UseCompact();
  EXPECT_FALSE(RunArm(fx, EvaluateCombinedAspect, e).Occurs);  // cleared samples: missing vectors

  // Indices 2 and 3 are Mercury and Venus, the event's two objects. Mercury stays at longitude 0
  // while Venus moves from 38 to 40 between the two samples, so the angle differs between them.
  for (std::size_t k = 0; k < 2; ++k) {
    TCompactChart& c = fx.compacts[k];
    c.HelioDist[2] = astro::NarrowReal6(1.0);
    c.HelioLon[2] = astro::NarrowReal6(0.0);
    c.HelioLat[2] = astro::NarrowReal6(0.0);
    c.HelioDist[3] = astro::NarrowReal6(1.5);
    c.HelioLon[3] = astro::NarrowReal6(k == 0 ? 38.0 : 40.0);
    c.HelioLat[3] = astro::NarrowReal6(0.0);
  }
  const double a1 = SpatialAngle(2, 3, fx.compacts[0]);
  const double a2 = SpatialAngle(2, 3, fx.compacts[1]);
  ASSERT_NE(a1, NoValue);
  ASSERT_NE(a2, NoValue);
  // The target is placed 0.05 beyond the angle that SpatialAngle gives for sample 2. The expected
  // value is then 0.05 whatever the angle is, and the test needs no angle worked out by hand.
  e.As<8>().AN5 = astro::NormalizeAngle(360, a2 + 0.05);
  e.Flag = 7;  // not consulted
  const TRun run = RunArm(fx, EvaluateCombinedAspect, e);
  ASSERT_TRUE(run.Occurs);
  EXPECT_NEAR(static_cast<double>(run.Out.Value), 0.05, 1e-9);
  EXPECT_NEAR(static_cast<double>(run.Out.Strength), RaisedCosine(0.05, 1.0), 1e-9);
  // The expected phase is derived from the data as well: 1 if the angle at sample 1 was farther
  // from the target than 0.05, otherwise 2. The small margin keeps rounding from turning an equal
  // distance into an approach.
  const double before = std::fabs(astro::SignedArc(a1, e.As<8>().AN5));
  EXPECT_EQ(run.Out.Output.As<8>().AN8, before > 0.05 + 1e-9 ? 1 : 2);
}

// --- Kind 13 ---

TSingleEvent Approach(double angle, uint8_t direction) {
  // CT6 is the angle to approach, CT4 the second object, and CT5 the direction: 0 for approaching
  // and 1 for separating.
  TSingleEvent e = TSingleEvent::OfKind(13);
  auto& f = e.As<13>();
  f.Obj2 = astro::ObjSun;
  f.CT4 = astro::ObjMars;
  f.CT5 = direction;
  f.CT6 = angle;
  return e;
}

TEST(AngleApproachKind, DirectionAndGradedStrength) {
  // Mars at 100; the Sun at 100 + the separations at samples 2 and 3.
  struct Case {
    const char* what;
    double sep2, sep3;
    uint8_t direction;
    bool occurs;
    double strength;
  };
  // Distance from 90 decides the direction: 80 to 82 shrinks it from 10 to 8, and 148 to 150 grows
  // it from 58 to 60. An unchanged separation belongs to neither direction. The strength is
  // compared for failed rows too, where it must be 0.
  const Case cases[] = {
      {"approaching, close", 80.0, 82.0, 0, true, 1.0},
      {"approaching not asked", 80.0, 82.0, 1, false, 0.0},
      {"separating, far side", 148.0, 150.0, 1, true, 0.5},
      {"unchanged", 80.0, 80.0, 0, false, 0.0},
      {"unchanged, separating", 80.0, 80.0, 1, false, 0.0},
      {"unknown direction", 80.0, 82.0, 2, false, 0.0},
  };
  for (const Case& c : cases) {
    TFixture fx;
    fx.Lon(astro::ObjMars, 100.0);
    // The Sun's 0.0 at sample 1 is unrelated to the case. The change is measured from sample 2 to
    // sample 3.
    fx.Lon(astro::ObjSun, 0.0, 100.0 + c.sep2, 100.0 + c.sep3);
    const TRun run = RunArm(fx, EvaluateAngleApproach, Approach(90.0, c.direction));
    EXPECT_EQ(run.Occurs, c.occurs) << c.what;
    EXPECT_EQ(run.Out.Strength, static_cast<long double>(c.strength)) << c.what;
  }
}

TEST(AngleApproachKind, StrengthModesAndTheSameObjectTwice) {
  // The same separating pair, 148 then 150 degrees apart, occurs in all three modes. The setting
  // changes the strength alone: full, graded or none.
  for (const int32_t mode : {0, 1, 2}) {
    const astro::SettingGuard<int32_t> strength(astro::ApproachStrengthMode, mode);
    TFixture fx;
    fx.Lon(astro::ObjMars, 100.0);
    fx.Lon(astro::ObjSun, 0.0, 248.0, 250.0);
    const TRun run = RunArm(fx, EvaluateAngleApproach, Approach(90.0, 1));
    EXPECT_TRUE(run.Occurs) << mode;
    EXPECT_EQ(run.Out.Strength, mode == 0 ? 1.0L : mode == 1 ? 0.5L : 0.0L) << mode;
  }
  // The Sun against 0 degrees: 85 then 86 approaches 90.
  TFixture fx;
  fx.Lon(astro::ObjSun, 0.0, 85.0, 86.0);
  TSingleEvent e = Approach(90.0, 0);
  // With one object on both sides a plain separation would always be 0 and never change. Its
  // longitude is used instead, so 85 to 86 approaches 90 and the same movement fails as
  // separating.
  e.As<13>().CT4 = astro::ObjSun;
  EXPECT_TRUE(RunArm(fx, EvaluateAngleApproach, e).Occurs);
  e.As<13>().CT5 = 1;
  EXPECT_FALSE(RunArm(fx, EvaluateAngleApproach, e).Occurs);
}

TEST(AngleApproachKind, ValuesThatAreMissingOrOutOfRange) {
  TFixture fx;
  fx.Lon(astro::ObjMars, 100.0);
  fx.Lon(astro::ObjSun, 0.0, 180.0, 182.0);
  TSingleEvent e = Approach(90.0, 0);
  e.As<13>().Mode = 4;  // no such value
  EXPECT_FALSE(RunArm(fx, EvaluateAngleApproach, e).Occurs);
  // The definition is rebuilt before each check so that a single field is wrong at a time. The
  // sky, 80 then 82 degrees apart, would occur with the plain definition.
  e = Approach(90.0, 0);
  e.As<13>().Mode = 2;  // phase angle: the Sun has none
  EXPECT_FALSE(RunArm(fx, EvaluateAngleApproach, e).Occurs);
  e = Approach(90.0, 0);
  e.As<13>().CT3 = 1;  // compact samples without a second date
  EXPECT_FALSE(RunArm(fx, EvaluateAngleApproach, e).Occurs);
}

// --- Kind 26 ---

TSingleEvent Asteroid(int32_t number, uint8_t flag) {
  TSingleEvent e = TSingleEvent::OfKind(26);
  e.Flag = flag;
  auto& f = e.As<26>();
  f.ArrayValue = number;
  f.AspectNo = 3;
  f.Obj = astro::ObjSun;
  f.ATA6 = 1.0;
  return e;
}

TEST(AsteroidAspectKind, NeverOccursWithoutTheEphemerisLibrary) {
  // A precondition: the test means something only while the library is off, so a test that
  // switches it on has to leave it off again. The largest 32-bit number is among the asteroid
  // numbers because adding a positive offset to it would overflow.
  ASSERT_EQ(astro::SwissLoaded, 0);
  TFixture fx;
  fx.Lon(astro::ObjSun, 100.0);
  for (const uint8_t flag : {uint8_t{0}, uint8_t{1}})
    for (const int32_t number : {1, 433, std::numeric_limits<int32_t>::max()})
      EXPECT_FALSE(RunArm(fx, EvaluateAsteroidAspect, Asteroid(number, flag)).Occurs) << number;
}

// With the library switched on for the test, body 17 (Ceres) from its bundled file stands in for a
// numbered asteroid (offset 0): the arm's aspect tests on the library's own positions.
TEST(AsteroidAspectKind, AspectToTheLibraryPositionWhenSwitchedOn) {
  const astro::SettingGuard<uint8_t> loaded(astro::SwissLoaded, 1);
  const astro::SettingGuard<int32_t> offset(astro::AsteroidOffset, 0);
  astro::LoadSwissEntryPoints();
  TFixture fx;
  const double tA = fx.params.T, tB = tA + fx.params.Step * astro::OneDay;
  astro::TSwissPosition atA{}, atB{};
  const bool computed = astro::SwissCalcBody(17, tA, atA) && astro::SwissCalcBody(17, tB, atB);
  // Inside this branch only EXPECT checks are used. An ASSERT that failed would return from the
  // test at once and skip the unloading below.
  if (computed) {
    fx.Lon(astro::ObjSun, astro::NormalizeAngle(360, atA.Lon + 90.0));
    TRun run = RunArm(fx, EvaluateAsteroidAspect, Asteroid(17, 0));
    EXPECT_TRUE(run.Occurs);
    EXPECT_NEAR(static_cast<double>(run.Out.Value), 0.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(run.Out.Strength), 1.0, 1e-9);

    // 93 degrees is 3 off the square, outside the orb of 1.
    fx.Lon(astro::ObjSun, astro::NormalizeAngle(360, atA.Lon + 93.0));
    EXPECT_FALSE(RunArm(fx, EvaluateAsteroidAspect, Asteroid(17, 0)).Occurs);

    // Exact between the two moments: the moment lies between them.
    fx.Lon(astro::ObjSun, 0.0, astro::NormalizeAngle(360, atA.Lon + 89.9),
           astro::NormalizeAngle(360, atB.Lon + 90.2));
    // The Sun's separation from the body goes from 89.9 to 90.2, each measured from the body's own
    // position at that moment. The crossing stays inside the step however far the body itself
    // moves.
    run = RunArm(fx, EvaluateAsteroidAspect, Asteroid(17, 1));
    EXPECT_TRUE(run.Occurs);
    EXPECT_EQ(run.Out.Strength, 1.0L);
    EXPECT_GT(run.Out.Output.Moment, tA);
    EXPECT_LT(run.Out.Output.Moment, tB);

    // An asteroid number that does not fit beside the offset is no body.
    const astro::SettingGuard<int32_t> large(astro::AsteroidOffset, 10000);
    EXPECT_FALSE(RunArm(fx, EvaluateAsteroidAspect, Asteroid(std::numeric_limits<int32_t>::max(), 1)).Occurs);
  }
  astro::UnloadSwissLibrary();
  // A failed calculation is reported after the library has been unloaded, because ASSERT leaves
  // the function and would otherwise keep the library loaded for later tests.
  ASSERT_TRUE(computed) << "Ceres not computed by the library";
}

// --- Kind 16 ---

// The composite Sun + 40 (the other composite objects with coefficient 0), aspected by Mars.
TSingleEvent Composite(uint8_t row, double orb) {
  TSingleEvent e = TSingleEvent::OfKind(16);
  auto& f = e.As<16>();
  // Mode carries an object here, the first one of the composite. Coefficient code 0 counts an
  // object once and code 2 leaves it out, so the sum is the Sun plus the constant PT100. PT10 is
  // the orb and PT11 the harmonic.
  f.Mode = astro::ObjSun;
  f.PT4 = 0;
  f.PT5 = f.PT6 = f.PT65 = 2;
  f.PT100 = 40.0;
  f.AspectNo = row;
  f.Obj = astro::ObjMars;
  f.PT9 = 3;
  f.PT10 = orb;
  f.PT11 = 1;
  return e;
}

TEST(CompositeAspectKind, WithinOrb) {
  struct Case {
    const char* what;
    double orb, mars1, mars2;
    bool occurs;
    double value, strength;
  };
  // The Sun at 60 makes the composite 100, with its square at 190. Mars at 193 gives 100 + 90 -
  // 193 = -3, outside orb 2 but inside orb 6, where half the orb means strength 0.5. Passing from
  // 190.3 to 189.8 counts as exact although neither sample is.
  const Case cases[] = {
      {"square exact", 4.0, 190.0, 190.0, true, 0.0, 1.0},
      {"exact between samples 1 and 2", 2.0, 190.3, 189.8, true, 0.0, 1.0},
      {"outside the small orb", 2.0, 193.0, 193.0, false, 0.0, 0.0},
      {"wide orb", 6.0, 193.0, 193.0, true, -3.0, RaisedCosine(3.0, 6.0)},
  };
  for (const Case& c : cases) {
    TFixture fx;
    fx.Lon(astro::ObjSun, 60.0);
    fx.Lon(astro::ObjMars, c.mars1, c.mars2, c.mars2);
    const TRun run = RunArm(fx, EvaluateCompositeAspect, Composite(3, c.orb));
    EXPECT_EQ(run.Occurs, c.occurs) << c.what;
    if (!c.occurs) continue;
    EXPECT_NEAR(static_cast<double>(run.Out.Value), c.value, 1e-9) << c.what;
    EXPECT_NEAR(static_cast<double>(run.Out.Strength), c.strength, 1e-9) << c.what;
    EXPECT_EQ(run.Out.Output.As<16>().AspectNo, 3) << c.what;
  }
}

TEST(CompositeAspectKind, HarmonicTwoConjunction) {
  TFixture fx;
  fx.Lon(astro::ObjSun, 150.0);  // composite 190
  fx.Lon(astro::ObjMars, 10.0);
  TSingleEvent e = Composite(1, 4.0);
  EXPECT_FALSE(RunArm(fx, EvaluateCompositeAspect, e).Occurs);
  // Doubled, the composite 190 and Mars at 10 both come to 20, so the pair that was opposed
  // becomes conjunct.
  e.As<16>().PT11 = 2;
  const TRun run = RunArm(fx, EvaluateCompositeAspect, e);
  ASSERT_TRUE(run.Occurs);
  EXPECT_NEAR(static_cast<double>(run.Out.Strength), 1.0, kTight);
}

TEST(CompositeAspectKind, ExactAfterTheMomentWithItsMoment) {
  TFixture fx;
  fx.params.ComputeMoment = 1;
  fx.Lon(astro::ObjSun, 60.0);
  // Mars moves backwards over the square at 190, from 0.2 beyond it to 0.1 short. Samples 1 and 2
  // are equal, so the crossing lies after T, at two thirds of the step.
  fx.Lon(astro::ObjMars, 190.2, 190.2, 189.9);
  TSingleEvent e = Composite(3, 4.0);
  e.Flag = 1;
  const TRun run = RunArm(fx, EvaluateCompositeAspect, e);
  ASSERT_TRUE(run.Occurs);
  EXPECT_EQ(run.Out.Strength, 1.0L);
  EXPECT_GT(run.Out.Output.Moment, fx.params.T);
  EXPECT_LT(run.Out.Output.Moment, fx.params.T + fx.params.Step * astro::OneDay);
  EXPECT_NEAR(run.Out.Output.Moment, TwoThirdsOfTheStep(fx), 1e-9);
}

TEST(CompositeAspectKind, RangeCheckedCodesAndUnsetValuesNeverOccur) {
  for (int variant = 0; variant < 5; ++variant) {
    // The sky is rebuilt for each variant because variant 2 changes the Sun's positions, which
    // would otherwise carry over into the later ones.
    TFixture fx;
    fx.Lon(astro::ObjSun, 60.0);
    fx.Lon(astro::ObjMars, 190.0);
    TSingleEvent e = Composite(3, 4.0);
    auto& f = e.As<16>();
    if (variant == 0) f.PT4 = 7;  // no such coefficient
    if (variant == 1) {
      f.PT35 = 200;  // no such object, with a coefficient
      f.PT65 = 0;
    }
    // Only sample 1 lacks the Sun, and that is already enough to rule the event out.
    if (variant == 2) fx.Lon(astro::ObjSun, NoValue, 60.0, 60.0);
    if (variant == 3) f.PT12 = 3;
    if (variant == 4) e.Flag = 2;
    EXPECT_FALSE(RunArm(fx, EvaluateCompositeAspect, e).Occurs) << variant;
  }
}

// --- Kind 10 ---

TSingleEvent Configuration(uint8_t config, double orb) {
  TSingleEvent e = TSingleEvent::OfKind(10);
  auto& f = e.As<10>();
  // Obj is the base object and Set2 holds the objects that may complete the figure with it. Config
  // picks the configuration row and F6 is the orb.
  f.Obj = astro::ObjSun;
  f.Set2 = TObjectSet{astro::ObjMercury, astro::ObjVenus};
  f.Config = config;
  f.F6 = orb;
  return e;
}

TEST(ConfigurationKind, TheConfigurationSumDecides) {
  struct Case {
    const char* what;
    uint8_t config;
    double mercury, venus;
    bool occurs;
    double strength;
  };
  // The first row has separations 121, 119 and 120, and 0.75 equals the raised cosine of 1 degree
  // in an orb of 3. In the second a separation of 123 is off by exactly the orb and fails, so the
  // limit itself is outside. Rows 0 and 11 reuse the good trine, so the row number alone rejects
  // them.
  const Case cases[] = {
      {"grand trine", 1, 131.0, 250.0, true, 0.75},
      {"pair exactly 3 degrees off", 1, 133.0, 250.0, false, 0.0},
      {"60-60-120", 8, 70.0, 310.0, false, 0.0},
      {"T square", 5, 100.0, 280.0, true, 1.0},
      {"no such row", 11, 131.0, 250.0, false, 0.0},
      {"row 0", 0, 131.0, 250.0, false, 0.0},
  };
  for (const Case& c : cases) {
    TFixture fx;
    fx.Lon(astro::ObjSun, 10.0);
    fx.Lon(astro::ObjMercury, c.mercury);
    fx.Lon(astro::ObjVenus, c.venus);
    const TRun run = RunArm(fx, EvaluateConfiguration, Configuration(c.config, 3.0));
    EXPECT_EQ(run.Occurs, c.occurs) << c.what;
    EXPECT_NEAR(static_cast<double>(run.Out.Strength), c.strength, kTight) << c.what;
    EXPECT_EQ(run.Out.Value, 0.0L);
  }
}

TEST(ConfigurationKind, HeliocentricLongitudesAndMissingBase) {
  TFixture fx;
  fx.Chart(&astro::TChartData::HelioLon, astro::ObjSun, 10.0, 10.0, 10.0);
  fx.Chart(&astro::TChartData::HelioLon, astro::ObjMercury, 131.0, 131.0, 131.0);
  fx.Chart(&astro::TChartData::HelioLon, astro::ObjVenus, 250.0, 250.0, 250.0);
  TSingleEvent e = Configuration(1, 3.0);
  EXPECT_FALSE(RunArm(fx, EvaluateConfiguration, e).Occurs);  // no geocentric longitudes
  // F7 set to 1 switches to the heliocentric longitudes, the only ones filled here.
  e.As<10>().F7 = 1;
  EXPECT_TRUE(RunArm(fx, EvaluateConfiguration, e).Occurs);
  e.As<10>().F7 = 2;
  EXPECT_FALSE(RunArm(fx, EvaluateConfiguration, e).Occurs);
  // F7 goes back to the working value first, so the next failure is due to Mode alone.
  e.As<10>().F7 = 1;
  e.As<10>().Mode = 2;
  EXPECT_FALSE(RunArm(fx, EvaluateConfiguration, e).Occurs);
}

// --- Kind 15 ---

TSingleEvent VoidOfCourse(uint8_t mode, const TObjectSet& objects) {
  TSingleEvent e = TSingleEvent::OfKind(15);
  auto& f = e.As<15>();
  f.Mode = mode;
  f.VC1 = objects;
  f.VC2 = TObjectSet{1, 2, 3, 4, 5};
  return e;
}

TEST(VoidOfCourseKind, TheMoonCompletesNoAspectBeforeItsSignChange) {
  struct Case {
    const char* what;
    uint8_t mode;
    TObjectSet objects;
    double moon2, moon3, mars;
    bool voidOfCourse;
  };
  // The Moon gains 0.15 per step and the search ends at its sign change at 30. Mars at 15 is met
  // on the way from 10. Mars at 270.2 has its trine point at 270.2 + 120 = 30.2, just past the
  // change, so the Moon is void. A missing Moon must not be reported as void merely because no
  // aspect is found.
  const Case cases[] = {
      {"no objects", 0, {}, 10.0, 10.15, 15.0, true},
      {"mode 2 without a test", 2, {4}, 10.0, 10.15, 15.0, true},
      {"conjunction ahead", 0, {4}, 10.0, 10.15, 15.0, false},
      {"trine only after the sign change", 0, {4}, 29.5, 29.65, 270.2, true},
      {"object not asked", 0, {5}, 10.0, 10.15, 15.0, true},
      {"no Moon", 0, {4}, NoValue, NoValue, 15.0, false},
  };
  for (const Case& c : cases) {
    TFixture fx;
    fx.Lon(astro::ObjMoon, c.moon2, c.moon2, c.moon3);
    fx.Lon(astro::ObjMars, c.mars);
    fx.Lon(astro::ObjJupiter, 50.0);  // no aspect point between 10 and 30
    const TRun run = RunArm(fx, EvaluateVoidOfCourse, VoidOfCourse(c.mode, c.objects));
    EXPECT_EQ(run.Occurs, c.voidOfCourse) << c.what;
    EXPECT_EQ(run.Out.Strength, 0.0L) << c.what;
  }
}

// --- Kind 25 ---

TSingleEvent MoonNext(uint8_t select, const TObjectSet& targets) {
  TSingleEvent e = TSingleEvent::OfKind(25);
  auto& f = e.As<25>();
  // MA2 picks which coming aspect counts and MA3 lists the accepted objects. In the output MA3 and
  // MA5 are narrowed to the one object and the one aspect row found.
  f.MA2 = select;
  f.MA3 = targets;
  f.MA3A.IncludeRange(0, 9);
  f.MA5 = TObjectSet{1, 2, 3, 4, 5};
  return e;
}

// The Moon from 10 to 10.5 per step (sign change after 40 steps); the Sun's conjunction after 20
// steps, Saturn's sextile after 30.
void MoonNextSky(TFixture& fx) {
  fx.Lon(astro::ObjMoon, 9.5, 10.0, 10.5);
  fx.Lon(astro::ObjSun, 20.0);
  fx.Lon(astro::ObjSaturn, 85.0);
}

TEST(MoonNextAspectKind, SelectModes) {
  struct Case {
    uint8_t select;
    TObjectSet targets;
    bool occurs;
    int object, row;
  };
  // Select 0 takes the first aspect, select 1 the last before the sign change, and select 2 finds
  // Saturn although the Sun comes first. With select 0 and only Saturn accepted the event fails,
  // because the Sun still comes first without being a target. Select 3 is out of range.
  const Case cases[] = {
      {0, {0, 6}, true, 0, 1}, {0, {6}, false, 0, 0}, {1, {0, 6}, true, 6, 2},
      {1, {0}, false, 0, 0},   {2, {6}, true, 6, 2},  {3, {0, 6}, false, 0, 0},
  };
  for (const Case& c : cases) {
    TFixture fx;
    MoonNextSky(fx);
    const TRun run = RunArm(fx, EvaluateMoonNextAspect, MoonNext(c.select, c.targets));
    EXPECT_EQ(run.Occurs, c.occurs) << int(c.select);
    if (!c.occurs) continue;
    EXPECT_EQ(run.Out.Output.As<25>().MA3, TObjectSet{c.object}) << int(c.select);
    EXPECT_EQ(run.Out.Output.As<25>().MA5, TObjectSet{c.row}) << int(c.select);
  }
}

TEST(MoonNextAspectKind, ConditionAndFixedRows) {
  TFixture fx;
  MoonNextSky(fx);
  TSingleEvent e = MoonNext(2, {0, 6});
  // The Sun at 20 is in the first sign and Saturn at 85 in the third, so the condition removes the
  // earlier aspect and leaves the later one.
  e.As<25>().MA4.SignSet.Include(3);  // in Gemini: Saturn, not the Sun
  TRun run = RunArm(fx, EvaluateMoonNextAspect, e);
  ASSERT_TRUE(run.Occurs);
  EXPECT_EQ(run.Out.Output.As<25>().MA3, TObjectSet{6});

  // Only rows 1..5 are searched: Jupiter's semi-sextile at 50 - 30 is never found.
  TFixture semi;
  // The Moon would reach 20 after 20 steps, well before its sign change at 30. Neither time nor
  // distance explains the missing result, only the row.
  semi.Lon(astro::ObjMoon, 9.5, 10.0, 10.5);
  semi.Lon(astro::ObjJupiter, 50.0);
  e = MoonNext(2, {5});
  e.As<25>().MA5 = TObjectSet{6};
  EXPECT_FALSE(RunArm(semi, EvaluateMoonNextAspect, e).Occurs);
}

TEST(MoonNextAspectKind, NoOccurrenceWithoutAMovingMoonOrForAnotherFamily) {
  TFixture fx;
  MoonNextSky(fx);
  // With equal samples the Moon has no speed, so it never gets to an aspect or to its sign change,
  // even though the Sun and Saturn are still placed ahead of it.
  fx.Lon(astro::ObjMoon, 10.0);
  EXPECT_FALSE(RunArm(fx, EvaluateMoonNextAspect, MoonNext(0, {0, 6})).Occurs);
  TFixture other;
  MoonNextSky(other);
  TSingleEvent e = MoonNext(0, {0, 6});
  e.As<25>().Mode = 2;
  EXPECT_FALSE(RunArm(other, EvaluateMoonNextAspect, e).Occurs);
  e.As<25>().Mode = 1;  // no second date
  EXPECT_FALSE(RunArm(other, EvaluateMoonNextAspect, e).Occurs);
}

}  // namespace
}  // namespace events
