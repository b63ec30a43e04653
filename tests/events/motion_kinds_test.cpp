// Event kinds that follow motion over the samples: 1 (motion state, stations, speed extremes),
// 5 and 6 (speed and relative speed crossings) and 9 (orbital points, perigee and apogee).

#include <array>
#include <cmath>
#include <tuple>

#include <gtest/gtest.h>
#include <swephexp.h>

#include "astro/angles.h"
#include "astro/calculation_lock.h"
#include "astro/chart_driver.h"
#include "astro/no_value.h"
#include "astro/real6.h"
#include "astro/settings.h"
#include "astro/time_scales.h"
#include "events/compact_chart.h"
#include "events/kind_crossings.h"
#include "events/kind_motion.h"
#include "events/kind_orbital_points.h"
#include "events/model_evaluate.h"
#include "tests/support/eval_fixture.h"

namespace events {
namespace {

using astro::NoValue;
using Four = std::array<double, 4>;

constexpr double kChartStep = 1.0 / 96.0;  // 15 minutes in days
constexpr double kT = 1.0;                 // birth moment used by the hand-made samples

// The shared samples at T with chart samples kChartStep apart, and setters of their values.
class KindSamples : public testkit::TEvalTest {
 protected:
  KindSamples() {
    params.T = kT;
    params.Step = kChartStep;
  }

