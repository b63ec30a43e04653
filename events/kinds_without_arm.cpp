/*
 * Fills the single events of kinds 22 and 36 from a definition, and gives kind 22 its object
 * collection and availability test. The kind table calls each Copy in place of walking a Copies
 * tuple, before the event is tested, so PreFilter reads fields that Copy has already set.
 */
#include "events/kinds_without_arm.h"

#include "events/event_object_sets.h"

namespace events {

void TKind<22>::Copy(const TEventDefinition& def, F& f) {
  f.Mode = def.Get(kind22::MM1);
  f.MM2 = def.Get(kind22::MM2);
  f.MM3 = def.Get(kind22::MM3).view();
  f.MM4 = def.Get(kind22::MM4);
  f.MM5 = def.Get(kind22::MM5);
}

void TKind<22>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind22::MM1), SetFromLetters(def.Get(kind22::MM3).view()));
}

bool TKind<22>::PreFilter(const F& f, const TAvailability& a) {
  // Availability is asked only for chart 0 or 1; a Mode of 2, say, passes without a lookup.
  return !ZeroOrOne(f.Mode) || a.AllAvailable(SetFromLetters(f.MM3.view()), f.Mode);
}

void TKind<36>::Copy(const TEventDefinition& def, F& f) {
  f.PRICE1 = def.Get(kind36::PRICE1);
  f.PRICE2 = def.Get(kind36::PRICE2);
  f.PRICE3 = def.Get(kind36::PRICE3);
  f.PRICE4 = def.Get(kind36::PRICE4);
  f.PRICE5 = def.Get(kind36::PRICE5);
  f.PRICE6 = def.Get(kind36::PRICE6);
  f.PRICE7 = def.Get(kind36::PRICE7);
  f.PRICE8 = def.Area[kind36::PRICE8.Offset];  // the byte as stored
  // With a stored byte of 2, for example, PRICE_1_1 to PRICE_1_10 keep the values the event was
  // created with.
  if (f.PRICE8 != 0 && f.PRICE8 != 1) return;
  f.PRICE_1_1 = def.Get(kind36::PRICE_1_1);
  f.PRICE_1_2 = def.Get(kind36::PRICE_1_2);
  f.PRICE_1_3 = def.Get(kind36::PRICE_1_3);
  f.PRICE_1_4 = def.Get(kind36::PRICE_1_4);
  f.PRICE_1_5 = def.Get(kind36::PRICE_1_5);
  f.PRICE_1_6 = def.Get(kind36::PRICE_1_6);
  f.PRICE_1_7 = def.Get(kind36::PRICE_1_7);
  f.PRICE_1_8 = def.Get(kind36::PRICE_1_8);
  f.PRICE_1_9 = def.Get(kind36::PRICE_1_9);
  f.PRICE_1_10 = def.Get(kind36::PRICE_1_10);
}

}  // namespace events
