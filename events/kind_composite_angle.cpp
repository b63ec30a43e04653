#include "events/kind_composite_angle.h"

#include <algorithm>
#include <array>

#include "astro/angle_relations.h"
#include "astro/derived_points.h"
#include "astro/object_set.h"
#include "events/dispatcher.h"
#include "events/event_object_sets.h"
#include "events/numeric_routines.h"
#include "events/orb_routines.h"

namespace events {

using astro::TObjectSet;

namespace {

using astro::NoValue;

// Floor for the first search under Flag 0. With an orb of 1, deviations of -2 and 2 lie outside it
// at both samples, yet the aspect was exact between them; searching with 5 finds it.
constexpr double kMinimumOrb = 5.0;

// The arm's preconditions on the event's fields.
bool ArmApplies(const TSingleEvent& e) {
  const TSingleKind<16>& f = e.As<16>();
  return e.Flag <= 1 && f.PT12 != CoordLongitudeLatitude && f.PT12 <= CoordDeclination;
}

// PT9: 0 composite from the compact samples, object from the charts; 1 the reverse; 2 both
// compact; 3 both charts; above 3 as 1.
int ObjectFamily(const TSingleKind<16>& f) { return f.PT9 == 0 || f.PT9 == 3 ? 0 : 1; }

// A value of the harmonic chart PT11 reduced into [0, 360); NoValue when missing.
double HarmonicAngle(const TSingleKind<16>& f, double x) { return x == NoValue ? NoValue : AngleMod(360, f.PT11 * x); }

constexpr TSampleValues kMissing{NoValue, NoValue, NoValue, NoValue};

// The composite point in the harmonic chart at samples 1..3.
TSampleValues CompositeValues(const TEvalState& state) {
  TSampleValues v = kMissing;
  for (std::size_t k = 1; k <= 3; ++k) v[k] = HarmonicAngle(state.Event.As<16>(), CompositePointValue(state, static_cast<int>(k)));
  return v;
}

// Object obj in the harmonic chart at samples 1..3.
TSampleValues ObjectValues(const TEvalState& state, int obj) {
  const TSingleKind<16>& f = state.Event.As<16>();
  TSampleValues v = kMissing;
  for (std::size_t k = 1; k <= 3; ++k)
    v[k] = HarmonicAngle(f, CoordinateValue(state, ObjectFamily(f), static_cast<int>(k), f.PT12, obj));
  return v;
}

}  // namespace

bool EvaluateCompositeAspect(TEvalState& state) {
  const TSingleKind<16>& f = state.Event.As<16>();
  TSingleKind<16>& out = state.Out.Output.As<16>();
  const TEvalParams& p = state.Params;
  const uint8_t flag = state.Event.Flag;
  if (!ArmApplies(state.Event)) return false;

  // The composite and the object in the harmonic chart; NoValue when a value is missing.
  const TSampleValues composite = CompositeValues(state);
  const TSampleValues object = ObjectValues(state, f.Obj);
  const auto dev = [&](int r, std::size_t k) { return astro::AspectDeviation(r, object[k], composite[k]); };
  const TObjectSet rows{f.AspectNo};
  const auto sameRow = [&](double orb, std::size_t k1, std::size_t k2, uint8_t& r1, uint8_t& r2) {
    r1 = astro::FindAspect(rows, orb, object[k1], composite[k1]);
    r2 = astro::FindAspect(rows, orb, object[k2], composite[k2]);
    return r2 != 0 && r1 == r2;
  };
  uint8_t r1 = 0, r2 = 0;

  if (flag == 0) {
    if (!sameRow(std::max(f.PT10, kMinimumOrb), 1, 2, r1, r2)) return false;
    if (f.PT10 < kMinimumOrb) {
      if (dev(r1, 1) * dev(r2, 2) < 0.0) {
        state.Out.Strength = 1.0L;
        out.AspectNo = r2;
        return true;
      }
      if (!sameRow(f.PT10, 1, 2, r1, r2)) return false;
    }
    const double deviation = dev(r2, 2);
    state.Out.Value = deviation;
    state.Out.Strength = SettingsOrbInfluence(f.PT10, deviation);
    out.AspectNo = r2;
    return true;
  }

  const double wide = f.PT11 == 1 ? WideAspectOrb : 120.0;
  if (!sameRow(wide, 2, 3, r1, r2)) return false;
  const double d1 = dev(r1, 2);
  const double d2 = dev(r2, 3);
  const bool exact = d1 * d2 < 0.0 && SameSeparationSide(r1, object[2], composite[2], object[3], composite[3]);
  if (exact) {
    state.Out.Strength = 1.0L;
    out.AspectNo = r2;
    if (p.ComputeMoment != 0) {
      const bool charts = f.PT9 == 3;
      const double tA = charts ? p.T : p.D1;
      const double tB = tA + (charts ? p.Step : p.CompactStep) * astro::OneDay;
      state.Out.Output.Moment = CrossingTimeLinear(tA, d1, tB, d2, 0.0);
    }
  }
  return exact;
}

void TKind<16>::Expand(TDispatch& d, TSingleEvent& e) {
  auto& f = e.As<16>();
  const TObjectSet aspects = d.Def().Get(kind16::PT7);
  // The pre-filter is all that runs besides the arm; it neither writes nor raises anything.
  const bool screened = d.EvaluatesByArm();
  if (screened && !ArmApplies(e)) return;

  // The arm's values: the composite point once, each object once (kMissing where they fault,
  // when the arm finds nothing either). Every occurrence has the row at samples 1 and 2 within
  // the orb (at least the minimum orb; within orb), or at samples 2 and 3 within the wide orb
  // with the deviation changing sign (exact).
  const bool exactness = e.Flag == 1;
  const double orb = exactness ? (f.PT11 == 1 ? WideAspectOrb : 120.0) : std::max(f.PT10, kMinimumOrb);
  const std::size_t k1 = exactness ? 2 : 1, k2 = k1 + 1;
  TEvalOutputs unused;
  const TEvalState state{e, d.Samples(), d.Params(), nullptr, unused};
  const auto guarded = [](auto&& compute) {
    try {
      return compute();
    } catch (const astro::TArithmeticFault&) {
      return kMissing;
    }
  };
  const TSampleValues composite = screened ? guarded([&] { return CompositeValues(state); }) : kMissing;

  ForObjects(d.Def().Get(kind16::PT8), [&](uint8_t o) {
    f.Obj = o;
    const TSampleValues object = screened ? guarded([&] { return ObjectValues(state, o); }) : kMissing;
    const astro::TAspectScreen atK1(orb, object[k1], composite[k1]), atK2(orb, object[k2], composite[k2]);
    ForAspects(aspects, [&](uint8_t row) {
      f.AspectNo = row;
      if (screened && !(atK1.MayMatch(row) && atK2.MayMatch(row) &&
                        (!exactness || DeviationChangesSign(row, object[2], composite[2], object[3], composite[3]))))
        return;
      d.Test(e);
    });
  });
}

void TKind<16>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  const TObjectSet composite = OnlyObjects({def.Get(kind16::PT1), def.Get(kind16::PT2), def.Get(kind16::PT3)});
  const TObjectSet objects = def.Get(kind16::PT8);
  switch (def.Get(kind16::PT9)) {
    case 0: c.Add(0, objects); c.Add(1, composite); break;
    case 1: c.Add(0, composite); c.Add(1, objects); break;
    case 2: c.Add(1, objects | composite); break;
    case 3: c.Add(0, objects | composite); break;
    default: break;
  }
}

bool TKind<16>::PreFilter(const F& f, const TAvailability& a) {
  const std::array<int, 3> composite = {f.Mode, f.PT2, f.PT3};
  const auto allIn = [&a, &composite](int c) {
    for (int o : composite)
      if (!a.Available(o, c)) return false;
    return true;
  };
  bool ok = true;
  switch (f.PT9) {
    case 0: ok = allIn(1) && a.Available(f.Obj, 0); break;
    case 1: ok = allIn(0) && a.Available(f.Obj, 1); break;
    case 2: ok = allIn(1) && a.Available(f.Obj, 1); break;
    case 3: ok = allIn(0) && a.Available(f.Obj, 0); break;
    default: break;
  }
  return ok && CoordinateDefined(f.PT12, f.Mode) && CoordinateDefined(f.PT12, f.PT2) &&
         CoordinateDefined(f.PT12, f.PT3) && CoordinateDefined(f.PT12, f.Obj);
}

}  // namespace events
