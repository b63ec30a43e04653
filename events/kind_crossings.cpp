/*
 * Reduces a few neighbouring samples of one family to three values and asks DetectCrossing whether
 * they meet the target of the event. Kinds 5 and 6 turn four samples into three rates first, then
 * filter a hit by direction. Kind 4 keeps sampling apart from testing, so that its Expand can read
 * an object once and try several numbers on it. The Expand methods write each combination into the
 * one event they are given, so its fields must be set before it is tested.
 */
#include "events/kind_crossings.h"

#include <array>
#include <cmath>
#include <optional>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/derived_points.h"
#include "astro/no_value.h"
#include "astro/object_set.h"
#include "astro/phases.h"
#include "events/dispatcher.h"
#include "events/event_object_sets.h"
#include "events/numeric_routines.h"

namespace events {

using astro::TObjectSet;

namespace {

using astro::NoValue;
using astro::SignedArc;

// Phase angle of obj at sample k of a family, from the sample's longitudes and heliocentric
// values (entry 0 of the heliocentric arrays is the Earth); NoValue when it cannot be computed.
double PhaseAngleAt(const TEvalState& state, int family, int k, int obj) {
  const auto value = [&](uint8_t coord, int o) { return CoordinateValue(state, family, k, coord, o); };
  const astro::TBodyPhase phase =
      astro::BodyPhase(obj, SampleMoment(state, family, k), value(CoordLongitude, obj),
                       value(CoordHelioLongitude, obj), value(CoordHelioLatitude, obj),
                       value(CoordHelioDistance, obj), value(CoordLongitude, 0), value(CoordHelioLongitude, 0),
                       value(CoordHelioDistance, 0));
  // A Number of -1 marks a phase without a result; as NoValue it is dropped by the same test as a
  // missing coordinate.
  return phase.Number == -1 ? NoValue : phase.Angle;
}

// Step in days that divides the arcs of kinds 5 and 6.
double FamilyStep(const TEvalState& state, int family) {
  // Callers reject families above 1 first, so anything but 0 means the compact samples here.
  return family == 0 ? state.Params.Step : state.Params.CompactStep;
}

}  // namespace

namespace {

// The event's coordinate at samples 1..3; none when the arm cannot test it.
std::optional<std::array<double, 3>> DegreeCrossingSamples(const TEvalState& state) {
  const TSingleKind<4>& f = state.Event.As<4>();
  if (f.Mode > 1) return std::nullopt;
  const bool angular = f.C3 == CoordLongitude || f.C3 == CoordRightAscension || f.C3 == CoordHelioLongitude ||
                       f.C3 == CoordPhaseAngle;
  const bool linear = f.C3 == CoordLatitude || f.C3 == CoordDeclination || f.C3 == CoordHelioLatitude;
  if (!angular && !linear) return std::nullopt;

  std::array<double, 3> x{};
  for (int k = 1; k <= 3; ++k) {
    double& v = x[static_cast<std::size_t>(k - 1)];
    v = f.C3 == CoordPhaseAngle ? PhaseAngleAt(state, f.Mode, k, f.Obj)
                                : CoordinateValue(state, f.Mode, k, f.C3, f.Obj);
    // One missing sample rejects the object, since the test needs all three.
    if (v == NoValue) return std::nullopt;
  }
  return x;
}

// The crossing of the event's degrees (of sign Number for the angular coordinates) by x.
bool DegreeCrossed(TEvalState& state, const std::array<double, 3>& x) {
  const TSingleKind<4>& f = state.Event.As<4>();
  if (f.C3 == CoordLatitude || f.C3 == CoordDeclination || f.C3 == CoordHelioLatitude)
    return DetectCrossing(state, f.Mode, 0, x[0], x[1], x[2], f.C4, f.C5);
  // Each number covers 30 degrees from its base: Number 3 with C4 5 and C5 10 gives base 60 and
  // the target 65..70.
  const double base = 30.0 * (f.Number - 1);
  return DetectCrossing(state, f.Mode, 1, x[0], x[1], x[2], base + f.C4, base + f.C5);
}

}  // namespace

bool EvaluateDegreeCrossing(TEvalState& state) {
  // Expand calls these two halves separately to choose numbers, so a condition added only here
  // would not apply to its choice.
  const std::optional<std::array<double, 3>> x = DegreeCrossingSamples(state);
  return x.has_value() && DegreeCrossed(state, *x);
}

bool EvaluateSpeedCrossing(TEvalState& state) {
  const TSingleKind<5>& f = state.Event.As<5>();
  if (f.Mode > 1 || f.V3 > CoordHelioLongitude) return false;  // longitude, right ascension, heliocentric
  std::array<double, 4> x{};
  for (int k = 1; k <= 4; ++k) x[static_cast<std::size_t>(k - 1)] = CoordinateValue(state, f.Mode, k, f.V3, f.Obj);
  const double s = FamilyStep(state, f.Mode);
  std::array<double, 3> r{};
  // The arc is divided by the days between samples: an arc of -0.3 over a step of 0.5 is a rate of
  // -0.6, tested below as 0.6.
  for (std::size_t k = 0; k < 3; ++k) r[k] = astro::checked::Div(SignedArc(x[k], x[k + 1]), s);
  const bool hit =
      DetectCrossing(state, f.Mode, 0, std::fabs(r[0]), std::fabs(r[1]), std::fabs(r[2]), f.V4, f.V5);
  // The magnitudes have lost their sign, so the direction comes from the middle interval, samples
  // 2 to 3. A rate of exactly 0 counts as direct.
  switch (f.V6) {
    case 0: return hit && r[1] < 0.0;
    case 1: return hit && r[1] >= 0.0;
    default: return hit;
  }
}

bool EvaluateRelativeSpeedCrossing(TEvalState& state) {
  const TSingleKind<6>& f = state.Event.As<6>();
  if (f.Mode > 1 || f.D4 > CoordHelioLongitude) return false;  // longitude, right ascension, heliocentric
  std::array<double, 4> e{};
  for (int k = 1; k <= 4; ++k) {
    const double x = CoordinateValue(state, f.Mode, k, f.D4, f.Obj);
    const double y = CoordinateValue(state, f.Mode, k, f.D4, f.Obj2);
    // The difference is taken on the full circle: 10 - 350 = -340 becomes 20.
    e[static_cast<std::size_t>(k - 1)] = AngleMod(360, x - y);
  }
  const double s = FamilyStep(state, f.Mode);
  // A target of 0 needs the sign: rates of 0.2 and then -0.1 pass through 0, while their
  // magnitudes 0.2 and 0.1 do not.
  const bool magnitude = f.D5 != 0.0 || f.D6 != 0.0;
  std::array<double, 3> r{};
  for (std::size_t k = 0; k < 3; ++k) {
    r[k] = astro::checked::Div(SignedArc(e[k], e[k + 1]), s);
    if (magnitude) r[k] = std::fabs(r[k]);
  }
  const bool hit = DetectCrossing(state, f.Mode, 0, r[0], r[1], r[2], f.D5, f.D6);
  // Growth refers to Obj minus Obj2 on the full circle, so a change from 350 to 351 counts as
  // growing.
  const double growth = SignedArc(e[1], e[2]);
  switch (f.D7) {
    case 0: return hit && growth > 0.0;
    case 1: return hit && growth <= 0.0;
    default: return hit;
  }
}

void TKind<4>::Expand(TDispatch& d, TSingleEvent& e) {
  auto& f = e.As<4>();
  TObjectSet numbers;
  switch (f.C3) {
    case CoordLongitude:
    case CoordRightAscension:
    case CoordHelioLongitude:
    case CoordPhaseAngle: numbers = d.Def().Get(kind4::C2); break;
    case CoordLatitude:
    case CoordDeclination:
    // Linear targets do not use Number, so looping over the signs would repeat the same event for
    // each of them.
    case CoordHelioLatitude: numbers = TObjectSet{1}; break;
    default: return;
  }
  ForObjects(d.Def().Get(kind4::C1), [&](uint8_t o) {
    f.Obj = o;
    if (!d.EvaluatesByArm()) {
      ForMembers(numbers, 1, 12, [&](uint8_t n) {
        f.Number = n;
        d.Test(e);
      });
      return;
    }
    // The samples do not depend on Number: read once per object, and only the numbers whose
    // degrees they cross go to the arm.
    if (!d.PreFilter(e)) return;
    // Whatever the trial tests write goes into scratch and is dropped; a number that crosses is
    // evaluated again for its real outputs.
    TEvalOutputs scratch;
    TEvalState state{e, d.Samples(), d.Params(), nullptr, scratch};
    const std::optional<std::array<double, 3>> x = UnlessFault([&] { return DegreeCrossingSamples(state); });
    if (!x.has_value()) return;
    ForMembers(numbers, 1, 12, [&](uint8_t n) {
      // DegreeCrossed takes Number from the event, so it has to be stored before the call.
      f.Number = n;
      bool crossed = false;
      try {
        crossed = DegreeCrossed(state, *x);
      } catch (const astro::TArithmeticFault&) {
        // A fault leaves this number only; the samples stay usable for the next one.
        return;
      }
      if (crossed) d.Evaluate(e, d.Samples());
    });
  });
}

void TKind<4>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind4::C0), def.Get(kind4::C1));
}

