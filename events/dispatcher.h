#pragma once
// The event dispatcher: expands one event definition into its single events, one per
// combination of its sets, skips those the pre-filter refuses, asks the evaluator about the
// others and counts the occurrences. Kind 29 (an age test) is decided here; kind 28 and kinds
// above 42 never occur.

#include "events/event_definition.h"
#include "events/evaluator_frame.h"
#include "events/single_events_list.h"

namespace events {

// The sums of one definition's occurrences.
struct TDefinitionTotals {
  long double StrengthSum = 0.0L;    // Strength of the occurrences of a definition with Flag 0
  long double ValueSum = 0.0L;       // Value of the same occurrences
  long double Extra1 = 0.0L;         // always 0
  long double Extra2 = 0.0L;         // always 0
  long double StrengthTotal = 0.0L;  // 1.0 per occurrence, or its Strength for the kinds that weigh
};

// The evaluator the dispatcher calls for each single event that passes the pre-filter.
using TSingleEventEvaluator = bool (*)(const TSingleEvent& event, const TEvalSamples& samples, TEvalOutputs& out,
                                       const TEvalParams& params, TDataSeries* dataSeries);

// Evaluates every single event of the definition over the eight samples and returns the number
// of occurrences; totals are reset first. Each occurrence is stamped with HitStamp and, when
// results is given, stored there (AddUnique for Flag 0, Add otherwise). Object loops run over
// the members 0..39 of their sets, aspect loops over the rows 1..AspectCount. The data series
// goes to the kinds that consult one (30, 34..38, 40..42). evaluate stands in for
// EvaluateSingleEvent.
int EvaluateEventDefinition(const TEventDefinition& def, const TEvalSamples& samples, TSingleEventsList* results,
                            TDefinitionTotals& totals, const TEvalParams& params, TDataSeries* dataSeries,
                            TSingleEventEvaluator evaluate = EvaluateSingleEvent);

}  // namespace events
