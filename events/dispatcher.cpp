/*
 * Runs one definition from start to finish and returns its number of occurrences.
 * EvaluateEventDefinition builds a TDispatch for the single call, Run passes it to the Expand
 * function of the kind's entry, and accepted events end in Occurred. The totals and the results
 * list belong to the caller and are written during the run.
 */
#include "events/dispatcher.h"

#include "astro/settings.h"
#include "events/evaluator_frame.h"
#include "events/kind_entry.h"

namespace events {

TDispatch::TDispatch(const TEventDefinition& def, const TEvalSamples& samples, TSingleEventsList* results,
                     TDefinitionTotals& totals, const TEvalParams& params, TDataSeries* dataSeries,
                     TSingleEventEvaluator evaluate)
    : def_(def),
      samples_(samples),
      results_(results),
      totals_(totals),
      params_(params),
      series_(KindEntry(def.Kind).ConsultsDataSeries ? dataSeries : nullptr),
      evaluate_(evaluate),
      byArm_(evaluate == EvaluateSingleEvent),
      weighsByStrength_(KindEntry(def.Kind).WeighsByStrength) {}

int TDispatch::Run() {
  totals_ = TDefinitionTotals{};
  // A kind whose entry has no Expand returns 0 with the totals already cleared.
  if (const auto expand = KindEntry(def_.Kind).Expand) expand(*this);
  return hits_;
}

void TDispatch::Occurred(TSingleEvent& e, TSingleEvent& stored, long double strength, long double value) {
  ++hits_;
  e.Stamp = astro::HitStamp;
  stored.Stamp = astro::HitStamp;
  if (results_ != nullptr) {
    if (e.Flag == 0) results_->AddUnique(stored);
    else results_->Add(stored);
  }
  // With a Flag other than 0 only StrengthTotal grows: strengths 0.5 and 0.25 add 0.75 for a
  // weighing kind, 2.0 otherwise.
  if (e.Flag == 0) {
    totals_.StrengthSum += strength;
    totals_.ValueSum += value;
  }
  totals_.StrengthTotal += weighsByStrength_ ? strength : 1.0L;
}

int EvaluateEventDefinition(const TEventDefinition& def, const TEvalSamples& samples, TSingleEventsList* results,
                            TDefinitionTotals& totals, const TEvalParams& params, TDataSeries* dataSeries,
                            TSingleEventEvaluator evaluate) {
  // Must precede the construction, since byArm_ compares this pointer with EvaluateSingleEvent.
  if (evaluate == nullptr) evaluate = EvaluateSingleEvent;
  return TDispatch(def, samples, results, totals, params, dataSeries, evaluate).Run();
}

}  // namespace events