bool TKind<4>::PreFilter(const F& f, const TAvailability& a) {
  return a.Available(f.Obj, f.Mode) && CoordinateDefined(f.C3, f.Obj);
}

void TKind<5>::Expand(TDispatch& d, TSingleEvent& e) {
  auto& f = e.As<5>();
  ForObjects(d.Def().Get(kind5::V2), [&](uint8_t o) {
    f.Obj = o;
    d.Test(e);
  });
}

void TKind<5>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind5::V1), def.Get(kind5::V2));
}

bool TKind<5>::PreFilter(const F& f, const TAvailability& a) {
  // The arm does not look for missing values, so an object without data has to be stopped here.
  return a.Available(f.Obj, f.Mode) && CoordinateDefined(f.V3, f.Obj);
}

void TKind<6>::Expand(TDispatch& d, TSingleEvent& e) {
  auto& f = e.As<6>();
  ForObjects(d.Def().Get(kind6::D3), [&](uint8_t o) {
    f.Obj2 = o;
    d.Test(e);
  });
}

void TKind<6>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  // Both sides of the separation are sampled, so the fixed object D2 joins the set even when D3
  // does not contain it.
  c.Add(def.Get(kind6::D1), def.Get(kind6::D3) | OnlyObjects({def.Get(kind6::D2)}));
}

bool TKind<6>::PreFilter(const F& f, const TAvailability& a) {
  return a.Available(f.Obj, f.Mode) && a.Available(f.Obj2, f.Mode) && CoordinateDefined(f.D4, f.Obj) &&
         CoordinateDefined(f.D4, f.Obj2);
}

}  // namespace events
