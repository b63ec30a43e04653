#pragma once
// Weighted evaluation of an event model for one person, and the chart objects a model needs.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "astro/chart_record.h"
#include "events/compact_chart.h"
#include "events/event_object_sets.h"
#include "events/model.h"

namespace events {

// One model event that occurred in an evaluation.
struct TEvInfoElementAbout {
  TEvInfoElementAbout(int32_t index, double value, double valueSum, float extra1, float extra2, int32_t reserved)
      : Index(index), Value(value), ValueSum(valueSum), Extra1(extra1), Extra2(extra2), Reserved(reserved) {}

  int32_t Index;     // 0-based position of the model event
  double Value;      // the hit count (mode 0) or the strength total (mode 1)
  double ValueSum;   // the definition's value sum, NoValue unless it names one object or pair
  float Extra1;
  float Extra2;
  int32_t Reserved;  // always 0
};

// The chart samples before and after the two computed ones: the line through (2, chartAt) and
// (3, chartNext) read at 1 (prev) and at 4 (next2), for Lon 0..39, Lat, RA and HelioLon 0..9
// (angles along the shorter arc, reduced to [0, 360)). An entry missing in either chart, or whose
// extrapolation faults, is NoValue in both. Every other field is chartAt's, T is chartAt's T
// minus, and plus twice, the step between the two charts.
std::pair<astro::TChartData, astro::TChartData> ExtrapolatedCharts(const astro::TChartData& chartAt,
                                                                    const astro::TChartData& chartNext);

// Runs every model event over the eight samples and returns the weighted total: mode 0 adds
// Weight x hits, mode 1 Weight x strength total, any other mode nothing. Events of weight 0 are
// skipped unless eventResults is given; then every event that occurred appends one element (in
// model order) after the list is emptied when clearResults. compactStep is the time between the
// compact samples in Julian centuries; reserved is passed through to the evaluator.
double Evaluate(const TEvList& model, const TCompactChart& compactPrev, const TCompactChart& compactAt,
                const TCompactChart& compactNext, const TCompactChart& compactNext2, const astro::TChartData& chartAt,
                const astro::TChartData& chartNext, double compactStep, double d1, double x, bool noCompact,
                const std::array<int32_t, 4>& reserved, int mode, std::vector<TEvInfoElementAbout>* eventResults,
                bool clearResults);

// The objects the model needs in the charts (ChartObjects) and in the compact samples
// (SampleObjects): the union over its events of EventObjectSets with the cusps.
TEventObjects UsedObjects(const TEvList& model);

}  // namespace events
