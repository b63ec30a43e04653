/*
 * Expands and evaluates two event kinds that relate a chart object to an angle or an aspect.
 * Expand writes one combination after another into the same single event and passes each to the
 * dispatcher's Test. The arms read that event with the samples, fill Out and tell by their return
 * value whether it occurred. Both compare sample 2 with sample 3, except that kind 26 with Flag 0
 * looks at sample 2 alone.
 */
#include "events/kind_angle_approach.h"

#include <cmath>
#include <limits>

#include "astro/angle_relations.h"
#include "astro/checked_math.h"
#include "astro/derived_points.h"
#include "astro/object_set.h"
#include "astro/settings.h"
#include "astro/swiss_backend.h"
#include "events/dispatcher.h"
#include "events/event_object_sets.h"
#include "events/numeric_routines.h"
#include "events/orb_routines.h"

namespace events {

using astro::TObjectSet;

namespace {

using astro::NoValue;

// Coordinate kind of each value kind of kind 13: longitude, heliocentric longitude, phase angle,
// mundane angle.
constexpr std::array<uint8_t, 4> kApproachCoordinates = {CoordLongitude, CoordHelioLongitude, CoordPhaseAngle,
                                                          CoordMundane};

}  // namespace

bool EvaluateAngleApproach(TEvalState& state) {
  const TSingleKind<13>& f = state.Event.As<13>();
  // PreFilter lets a Mode above 3 through, so this bound is what keeps the table index inside its
  // four entries.
  if (f.Mode >= kApproachCoordinates.size() || f.CT1 > 1 || f.CT3 > 1 || f.CT5 > 1) return false;
  const uint8_t coordKind = kApproachCoordinates[f.Mode];

  // Values at samples 2 and 3; a chart-sample object beside a compact-sample one keeps its
  // ChartAt value. The same object twice is measured from 0 degrees.
  const auto value = [&](int family, int partnerFamily, int obj, int k) {
    // With k fixed at 2 the chart object stands still, and a change of distance comes from the
    // partner alone.
    return CoordinateValue(state, family, family == 0 && partnerFamily == 1 ? 2 : k, coordKind, obj);
  };
  // Measured against itself an object would be 0 degrees apart at both samples and could neither
  // approach nor recede.
  const bool sameObject = f.Obj2 == f.CT4 && f.CT1 == f.CT3;
  const double x2 = value(f.CT1, f.CT3, f.Obj2, 2), x3 = value(f.CT1, f.CT3, f.Obj2, 3);
  const double y2 = sameObject ? 0.0 : value(f.CT3, f.CT1, f.CT4, 2);
  const double y3 = sameObject ? 0.0 : value(f.CT3, f.CT1, f.CT4, 3);
  if (x2 == NoValue || x3 == NoValue || y2 == NoValue || y3 == NoValue) return false;

  const double angle = f.CT6;
  const double dev2 = std::fabs(astro::AngleDeviation(x2, y2, angle));
  const double dev3 = std::fabs(astro::AngleDeviation(x3, y3, angle));
  // Both comparisons are strict, so an unchanged distance is no occurrence. With CT6 90, a pair 85
  // and then 87 degrees apart has deviations 5 and 3, which holds for CT5 0.
  const bool holds = f.CT5 == 0 ? dev3 < dev2 : dev3 > dev2;
  if (!holds) return false;
  // The mode grades the event but does not decide it: another mode leaves Strength untouched and
  // still returns true.
  switch (astro::ApproachStrengthMode) {
    case 0: state.Out.Strength = 1.0L; break;
    case 1: state.Out.Strength = ThreeStepLevel(AngleOrSupplement(x3, y3, angle), 0.0L, dev3); break;
    default: break;
  }
  return true;
}

bool EvaluateAsteroidAspect(TEvalState& state) {
  const TSingleKind<26>& f = state.Event.As<26>();
  if (astro::SwissLoaded == 0 || f.ArrayValue == 0 || f.ATA4 > 1) return false;
  // The sum is formed in 64 bits so that it cannot overflow, and the range check makes the later
  // casts to int exact.
  const int64_t body = static_cast<int64_t>(astro::AsteroidOffset) + f.ArrayValue;
  if (body < std::numeric_limits<int>::min() || body > std::numeric_limits<int>::max()) return false;

  const double oA = CoordinateValue(state, f.ATA4, 2, CoordLongitude, f.Obj);
  const double oB = CoordinateValue(state, f.ATA4, 3, CoordLongitude, f.Obj);
  // ATA4 picks the samples of the chart object, while Mode picks the moments at which the asteroid
  // is computed.
  const int family = f.Mode == 0 ? 0 : 1;
  const double tA = SampleMoment(state, family, 2);
  const double tB = SampleMoment(state, family, 3);
  if (tA == NoValue) return false;
  // Both positions start as NoValue, so a longitude that the first call leaves unset is caught by
  // the test on aA.
  astro::TSwissPosition atA{NoValue, NoValue, NoValue, NoValue, NoValue, NoValue, NoValue, NoValue};
  astro::TSwissPosition atB = atA;
  astro::SwissCalcBody(static_cast<int>(body), tA, atA);
  if (!astro::SwissCalcBody(static_cast<int>(body), tB, atB)) return false;
  const double aA = atA.Lon, aB = atB.Lon;
  if (aA == NoValue || aB == NoValue) return false;
  const TObjectSet rows{f.AspectNo};

  if (state.Event.Flag == 0) {
    const uint8_t r = astro::FindAspect(rows, f.ATA6, oA, aA);
    if (r != 0) {
      state.Out.Value = astro::AspectDeviation(r, oA, aA);
      // A fault in the orb curve costs only the strength; the aspect still counts as found.
      try {
        state.Out.Strength = SettingsOrbInfluence(f.ATA6, static_cast<double>(state.Out.Value));
      } catch (const astro::TArithmeticFault&) {
        state.Out.Strength = 0.0L;
      }
    }
    return r == f.AspectNo;
  }
  if (state.Event.Flag != 1) return false;
  // The wide orb only establishes that the same aspect is near at both samples; exactness is
  // decided by the change of sign.
  const uint8_t r1 = astro::FindAspect(rows, WideAspectOrb, oA, aA);
  const uint8_t r2 = astro::FindAspect(rows, WideAspectOrb, oB, aB);
  if (r2 == 0 || r1 != r2) return false;
  const double d1 = astro::AspectDeviation(r1, oA, aA);
  const double d2 = astro::AspectDeviation(r1, oB, aB);
  // A deviation of exactly 0 at either sample makes the product 0 and does not count. Deviations
  // 0.4 and -0.1 do, with the linear crossing four fifths of the way from tA to tB.
  if (!(d1 * d2 < 0.0 && SameSeparationSide(r1, oA, aA, oB, aB))) return false;
  state.Out.Strength = 1.0L;
  state.Out.Output.Moment = CrossingTimeLinear(tA, d1, tB, d2, 0.0);
  return true;
}

void TKind<13>::Expand(TDispatch& d, TSingleEvent& e) {
  auto& f = e.As<13>();
  ForObjects(d.Def().Get(kind13::CT2), [&](uint8_t o) {
    f.Obj2 = o;
    d.Test(e);
  });
}

void TKind<13>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind13::CT1), def.Get(kind13::CT2));
  c.Add(def.Get(kind13::CT3), OnlyObjects({def.Get(kind13::CT4)}));
}

