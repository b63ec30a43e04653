#pragma once
// The event dispatcher: expands one event definition into its single events, one per
// combination of its sets, skips those the pre-filter refuses, asks the evaluator about the
// others and counts the occurrences. The expansion of each kind is its entry's (kind_entry.h);
// kind 28 and kinds above 42 never occur. The aspect kinds' expansions (2, 3, 8, 16, 26) load
// the values their arm compares once per object and pair and leave out the combinations the
// arm is certain not to find, when the evaluator is EvaluateSingleEvent itself; so do those of
// kinds 4 and 27, whose arms depend on the sign number or House only in their last comparison.

#include <algorithm>
#include <bit>
#include <cstdint>

#include "astro/checked_math.h"
#include "astro/object_set.h"
#include "astro/tables.h"
#include "events/conditions.h"
#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/event_object_sets.h"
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
// EvaluateSingleEvent (null: EvaluateSingleEvent).
int EvaluateEventDefinition(const TEventDefinition& def, const TEvalSamples& samples, TSingleEventsList* results,
                            TDefinitionTotals& totals, const TEvalParams& params, TDataSeries* dataSeries,
                            TSingleEventEvaluator evaluate = nullptr);

// One run of the dispatcher over one definition, as the kinds' expansions see it.
class TDispatch {
 public:
  TDispatch(const TEventDefinition& def, const TEvalSamples& samples, TSingleEventsList* results,
            TDefinitionTotals& totals, const TEvalParams& params, TDataSeries* dataSeries,
            TSingleEventEvaluator evaluate);

  // Expands the definition by its kind's entry; the number of occurrences.
  int Run();

  const TEventDefinition& Def() const { return def_; }
  const TEvalSamples& Samples() const { return samples_; }
  const TEvalParams& Params() const { return params_; }
  // Single events go to EvaluateSingleEvent itself, not to a stand-in: an expansion may then
  // leave out the combinations its arm is certain not to find.
  bool EvaluatesByArm() const { return byArm_; }

  // Pre-filter, evaluator and counting of one single event.
  void Test(TSingleEvent& e) {
    if (PreFilter(e)) Evaluate(e, samples_);
  }
  bool PreFilter(const TSingleEvent& e) const { return PreFilterEvent(e, samples_.CompactAt(), samples_.ChartAt()); }
  // Evaluator and counting over the given samples.
  void Evaluate(TSingleEvent& e, const TEvalSamples& evalSamples) {
    if (evaluate_(e, evalSamples, out_, params_, series_)) Occurred(e, out_.Output, out_.Strength, out_.Value);
  }

  // Counts one occurrence: stamps e and stored, stores stored in the results, adds to the sums.
  void Occurred(TSingleEvent& e, TSingleEvent& stored, long double strength, long double value);

  // CheckCondition over ChartAt, ChartNext, CompactAt and CompactNext.
  bool Condition(uint8_t obj, uint8_t chart, const TCondition& cond, uint8_t coord) const {
    return CheckCondition(obj, chart, cond, samples_.ChartAt(), samples_.ChartNext(), samples_.CompactAt(),
                          samples_.CompactNext(), coord);
  }

 private:
  const TEventDefinition& def_;
  const TEvalSamples& samples_;
  TSingleEventsList* results_;
  TDefinitionTotals& totals_;
  const TEvalParams& params_;
  TDataSeries* series_;
  TSingleEventEvaluator evaluate_;
  bool byArm_;
  bool weighsByStrength_;
  TEvalOutputs out_;
  int hits_ = 0;
};

// --- Loops of the expansions ---

// Calls f(n) for the members first..last of a set, rising; the set is read before the calls.
template <typename F>
void ForMembers(const astro::TObjectSet& set, int first, int last, F&& f) {
  first = std::max(first, 0);
  last = std::min(last, astro::TObjectSet::kMembers - 1);
  for (int base = first; base <= last; base += 56) {
    const int end = std::min(last, base + 55);
    for (uint64_t w = set.Window(base, end); w != 0; w &= w - 1)
      f(static_cast<uint8_t>(base + std::countr_zero(w)));
  }
}

// Calls f(o) for the members 0..39 of a set, rising.
template <typename F>
void ForObjects(const astro::TObjectSet& set, F&& f) {
  ForMembers(set, 0, astro::ObjectCount - 1, f);
}

// Calls f(row) for the aspect rows 1..AspectCount in the set.
template <typename F>
void ForAspects(const astro::TObjectSet& set, F&& f) {
  const int last = std::min<int>(astro::AspectCount, astro::AspectTable.kLast);
  ForMembers(set, 1, last, f);
}

// f(), an optional, or none where it faults.
template <typename F>
auto UnlessFault(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const astro::TArithmeticFault&) {
    return {};
  }
}

// Both objects of a pair lie in both sets.
inline bool PairInBoth(const astro::TObjectSet& a, const astro::TObjectSet& b, int o1, int o2) {
  return a.Contains(o1) && b.Contains(o1) && a.Contains(o2) && b.Contains(o2);
}

}  // namespace events
