#pragma once
// Which chart objects an event definition needs, per chart family (0 the chart records, 1 the
// compact samples), and the quick test that skips a single event whose objects were not
// computed, before the evaluator runs; each kind's part of both is its entry's (kind_entry.h).
// Object indexes above 39 are never available.

#include <array>
#include <initializer_list>
#include <cstdint>
#include <string_view>
#include <utility>

#include "astro/chart_record.h"
#include "astro/object_set.h"
#include "events/compact_chart.h"
#include "events/conditions.h"
#include "events/event_definition.h"
#include "events/single_event.h"

namespace events {

// Slow and fast limits (Lo, Hi) of the daily motion of bodies 0..9, degrees per day.
extern const std::array<std::pair<double, double>, 10> SpeedRanges;

// The twelve house cusps {18..29}.
inline constexpr astro::TObjectSet CuspObjects = {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};

// The objects a definition needs in the chart records and in the compact samples.
struct TEventObjects {
  astro::TObjectSet ChartObjects;
  astro::TObjectSet SampleObjects;
};

// Collects the objects of one definition: what a kind's AddObjects adds goes to the family its
// chart number names (0 ChartObjects, 1 SampleObjects, other numbers nothing).
class TObjectCollector {
 public:
  explicit TObjectCollector(bool noCusps) {
    if (!noCusps) sets_.ChartObjects = CuspObjects;
  }
  void Add(int chart, const astro::TObjectSet& objects) {
    if (chart == 0) sets_.ChartObjects = sets_.ChartObjects | objects;
    else if (chart == 1) sets_.SampleObjects = sets_.SampleObjects | objects;
  }
  // The cusps in the families a condition reads them from.
  void CuspsFor(const TCondition& cond);
  void SetSampleObjects(const astro::TObjectSet& objects) { sets_.SampleObjects = objects; }
  const TEventObjects& Result() const { return sets_; }

 private:
  TEventObjects sets_;
};

// The set of the given objects; indexes above 207 are left out.
astro::TObjectSet OnlyObjects(std::initializer_list<int> objects);

// ChartObjects starts as CuspObjects unless noCusps; then the objects of the definition's kind
// are added to the family their chart number names (other chart numbers add nothing).
TEventObjects EventObjectSets(const TEventDefinition& def, bool noCusps);

// Whether a definition with Flag 0 names exactly one object or pair, so that a moment of
// exactness belongs to it (kinds 2, 3, 8, 16, 26, 40).
bool IsSinglePairEvent(const TEventDefinition& def);

// What the pre-filter knows of the samples at the moment: which objects were computed.
class TAvailability {
 public:
  TAvailability(const TCompactChart& compactAt, const astro::TChartData& chartAt)
      : compact_(compactAt), chart_(chartAt) {}

  // Object obj has been computed in chart family c: the object mark of the chart record is not
  // 0 (c = 0), the compact sample's longitude is not NoValue (c = 1); false otherwise.
  bool Available(int obj, int c) const;
  // Available for every member 0..39 of the set.
  bool AllAvailable(const astro::TObjectSet& objects, int c) const;
  // The phase angle of a body is set: the chart's Phase, or the sample's Extra value.
  bool PhaseSet(int obj, int c) const;
  // The mundane angle of a body is set in family c.
  bool MundaneSet(int obj, int c) const;

 private:
  const TCompactChart& compact_;
  const astro::TChartData& chart_;
};

// Chart number 0 or 1: a family the pre-filter tests (other numbers skip the test).
inline bool ZeroOrOne(int c) { return c == 0 || c == 1; }
// The Sun or one of Mercury..Pluto.
inline bool SunOrPlanet(int obj) { return obj == 0 || (obj >= 2 && obj <= 9); }

// The Sun, the Moon and the planets {0..9}; the Sun and the planets {0, 2..9}.
inline constexpr astro::TObjectSet BodyObjects = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
inline constexpr astro::TObjectSet SunAndPlanets = {0, 2, 3, 4, 5, 6, 7, 8, 9};

// Whether a single event can be evaluated: its objects are available in their families (chart
// records: the object mark of chartAt is not 0; compact samples: the longitude of compactAt is
// not NoValue) and defined for its coordinate kinds.
bool PreFilterEvent(const TSingleEvent& event, const TCompactChart& compactAt, const astro::TChartData& chartAt);

// Whether a coordinate kind (TCoordKind, low 7 bits) has a value for object obj: kinds 0, 5, 10 all objects
// 0..39; 1, 3, 4, 6, 8, 13 0..9; 2 0, 2..9, 30, 34; 7, 11 1..9; 9 2..9; 12 0, 2..9; other kinds
// and objects above 39 none.
bool CoordinateDefined(uint8_t coordKind, int obj);
// CoordinateDefined for every member 0..39 of the set (members 40..207 are not tested).
bool AllCoordinatesDefined(uint8_t coordKind, const astro::TObjectSet& objects);

// The objects named by letters: a character at position 3, 6, 9, ... (counted from 1) with code
// c >= 65 ("A") names object c - 65.
astro::TObjectSet SetFromLetters(std::string_view text);

// 0 slow, 1 normal, 2 fast daily motion of a body (speed in degrees per day, compared with the
// body's SpeedRanges row); bodies above 9 give 2.
int SpeedClass(uint8_t mode, uint8_t body, double speed);

}  // namespace events
