// Scaffolding shared by the tests that call event-kind arms on samples of their own: four chart
// samples and four compact samples (cleared unless a test fills them), the parameters of one
// evaluation, and calls of an arm the way the evaluator frame makes them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

#include "astro/chart_record.h"
#include "astro/checked_math.h"
#include "astro/no_value.h"
#include "events/compact_chart.h"
#include "events/data_series.h"
#include "events/evaluator_frame.h"

namespace events::testkit {

// Usable as a plain struct (one per case) or, through TEvalTest, as a gtest fixture. The samples
// point into the fixture itself, so it is neither copied nor moved.
struct TEvalFixture {
  std::array<astro::TChartData, 4> charts{};
  std::array<TCompactChart, 4> compacts{};
  TEvalSamples samples;
  TEvalParams params;
  TEvalOutputs out;

  TEvalFixture() {
    for (std::size_t k = 0; k < 4; ++k) {
      ClearCompactChart(compacts[k]);
      samples.Chart[k] = &charts[k];
      samples.Compact[k] = &compacts[k];
    }
  }
  TEvalFixture(const TEvalFixture&) = delete;
  TEvalFixture& operator=(const TEvalFixture&) = delete;

  // The arm with the outputs reset as the frame resets them; an arithmetic fault gives no
  // occurrence.
  bool Run(TEvaluatorArm arm, const TSingleEvent& event, TDataSeries* series = nullptr) {
    try {
      return RunUnguarded(arm, event, series);
    } catch (const astro::TArithmeticFault&) {
      return false;
    }
  }
  // The same, with an arithmetic fault let through to the test.
  bool RunUnguarded(TEvaluatorArm arm, const TSingleEvent& event, TDataSeries* series = nullptr) {
    out = TEvalOutputs{};
    out.Output = event;
    out.Output.Moment = astro::NoValue;
    TEvalState state{event, samples, params, series, out};
    return arm(state);
  }
};

// The fixture as a gtest fixture base (Run here is the fixture's, not the test's own).
class TEvalTest : public ::testing::Test, public TEvalFixture {
 protected:
  using TEvalFixture::Run;
};

// A series that only has a current position: every test, measure and value fails.
class TIndexSeries : public TDataSeries {
 public:
  explicit TIndexSeries(int32_t index) : index_(index) {}
  int32_t Index() const override { return index_; }
  bool TestAt(int32_t, int32_t) const override { return false; }
  bool MeasureAt(int32_t, uint8_t, int32_t, const TValueSpec&, long double&) const override { return false; }
  bool FirstValueAt(int32_t, const TValueSpec&, long double&) const override { return false; }
  bool SecondValueAt(int32_t, const TValueSpec&, long double&) const override { return false; }
  bool ThirdValueAt(int32_t, const TValueSpec&, long double&) const override { return false; }
  int32_t CycleIndexAt(int32_t) const override { return -1; }

 private:
  int32_t index_;
};

}  // namespace events::testkit
