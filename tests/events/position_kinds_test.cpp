// Event kinds that read positions: 4 (crossing a degree, a latitude or a phase angle), 7 (phase
// of the Moon or a planet), 11 (beside a reference) and 12 (between two references).

#include <array>

#include <gtest/gtest.h>

#include "astro/no_value.h"
#include "astro/phases.h"
#include "astro/real6.h"
#include "astro/settings.h"
#include "events/compact_chart.h"
#include "events/kind_beside.h"
#include "events/kind_crossings.h"
#include "events/kind_phase.h"
#include "tests/support/eval_fixture.h"

namespace events {
namespace {

using astro::NoValue;
using Three = std::array<double, 3>;

constexpr double kT = 1.0;

// The shared samples at T with chart samples 15 minutes apart, and setters of their values.
class KindSamples : public testkit::TEvalTest {
 protected:
  KindSamples() {
    params.T = kT;
    // Step is a fraction of a day: 24 hours / 96 = 15 minutes. Sample 2 is the one at T, with
    // sample 1 a step before it and sample 3 a step after.
    params.Step = 1.0 / 96.0;
  }

  // Chart values of obj at samples 1..3 (sample 4 as sample 3).
  template <std::size_t N>
  void Chart(std::array<double, N> astro::TChartData::*field, int obj, const Three& v) {
    // Three values fill four samples, so sample 4 repeats sample 3 and adds no motion of its own.
    for (std::size_t k = 0; k < 4; ++k) (charts[k].*field)[static_cast<std::size_t>(obj)] = v[k < 3 ? k : 2];
  }
  // Compact values likewise; the compact family becomes available at D1 = 1.0.
  template <std::size_t N>
  void Compact(std::array<astro::Real6, N> TCompactChart::*field, int obj, const Three& v) {
    // Filling a compact value also opens the compact family for the rest of the test. A test that
    // needs it closed again has to set NoCompact back to 1 itself.
    params.NoCompact = 0;
    params.D1 = 1.0;
    for (std::size_t k = 0; k < 4; ++k) (compacts[k].*field)[static_cast<std::size_t>(obj)] = astro::NarrowReal6(v[k < 3 ? k : 2]);
  }
};

// --- Kind 4 ---

TSingleEvent Degree(int obj, int sign, uint8_t coord, double lo, double hi, uint8_t family = 0) {
  // Bounds are given in degrees within a sign numbered from 1, so sign 2 with 10 to 20 means
  // longitudes 40 to 50. Equal bounds make a point target, different ones a zone. Family 0 reads
  // the charts and 1 the compact samples.
  TSingleEvent e = TSingleEvent::OfKind(4);
  auto& f = e.As<4>();
  f.Mode = family;
  f.Obj = static_cast<uint8_t>(obj);
  f.Number = static_cast<uint8_t>(sign);
  f.C3 = coord;
  f.C4 = lo;
  f.C5 = hi;
  return e;
}

using DegreeKind = KindSamples;

TEST_F(DegreeKind, CoordinateMeetsAPointOrAZone) {
  struct Case {
    const char* what;
    uint8_t coord;
    int sign;
    double lo, hi;
    Three values;
    bool occurs;
  };
  // A point must be met between samples 2 and 3, in either direction. A zone counts when sample 2
  // lies in it; entering it later does not. A zone narrower than the motion could be jumped over,
  // so passing its start between samples 1 and 2 also counts: 39.0 to 40.7 skips 40 to 40.5 and
  // still occurs, while a start at 40 already behind sample 1 at 40.6 does not.
  const Case cases[] = {
      {"15 Aries passed between samples 2 and 3", 0, 1, 15.0, 15.0, {14.8, 14.9, 15.1}, true},
      {"15 Aries reached at sample 2 (ends included)", 0, 1, 15.0, 15.0, {14.8, 15.0, 15.1}, true},
      {"15 Aries already passed", 0, 1, 15.0, 15.0, {15.1, 15.2, 15.3}, false},
      {"15 Aries passed backward", 0, 1, 15.0, 15.0, {15.3, 15.1, 14.9}, true},
      {"the same degree of another sign", 0, 2, 15.0, 15.0, {14.8, 14.9, 15.1}, false},
      {"0 Aries from Pisces", 0, 1, 0.0, 0.0, {359.8, 359.9, 0.1}, true},
      {"zone 40..50 holding 45", 0, 2, 10.0, 20.0, {44.9, 45.0, 45.1}, true},
      {"zone 40..50, outside at sample 2, entering before 3", 0, 2, 10.0, 20.0, {39.8, 39.9, 40.05}, false},
      {"zone narrower than the motion, passed whole from 1 to 2", 0, 2, 10.0, 10.5, {39.0, 40.7, 41.2}, true},
      {"zone narrower than the motion, start from 1 to 2, end by 3", 0, 2, 10.0, 10.5, {39.0, 40.2, 41.2}, true},
      {"zone narrower than the motion, start before sample 1", 0, 2, 10.0, 10.5, {40.6, 41.4, 42.0}, false},
      {"right ascension", 1, 4, 0.0, 0.0, {89.9, 89.95, 90.05}, true},
      {"heliocentric longitude", 2, 12, 29.0, 29.0, {358.5, 358.9, 359.1}, true},
      {"declination crossing 0", 5, 1, 0.0, 0.0, {0.2, 0.1, -0.1}, true},
      {"declination not crossing 0", 5, 1, 0.0, 0.0, {0.3, 0.2, 0.1}, false},
      {"latitude zone -1..1", 4, 1, -1.0, 1.0, {2.0, 0.5, -0.5}, true},
      {"heliocentric latitude point", 6, 1, 1.5, 1.5, {1.3, 1.4, 1.6}, true},
      {"coordinate kind 3 is not a crossing quantity", 3, 1, 15.0, 15.0, {14.8, 14.9, 15.1}, false},
      {"coordinate kind 8 is not a crossing quantity", 8, 1, 15.0, 15.0, {14.8, 14.9, 15.1}, false},
  };
  for (const Case& c : cases) {
    // The same three values go into each quantity, so the coordinate kind decides which rule
    // applies. The values used for kinds 3 and 8 would cross 15 Aries as a longitude, so their
    // false result comes from the kind.
    Chart(&astro::TChartData::Lon, 4, c.values);
    Chart(&astro::TChartData::RA, 4, c.values);
    Chart(&astro::TChartData::HelioLon, 4, c.values);
    Chart(&astro::TChartData::Decl, 4, c.values);
    Chart(&astro::TChartData::Lat, 4, c.values);
    Chart(&astro::TChartData::HelioLat, 4, c.values);
    Chart(&astro::TChartData::Mundane, 4, c.values);
    EXPECT_EQ(Run(EvaluateDegreeCrossing, Degree(4, c.sign, c.coord, c.lo, c.hi)), c.occurs) << c.what;
  }
}

TEST_F(DegreeKind, MissingValuesNeverCross) {
  Chart(&astro::TChartData::Lon, 4, {14.8, 14.9, 15.1});
  EXPECT_TRUE(Run(EvaluateDegreeCrossing, Degree(4, 1, 0, 15.0, 15.0)));
  // The crossing itself lies between samples 2 and 3, yet losing sample 1 is enough to reject it,
  // because the crossing test needs the earlier sample as well.
  charts[0].Lon[4] = NoValue;  // only sample 1 missing
  EXPECT_FALSE(Run(EvaluateDegreeCrossing, Degree(4, 1, 0, 15.0, 15.0)));
  // Cleared compact samples: every value missing, even a target the missing value would meet.
  EXPECT_FALSE(Run(EvaluateDegreeCrossing, Degree(4, 1, 5, 0.0, 0.0, 1)));
  // Family 2 is neither charts nor compact samples and yields no values.
  EXPECT_FALSE(Run(EvaluateDegreeCrossing, Degree(4, 1, 0, 15.0, 15.0, 2)));
}

TEST_F(DegreeKind, PointTargetMomentWithComputeMoment) {
  params.ComputeMoment = 1;
  Chart(&astro::TChartData::Lon, 4, {14.8, 14.9, 15.3});
  ASSERT_TRUE(Run(EvaluateDegreeCrossing, Degree(4, 1, 0, 15.0, 15.0)));
  // The moment is interpolated linearly between samples 2 and 3: from 14.9 to 15.3 the target 15
  // is 0.1 / 0.4 = 0.25 of the way, a quarter of a step after T.
  EXPECT_NEAR(out.Output.Moment, kT + 0.25 * params.Step * astro::OneDay, 1e-12 * astro::OneDay);
  EXPECT_EQ(out.Strength, 0.0L);
  // A zone gives no moment.
  Chart(&astro::TChartData::Lon, 4, {44.9, 45.0, 45.1});
  ASSERT_TRUE(Run(EvaluateDegreeCrossing, Degree(4, 2, 0, 10.0, 20.0)));
  // The run before this one produced a moment, so the check also shows that an old moment does not
  // survive into a result that has none.
  EXPECT_EQ(out.Output.Moment, NoValue);
}

TEST_F(DegreeKind, PhaseAngleIsComputedAtEachSample) {
  // Mars at opposition when its heliocentric longitude equals the Earth's (100): its phase
  // angle passes 0 as Mars, the slower, falls behind the Earth.
  const Three mars = {100.1, 100.02, 99.95};
  for (bool compact : {false, true}) {
    if (compact) {
      // Earth's heliocentric longitude and the Sun's geocentric one must stay 180 degrees apart,
      // 100 and 280, for the geometry to be an opposition. The planet's distance of 1.5 places it
      // outside the Earth's orbit.
      Compact(&TCompactChart::HelioLon, 0, {100.0, 100.0, 100.0});
      Compact(&TCompactChart::HelioDist, 0, {1.0, 1.0, 1.0});
      Compact(&TCompactChart::Lon, 0, {280.0, 280.0, 280.0});
      Compact(&TCompactChart::Lon, 4, {100.0, 100.0, 100.0});
      Compact(&TCompactChart::HelioLon, 4, mars);
      Compact(&TCompactChart::HelioLat, 4, {0.0, 0.0, 0.0});
      Compact(&TCompactChart::HelioDist, 4, {1.5, 1.5, 1.5});
    } else {
      Chart(&astro::TChartData::HelioLon, 0, {100.0, 100.0, 100.0});
      Chart(&astro::TChartData::HelioDist, 0, {1.0, 1.0, 1.0});
      Chart(&astro::TChartData::Lon, 0, {280.0, 280.0, 280.0});
      Chart(&astro::TChartData::Lon, 4, {100.0, 100.0, 100.0});
      Chart(&astro::TChartData::HelioLon, 4, mars);
      Chart(&astro::TChartData::HelioLat, 4, {0.0, 0.0, 0.0});
      Chart(&astro::TChartData::HelioDist, 4, {1.5, 1.5, 1.5});
    }
    const uint8_t family = compact ? 1 : 0;
    // The angles the phase routine gives at samples 2 and 3 lie on either side of 0.
    const double a2 = astro::BodyPhase(4, kT, 100.0, mars[1], 0.0, 1.5, 280.0, 100.0, 1.0).Angle;
    const double a3 = astro::BodyPhase(4, kT, 100.0, mars[2], 0.0, 1.5, 280.0, 100.0, 1.0).Angle;
    // These preconditions confirm that the angle passes from just below 360 to just above 0. The
    // crossing below therefore has to be recognised across the wrap, not as a motion backward
    // through the whole circle.
    ASSERT_GT(a2, 359.0);
    ASSERT_LT(a3, 1.0);
    EXPECT_TRUE(Run(EvaluateDegreeCrossing, Degree(4, 1, 7, 0.0, 0.0, family))) << compact;
    // The angle at sample 3 is still below 1, so a target of 1 degree is not reached even though 0
    // has been passed.
    EXPECT_FALSE(Run(EvaluateDegreeCrossing, Degree(4, 1, 7, 1.0, 1.0, family))) << compact;
    // The Sun and objects above 9 have no phase angle.
    EXPECT_FALSE(Run(EvaluateDegreeCrossing, Degree(0, 1, 7, 0.0, 360.0, family))) << compact;
    // The zone from 0 to 360 would hold whatever angle was computed, so a false result here means
    // that the object was refused, not that its angle missed the target.
    EXPECT_FALSE(Run(EvaluateDegreeCrossing, Degree(30, 1, 7, 0.0, 360.0, family))) << compact;
  }
}

// --- Kind 7 ---

TSingleEvent Phase(int body, int phase, std::initializer_list<int> thirds, uint8_t family = 0) {
  // Here Mode carries the body and Obj the sample family, the reverse of the builder for kind 4.
  // The thirds are stored in an object set that holds the numbers 1 to 3 instead of objects.
  TSingleEvent e = TSingleEvent::OfKind(7);
  auto& f = e.As<7>();
  f.Mode = static_cast<uint8_t>(body);
  f.Obj = family;
  f.Number = static_cast<uint8_t>(phase);
  f.F3 = astro::TObjectSet(thirds);
  return e;
}

TEST(PhaseAndThird, EightPhasesOfThreeThirds) {
  struct Case {
    double angle;
    int phase, third;
  };
  // A phase spans 45 degrees and a third 15, each including its lower end. For 50 the phase is 2
  // and the remaining 5 degrees fall in third 1; for 359.9 the phase is 8 and the remaining 44.9
  // fall in third 3.
  const Case cases[] = {{0.0, 1, 1}, {10.0, 1, 1}, {15.0, 1, 2}, {44.9, 1, 3}, {45.0, 2, 1},
                        {50.0, 2, 1}, {180.0, 5, 1}, {359.9, 8, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(PhaseAndThird(c.angle).Phase, c.phase) << c.angle;
    EXPECT_EQ(PhaseAndThird(c.angle).Third, c.third) << c.angle;
  }
}

using PhaseKind = KindSamples;

TEST_F(PhaseKind, MoonPhaseAndThirdFromItsElongation) {
  struct Case {
    const char* what;
    double moon, sun;
    int phase;
    std::initializer_list<int> thirds;
    bool occurs;
  };
  // The elongation is the Moon's longitude minus the Sun's, brought into 0 to 360. For 5 and 15 it
  // is -10, or 350, which lies 35 degrees into phase 8 and so in its third 3.
  const Case cases[] = {
      {"10 ahead: phase 1, third 1", 110.0, 100.0, 1, {1}, true},
      {"10 ahead: not third 2", 110.0, 100.0, 1, {2, 3}, false},
      {"50 ahead: phase 2, third 1", 150.0, 100.0, 2, {1}, true},
      {"50 ahead: not phase 1", 150.0, 100.0, 1, {1, 2, 3}, false},
      {"44.9 ahead: phase 1, third 3", 144.9, 100.0, 1, {3}, true},
      {"10 behind: phase 8, third 3", 5.0, 15.0, 8, {3}, true},
      {"thirds empty never occur", 110.0, 100.0, 1, {}, false},
  };
  for (const Case& c : cases) {
    // Only sample 2 carries the case. Samples 1 and 3 hold 0 for both bodies, an elongation of 0,
    // so reading them by mistake would show up as phase 1, third 1.
    Chart(&astro::TChartData::Lon, 1, {0, c.moon, 0});
    Chart(&astro::TChartData::Lon, 0, {0, c.sun, 0});
    EXPECT_EQ(Run(EvaluatePhase, Phase(1, c.phase, c.thirds)), c.occurs) << c.what;
    EXPECT_EQ(out.Strength, c.occurs ? 1.0L : 0.0L) << c.what;
    EXPECT_EQ(out.Value, 0.0L) << c.what;
  }
  // The Sun as body, and an object above 9, never.
  for (int phase = 1; phase <= 8; ++phase) {
    // Eight phases with all three thirds cover the whole circle, so a false result cannot be
    // blamed on the angle.
    EXPECT_FALSE(Run(EvaluatePhase, Phase(0, phase, {1, 2, 3})));
    EXPECT_FALSE(Run(EvaluatePhase, Phase(10, phase, {1, 2, 3})));
  }
}

TEST_F(PhaseKind, ClearedCompactSamplesGiveTheFirstPhase) {
  // Two missing longitudes have an elongation of 0.
  EXPECT_TRUE(Run(EvaluatePhase, Phase(1, 1, {1}, 1)));
  // Selecting the other two thirds of the same phase must fail, which pins the angle to the first
  // 15 degrees and rules out a result that ignores the thirds.
  EXPECT_FALSE(Run(EvaluatePhase, Phase(1, 1, {2, 3}, 1)));
  // A planet's phase needs its heliocentric values.
  EXPECT_FALSE(Run(EvaluatePhase, Phase(3, 1, {1, 2, 3}, 1)));
  EXPECT_FALSE(Run(EvaluatePhase, Phase(1, 1, {1}, 2)));
}

TEST_F(PhaseKind, PlanetPhaseFromHeliocentricValues) {
  // Venus between the Sun and the Earth (heliocentric longitudes equal): angle 0, phase 1; on
  // the far side of the Sun: 180, phase 5, third 1.
  Chart(&astro::TChartData::HelioLon, 0, {0, 200.0, 0});
  // The Earth stands at heliocentric 200 and so sees the Sun at 20. A distance of 0.72 against the
  // Earth's 1.0 puts the planet inside the Earth's orbit, where it can pass between the two.
  Chart(&astro::TChartData::HelioDist, 0, {0, 1.0, 0});
  Chart(&astro::TChartData::Lon, 0, {0, 20.0, 0});
  Chart(&astro::TChartData::Lon, 3, {0, 200.0, 0});
  Chart(&astro::TChartData::HelioLat, 3, {0, 0.0, 0});
  Chart(&astro::TChartData::HelioDist, 3, {0, 0.72, 0});
  Chart(&astro::TChartData::HelioLon, 3, {0, 200.0, 0});
  EXPECT_TRUE(Run(EvaluatePhase, Phase(3, 1, {1})));
  EXPECT_EQ(out.Strength, 1.0L);
  Chart(&astro::TChartData::HelioLon, 3, {0, 20.0, 0});
  EXPECT_FALSE(Run(EvaluatePhase, Phase(3, 1, {1, 2, 3})));
  // An angle of 180 gives 180 / 45 = 4 whole phases passed, hence phase 5, with nothing left over,
  // hence third 1.
  EXPECT_TRUE(Run(EvaluatePhase, Phase(3, 5, {1})));
  // The same from the compact sample at sample 2.
  Compact(&TCompactChart::HelioLon, 0, {0, 200.0, 0});
  Compact(&TCompactChart::HelioDist, 0, {0, 1.0, 0});
  Compact(&TCompactChart::Lon, 0, {0, 20.0, 0});
  Compact(&TCompactChart::Lon, 3, {0, 200.0, 0});
  Compact(&TCompactChart::HelioLat, 3, {0, 0.0, 0});
  Compact(&TCompactChart::HelioDist, 3, {0, 0.72, 0});
  Compact(&TCompactChart::HelioLon, 3, {0, 200.0, 0});
  // The charts still hold the far-side longitude of 20 set above, which gives phase 5. Finding
  // phase 1 therefore proves that family 1 took its values from the compact samples.
  EXPECT_TRUE(Run(EvaluatePhase, Phase(3, 1, {1}, 1)));
}

// --- Kinds 11 and 12 ---

TSingleEvent Beside(int obj, int ref, uint8_t side, double orb, uint8_t family = 0, uint8_t refFamily = 0) {
  // Object and reference each have their own family, so one event can compare a chart longitude
  // with a compact one. Side 0 asks for the object behind the reference and side 1 for ahead of
  // it.
  TSingleEvent e = TSingleEvent::OfKind(11);
  auto& f = e.As<11>();
  f.Mode = family;
  f.Obj = static_cast<uint8_t>(obj);
  f.LR3 = refFamily;
  f.LR4 = static_cast<uint8_t>(ref);
  f.LR5 = side;
  f.LR6 = orb;
  return e;
}

// The width is the largest distance allowed between the two references themselves, not an orb
// around either of them.
TSingleEvent Between(int obj, int a, int b, double width, uint8_t family = 0, uint8_t refFamily = 0) {
  TSingleEvent e = TSingleEvent::OfKind(12);
  auto& f = e.As<12>();
  f.Mode = family;
  f.Obj = static_cast<uint8_t>(obj);
  f.BT3 = refFamily;
  f.BT4 = static_cast<uint8_t>(a);
  f.BT5 = static_cast<uint8_t>(b);
  f.BT6 = width;
  return e;
}

using BesideKinds = KindSamples;

TEST_F(BesideKinds, ObjectBesideAReferenceOnOneSide) {
  struct Case {
    const char* what;
    double object, reference;
    uint8_t side;
    double orb;
    bool occurs;
  };
  // The test uses the shortest signed arc from reference to object, so 359.8 to 0.3 is 0.5 ahead.
  // Exactness belongs to the behind side only, which keeps the two sides from both occurring at
  // once. The orb is exclusive: 1.0 away with an orb of 1 fails on either side.
  const Case cases[] = {
      {"0.5 behind, behind wanted", 99.5, 100.0, 0, 1.0, true},
      {"exactly on it, behind wanted", 100.0, 100.0, 0, 1.0, true},
      {"0.5 ahead, behind wanted", 100.5, 100.0, 0, 1.0, false},
      {"1.0 behind, orb 1 (strict)", 99.0, 100.0, 0, 1.0, false},
      {"0.5 ahead, ahead wanted", 100.5, 100.0, 1, 1.0, true},
      {"exactly on it, ahead wanted", 100.0, 100.0, 1, 1.0, false},
      {"1.0 ahead, orb 1 (strict)", 101.0, 100.0, 1, 1.0, false},
      {"reference 359.8, object 0.3, ahead", 0.3, 359.8, 1, 1.0, true},
      {"reference 0.3, object 359.8, behind", 359.8, 0.3, 0, 1.0, true},
      {"another side value", 100.0, 100.0, 2, 1.0, false},
  };
  for (const Case& c : cases) {
    Chart(&astro::TChartData::Lon, 4, {0, c.object, 0});
    Chart(&astro::TChartData::Lon, 27, {0, c.reference, 0});
    EXPECT_EQ(Run(EvaluateBeside, Beside(4, 27, c.side, c.orb)), c.occurs) << c.what;
    // Being beside a reference is a plain yes or no: the strength stays 0 even when the event
    // occurs, unlike the between kind below.
    EXPECT_EQ(out.Strength, 0.0L) << c.what;
  }
}

TEST_F(BesideKinds, FamiliesAndMissingLongitudes) {
  // The object exists only in the charts and the reference only in the compact samples, so each
  // event below succeeds or fails by whether both families are read as asked.
  Chart(&astro::TChartData::Lon, 4, {0, 99.5, 0});
  Compact(&TCompactChart::Lon, 27, {0, 100.0, 0});
  // Object from the charts, reference from the compact samples.
  EXPECT_TRUE(Run(EvaluateBeside, Beside(4, 27, 0, 1.0, 0, 1)));
  EXPECT_FALSE(Run(EvaluateBeside, Beside(4, 27, 0, 1.0, 0, 0))) << "no reference in the charts";
  EXPECT_FALSE(Run(EvaluateBeside, Beside(4, 27, 0, 1.0, 0, 2)));
  // Closing the compact family makes the event that succeeded above fail, although the reference's
  // longitude is still stored in the samples.
  params.NoCompact = 1;
  EXPECT_FALSE(Run(EvaluateBeside, Beside(4, 27, 0, 1.0, 0, 1)));
  // Two missing longitudes are not at one place.
  EXPECT_FALSE(Run(EvaluateBeside, Beside(5, 6, 0, 1.0, 1, 1)));
  EXPECT_FALSE(Run(EvaluateBetween, Between(5, 6, 7, 1.0, 1, 1)));
}

TEST_F(BesideKinds, ObjectBetweenTwoCloseReferences) {
  struct Case {
    const char* what;
    double object, a, b, width;
    bool occurs;
    double strength;
  };
  // Strength is (span - distance from the midpoint) / span: 1 at the middle, down to 0.5 at either
  // reference. For 358 and 2 the span is 4 and the midpoint 0, so an object at 0.5 gives 3.5 / 4 =
  // 0.875. The span must be below the width, and when it is 0 the event still occurs but its
  // strength is 0 instead of a division by zero.
  const Case cases[] = {
      {"at the midpoint of 100 and 108", 104.0, 100.0, 108.0, 10.0, true, 1.0},
      {"at 101: (8 - 3) / 8", 101.0, 100.0, 108.0, 10.0, true, 0.625},
      {"at a reference", 108.0, 100.0, 108.0, 10.0, true, 0.5},
      {"references in either order", 101.0, 108.0, 100.0, 10.0, true, 0.625},
      {"outside the references", 99.0, 100.0, 108.0, 10.0, false, 0.0},
      {"references 12 apart", 104.0, 100.0, 112.0, 10.0, false, 0.0},
      {"references exactly the width apart (strict)", 104.0, 100.0, 110.0, 10.0, false, 0.0},
      {"across 0 degrees", 0.5, 358.0, 2.0, 10.0, true, 0.875},
      {"all three at one longitude", 50.0, 50.0, 50.0, 1.0, true, 0.0},
  };
  for (const Case& c : cases) {
    // As in the phase tests, only sample 2 holds the case. In the other samples all three
    // longitudes are 0, which would count as an event of strength 0 if they were read.
    Chart(&astro::TChartData::Lon, 4, {0, c.object, 0});
    Chart(&astro::TChartData::Lon, 0, {0, c.a, 0});
    Chart(&astro::TChartData::Lon, 1, {0, c.b, 0});
    EXPECT_EQ(Run(EvaluateBetween, Between(4, 0, 1, c.width)), c.occurs) << c.what;
    // The arcs of these decimal longitudes are exact to 1e-12.
    EXPECT_NEAR(static_cast<double>(out.Strength), c.strength, 1e-12) << c.what;
    EXPECT_EQ(out.Value, 0.0L) << c.what;
  }
}

}  // namespace
}  // namespace events
