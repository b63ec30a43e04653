#pragma once
// The single-event evaluator: decides whether one single event occurs for a person, and how
// strongly, by the arm of its kind (the kind table, kind_entry.h). An arithmetic fault inside an
// arm means the event does not occur.

#include "events/evaluation_state.h"

namespace events {

// The arm of a kind, null for a kind without one (22, 28, 29, 36, 38 and above 42).
TEvaluatorArm ArmOfKind(TEventKind kind);

// Evaluates one single event: outputs reset (Strength, Value, Extra1, Extra2 0, Output the event
// with Moment NoValue), then the arm of its kind. An arithmetic fault raised inside the arm gives
// no occurrence with the outputs as reset. Changes nothing but out.
bool EvaluateSingleEvent(const TSingleEvent& event, const TEvalSamples& samples, TEvalOutputs& out,
                         const TEvalParams& params, TDataSeries* dataSeries);

}  // namespace events
