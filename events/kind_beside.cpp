/*
 * Compares ecliptic longitudes at sample 2 as signed arcs, so positions on either side of 0
 * degrees need no special case. Expand writes each candidate object into the event and tests it;
 * the evaluators read the longitudes through LongitudeAt and give up as soon as one is NoValue.
 */
#include "events/kind_beside.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/derived_points.h"
#include "astro/midpoints.h"
#include "astro/no_value.h"
#include "astro/object_set.h"
#include "events/dispatcher.h"
#include "events/event_object_sets.h"

namespace events {

namespace {

using astro::NoValue;

constexpr int kConjunctionRow = 1;

// Longitude of obj at sample 2 of a family; NoValue for a family above 1.
double LongitudeAt(const TEvalState& state, int family, int obj) {
  return CoordinateValue(state, family, 2, CoordLongitude, obj);
}

}  // namespace

bool EvaluateBeside(TEvalState& state) {
  const TSingleKind<11>& f = state.Event.As<11>();
  const double x = LongitudeAt(state, f.Mode, f.Obj);
  const double w = LongitudeAt(state, f.LR3, f.LR4);
  if (x == NoValue || w == NoValue) return false;
  // The arc runs from the reference to the object: reference 350 and object 10 give +20, which is
  // ahead. An exact conjunction gives 0 and so counts only for LR5 0.
  const double a = astro::SignedArc(w, x);
  switch (f.LR5) {
    case 0: return a <= 0.0 && std::fabs(a) < f.LR6;
    case 1: return a > 0.0 && std::fabs(a) < f.LR6;
    default: return false;
  }
}

bool EvaluateBetween(TEvalState& state) {
  const TSingleKind<12>& f = state.Event.As<12>();
  const double x = LongitudeAt(state, f.Mode, f.Obj);
  const double a = LongitudeAt(state, f.BT3, f.BT4);
  const double b = LongitudeAt(state, f.BT3, f.BT5);
  if (x == NoValue || a == NoValue || b == NoValue) return false;
  const double d = std::fabs(astro::SignedArc(a, b));
  if (!astro::IsInShorterArc(a, x, b) || !(d < f.BT6)) return false;
  try {
    // References at 10 and 20 with the object at 12 give d = 10, midpoint 15 and m = 3, hence
    // Strength 0.7.
    const double m = std::fabs(astro::AspectDeviation(kConjunctionRow, x, astro::Midpoint(a, b)));
    state.Out.Strength = astro::checked::Div(d - m, d);
  } catch (const astro::TArithmeticFault&) {
    // Coinciding references make d zero and the division faults; the event still occurs, with no
    // strength.
    state.Out.Strength = 0.0L;
  }
  return true;
}

void TKind<11>::Expand(TDispatch& d, TSingleEvent& e) {
  auto& f = e.As<11>();
  ForObjects(d.Def().Get(kind11::LR2), [&](uint8_t o) {
    // An object is not tested against itself, but the same object in the other family is a valid
    // partner.
    if (f.Mode == f.LR3 && o == f.LR4) return;
    f.Obj = o;
    d.Test(e);
  });
}

void TKind<11>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind11::LR1), def.Get(kind11::LR2));
  c.Add(def.Get(kind11::LR3), OnlyObjects({def.Get(kind11::LR4)}));
}

bool TKind<11>::PreFilter(const F& f, const TAvailability& a) {
  return a.Available(f.Obj, f.Mode) && a.Available(f.LR4, f.LR3);
}

void TKind<12>::Expand(TDispatch& d, TSingleEvent& e) {
  auto& f = e.As<12>();
  ForObjects(d.Def().Get(kind12::BT2), [&](uint8_t o) {
    if (f.Mode == f.BT3 && (o == f.BT4 || o == f.BT5)) return;
    f.Obj = o;
    d.Test(e);
  });
}

void TKind<12>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind12::BT1), def.Get(kind12::BT2));
  c.Add(def.Get(kind12::BT3), OnlyObjects({def.Get(kind12::BT4), def.Get(kind12::BT5)}));
}

bool TKind<12>::PreFilter(const F& f, const TAvailability& a) {
  return a.Available(f.Obj, f.Mode) && a.Available(f.BT4, f.BT3) && a.Available(f.BT5, f.BT3);
}

}  // namespace events
