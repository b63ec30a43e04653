#include "events/kind_combined_angle.h"

#include <array>
#include <cmath>

#include "astro/angles.h"
#include "astro/derived_points.h"
#include "astro/object_set.h"
#include "events/dispatcher.h"
#include "events/event_object_sets.h"
#include "events/numeric_routines.h"
#include "events/orb_routines.h"

namespace events {

using astro::TObjectSet;

namespace {

using astro::IsInShorterArc;
using astro::NoValue;
using astro::SignedArc;

constexpr uint8_t kApplying = 1;    // bit 0 of a phase set
constexpr uint8_t kSeparating = 2;  // bit 1
constexpr uint8_t kBothPhases = kApplying | kSeparating;

bool IsLinear(uint8_t coordKind) { return coordKind >= CoordLatitude && coordKind <= CoordHelioLatitude; }

// The phase, applying when the gap to the target shrank, written into the output's AN8 and
// filtered by the wanted phases (none wanted: either).
bool PhaseWanted(uint8_t& outPhases, uint8_t wanted, double gapBefore, double gapNow) {
  // Sizes are compared, not signs: a gap going from -2 to 1 counts as applying although the target
  // has been passed. Equal gaps count as separating.
  const uint8_t phase = std::fabs(gapBefore) > std::fabs(gapNow) ? kApplying : kSeparating;
  outPhases = phase;
  wanted &= kBothPhases;
  if (wanted == 0 || wanted == kBothPhases) return true;
  // An unwanted phase leaves 0 in the output, which is also what makes the test fail.
  outPhases = static_cast<uint8_t>(phase & wanted);
  return outPhases != 0;
}

// The arm's preconditions on the event's fields (the spatial angle reads none of them).
bool ArmApplies(const TSingleEvent& e) {
  const TSingleKind<8>& f = e.As<8>();
  return f.AN7 == CoordSpatialAngle ||
         !(e.Flag > 1 || f.Mode > 1 || f.AN3 > 1 || f.AN61 > 1 || f.AN7 > CoordSpatialAngle);
}

// Object obj's value at sample k of a family; a chart-sample object beside a compact-sample one
// keeps its ChartAt value.
double ObjectValue(const TEvalState& state, const TSingleKind<8>& f, int family, int partnerFamily, int obj, int k) {
  return CoordinateValue(state, family, family == 0 && partnerFamily == 1 ? 2 : k, f.AN7, obj);
}

// The combination of the values of Obj (first; 0 for the same object twice) and Obj2 (second);
// NoValue when a value is missing.
double Combined(const TSingleKind<8>& f, bool sameObject, double first, double second) {
  if (first == NoValue || second == NoValue) return NoValue;
  return CombinePositions(f.AN7, sameObject || f.AN61 == 0 ? -1 : 1, second, first);
}

// The gap from a combined position to the target.
double GapAt(const TSingleKind<8>& f, double position) {
  return IsLinear(f.AN7) ? f.AN5 - position : SignedArc(position, f.AN5);
}

// Whether the arm can find the pair whose values at samples 1..3 are first and second: within
// orb, the target crossed between samples 1 and 2 or within the orb at sample 2; exact, the target
// crossed between samples 2 and 3 with the gap changing sign. False when that faults.
bool MayOccur(const TSingleKind<8>& f, uint8_t flag, bool sameObject, const TSampleValues& first,
              const TSampleValues& second) {
  const std::size_t k1 = flag == 0 ? 1 : 2, k2 = k1 + 1;
  try {
    const double pA = Combined(f, sameObject, first[k1], second[k1]);
    const double pB = Combined(f, sameObject, first[k2], second[k2]);
    if (pA == NoValue || pB == NoValue) return false;
    if (flag == 0) return IsInShorterArc(pA, f.AN5, pB) || std::fabs(GapAt(f, pB)) <= f.AN6;
    return IsInShorterArc(pA, f.AN5, pB) && SignedArc(pA, f.AN5) * SignedArc(pB, f.AN5) < 0.0;
  } catch (const astro::TArithmeticFault&) {
    return false;
  }
}

bool SpatialAngleAtTarget(TEvalState& state, const TSingleKind<8>& f, TSingleKind<8>& out) {
  if (state.Params.NoCompact != 0) return false;
  const double a1 = SpatialAngle(f.Obj, f.Obj2, state.Samples.CompactSample(1));
  const double a2 = SpatialAngle(f.Obj, f.Obj2, state.Samples.CompactSample(2));
  if (a1 == NoValue || a2 == NoValue) return false;
  const double gap = SignedArc(a2, f.AN5);
  if (!IsInShorterArc(a2, f.AN5, a1) && !(std::fabs(gap) <= f.AN6)) return false;
  state.Out.Value = gap;
  state.Out.Strength = SettingsOrbInfluence(f.AN6, gap);
  return PhaseWanted(out.AN8, f.AN8, SignedArc(a1, f.AN5), gap);
}

}  // namespace

bool EvaluateCombinedAspect(TEvalState& state) {
  const TSingleKind<8>& f = state.Event.As<8>();
  TSingleKind<8>& out = state.Out.Output.As<8>();
  const TEvalParams& p = state.Params;
  if (f.AN7 == CoordSpatialAngle) return SpatialAngleAtTarget(state, f, out);
  const uint8_t flag = state.Event.Flag;
  if (!ArmApplies(state.Event)) return false;

  // The same object twice is combined with 0.
  const bool sameObject = f.Obj == f.Obj2 && f.Mode == f.AN3;
  // The combination at sample k; NoValue when a value is missing.
  const auto combined = [&](int k) {
    const double first = sameObject ? 0.0 : ObjectValue(state, f, f.Mode, f.AN3, f.Obj, k);
    return Combined(f, sameObject, first, ObjectValue(state, f, f.AN3, f.Mode, f.Obj2, k));
  };
  const double target = f.AN5;
  const auto gapAt = [&](double position) { return GapAt(f, position); };

  if (flag == 0) {
    const double p1 = combined(1), p2 = combined(2);
    if (p1 == NoValue || p2 == NoValue) return false;
    const double gap1 = gapAt(p1), gap2 = gapAt(p2);
    if (!IsInShorterArc(p1, target, p2) && !(std::fabs(gap2) <= f.AN6)) return false;
    state.Out.Value = gap2;
    state.Out.Strength = SettingsOrbInfluence(f.AN6, gap2);
    return PhaseWanted(out.AN8, f.AN8, gap1, gap2);
  }

  const double p2 = combined(2), p3 = combined(3);
  if (p2 == NoValue || p3 == NoValue) return false;
  if (!IsInShorterArc(p2, target, p3)) return false;
  const double s2 = SignedArc(p2, target), s3 = SignedArc(p3, target);
  const bool exact = s2 * s3 < 0.0;
  if (exact) {
    state.Out.Strength = 1.0L;
    if (p.ComputeMoment != 0) {
      const bool charts = f.Mode == 0 && f.AN3 == 0;
      const double tA = charts ? p.T : p.D1;
      const double tB = tA + (charts ? p.Step : p.CompactStep) * astro::OneDay;
      state.Out.Output.Moment = CrossingTimeLinear(tA, s2, tB, s3, 0.0);
    }
  }
  return exact;
}

void TKind<8>::Expand(TDispatch& d, TSingleEvent& e) {
  auto& f = e.As<8>();
  const TObjectSet an2 = d.Def().Get(kind8::AN2), an4 = d.Def().Get(kind8::AN4);
  const bool symmetric = f.Mode == f.AN3;
  // The pre-filter is all that runs besides the arm; it neither writes nor raises anything.
  const bool screened = d.EvaluatesByArm() && f.AN7 != CoordSpatialAngle;
  if (d.EvaluatesByArm() && !ArmApplies(e)) return;

  // Each object's values at samples 1..3 once per side, NoValue where missing or faulting.
  TEvalOutputs unused;
  const TEvalState state{e, d.Samples(), d.Params(), nullptr, unused};
  const auto side = [&](const TObjectSet& objects, int family, int partnerFamily) {
    std::array<TSampleValues, astro::ObjectCount> values;
    values.fill({NoValue, NoValue, NoValue, NoValue});
    if (screened)
      ForObjects(objects, [&](uint8_t o) {
        for (int k = 1; k <= 3; ++k) {
          try {
            values[o][static_cast<std::size_t>(k)] = ObjectValue(state, f, family, partnerFamily, o, k);
          } catch (const astro::TArithmeticFault&) {
          }
        }
      });
    return values;
  };
  const auto first = side(an2, f.Mode, f.AN3), second = side(an4, f.AN3, f.Mode);
  constexpr TSampleValues kZero{0.0, 0.0, 0.0, 0.0};

  ForObjects(an2, [&](uint8_t o1) {
    f.Obj = o1;
    ForObjects(an4, [&](uint8_t o2) {
      if (symmetric && PairInBoth(an2, an4, o1, o2) && !(o1 >= o2)) return;
      f.Obj2 = o2;
      const bool sameObject = o1 == o2 && f.Mode == f.AN3;
      if (screened && !MayOccur(f, e.Flag, sameObject, sameObject ? kZero : first[o1], second[o2])) return;
      d.Test(e);
    });
  });
}

void TKind<8>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind8::AN1), def.Get(kind8::AN2));
  c.Add(def.Get(kind8::AN3), def.Get(kind8::AN4));
}

bool TKind<8>::PreFilter(const F& f, const TAvailability& a) {
  if (!CoordinateDefined(f.AN7, f.Obj) || !CoordinateDefined(f.AN7, f.Obj2)) return false;
  if (!a.Available(f.Obj, f.Mode) || !a.Available(f.Obj2, f.AN3)) return false;
  if (f.AN7 == CoordPhaseAngle) {
    const auto phaseSet = [&a](int obj, int c) { return c == 1 ? obj >= 1 && a.PhaseSet(obj, 1) : a.PhaseSet(obj, c); };
    return phaseSet(f.Obj, f.Mode) && phaseSet(f.Obj2, f.AN3);
  }
  return true;
}

bool TKind<8>::IsSinglePair(const TEventDefinition& def) {
  return astro::CountObjectSet(def.Get(kind8::AN2)) == 1 && astro::CountObjectSet(def.Get(kind8::AN4)) == 1;
}

}  // namespace events
