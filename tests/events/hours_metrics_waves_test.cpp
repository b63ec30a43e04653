// Kinds 32 (compact header), 33 (planetary metric) and 41 (user wave), on samples of the test's
// own.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "astro/no_value.h"
#include "astro/real6.h"
#include "astro/settings.h"
#include "astro/time_scales.h"
#include "events/compact_chart.h"
#include "events/kind_hours_metrics_waves.h"
#include "events/metrics.h"
#include "tests/support/eval_fixture.h"

namespace events {
namespace {

using astro::NoValue;
using astro::OneDay;

// The shared samples; an arithmetic fault of the arm reaches the test.
struct THoursFixture : testkit::TEvalFixture {
  bool Run(TEvaluatorArm arm, const TSingleEvent& event) {
    return RunUnguarded(arm, event);
  }
};

// The setters read what as the choice of test: 0 looks the header's category up in categories, 1
// compares its code with code.
TSingleEvent Hours(uint8_t flag, uint8_t what, astro::TObjectSet categories, uint8_t code = 0) {
  TSingleEvent e = TSingleEvent::OfKind(32);
  e.Flag = flag;
  auto& f = e.As<32>();
  f.PL_HOURS1 = categories;
  f.PL_HOURS2 = what;
  f.PL_HOURS3 = code;
  return e;
}

TEST(PlanetaryHourKind, HeaderAsThisProgramFillsIt) {
  // Category 0, Code 0, both moments NoValue.
  struct Case {
    uint8_t flag, what;
    astro::TObjectSet categories;
    uint8_t code;
    bool occurs;
  };
  // The header is category 0, code 0, so {0, 3} matches and {1} does not, and code 0 matches where
  // code 1 fails. The Flag 1 rows ask for an onset and fail although category or code agrees,
  // because both moments are NoValue. A what or Flag of 2 gives no occurrence.
  const Case cases[] = {
      {0, 0, {0, 3}, 0, true}, {0, 0, {1}, 0, false}, {1, 0, {0}, 0, false}, {0, 1, {}, 0, true},
      {0, 1, {}, 1, false},    {1, 1, {}, 0, false},  {0, 2, {0}, 0, false}, {2, 0, {0}, 0, false},
  };
  for (const Case& c : cases) {
    THoursFixture fx;
    fx.params.D1 = 1.0;
    EXPECT_EQ(fx.Run(EvaluatePlanetaryHour, Hours(c.flag, c.what, c.categories, c.code)), c.occurs)
        << int(c.flag) << " " << int(c.what) << " " << int(c.code);
    EXPECT_EQ(fx.out.Strength, c.occurs ? 1.0L : 0.0L);
  }
}

TEST(PlanetaryHourKind, OnsetWithinTheWindowAfterTheSecondDate) {
  struct Case {
    uint8_t what;
    double nextStartDays;  // Moment1 / Moment2 of CompactNext, days after D1
    bool atSet;            // CompactAt's moment set
    bool occurs;
  };
  // With what 0 the next start must lie in a half-open window of one day: 0.0 and 0.99 days after
  // D1 pass, 1.0 and -0.01 do not. With what 1 the window is wider and ends between 1.1 and 1.2
  // days. An unset moment in sample 1 prevents the occurrence even when the next start fits.
  const Case cases[] = {
      {0, 0.0, true, true},   {0, 0.99, true, true}, {0, 1.0, true, false}, {0, -0.01, true, false},
      {0, 0.5, false, false}, {1, 1.1, true, true},  {1, 1.2, true, false}, {1, 0.0, true, true},
  };
  for (const Case& c : cases) {
    THoursFixture fx;
    fx.params.D1 = 1.0;
    // Lies before D1 and differs from the next start of each row, so the Moment check below shows
    // which sample the output came from.
    const double atStart = fx.params.D1 - 0.3 * OneDay;
    const double nextStart = fx.params.D1 + c.nextStartDays * OneDay;
    // Both moments get the same value, so the result does not depend on which of the two the arm
    // reads.
    fx.compacts[1].Moment1 = fx.compacts[1].Moment2 = c.atSet ? atStart : NoValue;
    fx.compacts[2].Moment1 = fx.compacts[2].Moment2 = nextStart;
    // Only sample 2 carries category 3 and code 7: the onset is matched against the sample after
    // D1, while the reported moment comes from sample 1.
    fx.compacts[2].Category = 3;
    fx.compacts[2].Code = 7;
    EXPECT_EQ(fx.Run(EvaluatePlanetaryHour, Hours(1, c.what, {3}, 7)), c.occurs)
        << int(c.what) << " " << c.nextStartDays;
    EXPECT_EQ(fx.out.Output.Moment, c.occurs ? atStart : NoValue);
  }
}

// Replaces the process-wide metrics for the guard's lifetime.
class TMetricsGuard {
 public:
  // Moving into saved_ leaves the global empty before the new metrics go in; a null argument
  // therefore means running without metrics.
  explicit TMetricsGuard(std::unique_ptr<TPlanetary_T> metrics) : saved_(std::move(PlanetaryMetrics)) {
    PlanetaryMetrics = std::move(metrics);
  }
  // Destroys the metrics installed by the guard and puts the earlier ones back, also when an
  // ASSERT leaves the test early.
  ~TMetricsGuard() { PlanetaryMetrics = std::move(saved_); }
  TMetricsGuard(const TMetricsGuard&) = delete;
  TMetricsGuard& operator=(const TMetricsGuard&) = delete;

