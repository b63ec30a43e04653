#include "events/model_evaluate.h"

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/no_value.h"
#include "astro/settings.h"
#include "events/dispatcher.h"

namespace events {

namespace {

using astro::NoValue;

// Values at 1 and 4 on the line through (2, a) and (3, b); angular values along the shorter arc.
template <std::size_t N>
void Extrapolate(const std::array<double, N>& at, const std::array<double, N>& next, std::size_t count, bool angular,
                 std::array<double, N>& prev, std::array<double, N>& next2) {
  for (std::size_t i = 0; i < count; ++i) {
    const double a = at[i], b = next[i];
    if (a == NoValue || b == NoValue) {
      prev[i] = next2[i] = NoValue;
      continue;
    }
    try {
      if (angular) {
        prev[i] = static_cast<double>(astro::InterpolateAngle(a, b, 2.0L, 3.0L, 1.0L));
        next2[i] = static_cast<double>(astro::InterpolateAngle(a, b, 2.0L, 3.0L, 4.0L));
      } else {
        prev[i] = astro::checked::Finite(static_cast<double>(astro::Interpolate(a, b, 2.0L, 3.0L, 1.0L)));
        next2[i] = astro::checked::Finite(static_cast<double>(astro::Interpolate(a, b, 2.0L, 3.0L, 4.0L)));
      }
    } catch (const astro::TArithmeticFault&) {
      prev[i] = next2[i] = NoValue;
    }
  }
}

}  // namespace

std::pair<astro::TChartData, astro::TChartData> ExtrapolatedCharts(const astro::TChartData& chartAt,
                                                                    const astro::TChartData& chartNext) {
  const double dT = chartNext.T - chartAt.T;
  // Both start as full copies, so entries beyond the counts passed below and fields not
  // extrapolated keep chartAt's values.
  std::pair<astro::TChartData, astro::TChartData> result{chartAt, chartAt};
  auto& [prev, next2] = result;
  prev.T = chartAt.T - dT;
  next2.T = chartAt.T + 2.0 * dT;
  Extrapolate(chartAt.Lon, chartNext.Lon, astro::ObjectCount, true, prev.Lon, next2.Lon);
  Extrapolate(chartAt.Lat, chartNext.Lat, astro::BodyCount, false, prev.Lat, next2.Lat);
  Extrapolate(chartAt.RA, chartNext.RA, astro::BodyCount, true, prev.RA, next2.RA);
  Extrapolate(chartAt.HelioLon, chartNext.HelioLon, astro::BodyCount, true, prev.HelioLon, next2.HelioLon);
  return result;
}

double Evaluate(const TEvList& model, const TModelEvaluation& evaluation) {
  const TModelEvaluation& e = evaluation;
  std::vector<TEvInfoElementAbout>* const eventResults = e.EventResults;
  if (eventResults != nullptr && e.ClearResults) eventResults->clear();
  const auto [chartPrev, chartNext2] = ExtrapolatedCharts(e.ChartAt, e.ChartNext);

  TEvalSamples samples;
  samples.Compact = {&e.CompactPrev, &e.CompactAt, &e.CompactNext, &e.CompactNext2};
  samples.Chart = {&chartPrev, &e.ChartAt, &e.ChartNext, &chartNext2};
  TEvalParams params;
  params.CompactStep = e.CompactStep / astro::OneDay;
  params.Step = (e.ChartNext.T - e.ChartAt.T) / astro::OneDay;
  params.D1 = e.D1;
  params.T = e.ChartAt.T;
  params.X = e.X;
  params.ComputeMoment = 0;
  params.NoCompact = e.NoCompact ? 1 : 0;
  params.Reserved = e.Reserved;
  const int mode = e.Mode;

  double total = 0.0;
  for (int i = 0; i < model.Count(); ++i) {
    const TModelEvent& event = model.EventAt(i);
    if (event.Weight == 0.0 && eventResults == nullptr) continue;
    TDefinitionTotals totals;
    const int hits = EvaluateEventDefinition(event.Def, samples, nullptr, totals, params, nullptr);
    const auto strengthTotal = static_cast<double>(totals.StrengthTotal);
    if (mode == 0) total += event.Weight * hits;
    else if (mode == 1) total += event.Weight * strengthTotal;
    if (hits != 0 && eventResults != nullptr && (mode == 0 || mode == 1)) {
      const double valueSum = IsSinglePairEvent(event.Def) ? static_cast<double>(totals.ValueSum) : NoValue;
      eventResults->emplace_back(i, mode == 0 ? static_cast<double>(hits) : strengthTotal, valueSum,
                                 static_cast<float>(totals.Extra1), static_cast<float>(totals.Extra2), 0);
    }
  }
  return total;
}

TEventObjects UsedObjects(const TEvList& model) {
  TEventObjects used;
  for (int i = 0; i < model.Count(); ++i) {
    const TEventObjects sets = EventObjectSets(model.EventAt(i).Def, false);
    // Weight is not consulted, because Evaluate also runs events of weight 0 when a result list is
    // given.
    used.ChartObjects = used.ChartObjects | sets.ChartObjects;
    used.SampleObjects = used.SampleObjects | sets.SampleObjects;
  }
  return used;
}

}  // namespace events
