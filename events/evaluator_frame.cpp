/*
 * Evaluates a single event by looking up the arm of its kind and running it on freshly reset
 * outputs. The arm gets a TEvalState that refers to the caller's objects and writes its findings
 * straight into out.
 */
#include "events/evaluator_frame.h"

#include "astro/checked_math.h"
#include "astro/no_value.h"
#include "events/kind_entry.h"

namespace events {

TEvaluatorArm ArmOfKind(TEventKind kind) { return KindEntry(kind).Arm; }

bool EvaluateSingleEvent(const TSingleEvent& event, const TEvalSamples& samples, TEvalOutputs& out,
                         const TEvalParams& params, TDataSeries* dataSeries) {
  // The arm writes out.Output: an event that is out.Output itself is read from a copy.
  if (&event == &out.Output) {
    // The copy has its own address, so the nested call goes past this test.
    const TSingleEvent copy = event;
    return EvaluateSingleEvent(copy, samples, out, params, dataSeries);
  }
  out.Strength = out.Value = out.Extra1 = out.Extra2 = 0.0L;
  out.Output = event;
  out.Output.Moment = astro::NoValue;
  const TEvaluatorArm arm = ArmOfKind(event.Kind);
  if (arm == nullptr) return false;
  TEvalState state{event, samples, params, dataSeries, out};
  try {
    return arm(state);
  } catch (const astro::TArithmeticFault&) {
    // The arm may have written some outputs before the fault, so they are reset again.
    out.Strength = out.Value = out.Extra1 = out.Extra2 = 0.0L;
    out.Output = event;
    out.Output.Moment = astro::NoValue;
    return false;
  }
}

}  // namespace events
