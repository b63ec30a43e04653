#pragma once
// The six chart records as start-up allocates them and unload frees them, for the lifetime of a
// test's scope.

#include "astro/chart_record.h"

namespace testkit {

class TChartSlots {
 public:
  TChartSlots() { astro::AllocateCharts(); }
  ~TChartSlots() { astro::ReleaseCharts(); }
  TChartSlots(const TChartSlots&) = delete;
  TChartSlots& operator=(const TChartSlots&) = delete;
};

}  // namespace testkit