bool TKind<13>::PreFilter(const F& f, const TAvailability& a) {
  if (!a.Available(f.Obj2, f.CT1) || !a.Available(f.CT4, f.CT3)) return false;
  // The admitted objects follow the value kind: Obj2 0 with CT4 4 passes Mode 3 but fails Mode 2,
  // which leaves out object 0.
  switch (f.Mode) {
    case 1: return SunOrPlanet(f.Obj2) && SunOrPlanet(f.CT4);
    case 2: return f.Obj2 >= 1 && f.Obj2 <= 9 && f.CT4 >= 1 && f.CT4 <= 9;
    case 3: return f.Obj2 < 10 && f.CT4 < 10;
    default: return true;
  }
}

void TKind<26>::Expand(TDispatch& d, TSingleEvent& e) {
  // Without the library the arm finds nothing, and the pre-filter neither writes nor raises.
  if (d.EvaluatesByArm() && astro::SwissLoaded == 0) return;
  auto& f = e.As<26>();
  const TIntArray70 values = d.Def().Get(kind26::ATA2);
  const TObjectSet aspects = d.Def().Get(kind26::ATA3);
  ForObjects(d.Def().Get(kind26::ATA5), [&](uint8_t o) {
    f.Obj = o;
    ForAspects(aspects, [&](uint8_t row) {
      f.AspectNo = row;
      for (int32_t v : values) {
        // The arm refuses 0 as well, and IsSinglePair counts by the same rule.
        if (v == 0) continue;
        f.ArrayValue = v;
        d.Test(e);
      }
    });
  });
}

void TKind<26>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind26::ATA4), def.Get(kind26::ATA5));
}

bool TKind<26>::PreFilter(const F& f, const TAvailability& a) {
  // An ATA4 above 1 passes without a look at availability, and the arm refuses it.
  return !ZeroOrOne(f.ATA4) || a.Available(f.Obj, f.ATA4);
}

bool TKind<26>::IsSinglePair(const TEventDefinition& def) {
  int nonZero = 0;
  // Equal values are not merged: 5, 0, 5 counts as 2.
  for (int32_t v : def.Get(kind26::ATA2)) nonZero += v != 0 ? 1 : 0;
  return nonZero == 1;
}

}  // namespace events
