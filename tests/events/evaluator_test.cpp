#include "events/evaluator_frame.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/real6.h"
#include "astro/settings.h"
#include "events/numeric_routines.h"
#include "tests/support/eval_fixture.h"

namespace events {
namespace {

using astro::NoValue;

// The shared samples with an event and the state an arm would see.
struct TState : testkit::TEvalFixture {
  TSingleEvent Event = TSingleEvent::OfKind(0);
  TEvalState State{Event, samples, params, nullptr, out};
  TState() {
    params.T = 0.9;
    params.D1 = 0.91;
    params.Step = 1.0 / 96.0;
    params.CompactStep = 1.0;
  }
};

TEST(EvaluatorFrame, KindsWithoutAnArmNeverOccurAndLeaveTheOutputsReset) {
  testkit::TEvalFixture samples;
  const TEvalSamples& view = samples.samples;
  for (TEventKind kind : {TEventKind{22}, TEventKind{28}, TEventKind{29}, TEventKind{36}, TEventKind{38},
                          TEventKind{43}, TEventKind{255}}) {
    EXPECT_EQ(ArmOfKind(kind), nullptr) << int(kind);
    TSingleEvent event = TSingleEvent::OfKind(kind);
    event.Moment = 5.0;
    TEvalOutputs out;
    out.Strength = out.Value = out.Extra1 = out.Extra2 = 7.0L;
    EXPECT_FALSE(EvaluateSingleEvent(event, view, out, TEvalParams{}, nullptr)) << int(kind);
    EXPECT_EQ(out.Strength, 0.0L);
    EXPECT_EQ(out.Value, 0.0L);
    EXPECT_EQ(out.Extra1, 0.0L);
    EXPECT_EQ(out.Extra2, 0.0L);
    EXPECT_EQ(out.Output.Moment, NoValue);
    EXPECT_EQ(out.Output.Kind, kind);
  }
  EXPECT_NE(ArmOfKind(0), nullptr);
}

TEST(EvaluatorFrame, AnArithmeticFaultInAnArmMeansNoOccurrence) {
  // Kind 0 on the sidereal longitude of a longitude beyond every integer range: reducing it faults.
  const astro::SettingGuard<int32_t> column(astro::AyanamsaIndex, 0);
  testkit::TEvalFixture samples;
  samples.charts[1].ObjectMarks[0] = 1;
  for (auto& c : samples.charts) c.Lon[0] = 1e300;
  TSingleEvent event = TSingleEvent::OfKind(0);
  event.As<0>().P4 = 10;
  TEvalOutputs out;
  EXPECT_FALSE(EvaluateSingleEvent(event, samples.samples, out, TEvalParams{0.0, 1.0 / 96, NoValue, 0.9}, nullptr));
  EXPECT_EQ(out.Strength, 0.0L);
  EXPECT_EQ(out.Output.Moment, NoValue);

  for (auto& c : samples.charts) c.Lon[0] = 15.0;
  EXPECT_TRUE(EvaluateSingleEvent(event, samples.samples, out, TEvalParams{0.0, 1.0 / 96, NoValue, 0.9}, nullptr));
}

TEST(EvaluatorFrame, CoordinateAccessorReadsTheRightArrays) {
  TState s;
  astro::TChartData& at = s.charts[1];
  at.Lon[20] = 11.0;
  at.RA[3] = 12.0;
  at.HelioLon[34] = 13.0;
  at.Lat[3] = 14.0;
  at.Decl[25] = 15.0;
  at.HelioLat[3] = 16.0;
  at.Phase[3] = 17.0;
  at.Phase[0] = 99.0;
  at.Mundane[3] = 18.0;
  at.Dist[3] = 19.0;
  at.HelioDist[3] = 20.0;
  at.DeclLon[3] = 21.0;
  at.Lon[3] = 22.0;
  TCompactChart& cAt = s.compacts[1];
  cAt.Lon[3] = astro::NarrowReal6(30.5);
  cAt.Decl[3] = astro::NarrowReal6(0.0);
  cAt.Mundane[3] = astro::NarrowReal6(31.5);
  struct Case {
    int family, k;
    uint8_t kind;
    int obj;
    double expected;
  } cases[] = {
      {0, 2, 0, 20, 11.0},  {0, 2, 1, 3, 12.0},   {0, 2, 2, 34, 13.0},   {0, 2, 4, 3, 14.0},
      {0, 2, 5, 25, 15.0},  {0, 2, 6, 3, 16.0},   {0, 2, 7, 3, 17.0},    {0, 2, 7, 0, NoValue},
      {0, 2, 8, 3, 18.0},   {0, 2, 11, 3, 19.0},  {0, 2, 12, 3, 20.0},   {0, 2, 13, 3, 21.0},
      {0, 2, 3, 3, 22.0},   {0, 2, 128, 20, 11.0},  // the high bit is not part of the kind
      {0, 2, 1, 20, NoValue},                        // right ascension of a cusp
      {0, 2, 9, 3, NoValue}, {0, 2, 10, 3, NoValue}, {0, 2, 14, 3, NoValue},
      {0, 2, 0, 40, NoValue}, {0, 2, 0, -1, NoValue}, {0, 1, 0, 20, NoValue}, {0, 5, 0, 20, NoValue},
      {1, 2, 0, 3, 30.5},   {1, 2, 8, 3, 31.5},   {1, 2, 7, 3, NoValue},  // no phase in compact samples
      {1, 2, 13, 3, 0.0},    // declination 0 lies on the equator: longitude 0 on the side of 30.5
      {1, 3, 0, 3, NoValue}, {2, 2, 0, 20, NoValue},
  };
  for (const Case& c : cases) {
    const double v = CoordinateValue(s.State, c.family, c.k, c.kind, c.obj);
    if (c.expected == NoValue) EXPECT_EQ(v, NoValue) << c.family << "/" << c.k << "/" << int(c.kind) << "/" << c.obj;
    else EXPECT_NEAR(v, c.expected, 1e-9) << c.family << "/" << c.k << "/" << int(c.kind) << "/" << c.obj;
  }
  // Under NoCompact every compact value is missing, and so is every longitude of the family.
  s.params.NoCompact = 1;
  EXPECT_EQ(CoordinateValue(s.State, 1, 2, 0, 3), NoValue);
  EXPECT_EQ(FamilyLongitudes(s.State, 1)[3], NoValue);
  s.params.NoCompact = 0;
  EXPECT_NEAR(FamilyLongitudes(s.State, 1)[3], 30.5, 1e-9);
  EXPECT_EQ(FamilyLongitudes(s.State, 0)[20], 11.0);
  EXPECT_EQ(FamilyLongitudes(s.State, 2)[20], NoValue);
}

TEST(EvaluatorFrame, SampleMomentsAreEquallySpaced) {
  TState s;
  const double day = astro::OneDay;
  // Exact up to the rounding of one multiplication (1e-15 centuries).
  EXPECT_NEAR(SampleMoment(s.State, 0, 1), 0.9 - day / 96, 1e-15);
  EXPECT_EQ(SampleMoment(s.State, 0, 2), 0.9);
  EXPECT_NEAR(SampleMoment(s.State, 0, 4), 0.9 + 2 * day / 96, 1e-15);
  EXPECT_NEAR(SampleMoment(s.State, 1, 3), 0.91 + day, 1e-15);
  EXPECT_EQ(SampleMoment(s.State, 2, 2), NoValue);
  s.params.D1 = NoValue;
  EXPECT_EQ(SampleMoment(s.State, 1, 2), NoValue);
}

// --- Numeric routines (exact values unless a tolerance says otherwise) ---

TEST(NumericRoutines, AngleReductionAndFolding) {
  struct Case {
    double x, mod, fold;
  } cases[] = {{-360.0, 360.0, 0.0}, {-0.5, 359.5, 0.5}, {720.0, 0.0, 0.0}, {190.0, 190.0, 170.0},
               {-2.0, 358.0, 2.0},   {180.0, 180.0, 180.0}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(AngleMod(360, c.x), c.mod) << c.x;
    EXPECT_DOUBLE_EQ(AngleFold(c.x), c.fold) << c.x;
  }
  EXPECT_DOUBLE_EQ(AngleMod(24, 25.5), 1.5);
  // The whole part is a 64-bit integer: a missing value reduces like any number (1e10 is
  // 27777777 turns and 280 degrees), only values beyond the 64-bit range fault.
  EXPECT_EQ(AngleMod(360, NoValue), 280.0);
  EXPECT_EQ(AngleMod(360, -NoValue), 80.0);
  EXPECT_EQ(AngleMod(360, 3.6e15 + 90.5), 90.5);
  EXPECT_THROW(AngleMod(360, 1e19), astro::TArithmeticFault);
  EXPECT_THROW(AngleMod(360, -1e19), astro::TArithmeticFault);
  EXPECT_THROW(AngleMod(360, std::numeric_limits<double>::quiet_NaN()), astro::TArithmeticFault);
  EXPECT_THROW(AngleMod(0, 1.0), astro::TArithmeticFault);
}

TEST(NumericRoutines, AngleModAgreesWithNormalizeAngleWithinTheThirtyTwoBitRange) {
  std::mt19937_64 random(19);
  std::uniform_real_distribution<double> wide(-2.1e9, 2.1e9);
  std::uniform_real_distribution<double> near(-1000.0, 1000.0);
  for (int i = 0; i < 20000; ++i) {
    const double x = i % 2 == 0 ? wide(random) : near(random);
    for (const uint16_t m : {uint16_t{360}, uint16_t{24}, uint16_t{7}}) {
      const double a = AngleMod(m, x);
      const double b = astro::NormalizeAngle(m, x);
      ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << x << " mod " << m;
    }
  }
  for (const double x : {-720.0, -360.0, -0.0, 0.0, 359.99999999999994, -1e-300, 2147483647.5, -2147483647.5})
    EXPECT_EQ(AngleMod(360, x), astro::NormalizeAngle(360, x)) << x;
}

TEST(NumericRoutines, SignsHarmonicsAndBetweenness) {
  for (auto [x, sign] : {std::pair{360.0, 1}, {29.999, 1}, {30.0, 2}, {0.0, 1}, {359.99, 12}})
    EXPECT_EQ(SignOfLongitude(x), sign) << x;
  EXPECT_FALSE(SignOfLongitude(NoValue) >= 1 && SignOfLongitude(NoValue) <= 12);
  EXPECT_THROW(SignOfLongitude(std::numeric_limits<double>::quiet_NaN()), astro::TArithmeticFault);

  EXPECT_DOUBLE_EQ(HarmonicValue(5, 0, 100.0), 140.0);
  EXPECT_DOUBLE_EQ(HarmonicValue(5, 5, -10.0), -50.0);
  EXPECT_DOUBLE_EQ(HarmonicValue(5, 3, 100.0), 100.0);
  EXPECT_DOUBLE_EQ(HarmonicValue(5, 128, 100.0), 140.0);
  EXPECT_DOUBLE_EQ(HarmonicValue(2, 13, 200.0), 40.0);
  for (uint8_t none : {uint8_t{9}, uint8_t{10}, uint8_t{11}, uint8_t{12}, uint8_t{14}})
    EXPECT_EQ(HarmonicValue(2, none, 10.0), NoValue) << int(none);

  EXPECT_TRUE(ValueBetween(1, 1, 5));
  EXPECT_TRUE(ValueBetween(5, 3, 1));
  EXPECT_FALSE(ValueBetween(1, 6, 5));

  EXPECT_DOUBLE_EQ(CombinePositions(0, -1, 10.0, 20.0), 350.0);
  EXPECT_DOUBLE_EQ(CombinePositions(5, -1, 10.0, 20.0), -10.0);
  EXPECT_DOUBLE_EQ(CombinePositions(0, 1, 350.0, 10.0), 0.0);
  EXPECT_DOUBLE_EQ(CombinePositions(4, 1, 350.0, 10.0), 180.0);
  EXPECT_EQ(CombinePositions(0, 0, 1.0, 2.0), NoValue);

  EXPECT_DOUBLE_EQ(AngleOrSupplement(10.0, 50.0, 60.0), 60.0);
  EXPECT_DOUBLE_EQ(AngleOrSupplement(10.0, 80.0, 60.0), 120.0);
  // Through degrees and back: 1e-15 is the rounding of the two conversions.
  EXPECT_NEAR(SinOfAngle(-3.0 * M_PI / 2.0), 1.0, 1e-15);
  EXPECT_NEAR(CosOfAngle(4.0 * M_PI), 1.0, 1e-15);
  EXPECT_NEAR(CosScaled(60.0), 0.5, 1e-15);
  EXPECT_EQ(Cube(-3.0L), -27.0L);
}

TEST(NumericRoutines, MomentsFromSamples) {
  EXPECT_DOUBLE_EQ(CrossingTimeLinear(0, 350, 1, 10, 0), 0.5);
  EXPECT_DOUBLE_EQ(CrossingTimeLinear(2, 30, 3, 30, 40), 2.0);
  EXPECT_DOUBLE_EQ(CrossingTimeLinear(0, 10, 2, 20, 12.5), 0.5);
  EXPECT_DOUBLE_EQ(CrossingTimeParabolic(0, 0, 1, 1, 2, 0), 1.0);
  EXPECT_DOUBLE_EQ(CrossingTimeParabolic(10, 4, 11, 1, 12, 0), 12.0);  // (t - 12)^2 at 10, 11, 12
  EXPECT_THROW(CrossingTimeParabolic(0, 1, 1, 2, 2, 3), astro::TArithmeticFault);  // a line has no vertex
  // y = (t - 1.5)^3 at 0..3 has its inflection at 1.5; the 13-decimal sixth moves it by 1e-13.
  EXPECT_NEAR(CrossingTimeCubic(0, -3.375, 1, -0.125, 2, 0.125, 3, 3.375), 1.5, 1e-12);
}

TEST(NumericRoutines, CrossingOfAPointOrAZone) {
  TState s;
  s.params.ComputeMoment = 1;
  struct Case {
    uint8_t angular;
    double v1, v2, v3, lo, hi;
    bool expected;
  } cases[] = {
      {1, 5, 10, 20, 10, 10, true},     // the point at sample 2 counts
      {1, 5, 10, 20, 20, 20, true},     // and at sample 3
      {1, 350, 355, 5, 0, 0, true},     // across 0 degrees
      {1, 5, 10, 20, 5, 5, false},      // reached before sample 2
      {0, 1, 2, 3, 2.5, 2.5, true},
      {0, 1, 2, 3, 3.5, 3.5, false},
      {1, 10, 11, 12, 0, 30, true},     // a zone wider than the motion: inside at sample 2
      {1, 40, 45, 50, 0, 30, false},    // outside at sample 2
      {1, 28, 29, 29.5, 0, 30, true},
      {1, 25, 35, 45, 28, 30, true},    // a narrow zone: entered by sample 2, left by sample 3
      {1, 25, 35, 45, 38, 39, false},   // its start not passed between samples 1 and 2
  };
  for (const Case& c : cases) {
    s.out.Output.Moment = NoValue;
    EXPECT_EQ(DetectCrossing(s.State, 0, c.angular, c.v1, c.v2, c.v3, c.lo, c.hi), c.expected)
        << c.v1 << " " << c.v2 << " " << c.v3 << " [" << c.lo << ", " << c.hi << "]";
    if (c.lo != c.hi || !c.expected) {
      EXPECT_EQ(s.out.Output.Moment, NoValue);
    }
  }
  // The moment of a point target: between sample 2 (T) and sample 3 (T + 15 minutes).
  s.out.Output.Moment = NoValue;
  EXPECT_TRUE(DetectCrossing(s.State, 0, 1, 350, 355, 5, 0, 0));
  EXPECT_NEAR(s.out.Output.Moment, 0.9 + 0.5 * astro::OneDay / 96, 1e-15);
  EXPECT_TRUE(DetectCrossing(s.State, 1, 0, 0, 1, 3, 2, 2));
  EXPECT_NEAR(s.out.Output.Moment, 0.91 + 0.5 * astro::OneDay, 1e-15);
}

TEST(NumericRoutines, CompositePointOfKind16) {
  TState s;
  s.Event = TSingleEvent::OfKind(16);
  auto& f = s.Event.As<16>();
  f.Mode = 0;   // PT1
  f.PT2 = 1;
  f.PT3 = 2;
  f.PT35 = 3;
  f.PT4 = 0;    // +1
  f.PT5 = 1;    // -1
  f.PT6 = 3;    // +0.5
  f.PT65 = 2;   // 0 (object 3 has no value and is not read)
  f.PT100 = 5.0;
  f.PT9 = 1;    // chart samples
  f.PT12 = 0;
  astro::TChartData& next = s.charts[2];
  next.Lon[0] = 10.0;
  next.Lon[1] = 100.0;
  next.Lon[2] = 40.0;
  next.Decl[0] = 1.0;
  next.Decl[1] = 5.0;
  next.Decl[2] = 2.0;
  EXPECT_DOUBLE_EQ(CompositePointValue(s.State, 3), 295.0);  // 10 - 100 + 20 + 5 reduced
  f.PT12 = 5;
  EXPECT_DOUBLE_EQ(CompositePointValue(s.State, 3), 2.0);    // 1 - 5 + 1 + 5, not reduced
  f.PT9 = 2;                                                 // compact samples: all missing
  EXPECT_EQ(CompositePointValue(s.State, 3), NoValue);
  f.PT9 = 1;
  f.PT12 = 3;
  EXPECT_EQ(CompositePointValue(s.State, 3), NoValue);
  f.PT12 = 0;
  f.PT65 = 7;  // no such coefficient
  EXPECT_EQ(CompositePointValue(s.State, 3), NoValue);
  f.PT65 = 2;
  EXPECT_EQ(CompositePointValue(s.State, 5), NoValue);
}

TEST(NumericRoutines, ThreeStepLevel) {
  struct Case {
    long double a, b, x, expected;
  } cases[] = {{10, 0, 10, 0.0L}, {10, 0, 4, 1.0L}, {10, 0, 7, 0.5L}, {10, 0, 12, 0.5L}, {3, 3, 9, 0.0L}};
  for (const Case& c : cases) EXPECT_EQ(ThreeStepLevel(c.a, c.b, c.x), c.expected) << double(c.x);
}

}  // namespace
}  // namespace events
