// Kind 31: one chart quantity over the previous, current and next sample of a family, on samples
// of the test's own.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "astro/checked_math.h"
#include "astro/no_value.h"
#include "astro/real6.h"
#include "astro/settings.h"
#include "astro/sidereal_time.h"
#include "astro/tables.h"
#include "events/compact_chart.h"
#include "events/kind_chart_quantity.h"
#include "tests/support/eval_fixture.h"

namespace events {
namespace {

using astro::NoValue;
using astro::OneDay;

// Chart samples whose every value is set (object i holds 10 + i in every array of every sample),
// so no quantity is missing, and cleared compact samples; an arithmetic fault of the arm reaches
// the test.
struct TQuantityFixture : testkit::TEvalFixture {
  TQuantityFixture() {
    params.T = 1.0;
    params.D1 = 1.2;
    for (std::size_t k = 0; k < 4; ++k) {
      astro::TChartData& c = charts[k];
      for (std::size_t i = 0; i < 40; ++i) c.Lon[i] = c.HelioLon[i] = c.Decl[i] = 10.0 + static_cast<double>(i);
      for (std::size_t i = 0; i < 10; ++i)
        c.Lat[i] = c.RA[i] = c.HelioLat[i] = c.Mundane[i] = c.Phase[i] = c.Dist[i] = c.HelioDist[i] =
            10.0 + static_cast<double>(i);
    }
  }
  // Sets the quantity of a coordinate kind of object obj at the previous, current and next sample.
  void Set(uint8_t ck, int obj, std::array<double, 3> v) {
    const auto i = static_cast<std::size_t>(obj);
    for (std::size_t k = 0; k < 3; ++k) {
      astro::TChartData& c = charts[k];
      switch (ck) {
        case 0: c.Lon[i] = v[k]; break;
        case 2: c.HelioLon[i] = v[k]; break;
        case 4: c.Lat[i] = v[k]; break;
        case 5: c.Decl[i] = v[k]; break;
        case 6: c.HelioLat[i] = v[k]; break;
        case 7: c.Phase[i] = v[k]; break;
        case 8: c.Mundane[i] = v[k]; break;
        case 11: c.Dist[i] = v[k]; break;
        default: FAIL() << "no such quantity in the fixture";
      }
    }
  }
  bool Run(const TSingleEvent& event) { return RunUnguarded(EvaluateChartQuantity, event); }
};

TSingleEvent Quantity(uint8_t test, uint8_t ck, uint8_t a, uint8_t b, uint8_t measure = 0, uint8_t family = 0) {
  TSingleEvent e = TSingleEvent::OfKind(31);
  auto& f = e.As<31>();
  f.Mode = family;
  f.NUMANGL2 = a;
  f.NUMANGL3 = b;
  f.NUMANGL4 = ck;
  f.NUMANGL5 = measure;
  f.NUMANGL6 = test;
  f.NUMANGL7 = 1;
  f.NUMANGL8 = 1.0;
  return e;
}

TEST(ChartQuantityKind, ValueTestsOccurForEveryCoordinateKind) {
  for (uint8_t ck = 0; ck <= 14; ++ck) {
    for (const uint8_t test : std::array<uint8_t, 5>{0, 1, 2, 18, 19}) {
      TQuantityFixture fx;
      EXPECT_TRUE(fx.Run(Quantity(test, ck, 2, 2))) << "kind " << int(ck) << " test " << int(test);
      EXPECT_TRUE(fx.Run(Quantity(test, ck, 2, 5))) << "kind " << int(ck) << " test " << int(test);
    }
  }
}

TEST(ChartQuantityKind, ValueStrengthByClass) {
  struct Case {
    uint8_t test, ck;
    std::array<double, 3> a;
    double strength;
  };
  const Case cases[] = {
      {0, 0, {1, 30, 1}, 30.0},
      {1, 0, {1, 30, 1}, 0.5},
      {2, 0, {1, 60, 1}, 0.5},
      {0, 0, {1, 0, 1}, 0.0},        // exactly 0: occurs with Strength 0
      {18, 0, {1, 45, 1}, 0.5},      // PowerWeight(45, 1)
      {19, 0, {1, 0.5, 1}, 1.0 - 0.5 / 90.0},  // PowerWeight(90.5, 1)
      {0, 5, {1, -7.5, 1}, -7.5},
      {1, 5, {1, -7.5, 1}, -7.5},    // linear quantities: the value itself
      {18, 5, {1, 45, 1}, 0.0},
      {0, 11, {1, 1.5, 1}, 1.5 - astro::MeanDistances[3]},
      {0, 1, {1, 30, 1}, 0.0},       // right ascension has no class
  };
  for (const Case& c : cases) {
    TQuantityFixture fx;
    if (c.ck != 1) fx.Set(c.ck, 3, c.a);
    ASSERT_TRUE(fx.Run(Quantity(c.test, c.ck, 3, 3))) << int(c.test) << " " << int(c.ck);
    EXPECT_NEAR(static_cast<double>(fx.out.Strength), c.strength, 1e-12) << int(c.test) << " " << int(c.ck);
  }
}

TEST(ChartQuantityKind, TurningPointsOfOneObject) {
  struct Case {
    uint8_t test, ck;
    std::array<double, 3> a;
    bool occurs;
  };
  const Case cases[] = {
      {3, 0, {10, 20, 15}, true},   {3, 0, {10, 200, 15}, false},  // a jump of 120 or more
      {3, 0, {10, 20, 25}, false},  {4, 0, {20, 10, 15}, true},    {4, 0, {10, 20, 15}, false},
      {5, 0, {10, 20, 15}, true},   {5, 0, {20, 10, 15}, true},    {5, 0, {10, 20, 30}, false},
      {3, 5, {10, 200, 15}, true},  // no jump limit on the line
      {14, 5, {10, 20, 15}, false}, {14, 5, {10, 25, 15}, true},   // beyond the obliquity
      {15, 5, {-10, -30, -15}, true}, {16, 5, {-10, -20, -15}, false},
  };
  for (const Case& c : cases) {
    TQuantityFixture fx;
    fx.Set(c.ck, 3, c.a);
    EXPECT_EQ(fx.Run(Quantity(c.test, c.ck, 3, 3)), c.occurs)
        << int(c.test) << " " << int(c.ck) << " " << c.a[0] << " " << c.a[1] << " " << c.a[2];
    EXPECT_EQ(fx.out.Strength, c.occurs ? 1.0L : 0.0L);
  }
}

TEST(ChartQuantityKind, MomentOfAMaximumIsTheParabolaVertex) {
  TQuantityFixture fx;
  fx.params.ComputeMoment = 1;
  fx.Set(0, 3, {10, 20, 15});
  ASSERT_TRUE(fx.Run(Quantity(3, 0, 3, 3)));
  // The parabola through 10, 20, 15 peaks 1/6 step after the current sample.
  EXPECT_NEAR(fx.out.Output.Moment, fx.params.T + fx.params.Step * OneDay / 6.0, 1e-14);
  fx.params.ComputeMoment = 0;
  ASSERT_TRUE(fx.Run(Quantity(3, 0, 3, 3)));
  EXPECT_EQ(fx.out.Output.Moment, NoValue);
}

TEST(ChartQuantityKind, ZeroCrossings) {
  struct Case {
    uint8_t test, ck, a, b;
    std::array<double, 3> va, vb;
    bool occurs;
    double fraction;  // of the step after the current sample
  };
  const Case cases[] = {
      {6, 0, 3, 3, {350, 355, 5}, {}, true, 0.5},
      {6, 0, 3, 3, {340, 345, 355}, {}, false, 0.0},
      {6, 0, 3, 4, {100, 101, 103}, {99, 102, 101}, true, 1.0 / 3.0},  // A - B goes 359 .. 2
      {6, 5, 3, 3, {3, 1, -3}, {}, true, 0.25},
      {7, 5, 3, 3, {3, 1, -3}, {}, false, 0.0},
      {8, 5, 3, 3, {3, 1, -3}, {}, true, 0.25},
      {7, 5, 3, 3, {-3, -1, 3}, {}, true, 0.25},
      {6, 5, 3, 3, {3, 1, 0}, {}, false, 0.0},  // touching 0 is no sign change
  };
  for (const Case& c : cases) {
    TQuantityFixture fx;
    fx.params.ComputeMoment = 1;
    fx.Set(c.ck, c.a, c.va);
    if (c.a != c.b) fx.Set(c.ck, c.b, c.vb);
    EXPECT_EQ(fx.Run(Quantity(c.test, c.ck, c.a, c.b)), c.occurs) << int(c.test) << " " << int(c.ck);
    if (c.occurs) {
      EXPECT_NEAR(fx.out.Output.Moment, fx.params.T + c.fraction * fx.params.Step * OneDay, 1e-14);
    }
  }
}

TEST(ChartQuantityKind, SignsAndDeclinationsBeyondTheObliquity) {
  const double e = astro::TrueObliquity(1.0);  // the fixture's T
  struct Case {
    uint8_t test, ck;
    double value;
    bool occurs;
    double strength;
  };
  const Case cases[] = {
      {9, 4, 2.0, true, 2.0},     {9, 4, -2.0, false, 0.0},   {10, 6, -2.0, true, 2.0},
      {9, 0, 2.0, false, 0.0},    // on a longitude: never
      {12, 5, e, true, 0.0},      {12, 5, e - 1e-9, false, 0.0}, {13, 5, -e - 1.0, true, 1.0},
      {11, 5, -e - 1.0, true, -1.0}, {11, 5, e + 2.0, true, 2.0}, {11, 4, e + 2.0, false, 0.0},
  };
  for (const Case& c : cases) {
    TQuantityFixture fx;
    fx.Set(c.ck, 3, {c.value, c.value, c.value});
    EXPECT_EQ(fx.Run(Quantity(c.test, c.ck, 3, 3)), c.occurs) << int(c.test) << " " << c.value;
    EXPECT_NEAR(static_cast<double>(fx.out.Strength), c.strength, 1e-12) << int(c.test) << " " << c.value;
  }
}

TEST(ChartQuantityKind, DifferenceOfTwoObjects) {
  struct Case {
    uint8_t ck, harmonic;
    double a, b;
    bool occurs;
    double strength;
  };
  const Case cases[] = {
      {0, 1, 10, 350, true, 20},  {0, 2, 10, 350, true, 40}, {0, 1, 0, 350, false, 0},  // A at 0: no test
      {5, 1, 10, 350, true, -340}, {5, 3, 2, 1, true, 3},
  };
  for (const Case& c : cases) {
    TQuantityFixture fx;
    fx.Set(c.ck, 3, {c.a, c.a, c.a});
    fx.Set(c.ck, 4, {c.b, c.b, c.b});
    TSingleEvent e = Quantity(17, c.ck, 3, 3);
    e.As<31>().NUMANGL3 = 4;
    e.As<31>().NUMANGL7 = c.harmonic;
    // An angular pair reads A - B along the shorter arc first; with A = B no arc at all.
    if (c.ck == 0 && c.a == 0.0) {
      e.As<31>().NUMANGL3 = 3;
    }
    EXPECT_EQ(fx.Run(e), c.occurs) << int(c.ck) << " " << c.a << " " << c.b;
    EXPECT_NEAR(static_cast<double>(fx.out.Strength), c.strength, 1e-12);
  }
}

TEST(ChartQuantityKind, MotionAndChangeOfMotion) {
  struct Case {
    uint8_t measure, ck, b;
    std::array<double, 3> va, vb;
    double strength;
  };
  const Case cases[] = {
      {1, 0, 3, {358, 1, 5}, {}, 4},         // motion over one step, across 0
      {2, 0, 3, {358, 1, 5}, {}, 1},         // its change
      {1, 5, 3, {1, 2, 4}, {}, 2},
      {2, 5, 3, {1, 2, 4}, {}, 1},
      {2, 4, 3, {1, 2, 4}, {}, 1},
      {1, 4, 3, {1, 2, 4}, {}, 0},           // latitude has no motion measure
      {2, 8, 3, {1, 2, 4}, {}, 0},           // nor the mundane angle a change of motion
      {1, 0, 4, {10, 11, 12}, {20, 22, 25}, 1},  // (3 - 1) - (2 - 1)
      {2, 0, 4, {10, 11, 12}, {20, 22, 25}, 2},  // 3 - 1
  };
  for (const Case& c : cases) {
    TQuantityFixture fx;
    fx.Set(c.ck, 3, c.va);
    if (c.b != 3) fx.Set(c.ck, c.b, c.vb);
    TSingleEvent e = Quantity(0, c.ck, 3, c.b, c.measure);
    ASSERT_TRUE(fx.Run(e));
    EXPECT_NEAR(static_cast<double>(fx.out.Strength), c.strength, 1e-12) << int(c.measure) << " " << int(c.ck);
    e.As<31>().NUMANGL6 = 3;  // motion measures occur only through the tests that always occur
    EXPECT_FALSE(fx.Run(e));
  }
}

TEST(ChartQuantityKind, CompactSamplesAndTheirPhaseArray) {
  TQuantityFixture fx;
  const std::array<double, 3> phase = {10, 20, 15};
  for (std::size_t k = 0; k < 3; ++k) fx.compacts[k].Extra[3] = phase[k];
  EXPECT_TRUE(fx.Run(Quantity(3, 7, 3, 3, 0, 1)));
  // Without compact samples every value is NoValue, which reduces to 280 at all three samples:
  // no maximum.
  fx.params.NoCompact = 1;
  EXPECT_FALSE(fx.Run(Quantity(3, 7, 3, 3, 0, 1)));
  // A chart number beyond the two families never occurs.
  EXPECT_FALSE(fx.Run(Quantity(0, 0, 3, 3, 0, 2)));
}

TEST(ChartQuantityKind, QuantitiesOutsideTheirObjectRangeReadZero) {
  TQuantityFixture fx;
  const TSingleEvent event = TSingleEvent::OfKind(31);
  TEvalState state{event, fx.samples, fx.params, nullptr, fx.out};
  EXPECT_EQ(ChartQuantity(state, 0, 2, 4, 12), 0.0);  // latitude exists for bodies only
  EXPECT_EQ(ChartQuantity(state, 0, 2, 7, 0), 0.0);   // no phase of the Sun
  EXPECT_EQ(ChartQuantity(state, 0, 2, 3, 2), 0.0);   // nothing read for kind 3
  EXPECT_EQ(ChartQuantity(state, 0, 2, 5, 39), 49.0);
  EXPECT_EQ(ChartQuantity(state, 0, 2, 12, 5), 15.0 - astro::SemiMajorAxes[5]);
  EXPECT_EQ(ChartQuantity(state, 1, 2, 0, 5), NoValue);  // cleared compact sample
}

TEST(ChartQuantityKind, MissingQuantitiesEnterTheArithmeticAsRead) {
  // A person with a second date: compact samples filled (object 3 at declination 5 and
  // longitude 40) but, as always, with their phase array unfilled (NoValue, 1e10); on the chart
  // samples object 4's declination is missing. A missing angular value reduces to
  // 1e10 mod 360 = 280; a missing linear value stays 1e10.
  const double marker = NoValue;
  struct Case {
    const char* what;
    uint8_t family, ck, a, b, test;
    bool occurs;
    double strength;  // checked where the event occurs; the obliquity is added where it enters
    bool lessObliquity;
  };
  const Case cases[] = {
      {"compact phase, test 0: the final rule", 1, 7, 3, 3, 0, true, 280.0, false},
      {"compact phase of a pair: no arc, the final rule", 1, 7, 3, 5, 0, true, 0.0, false},
      {"compact phase, test 9 is linear only", 1, 7, 3, 3, 9, false, 0.0, false},
      {"compact phase, test 10 is linear only", 1, 7, 3, 3, 10, false, 0.0, false},
      {"compact declination present, test 11 below the obliquity", 1, 5, 3, 3, 11, false, 0.0, false},
      {"compact declination missing, test 0", 1, 5, 6, 6, 0, true, marker, false},
      {"compact declination missing, test 9: positive", 1, 5, 6, 6, 9, true, marker, false},
      {"compact declination missing, test 10: not negative", 1, 5, 6, 6, 10, false, 0.0, false},
      {"compact declination missing, test 11: beyond the obliquity", 1, 5, 6, 6, 11, true, marker, true},
      {"chart declination missing, test 0", 0, 5, 4, 4, 0, true, marker, false},
      {"chart declination missing, test 9", 0, 5, 4, 4, 9, true, marker, false},
      {"chart declination missing, test 10", 0, 5, 4, 4, 10, false, 0.0, false},
      {"chart declination missing, test 11", 0, 5, 4, 4, 11, true, marker, true},
      {"chart declination of a pair, B missing: b - a", 0, 5, 2, 4, 9, true, marker - 12.0, false},
      {"chart declination of a pair, A missing: b - a negative", 0, 5, 4, 2, 10, true, marker - 12.0, false},
  };
  for (const Case& c : cases) {
    TQuantityFixture fx;
    for (auto& compact : fx.compacts) {
      compact.Decl[3] = astro::NarrowReal6(5.0L);
      compact.Lon[3] = astro::NarrowReal6(40.0L);
    }
    for (auto& chart : fx.charts) chart.Decl[4] = marker;
    ASSERT_EQ(astro::WidenReal6(fx.compacts[1].Decl[6]), marker);
    EXPECT_EQ(fx.Run(Quantity(c.test, c.ck, c.a, c.b, 0, c.family)), c.occurs) << c.what;
    if (!c.occurs) continue;
    const double obliquity = astro::TrueObliquity(c.family == 0 ? fx.params.T : fx.params.D1);
    EXPECT_DOUBLE_EQ(static_cast<double>(fx.out.Strength), c.lessObliquity ? c.strength - obliquity : c.strength)
        << c.what;
  }
}

}  // namespace
}  // namespace events
