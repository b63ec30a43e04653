/*
 * Finds the phase and the third of a phase in which the Moon or a planet stands, and compares them
 * with one wanted phase number and a set of wanted thirds. Expand offers the numbers of F2 one at
 * a time, so for a given moment at most one of them can match. The Moon and the planets reach
 * their angle by different routes and share the final comparison.
 */
#include "events/kind_phase.h"

#include "astro/checked_math.h"
#include "astro/derived_points.h"
#include "astro/no_value.h"
#include "astro/object_set.h"
#include "astro/phases.h"
#include "events/dispatcher.h"
#include "events/event_object_sets.h"
#include "events/numeric_routines.h"

namespace events {

TPhaseAndThird PhaseAndThird(double a) {
  // An angle of 100 gives 100 / 45 = 2, phase 3, and 100 / 15 = 6, 6 % 3 = 0, third 1. Since 45 is
  // three times 15, the thirds start afresh with each phase.
  return {astro::checked::Trunc(a / 45.0) + 1, astro::checked::Trunc(a / 15.0) % 3 + 1};
}

bool EvaluatePhase(TEvalState& state) {
  const TSingleKind<7>& f = state.Event.As<7>();
  const int body = f.Mode;
  const int family = f.Obj;
  if (family > 1) return false;

  int phase = 0;
  double angle = 0.0;
  if (body == astro::ObjMoon) {
    const astro::TObjectArray lon = FamilyLongitudes(state, family);
    angle = AngleMod(360, lon[astro::ObjMoon] - lon[astro::ObjSun]);
    phase = PhaseAndThird(angle).Phase;
  } else if (body >= astro::ObjMercury && body <= astro::ObjPluto) {
    const auto value = [&](uint8_t coord, int obj) { return CoordinateValue(state, family, 2, coord, obj); };
    const astro::TBodyPhase found =
        astro::BodyPhase(body, family == 0 ? state.Params.T : state.Params.D1, value(CoordLongitude, body),
                         value(CoordHelioLongitude, body), value(CoordHelioLatitude, body),
                         value(CoordHelioDistance, body), value(CoordLongitude, 0), value(CoordHelioLongitude, 0),
                         value(CoordHelioDistance, 0));
    if (found.Number == -1) return false;
    phase = found.Number;
    // The planet's phase number is the one BodyPhase returned; the angle serves only to find the
    // third.
    angle = AngleMod(360, found.Angle);
  } else {
    return false;
  }

  // An empty F3 contains no third, so it matches nothing; it does not mean any third.
  if (f.Number != phase || !f.F3.Contains(PhaseAndThird(angle).Third)) return false;
  state.Out.Strength = 1.0L;
  return true;
}

void TKind<7>::Expand(TDispatch& d, TSingleEvent& e) {
  auto& f = e.As<7>();
  ForMembers(d.Def().Get(kind7::F2), 1, 8, [&](uint8_t n) {
    f.Number = n;
    d.Test(e);
  });
}

void TKind<7>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  // The Sun and the Moon are added even when F0 is a planet, because PreFilter asks for both
  // whatever the body.
  c.Add(def.Get(kind7::F1), OnlyObjects({0, 1, def.Get(kind7::F0)}));
}

bool TKind<7>::PreFilter(const F& f, const TAvailability& a) {
  return a.Available(0, f.Obj) && a.Available(1, f.Obj) && a.Available(f.Mode, f.Obj);
}

}  // namespace events
