#pragma once
// Weighted evaluation of an event model for one person, and the chart objects a model needs.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "astro/chart_record.h"
#include "astro/no_value.h"
#include "astro/settings.h"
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

// What one evaluation of a model is given: the four compact samples, the two computed chart
// samples (the other two are ExtrapolatedCharts of them) and the switches of the evaluation.
struct TModelEvaluation {
  const TCompactChart& CompactPrev;
  const TCompactChart& CompactAt;
  const TCompactChart& CompactNext;
  const TCompactChart& CompactNext2;
  const astro::TChartData& ChartAt;
  const astro::TChartData& ChartNext;
  double CompactStep = astro::OneDay;  // time between the compact samples, Julian centuries
  double D1 = astro::NoValue;          // moment of CompactAt
  double X = 0.0;                      // hour offset of the calendar kinds
  bool NoCompact = false;              // every compact value reads as NoValue
  std::array<int32_t, 4> Reserved{};   // passed through to the evaluator
  int Mode = 1;                        // 0: Weight x hits, 1: Weight x strength total, other: nothing
  std::vector<TEvInfoElementAbout>* EventResults = nullptr;  // receives the events that occurred
  bool ClearResults = true;            // EventResults is emptied first
};

// Runs every model event over the eight samples and returns the weighted total by Mode. Events
// of weight 0 are skipped unless EventResults is given; then every event that occurred appends
// one element (in model order).
double Evaluate(const TEvList& model, const TModelEvaluation& evaluation);

// The objects the model needs in the charts (ChartObjects) and in the compact samples
// (SampleObjects): the union over its events of EventObjectSets with the cusps.
TEventObjects UsedObjects(const TEvList& model);

}  // namespace events