 private:
  std::unique_ptr<TPlanetary_T> saved_;
};

// Metrics holding the constant value v for the pair Sun-Moon.
std::unique_ptr<TPlanetary_T> ConstantMetrics(double v) {
  auto metrics = std::make_unique<TPlanetary_T>();
  // The value is the same on each of the MetricsDays days, so the expected strength does not
  // depend on the day that D1 selects.
  metrics->Records.push_back(TMetricsRecord{0, 1, std::vector<double>(MetricsDays, v)});
  // Both orders of the pair point at record 0; pairs left at their default index have no record.
  metrics->Index[0][1] = metrics->Index[1][0] = 0;
  return metrics;
}

TSingleEvent Metric(uint8_t wave, uint8_t a, uint8_t b, double factor, uint8_t reduce) {
  TSingleEvent e = TSingleEvent::OfKind(33);
  auto& f = e.As<33>();
  f.METR11 = wave;
  f.METR2 = a;
  f.METR3 = b;
  f.METR4 = factor;
  f.METR5 = reduce;
  return e;
}

TEST(MetricKind, SineOrCosineOfTheScaledMetric) {
  struct Case {
    double metric;
    uint8_t wave;
    double factor;
    uint8_t reduce;
    double strength;
  };
  const double r = std::sqrt(0.5);
  // A nonzero reduce brings the metric into one turn before the factor applies. 450 becomes 90,
  // times 0.5 is 45, sine r; unreduced, 450 times 0.5 is 225, sine -r. Wave 0 is the sine, 1 the
  // cosine, and 2 gives the angle itself in radians, so 90 yields pi / 2.
  const Case cases[] = {
      {90, 0, 1.0, 1, 1.0},   {450, 0, 1.0, 1, 1.0}, {450, 0, 0.5, 1, r},  {450, 0, 0.5, 0, -r},
      {90, 1, 1.0, 1, 0.0},   {180, 1, 1.0, 1, -1.0}, {90, 2, 1.0, 1, M_PI / 2}, {-90, 0, 1.0, 1, -1.0},
  };
  for (const Case& c : cases) {
    const TMetricsGuard guard(ConstantMetrics(c.metric));
    THoursFixture fx;
    fx.params.D1 = astro::DateToCenturies(2000, 1, 1, 12.0);
    ASSERT_TRUE(fx.Run(EvaluateMetric, Metric(c.wave, 0, 1, c.factor, c.reduce))) << c.metric;
    // Degrees through radians and back: rounding of 1e-15.
    EXPECT_NEAR(static_cast<double>(fx.out.Strength), c.strength, 1e-12) << c.metric << " " << int(c.wave);
    ASSERT_TRUE(fx.Run(EvaluateMetric, Metric(c.wave, 1, 0, c.factor, c.reduce)));  // either order
  }
}

TEST(MetricKind, NoOccurrenceWithoutMetrics) {
  THoursFixture fx;
  fx.params.D1 = astro::DateToCenturies(2000, 1, 1, 12.0);
  {
    // The inner scope ends this guard before the next one starts, so the two never overlap.
    const TMetricsGuard guard(nullptr);
    EXPECT_FALSE(fx.Run(EvaluateMetric, Metric(0, 0, 1, 1.0, 1)));
  }
  const TMetricsGuard guard(ConstantMetrics(90));
  EXPECT_FALSE(fx.Run(EvaluateMetric, Metric(0, 2, 3, 1.0, 1)));  // no record of the pair
  EXPECT_FALSE(fx.Run(EvaluateMetric, Metric(0, 0, 12, 1.0, 1)));
  fx.params.D1 = NoValue;
  EXPECT_FALSE(fx.Run(EvaluateMetric, Metric(0, 0, 1, 1.0, 1)));
}

TSingleEvent Wave(const TUserWave& wave) {
  TSingleEvent e = TSingleEvent::OfKind(41);
  e.As<41>().UWAVE = wave;
  return e;
}

TEST(UserWaveKind, ByTime) {
  TUserWave wave = DefaultWave;
  // Kind 1 takes the phase from D1 instead of from an angle between positions.
  wave.Kind = 1;
  wave.Terms[0] = {0.0f, 1.0f, 1.0f};  // cos of the phase, period 30 days
  struct Case {
    double d1;
    double strength;
  };
  // The phase is zero at D1 = 0, so 15 days is half a period and gives cos 180 = -1. A missing D1
  // still occurs, with strength 0.
  const Case cases[] = {{0.0, 1.0}, {15.0 * OneDay, -1.0}, {30.0 * OneDay, 1.0}, {NoValue, 0.0}};
  for (const Case& c : cases) {
    THoursFixture fx;
    fx.params.D1 = c.d1;
    ASSERT_TRUE(fx.Run(EvaluateUserWave, Wave(wave))) << c.d1;
    EXPECT_NEAR(static_cast<double>(fx.out.Strength), c.strength, 1e-9) << c.d1;
    EXPECT_EQ(fx.out.Value, 1.0L);
  }
}

TEST(UserWaveKind, ByAngleOfCompactPositions) {
  TUserWave wave = DefaultWave;        // Sun less Moon
  wave.Terms[0] = {1.0f, 0.0f, 1.0f};  // sin of the angle
  THoursFixture fx;
  fx.params.D1 = 1.0;
  fx.compacts[1].Lon[0] = astro::NarrowReal6(100.0);
  fx.compacts[1].Lon[1] = astro::NarrowReal6(130.0);
  ASSERT_TRUE(fx.Run(EvaluateUserWave, Wave(wave)));
  // 100 - 130 = -30, brought into 0..360 as 330; its sine is -0.5.
  EXPECT_NEAR(static_cast<double>(fx.out.Value), 330.0, 1e-9);  // Real6 keeps 39 bits
  EXPECT_NEAR(static_cast<double>(fx.out.Strength), -0.5, 1e-9);

  struct Case {
    uint8_t coord;
    std::array<int8_t, 4> coef;
    std::array<uint8_t, 4> obj;
    bool occurs;
    double value;
  };
  fx.compacts[1].HelioLon[3] = astro::NarrowReal6(20.0);
  fx.compacts[1].Mundane[2] = astro::NarrowReal6(50.0);
  fx.compacts[1].Extra[4] = 7.0;
  // Coord picks the table: 0 Lon, 1 HelioLon, 2 Mundane, 3 Extra. The value is the sum of Coef
  // times position, reduced to one turn: 2 * 20 = 40, -1 * 50 = -50 or 310, 3 * 7 = 21.
  const Case cases[] = {
      {0, {0, 0, 0, 0}, {1, 0, 0, 0}, true, 0.0},      // nothing summed: angle 0
      {1, {2, 0, 0, 0}, {3, 0, 0, 0}, true, 40.0},
      {2, {-1, 0, 0, 0}, {2, 0, 0, 0}, true, 310.0},
      {3, {3, 0, 0, 0}, {4, 0, 0, 0}, true, 21.0},
      {7, {3, 0, 0, 0}, {4, 0, 0, 0}, true, 0.0},      // no such coordinate: 0
      {1, {1, 0, 0, 0}, {5, 0, 0, 0}, false, 0.0},     // missing value
      {2, {1, 0, 0, 0}, {12, 0, 0, 0}, false, 0.0},    // no mundane angle beyond the bodies
      {0, {1, 0, 0, 1}, {0, 0, 0, 45}, false, 0.0},    // no object 45
  };
  for (const Case& c : cases) {
    wave.Coord = c.coord;
    wave.Coef = c.coef;
    wave.Obj = c.obj;
    EXPECT_EQ(fx.Run(EvaluateUserWave, Wave(wave)), c.occurs) << int(c.coord);
    // The fixture is shared by the rows, so the 0.0 expected after 21.0 also shows that a run does
    // not keep the previous Value.
    EXPECT_NEAR(static_cast<double>(fx.out.Value), c.value, 1e-9) << int(c.coord);
  }
}

TEST(UserWaveKind, ByAngleNeedsTheSecondDatesSamples) {
  THoursFixture fx;  // cleared compact samples, as without a second date
  EXPECT_FALSE(fx.Run(EvaluateUserWave, Wave(DefaultWave)));
  fx.params.NoCompact = 1;
  // With both longitudes present, NoCompact alone accounts for the missing occurrence.
  fx.compacts[1].Lon[0] = fx.compacts[1].Lon[1] = astro::NarrowReal6(10.0);
  EXPECT_FALSE(fx.Run(EvaluateUserWave, Wave(DefaultWave)));
}

TEST(UserWaveKind, OtherWaveKindsOccurWithStrengthZero) {
  TUserWave wave = DefaultWave;
  wave.Kind = 2;
  // Sine and cosine both have weight, so the zero strength comes from the wave kind and not from
  // empty terms.
  wave.Terms[0] = {1.0f, 1.0f, 1.0f};
  THoursFixture fx;
  ASSERT_TRUE(fx.Run(EvaluateUserWave, Wave(wave)));
  EXPECT_EQ(fx.out.Strength, 0.0L);
  EXPECT_EQ(fx.out.Value, 0.0L);
}

}  // namespace
}  // namespace events
