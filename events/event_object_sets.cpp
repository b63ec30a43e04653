/*
 * Works out which chart objects an event needs and whether they were computed before it is
 * evaluated. EventObjectSets and PreFilterEvent both look up the kind's entry and call the
 * function it holds, passing a TObjectCollector to fill or a TAvailability to query. A null
 * function is valid: the kind then adds no objects, or passes without a test.
 */
#include "events/event_object_sets.h"

#include <bit>
#include <cstdint>

#include "astro/derived_points.h"
#include "astro/real6.h"
#include "events/evaluation_state.h"
#include "events/kind_entry.h"

namespace events {

// Indexed directly by body number, so the row order must stay 0..9.
const std::array<std::pair<double, double>, 10> SpeedRanges = {{
    {59.0 / 60.0, 1.0},     // Sun
    {12.0, 13.5},           // Moon
    {1.0 / 12.0, 1.5},      // Mercury
    {1.0 / 12.0, 2.0 / 3.0},  // Venus
    {1.0 / 15.0, 1.0 / 2.0},  // Mars
    {1.0 / 30.0, 7.0 / 60.0},  // Jupiter
    {1.0 / 40.0, 1.0 / 20.0},  // Saturn
    {1.0 / 180.0, 1.0 / 30.0},  // Uranus
    {1.0 / 180.0, 1.0 / 40.0},  // Neptune
    {1.0 / 180.0, 1.0 / 60.0},  // Pluto
}};

namespace {

using astro::NoValue;
using astro::TObjectSet;

bool InObjects(int obj) { return obj >= 0 && obj < astro::ObjectCount; }

}  // namespace

TObjectSet OnlyObjects(std::initializer_list<int> objects) {
  TObjectSet s;
  for (int o : objects) s.Include(o);
  return s;
}

// Adds to what is already collected and does not look at noCusps, so a condition can bring the
// cusps back into ChartObjects.
void TObjectCollector::CuspsFor(const TCondition& cond) {
  const TCuspNeeds needs = ConditionCuspNeeds(cond);
  if (needs.NeedChart) sets_.ChartObjects = sets_.ChartObjects | CuspObjects;
  if (needs.NeedSample) sets_.SampleObjects = sets_.SampleObjects | CuspObjects;
}

bool TAvailability::Available(int obj, int c) const {
  // Must come before the cast, which would turn a negative index into a huge one.
  if (!InObjects(obj)) return false;
  const auto i = static_cast<std::size_t>(obj);
  if (c == 0) return chart_.ObjectMarks[i] != 0;
  if (c == 1) return astro::WidenReal6(compact_.Lon[i]) != NoValue;
  return false;
}

bool TAvailability::AllAvailable(const TObjectSet& objects, int c) const {
  // Each step tests the lowest set bit, then w &= w - 1 clears it: for {1, 4}, w goes 18, 16, 0.
  // An empty set gives true for any c.
  for (uint64_t w = objects.Window(0, astro::ObjectCount - 1); w != 0; w &= w - 1)
    if (!Available(std::countr_zero(w), c)) return false;
  return true;
}

bool TAvailability::PhaseSet(int obj, int c) const {
  if (obj < 0 || obj >= astro::BodyCount) return false;
  const auto i = static_cast<std::size_t>(obj);
  if (c == 0) return chart_.Phase[i] != NoValue;
  if (c == 1) return compact_.Extra[i] != NoValue;
  return false;
}

bool TAvailability::MundaneSet(int obj, int c) const {
  if (obj < 0 || obj >= astro::BodyCount) return false;
  const auto i = static_cast<std::size_t>(obj);
  if (c == 0) return chart_.Mundane[i] != NoValue;
  if (c == 1) return astro::WidenReal6(compact_.Mundane[i]) != NoValue;
  return false;
}

TEventObjects EventObjectSets(const TEventDefinition& def, bool noCusps) {
  TObjectCollector c(noCusps);
  if (const auto add = KindEntry(def.Kind).AddObjects) add(def, c);
  return c.Result();
}

bool IsSinglePairEvent(const TEventDefinition& def) {
  if (def.Flag != 0) return false;
  const auto single = KindEntry(def.Kind).IsSinglePair;
  return single != nullptr && single(def);
}

bool PreFilterEvent(const TSingleEvent& event, const TCompactChart& compactAt, const astro::TChartData& chartAt) {
  // Later kinds pass here, before the entry lookup.
  if (event.Kind > LastEventKind) return true;
  // The variant's index must equal the kind, so a filter finds the alternative it expects.
  if (event.Fields.index() != event.Kind) return false;  // fields of another kind: nothing to test
  const auto filter = KindEntry(event.Kind).PreFilter;
  return filter == nullptr || filter(event, TAvailability(compactAt, chartAt));
}

bool CoordinateDefined(uint8_t coordKind, int obj) {
  if (!InObjects(obj)) return false;
  const bool body = obj <= 9;
  switch (CoordKindOf(coordKind)) {
    case CoordLongitude:
    case CoordDeclination:
    case CoordSidereal: return true;
    case CoordRightAscension:
    case CoordLongitudeLatitude:
    case CoordLatitude:
    case CoordHelioLatitude:
    case CoordMundane:
    case CoordDeclinationLongitude: return body;
    case CoordHelioLongitude: return (body && obj != 1) || obj == 30 || obj == 34;
    case CoordPhaseAngle:
    case CoordDistance: return obj >= 1 && body;
    case CoordSpatialAngle: return obj >= 2 && body;
    case CoordHelioDistance: return body && obj != 1;
    default: return false;
  }
}

bool AllCoordinatesDefined(uint8_t coordKind, const TObjectSet& objects) {
  for (int o = 0; o < astro::ObjectCount; ++o)
    if (objects.Contains(o) && !CoordinateDefined(coordKind, o)) return false;
  return true;
}

TObjectSet SetFromLetters(std::string_view text) {
  TObjectSet s;
  // Positions past 255 are ignored, which allows at most 85 letters.
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  for (std::size_t pos = 3; pos <= n; pos += 3) {
    const auto code = static_cast<unsigned char>(text[pos - 1]);
    // Lower codes such as a space leave their slot empty: "--A-- --C" includes 0 and 2.
    if (code >= 65) s.Include(code - 65);
  }
  return s;
}

// The lower limit is inclusive and the upper exclusive: for body 1, 11.9 gives 0, 12.0 gives 1 and
// 13.5 gives 2. Negative speeds count as slow, since the sign is kept.
int SpeedClass(uint8_t /*mode*/, uint8_t body, double speed) {
  if (body > 9) return 2;
  const auto [lo, hi] = SpeedRanges[body];
  if (speed < lo) return 0;
  if (speed < hi) return 1;
  return 2;
}

}  // namespace events
