#include "events/model_evaluate.h"

#include <gtest/gtest.h>

#include "astro/settings.h"

namespace events {
namespace {

using astro::NoValue;
using astro::TObjectSet;

constexpr double kT = 0.9;
constexpr double kStep = astro::OneDay / 96.0;

TEST(ExtrapolatedCharts, ContinueTheLineThroughTheTwoCharts) {
  astro::TChartData at, next;
  at.T = kT;
  next.T = kT + kStep;
  at.Lon[3] = 359.9;
  next.Lon[3] = 0.1;
  at.Lon[20] = 10.0;
  next.Lon[20] = 12.0;
  at.Lon[25] = 5.0;       // missing in the later chart
  next.Lon[26] = 7.0;     // missing in the chart at the moment
  at.Lat[2] = 1.5;
  next.Lat[2] = 1.0;
  at.RA[2] = 0.5;
  next.RA[2] = 359.5;
  at.HelioLon[9] = 100.0;
  next.HelioLon[9] = 101.0;
  at.HelioLon[30] = 50.0;  // beyond the bodies: kept as it is
  next.HelioLon[30] = 60.0;
  at.Decl[3] = 2.0;        // not extrapolated
  next.Decl[3] = 3.0;
  at.Lat[4] = 1.0;
  next.Lat[4] = NoValue;

  const auto [prev, next2] = ExtrapolatedCharts(at, next);
  // Arcs of a few degrees computed in extended precision: 1e-12 covers the rounding.
  struct Case {
    const char* what;
    double prev, next2, expectedPrev, expectedNext2;
  } cases[] = {
      {"Lon across 0", prev.Lon[3], next2.Lon[3], 359.7, 0.3},
      {"Lon", prev.Lon[20], next2.Lon[20], 8.0, 14.0},
      {"Lon missing later", prev.Lon[25], next2.Lon[25], NoValue, NoValue},
      {"Lon missing now", prev.Lon[26], next2.Lon[26], NoValue, NoValue},
      {"Lat", prev.Lat[2], next2.Lat[2], 2.0, 0.5},
      {"Lat missing later", prev.Lat[4], next2.Lat[4], NoValue, NoValue},
      {"RA across 0", prev.RA[2], next2.RA[2], 1.5, 358.5},
      {"HelioLon", prev.HelioLon[9], next2.HelioLon[9], 99.0, 102.0},
      {"HelioLon beyond the bodies", prev.HelioLon[30], next2.HelioLon[30], 50.0, 50.0},
      {"Decl", prev.Decl[3], next2.Decl[3], 2.0, 2.0},
  };
  for (const Case& c : cases) {
    if (c.expectedPrev == NoValue) {
      EXPECT_EQ(c.prev, NoValue) << c.what;
      EXPECT_EQ(c.next2, NoValue) << c.what;
    } else {
      EXPECT_NEAR(c.prev, c.expectedPrev, 1e-12) << c.what;
      EXPECT_NEAR(c.next2, c.expectedNext2, 1e-12) << c.what;
    }
  }
  EXPECT_NEAR(prev.T, kT - kStep, 1e-15);
  EXPECT_NEAR(next2.T, kT + 2 * kStep, 1e-15);
}

// Charts in which the objects 0..4 are available, and cleared compact samples.
struct TPerson {
  astro::TChartData At, Next;
  TCompactChart Compact;
  TPerson() {
    At.T = kT;
    Next.T = kT + kStep;
    for (int o = 0; o <= 4; ++o) {
      At.ObjectMarks[static_cast<std::size_t>(o)] = 1;
      At.Lon[static_cast<std::size_t>(o)] = 20.0 * o + 5.0;
      Next.Lon[static_cast<std::size_t>(o)] = 20.0 * o + 5.1;
    }
    ClearCompactChart(Compact);
  }
  double Evaluate(const TEvList& model, int mode, std::vector<TEvInfoElementAbout>* results = nullptr,
                  bool clear = true) const {
    return events::Evaluate(model, {.CompactPrev = Compact,
                                    .CompactAt = Compact,
                                    .CompactNext = Compact,
                                    .CompactNext2 = Compact,
                                    .ChartAt = At,
                                    .ChartNext = Next,
                                    .D1 = NoValue,
                                    .NoCompact = true,
                                    .Mode = mode,
                                    .EventResults = results,
                                    .ClearResults = clear});
  }
};

// A kind-0 definition over the given objects; with no houses or signs it occurs for each.
TEventDefinition Everywhere(TObjectSet objects) {
  TEventDefinition def;
  def.Set(kind0::P1, objects);
  return def;
}

TEvList Model(std::initializer_list<std::pair<TEventDefinition, double>> events) {
  TEvList model;
  for (const auto& [def, weight] : events) model.AddEvent(def, "", weight, NoValue, NoValue);
  return model;
}

TEST(ModelEvaluate, WeightedTotalOfHitsOrStrengths) {
  const TPerson person;
  const TEvList model = Model({{Everywhere({0, 1, 2}), 2.0}, {Everywhere({3}), -1.0}});
  EXPECT_DOUBLE_EQ(person.Evaluate(model, 0), 5.0);  // 2 x 3 hits - 1 x 1 hit
  EXPECT_DOUBLE_EQ(person.Evaluate(model, 1), 5.0);  // kind 0 counts 1.0 of strength per hit
  EXPECT_DOUBLE_EQ(person.Evaluate(model, 2), 0.0);
  // An object the charts lack is skipped before the evaluator.
  EXPECT_DOUBLE_EQ(person.Evaluate(Model({{Everywhere({3, 9, 20}), 1.0}}), 0), 1.0);
}

TEST(ModelEvaluate, ResultsListTheEventsThatOccurredByPosition) {
  const TPerson person;
  TEventDefinition never;
  never.Kind = 28;
  const TEvList model =
      Model({{Everywhere({0, 1}), 2.0}, {never, 1.0}, {Everywhere({4}), 0.0}, {Everywhere({9}), 1.0}});
  std::vector<TEvInfoElementAbout> results;
  results.emplace_back(99, 1.0, 1.0, 0.0f, 0.0f, 0);  // cleared first
  EXPECT_DOUBLE_EQ(person.Evaluate(model, 0, &results), 4.0);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].Index, 0);
  EXPECT_EQ(results[0].Value, 2.0);       // two hits
  EXPECT_EQ(results[0].ValueSum, NoValue);  // kind 0 names no single pair
  EXPECT_EQ(results[1].Index, 2);         // weight 0 is evaluated when results are asked for
  EXPECT_EQ(results[1].Value, 1.0);
  EXPECT_EQ(results[1].Reserved, 0);

