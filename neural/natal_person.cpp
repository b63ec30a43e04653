/*
 * Turns one person's birth data into a flag of 0 or 1 per model event and hands those flags to a
 * network as its inputs. ComputeEvents has ComputeSamples build the charts, passes them to the
 * event evaluator and marks the event indexes that come back. TNatalPersonInput keeps a reference
 * to the person and reads its flags on demand, so the person must outlive it, and ComputeEvents
 * must run before there are values to give.
 */
#include "neural/natal_person.h"

#include "astro/calculation_lock.h"
#include "astro/chart_driver.h"
#include "astro/settings.h"
#include "events/model_evaluate.h"

namespace neural {

TNatalPerson::TNatalPerson(const astro::TPackedPerson& stored, double d1, double d2, double d3)
    : D1(d1), D2(d2), D3(d3) {
  astro::UnpackPerson(stored, Person);
  Person.Name = stored.Text.view();
}

std::unique_ptr<TNatalSamples> TNatalPerson::ComputeSamples(const events::TEventObjects& used) const {
  constexpr double kChartStep = astro::OneDay / 96.0;
  constexpr double kCompactStep = astro::OneDay;
  auto samples = std::make_unique<TNatalSamples>();

  astro::TChartData& at = samples->ChartAt;
  astro::SetChartPerson(at, Person);
  astro::SetObjectMarks(at, used.ChartObjects | used.SampleObjects, astro::TObjectSet{});
  astro::RecalcChart(at, 0, astro::NoValue);

  // The copy brings the person's data and object marks along, so only the moment has to change
  // before the recalculation.
  samples->ChartNext = at;
  samples->ChartNext.T = at.T + kChartStep;
  astro::RecalcChart(samples->ChartNext, 1, astro::NoValue);

  // The names follow the array order 0 to 3, which ComputeEvents relies on when it passes the
  // samples by index.
  auto& [prev, compactAt, next, next2] = samples->Compact;
  if (D1 != astro::NoValue) {
    astro::TBirthData place;  // every field zero: zone 0, no place name
    place.Latitude = D2;
    place.Longitude = D3;
    // Serves only to turn the sample objects into ObjectMarks; no chart is calculated in it.
    astro::TChartData marks;
    astro::SetObjectMarks(marks, used.SampleObjects, astro::TObjectSet{});
    samples->CompactMoments = {D1 - kCompactStep, D1, D1 + kCompactStep, D1 + 2.0 * kCompactStep};
    events::FillCompactChart(compactAt, place, marks.ObjectMarks, D1);
    events::FillCompactChart(prev, place, marks.ObjectMarks, D1 - kCompactStep);
    events::FillCompactChart(next, place, marks.ObjectMarks, D1 + kCompactStep);
    events::FillCompactChart(next2, place, marks.ObjectMarks, D1 + 2.0 * kCompactStep);
    samples->NoCompact = false;
  } else {
    for (events::TCompactChart& sample : samples->Compact) events::ClearCompactChart(sample);
    samples->NoCompact = true;
  }
  return samples;
}

void TNatalPerson::ComputeEvents(const events::TEvList& model) { ComputeEvents(model, events::UsedObjects(model)); }

void TNatalPerson::ComputeEvents(const events::TEvList& model, const events::TEventObjects& used) {
  astro::RequireCalculationLock("TNatalPerson::ComputeEvents");
  Events = &model;
  // Starting from zeros drops the hits of an earlier call.
  Flags.assign(static_cast<std::size_t>(model.Count()), 0);
  const std::unique_ptr<TNatalSamples> s = ComputeSamples(used);

  std::vector<events::TEvInfoElementAbout> results;
  events::Evaluate(model, {.CompactPrev = s->Compact[0],
                           .CompactAt = s->Compact[1],
                           .CompactNext = s->Compact[2],
                           .CompactNext2 = s->Compact[3],
                           .ChartAt = s->ChartAt,
                           .ChartNext = s->ChartNext,
                           .CompactStep = astro::OneDay,
                           .D1 = D1,
                           .NoCompact = s->NoCompact,
                           .Mode = 1,
                           .EventResults = &results});
  // An event found several times just sets its flag to 1 again; an index outside the model is
  // ignored.
  for (const events::TEvInfoElementAbout& element : results)
    if (element.Index >= 0 && element.Index < static_cast<int32_t>(Flags.size()))
      Flags[static_cast<std::size_t>(element.Index)] = 1;
}

int32_t TNatalPersonInput::GetCount() const { return person_.Events != nullptr ? person_.Events->Count() : 0; }

double TNatalPersonInput::GetValue(int32_t i) const {
  // The limit is the size of Flags: with 3 flags, i = 3 reads Flags[2] and i = 4 gives NoValue.
  if (i < 1 || i > static_cast<int32_t>(person_.Flags.size())) return astro::NoValue;
  return person_.Flags[static_cast<std::size_t>(i - 1)];
}

astro::TShortString<255> TNatalPersonInput::GetName() const { return "Test"; }

}  // namespace neural
