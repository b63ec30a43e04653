#pragma once
// The natal person: one stored person's charts and the flags of the model events that occur
// in them, offered to a network as its input values.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "astro/chart_record.h"
#include "astro/no_value.h"
#include "astro/packed_person.h"
#include "events/compact_chart.h"
#include "events/event_object_sets.h"
#include "events/model.h"
#include "neural/input_source.h"

namespace neural {

// The charts one evaluation reads: the natal chart, the chart 15 minutes later, and the four
// compact samples at D1 - 1 day, D1, D1 + 1 day and D1 + 2 days (cleared without a second date).
struct TNatalSamples {
  astro::TChartData ChartAt;
  astro::TChartData ChartNext;
  std::array<events::TCompactChart, 4> Compact{};  // CompactPrev, CompactAt, CompactNext, CompactNext2
  std::array<double, 4> CompactMoments = {astro::NoValue, astro::NoValue, astro::NoValue, astro::NoValue};
  bool NoCompact = true;
};

class TNatalPerson {
 public:
  // Birth data unpacked from the stored record and its text as the name; d1 the moment of the
  // second date (NoValue when there is none), d2 and d3 the latitude and longitude (D.MMSS) of
  // its samples.
  TNatalPerson(const astro::TPackedPerson& stored, double d1, double d2, double d3);

  // Computes the samples for the objects the model needs and sets one flag per model event:
  // 1 when it has at least one hit, else 0. Callers hold the calculation lock.
  void ComputeEvents(const events::TEvList& model);
  // The same with the model's used objects (events::UsedObjects of it) already known.
  void ComputeEvents(const events::TEvList& model, const events::TEventObjects& used);

  // The samples of ComputeEvents for the given objects (chart objects, sample objects).
  std::unique_ptr<TNatalSamples> ComputeSamples(const events::TEventObjects& used) const;

  astro::TPersonRecord Person;
  double D1 = astro::NoValue;
  double D2 = 0.0;
  double D3 = 0.0;
  const events::TEvList* Events = nullptr;  // the model of the last ComputeEvents, not owned
  std::vector<uint8_t> Flags;
};

// The flags of a natal person as network inputs: one per model event, 1-based.
class TNatalPersonInput : public TInputAbstract {
 public:
  explicit TNatalPersonInput(const TNatalPerson& person) : person_(person) {}
  // The number of events of the person's model (0 before ComputeEvents).
  int32_t GetCount() const override;
  // Flag i - 1 as 0.0 or 1.0; NoValue outside 1..the number of flags.
  double GetValue(int32_t i) const override;
  // "Test".
  astro::TShortString<255> GetName() const override;

 private:
  const TNatalPerson& person_;
};

}  // namespace neural