  // Chart longitudes of obj at samples 1..4.
  void ChartLon(int obj, const Four& v) {
    for (std::size_t k = 0; k < 4; ++k) charts[k].Lon[static_cast<std::size_t>(obj)] = v[k];
  }
  template <std::size_t N>
  void Chart(std::array<double, N> astro::TChartData::*field, int obj, const Four& v) {
    for (std::size_t k = 0; k < 4; ++k) (charts[k].*field)[static_cast<std::size_t>(obj)] = v[k];
  }
  // Compact values of obj at samples 1..4; the compact family becomes available at D1 = 1.0.
  template <std::size_t N>
  void Compact(std::array<astro::Real6, N> TCompactChart::*field, int obj, const Four& v) {
    params.NoCompact = 0;
    params.D1 = 1.0;
    for (std::size_t k = 0; k < 4; ++k)
      (compacts[k].*field)[static_cast<std::size_t>(obj)] = v[k] == NoValue ? astro::Real6NoValue : astro::NarrowReal6(v[k]);
  }
};

// Bits of a Byte-held set of small members.
constexpr uint8_t Bits() { return 0; }
template <typename... M>
constexpr uint8_t Bits(int first, M... rest) {
  return static_cast<uint8_t>((1u << first) | Bits(rest...));
}

TSingleEvent Motion(uint8_t flag, int obj, uint8_t v2, uint8_t v3, uint8_t v4, uint8_t family = 0) {
  TSingleEvent e = TSingleEvent::OfKind(1);
  e.Flag = flag;
  auto& f = e.As<1>();
  f.Mode = family;
  f.Obj = static_cast<uint8_t>(obj);
  f.V2 = v2;
  f.V3 = v3;
  f.V4 = v4;
  return e;
}

// --- Kind 1 ---

using MotionKind = KindSamples;

TEST_F(MotionKind, StateTestReadsDirectionSpeedClassAndAcceleration) {
  struct Case {
    const char* what;
    int obj;
    Four lon;
    uint8_t v2, v3, v4;
    bool occurs;
  };
  // Step 1/96 day: an arc of 0.01 degrees per step is 0.96 degrees per day.
  const Case cases[] = {
      {"retrograde wanted, 100.00 to 99.99", 4, {100.00, 99.99, 99.98, 0}, 0, 0, Bits(1), true},
      {"retrograde wanted, equal values count as rate 0", 4, {100.0, 100.0, 100.0, 0}, 0, 0, Bits(1), true},
      {"direct wanted, moving forward", 4, {100.00, 100.01, 100.02, 0}, 0, 0, Bits(0), true},
      {"direct wanted, moving backward", 4, {100.00, 99.99, 99.98, 0}, 0, 0, Bits(0), false},
      {"direct across 0 degrees", 4, {359.995, 0.005, 0.015, 0}, 0, 0, Bits(0), true},
      {"all sets empty", 4, {100.0, 100.0, 100.0, 0}, 0, 0, 0, true},
      {"Sun at 0.96 per day is slow", 0, {100.00, 100.01, 100.02, 0}, Bits(0), 0, 0, true},
      {"Sun at 0.96 per day is not normal", 0, {100.00, 100.01, 100.02, 0}, Bits(1, 2), 0, 0, false},
      {"object above 9 is always fast", 35, {100.00, 100.01, 100.02, 0}, Bits(2), 0, 0, true},
      {"growing rate", 4, {100.00, 100.01, 100.03, 0}, 0, Bits(0), 0, true},
      {"growing rate, falling wanted", 4, {100.00, 100.01, 100.03, 0}, 0, Bits(1), 0, false},
      {"steady rate counts as falling", 4, {100.0, 100.5, 101.0, 0}, 0, Bits(1), 0, true},
      {"every given set must be met", 4, {100.0, 100.5, 101.0, 0}, 0, Bits(1), Bits(1), false},
  };
  for (const Case& c : cases) {
    ChartLon(c.obj, c.lon);
    EXPECT_EQ(Run(EvaluateMotion, Motion(0, c.obj, c.v2, c.v3, c.v4)), c.occurs) << c.what;
  }
}

TEST_F(MotionKind, StateTestReportsRateAndAccelerationPerDay) {
  ChartLon(4, {100.00, 99.99, 99.99, 0});
  ASSERT_TRUE(Run(EvaluateMotion, Motion(0, 4, Bits(0, 1, 2), Bits(0, 1), Bits(0, 1))));
  // Rounding of the decimal arcs: 1e-9 degrees per day.
  EXPECT_NEAR(static_cast<double>(out.Strength), -0.96, 1e-9);
  EXPECT_NEAR(static_cast<double>(out.Value), 0.96 * 96.0, 1e-6);
  const auto& o = out.Output.As<1>();
  EXPECT_EQ(o.V4, Bits(1));  // retrograde
  EXPECT_EQ(o.V3, Bits(0));  // the rate grows from -0.96 to 0
  EXPECT_EQ(o.V2, Bits(2));  // 0.96 degrees per day is fast for Mars
}

TEST_F(MotionKind, StateTestNeedsAStepAndThreeValues) {
  ChartLon(4, {100.0, 100.1, 100.2, 100.3});
  params.Step = 0.0;
  EXPECT_FALSE(Run(EvaluateMotion, Motion(0, 4, 0, 0, 0)));
  params.Step = kChartStep;
  EXPECT_TRUE(Run(EvaluateMotion, Motion(0, 4, 0, 0, 0)));
  charts[2].Lon[4] = NoValue;
  EXPECT_FALSE(Run(EvaluateMotion, Motion(0, 4, 0, 0, 0)));
  // Cleared compact samples, another family, another Flag.
  EXPECT_FALSE(Run(EvaluateMotion, Motion(0, 4, 0, 0, 0, 1)));
  EXPECT_FALSE(Run(EvaluateMotion, Motion(0, 4, 0, 0, 0, 2)));
  EXPECT_FALSE(Run(EvaluateMotion, Motion(2, 4, 0, 0, 0)));
}

TEST_F(MotionKind, ChangeTestFindsStationsAndSpeedExtremes) {
  struct Case {
    const char* what;
    Four lon;
    uint8_t v3, v4;
    bool occurs;
    uint8_t outV3, outV4;
  };
  const Case cases[] = {
      {"station to retrograde, direction 1 wanted", {10.2, 10.3, 10.25, 10.1}, 0, Bits(1), true, 0, Bits(1)},
      {"station to retrograde, direction 0 wanted", {10.2, 10.3, 10.25, 10.1}, 0, Bits(0), false, 0, 0},
      {"station to direct", {10.3, 10.2, 10.25, 10.4}, 0, Bits(0), true, 0, Bits(0)},
      {"station across 0 degrees", {359.9, 0.1, 0.05, 359.95}, 0, Bits(1), true, 0, Bits(1)},
      {"arcs 1.0, 1.2, 1.1: a maximum", {10.0, 11.0, 12.2, 13.3}, Bits(1), 0, true, Bits(1), 0},
      {"arcs 1.0, 1.2, 1.1: not a minimum", {10.0, 11.0, 12.2, 13.3}, Bits(0), 0, false, 0, 0},
      {"arcs 1.2, 1.0, 1.1: a minimum", {10.0, 11.2, 12.2, 13.3}, Bits(0), 0, true, Bits(0), 0},
      {"arcs growing throughout: no extreme", {10.0, 11.0, 12.5, 14.5}, Bits(0, 1), 0, false, 0, 0},
      {"an extreme whose last arc is exactly 0", {10.0, 11.0, 12.25, 12.25}, Bits(0, 1), 0, false, 0, 0},
      {"both sets empty never occurs", {10.2, 10.3, 10.25, 10.1}, 0, 0, false, 0, Bits()},
      {"both sets empty never occurs, extreme", {10.0, 11.0, 12.2, 13.3}, 0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    ChartLon(4, c.lon);
    EXPECT_EQ(Run(EvaluateMotion, Motion(1, 4, Bits(0), c.v3, c.v4)), c.occurs) << c.what;
    EXPECT_EQ(out.Output.As<1>().V3, c.outV3) << c.what;
    EXPECT_EQ(out.Output.As<1>().V4, c.outV4) << c.what;
    EXPECT_EQ(out.Output.As<1>().V2, Bits(0)) << c.what << ": V2 is not written";
    EXPECT_EQ(out.Strength, 0.0L) << c.what;
    EXPECT_EQ(out.Output.Moment, NoValue) << c.what << ": no moment without ComputeMoment";
  }
}

TEST_F(MotionKind, ChangeTestMomentsComeFromTheParabolaAndTheCubic) {
  params.ComputeMoment = 1;
  const double dt = kChartStep * astro::OneDay;
  // Station 10.2, 10.3, 10.25: the vertex of the parabola lies 7/6 of a step after sample 1.
  ChartLon(4, {10.2, 10.3, 10.25, 10.1});
  ASSERT_TRUE(Run(EvaluateMotion, Motion(1, 4, 0, 0, Bits(1))));
  EXPECT_NEAR(out.Output.Moment, kT - dt + 7.0 / 6.0 * dt, 1e-9 * dt);  // rounding of the decimal samples
  // A speed extreme replaces the station's moment by the inflection of the cubic.
  ChartLon(4, {10.0, 11.0, 12.2, 13.3});
  ASSERT_TRUE(Run(EvaluateMotion, Motion(1, 4, 0, Bits(1), 0)));
  const double c = 10.0 - 2.5 * 11.0 + 2.0 * 12.2 - 0.5 * 13.3;
  const double e = 3.0 * (-0.1666666666666 * 10.0 + 0.5 * 11.0 - 0.5 * 12.2 + 0.1666666666666 * 13.3);
  EXPECT_NEAR(out.Output.Moment, kT - dt - dt * c / e, 1e-9 * dt);
}

// The chart samples the model evaluation builds: ChartAt and ChartNext computed 15 minutes
// apart, the samples before and after extrapolated along the line through them.
struct ComputedSamples {
  astro::TChartData at, next, prev, next2;
  std::array<TCompactChart, 4> compact;

  explicit ComputedSamples(double t) {
    astro::CalculationLock lock;
    astro::AllocateCharts();
    astro::SetObjectMarks(at, astro::DefaultObjectSet(), {});
    at.T = t;
    astro::RecalcChart(at, 1, NoValue);
    next = at;
    next.T = t + kChartStep * astro::OneDay;
    astro::RecalcChart(next, 1, NoValue);
    std::tie(prev, next2) = ExtrapolatedCharts(at, next);
    for (int k = 0; k < 4; ++k)
      FillCompactChart(compact[static_cast<std::size_t>(k)], at.Birth, at.ObjectMarks, t + (k - 1) * astro::OneDay);
  }
};

// Moments near which Mercury turns retrograde (1990 April 23) and the Moon passes its perigee
// (1990 January 8), both found with the ephemeris library.
const double kMercuryStation = astro::DateToCenturies(1990, 4, 23, 12.0);
const double kMoonPerigee = astro::DateToCenturies(1990, 1, 8, 0.0);

TEST_F(MotionKind, ExtrapolatedChartSamplesShowNoStationWhereTheDailySamplesDo) {
  const ComputedSamples computed(kMercuryStation);
  samples.Chart = {&computed.prev, &computed.at, &computed.next, &computed.next2};
  for (std::size_t k = 0; k < 4; ++k) samples.Compact[k] = &computed.compact[k];
  params.T = params.D1 = kMercuryStation;
  params.NoCompact = 0;
  params.CompactStep = 1.0;
  // The compact samples, a day apart, see Mercury turn.
  EXPECT_TRUE(Run(EvaluateMotion, Motion(1, astro::ObjMercury, 0, 0, Bits(1), 1)));
  // The chart samples lie on one line: no body ever shows a station there.
  for (int body = 0; body < astro::BodyCount; ++body)
    EXPECT_FALSE(Run(EvaluateMotion, Motion(1, body, 0, 0, Bits(0, 1), 0))) << "body " << body;
}

TEST_F(MotionKind, ExtrapolatedChartSamplesShowASpeedExtremeOnlyByRounding) {
  // Extrapolation keeps the three arcs equal up to rounding. Away from 0 degrees the rounding of
  // these values leaves them equal; just past 0 degrees the sample before wraps to 359.9... and
  // the arcs differ in their last bits, which is enough for the sign test of an extreme.
  struct Case {
    const char* what;
    double at, next;
    bool occurs;
  };
  const Case cases[] = {
      {"Moon at 123.25", 123.25, 123.375, false},
      {"Mercury retrograde at 200.5", 200.5, 200.4921875, false},
      {"Sun at 280.0", 280.0, 280.0107421875, false},
      {"just past 0 degrees", 0.033230776989481986, 0.15819841243070795, true},
  };
  for (const Case& c : cases) {
    astro::TChartData at, next;
    at.T = kT;
    next.T = kT + kChartStep * astro::OneDay;
    at.Lon[1] = c.at;
    next.Lon[1] = c.next;
    auto [prev, next2] = ExtrapolatedCharts(at, next);
    samples.Chart = {&prev, &at, &next, &next2};
    EXPECT_EQ(Run(EvaluateMotion, Motion(1, 1, 0, Bits(0, 1), Bits(0, 1))), c.occurs) << c.what;
  }
}

// --- Kinds 5 and 6 ---

TSingleEvent Speed(int obj, double lo, double hi, uint8_t direction, uint8_t family = 0) {
  TSingleEvent e = TSingleEvent::OfKind(5);
  auto& f = e.As<5>();
  f.Mode = family;
  f.Obj = static_cast<uint8_t>(obj);
  f.V4 = lo;
  f.V5 = hi;
  f.V6 = direction;
  return e;
}

TSingleEvent RelativeSpeed(int ref, int obj, double lo, double hi, uint8_t direction, uint8_t family = 0) {
  TSingleEvent e = TSingleEvent::OfKind(6);
  auto& f = e.As<6>();
  f.Mode = family;
  f.Obj = static_cast<uint8_t>(ref);
  f.Obj2 = static_cast<uint8_t>(obj);
  f.D5 = lo;
  f.D6 = hi;
  f.D7 = direction;
  return e;
}

using SpeedKinds = KindSamples;

TEST_F(SpeedKinds, SpeedMagnitudeCrossesATarget) {
  params.Step = 1.0;  // rates in degrees per sample
  struct Case {
    const char* what;
    Four lon;
    double lo, hi;
    uint8_t direction;
    bool occurs;
  };
  const Case cases[] = {
      {"1.0 per day reached between the 2nd and 3rd intervals", {10.0, 10.75, 11.5, 12.75}, 1.0, 1.0, 2, true},
      {"not reached", {10.0, 10.5, 11.0, 11.5}, 1.0, 1.0, 2, false},
      {"retrograde magnitudes", {12.75, 12.0, 11.25, 10.0}, 1.0, 1.0, 2, true},
      {"retrograde only, while retrograde", {12.75, 12.0, 11.25, 10.0}, 1.0, 1.0, 0, true},
      {"direct only, while retrograde", {12.75, 12.0, 11.25, 10.0}, 1.0, 1.0, 1, false},
      {"retrograde only, while direct", {10.0, 10.75, 11.5, 12.75}, 1.0, 1.0, 0, false},
      {"direct only, while direct", {10.0, 10.75, 11.5, 12.75}, 1.0, 1.0, 1, true},
      {"0 by magnitudes: a sign change of the rate alone", {10.0, 10.5, 11.0, 10.5}, 0.0, 0.0, 2, false},
      {"0 by magnitudes: a rate exactly 0", {10.0, 10.5, 11.0, 11.0}, 0.0, 0.0, 2, true},
      {"zone 0.4..0.6 holding the rate", {10.0, 10.5, 11.0, 11.5}, 0.4, 0.6, 2, true},
  };
  for (const Case& c : cases) {
    ChartLon(3, c.lon);
    EXPECT_EQ(Run(EvaluateSpeedCrossing, Speed(3, c.lo, c.hi, c.direction)), c.occurs) << c.what;
  }
}

TEST_F(SpeedKinds, ClearedCompactSamplesSeeRatesOfZero) {
  EXPECT_TRUE(Run(EvaluateSpeedCrossing, Speed(3, 0.0, 0.0, 2, 1)));
  EXPECT_FALSE(Run(EvaluateSpeedCrossing, Speed(3, 1.0, 1.0, 2, 1)));
  EXPECT_TRUE(Run(EvaluateRelativeSpeedCrossing, RelativeSpeed(0, 3, 0.0, 0.0, 2, 1)));
  EXPECT_FALSE(Run(EvaluateRelativeSpeedCrossing, RelativeSpeed(0, 3, 0.5, 0.5, 2, 1)));
  // A family the dispatcher never supplies gives nothing.
  EXPECT_FALSE(Run(EvaluateSpeedCrossing, Speed(3, 0.0, 0.0, 2, 2)));
  EXPECT_FALSE(Run(EvaluateRelativeSpeedCrossing, RelativeSpeed(0, 3, 0.0, 0.0, 2, 2)));
}

TEST_F(SpeedKinds, RelativeSpeedCrossesATarget) {
  params.Step = 1.0;
  ChartLon(0, {100.0, 101.0, 102.0, 103.0});  // reference, 1 per day
  struct Case {
    const char* what;
    Four lon;
    double lo, hi;
    uint8_t direction;
    bool occurs;
  };
  // Separation e = reference - object.
  const Case cases[] = {
      {"signed relative speed turns from +0.25 to -0.25", {90.0, 90.5, 91.25, 92.5}, 0.0, 0.0, 2, true},
      {"...only while the separation grows", {90.0, 90.5, 91.25, 92.5}, 0.0, 0.0, 0, true},
      {"...only while it does not grow", {90.0, 90.5, 91.25, 92.5}, 0.0, 0.0, 1, false},
      {"signed relative speed stays positive", {90.0, 90.5, 91.0, 91.5}, 0.0, 0.0, 2, false},
      {"magnitude reaches 0.5", {90.0, 90.25, 90.75, 91.25}, 0.5, 0.5, 2, true},
      {"magnitude reaches 0.5 while the separation grows", {90.0, 90.25, 90.75, 91.25}, 0.5, 0.5, 0, true},
      {"magnitude of a negative rate", {90.0, 91.75, 93.5, 94.0}, 0.5, 0.5, 2, true},
      {"separation turning just past 0 degrees", {100.5, 101.1, 101.9, 102.95}, 0.0, 0.0, 2, true},
  };
  for (const Case& c : cases) {
    ChartLon(3, c.lon);
    EXPECT_EQ(Run(EvaluateRelativeSpeedCrossing, RelativeSpeed(0, 3, c.lo, c.hi, c.direction)), c.occurs) << c.what;
  }
}

TEST_F(SpeedKinds, PointTargetGivesTheMomentOfTheRate) {
  params.Step = 1.0;
  params.ComputeMoment = 1;
  ChartLon(3, {10.0, 10.75, 11.5, 12.75});  // rates 0.75, 0.75, 1.25: 1.0 half-way from sample 2 to 3
  ASSERT_TRUE(Run(EvaluateSpeedCrossing, Speed(3, 1.0, 1.0, 2)));
  EXPECT_NEAR(out.Output.Moment, kT + 0.5 * astro::OneDay, 1e-15);
  EXPECT_EQ(out.Strength, 0.0L);
  EXPECT_EQ(out.Value, 0.0L);
}

// --- Kind 9 ---

TSingleEvent Orbital(int obj, int quantity, double orb, uint8_t family = 0) {
  TSingleEvent e = TSingleEvent::OfKind(9);
  auto& f = e.As<9>();
  f.Mode = family;
  f.Obj = static_cast<uint8_t>(obj);
  f.Number = static_cast<uint8_t>(quantity);
  f.O4 = orb;
  return e;
}

TEST(OrbitalPointsTable, PointsAtOneCenturyAfter1900) {
  // The table's degrees have two decimals, its rates arcseconds: the printed values to 1e-4.
  EXPECT_NEAR(OrbitalPointLongitude(astro::ObjMars, QuantityPerihelion, 1.0), 335.3515, 1e-4);
  EXPECT_NEAR(OrbitalPointLongitude(astro::ObjMercury, QuantityAscendingNode, 1.0), 47.6772, 1e-4);
  // At 1950.0 the constants themselves; the opposite points reduced.
  EXPECT_DOUBLE_EQ(OrbitalPointLongitude(astro::ObjNeptune, QuantityPerihelion, 0.5), 38.31);
  EXPECT_DOUBLE_EQ(OrbitalPointLongitude(astro::ObjMars, QuantityAphelion, 0.5), 155.13);
  EXPECT_DOUBLE_EQ(OrbitalPointLongitude(astro::ObjSaturn, QuantityDescendingNode, 0.5), 293.48);
  EXPECT_DOUBLE_EQ(OrbitalPointLongitude(astro::ObjPluto, QuantityAscendingNode, 0.5), 109.63);
  // Rates: Neptune's perihelion moves -37373.57 arcseconds per century.
  EXPECT_NEAR(OrbitalPointLongitude(astro::ObjNeptune, QuantityPerihelion, 1.5), 38.31 - 37373.57 / 3600.0, 1e-12);
  EXPECT_EQ(OrbitalPointLongitude(astro::ObjSun, QuantityPerihelion, 1.0), NoValue);
  EXPECT_EQ(OrbitalPointLongitude(astro::ObjMoon, QuantityAscendingNode, 1.0), NoValue);
  EXPECT_EQ(OrbitalPointLongitude(10, QuantityPerihelion, 1.0), NoValue);
  EXPECT_EQ(OrbitalPointLongitude(astro::ObjMars, QuantityPerigee, 1.0), NoValue);
  EXPECT_EQ(OrbitalPointLongitude(astro::ObjMars, QuantityPerihelion, NoValue), NoValue);
}

using OrbitalKind = KindSamples;

TEST_F(OrbitalKind, PlanetNearOrPassingAnOrbitalPoint) {
  const double perihelion = OrbitalPointLongitude(astro::ObjMars, QuantityPerihelion, kT);
  const double node = OrbitalPointLongitude(astro::ObjMercury, QuantityDescendingNode, kT);
  struct Case {
    const char* what;
    int obj, quantity;
    double at2, at3, orb;
    bool occurs;
  };
  const Case cases[] = {
      {"0.5 past perihelion, orb 1", 4, 0, perihelion + 0.5, perihelion + 0.6, 1.0, true},
      {"1.0 past perihelion, orb 1", 4, 0, perihelion + 1.0, perihelion + 1.1, 1.0, false},
      {"0.5 before perihelion, orb 1", 4, 0, perihelion - 0.5, perihelion - 0.4, 1.0, true},
      {"0.5 past aphelion", 4, 1, perihelion + 180.5, perihelion + 180.6, 1.0, true},
      {"passage between samples 2 and 3", 4, 0, perihelion - 0.1, perihelion + 0.1, 0.0, true},
      {"passage exactly at sample 2", 4, 0, perihelion, perihelion + 0.1, 0.0, true},
      {"point already passed", 4, 0, perihelion + 0.1, perihelion + 0.2, 0.0, false},
      {"descending node passed", 2, 3, node - 0.2, node + 0.3, 0.0, true},
      {"the Sun has no orbital points", 0, 0, 10.0, 10.1, 360.0, false},
      {"quantity 6 never occurs", 4, 6, perihelion, perihelion, 1.0, false},
      {"quantity 7 never occurs", 4, 7, perihelion, perihelion, 1.0, false},
  };
  for (const Case& c : cases) {
    Chart(&astro::TChartData::HelioLon, c.obj, {NoValue, astro::NormalizeAngle(360, c.at2), astro::NormalizeAngle(360, c.at3), NoValue});
    EXPECT_EQ(Run(EvaluateOrbitalPoint, Orbital(c.obj, c.quantity, c.orb)), c.occurs) << c.what;
    EXPECT_EQ(out.Output.Moment, NoValue) << c.what;
  }
}

TEST_F(OrbitalKind, PassageMomentWithComputeMoment) {
  params.ComputeMoment = 1;
  const double perihelion = OrbitalPointLongitude(astro::ObjMars, QuantityPerihelion, kT);
  Chart(&astro::TChartData::HelioLon, 4, {0, perihelion - 0.1, perihelion + 0.3, 0});
  ASSERT_TRUE(Run(EvaluateOrbitalPoint, Orbital(4, QuantityPerihelion, 0.0)));
  EXPECT_NEAR(out.Output.Moment, kT + 0.25 * kChartStep * astro::OneDay, 1e-12 * astro::OneDay);
  EXPECT_EQ(out.Strength, 0.0L);
}

TEST_F(OrbitalKind, DistanceExtremesAtSampleTwo) {
  struct Case {
    const char* what;
    Four dist;
    int quantity;
    bool occurs;
  };
  const Case cases[] = {
      {"perigee 1.01, 1.00, 1.02", {1.01, 1.00, 1.02, 0}, 4, true},
      {"perigee while still falling", {1.02, 1.01, 1.00, 0}, 4, false},
      {"a minimum is no apogee", {1.01, 1.00, 1.02, 0}, 5, false},
      {"apogee 1.00, 1.02, 1.01", {1.00, 1.02, 1.01, 0}, 5, true},
      {"three equal distances", {1.0, 1.0, 1.0, 0}, 4, false},
      {"a missing distance at sample 2", {1.01, NoValue, 1.02, 0}, 5, false},
  };
  for (const Case& c : cases) {
    Chart(&astro::TChartData::Dist, 4, c.dist);
    EXPECT_EQ(Run(EvaluateOrbitalPoint, Orbital(4, c.quantity, 1.0)), c.occurs) << c.what;
  }
  EXPECT_FALSE(Run(EvaluateOrbitalPoint, Orbital(30, QuantityPerigee, 1.0))) << "object above 9";
}

// Julian day (UT) of a moment in Julian centuries from 1900 January 0.5.
double JulianDay(double t) { return 2415020.0 + 36525.0 * t; }

// Geocentric distance of the Moon in AU from the ephemeris library (Moshier's analytic mode).
double LibraryMoonDistance(double jd) {
  double xx[6];
  char err[256];
  const int32_t flags = swe_calc_ut(jd, SE_MOON, SEFLG_MOSEPH, xx, err);
  EXPECT_GE(flags, 0) << err;
  EXPECT_TRUE(flags & SEFLG_MOSEPH);
  return xx[2];
}

// The moment of the minimum of distance(t) within a day of t0, by golden-section search.
template <typename Distance>
double MinimumMoment(Distance distance, double t0) {
  double lo = t0 - astro::OneDay, hi = t0 + astro::OneDay;
  const double g = (std::sqrt(5.0) - 1.0) / 2.0;
  while (hi - lo > 1e-3 * astro::OneDay / 1440.0) {
    const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    if (distance(a) < distance(b)) hi = b;
    else lo = a;
  }
  return (lo + hi) / 2.0;
}

TEST_F(OrbitalKind, MoonPerigeeOnDailySamplesIsRefinedAndNeverSeenOnChartSamples) {
  const ComputedSamples computed(kMoonPerigee);
  samples.Chart = {&computed.prev, &computed.at, &computed.next, &computed.next2};
  for (std::size_t k = 0; k < 4; ++k) samples.Compact[k] = &computed.compact[k];
  params.T = params.D1 = kMoonPerigee;
  params.NoCompact = 0;
  params.CompactStep = 1.0;

  // Distances are copied into the extrapolated chart samples: three equal values, no extreme.
  for (int body = 0; body < astro::BodyCount; ++body) {
    EXPECT_FALSE(Run(EvaluateOrbitalPoint, Orbital(body, QuantityPerigee, 1.0))) << body;
    EXPECT_FALSE(Run(EvaluateOrbitalPoint, Orbital(body, QuantityApogee, 1.0))) << body;
  }
  ASSERT_TRUE(Run(EvaluateOrbitalPoint, Orbital(astro::ObjMoon, QuantityPerigee, 1.0, 1)));
  EXPECT_EQ(out.Output.Moment, NoValue) << "the refinement runs only with ComputeMoment";

  params.ComputeMoment = 1;
  astro::CalculationLock lock;
  ASSERT_TRUE(Run(EvaluateOrbitalPoint, Orbital(astro::ObjMoon, QuantityPerigee, 1.0, 1)));
  const double refined = JulianDay(out.Output.Moment);
  // The refinement ends on parabolas a sixteenth of a day wide around the minimum of the
  // distance it computes: within a minute of that minimum. The parabola through the daily
  // samples alone is 40 minutes off here.
  EXPECT_NEAR(refined, JulianDay(MinimumMoment([](double t) { return astro::SunMoonDistance(1, t); }, kMoonPerigee)),
              1.0 / 1440.0);
  // The library's lunar theory places the minimum 8 minutes away: the distance is flat there,
  // so small differences of the two theories move it by minutes; 15 minutes covers them.
  const double library = MinimumMoment([](double t) { return LibraryMoonDistance(JulianDay(t)); }, kMoonPerigee);
  EXPECT_NEAR(refined, JulianDay(library), 15.0 / 1440.0);
}

}  // namespace
}  // namespace events