  person.Evaluate(model, 1, &results, false);  // appended
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[2].Index, 0);
  EXPECT_EQ(results[2].Value, 2.0);  // strength total in mode 1
  person.Evaluate(model, 3, &results);
  EXPECT_TRUE(results.empty());  // a mode without a total lists nothing
}

TEST(ModelEvaluate, UsedObjectsUniteTheObjectsOfEveryEvent) {
  TEventDefinition onSamples = Everywhere({5, 6});
  onSamples.Set(kind0::P0, uint8_t{1});
  TEventDefinition withHouses = Everywhere({2});
  withHouses.Set(kind0::P2, TObjectSet{1});
  withHouses.Set(kind0::P5, uint8_t{1});
  const TEventObjects used = UsedObjects(Model({{Everywhere({0, 1}), 1.0}, {onSamples, 1.0}, {withHouses, 1.0}}));
  TObjectSet chart = CuspObjects;
  for (int o : {0, 1, 2}) chart.Include(o);
  TObjectSet samples = CuspObjects;
  for (int o : {5, 6}) samples.Include(o);
  EXPECT_EQ(used.ChartObjects, chart);
  EXPECT_EQ(used.SampleObjects, samples);
  EXPECT_EQ(UsedObjects(TEvList{}).ChartObjects, TObjectSet{});
}

}  // namespace
}  // namespace events
