/*
 * Evaluates two event kinds by comparing values at samples 2 and 3 of the evaluation state. One
 * function decides whether two objects are closing on an angle or moving away from it; the other
 * tests an aspect between a chart object and an asteroid position from the Swiss Ephemeris. Both
 * return whether the event holds and put their results, such as strength or moment, in state.Out.
 */
#include "events/kind_angle_approach.h"

#include <cmath>
#include <limits>

#include "astro/angle_relations.h"
#include "astro/derived_points.h"
#include "astro/checked_math.h"
#include "astro/settings.h"
#include "astro/swiss_backend.h"
#include "events/orb_routines.h"
#include "events/numeric_routines.h"

namespace events {

namespace {

using astro::NoValue;

// Coordinate kind of each value kind of kind 13: longitude, heliocentric longitude, phase angle,
// mundane angle.
constexpr std::array<uint8_t, 4> kApproachCoordinates = {0, 2, 7, 8};

}  // namespace

bool EvaluateAngleApproach(TEvalState& state) {
  const TSingleKind<13>& f = state.Event.As<13>();
  if (f.Mode >= kApproachCoordinates.size() || f.CT1 > 1 || f.CT3 > 1 || f.CT5 > 1) return false;
  const uint8_t coordKind = kApproachCoordinates[f.Mode];

  // Values at samples 2 and 3; a chart-sample object beside a compact-sample one keeps its
  // ChartAt value. The same object twice is measured from 0 degrees.
  const auto value = [&](int family, int partnerFamily, int obj, int k) {
    return CoordinateValue(state, family, family == 0 && partnerFamily == 1 ? 2 : k, coordKind, obj);
  };
  const bool sameObject = f.Obj2 == f.CT4 && f.CT1 == f.CT3;
  const double x2 = value(f.CT1, f.CT3, f.Obj2, 2), x3 = value(f.CT1, f.CT3, f.Obj2, 3);
  const double y2 = sameObject ? 0.0 : value(f.CT3, f.CT1, f.CT4, 2);
  const double y3 = sameObject ? 0.0 : value(f.CT3, f.CT1, f.CT4, 3);
  if (x2 == NoValue || x3 == NoValue || y2 == NoValue || y3 == NoValue) return false;

  const double angle = f.CT6;
  const double dev2 = std::fabs(astro::AngleDeviation(x2, y2, angle));
  const double dev3 = std::fabs(astro::AngleDeviation(x3, y3, angle));
  // CT5 equal to 0 asks for approach, 1 for separation: deviations of 5 and then 3 degrees hold
  // for 0 and fail for 1. Equal deviations fail for both.
  const bool holds = f.CT5 == 0 ? dev3 < dev2 : dev3 > dev2;
  if (!holds) return false;
  // A strength mode other than 0 or 1 leaves Strength as it was.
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
  // The sum is formed in 64 bits so that a number outside the int range is caught by the next test
  // instead of overflowing.
  const int64_t body = static_cast<int64_t>(astro::AsteroidOffset) + f.ArrayValue;
  if (body < std::numeric_limits<int>::min() || body > std::numeric_limits<int>::max()) return false;

  const double oA = CoordinateValue(state, f.ATA4, 2, 0, f.Obj);
  const double oB = CoordinateValue(state, f.ATA4, 3, 0, f.Obj);
  const int family = f.Mode == 0 ? 0 : 1;
  const double tA = SampleMoment(state, family, 2);
  const double tB = SampleMoment(state, family, 3);
  if (tA == NoValue) return false;
  // Both positions start as NoValue, so a longitude left unfilled is caught by the test after the
  // two calls.
  astro::TSwissPosition atA{NoValue, NoValue, NoValue, NoValue, NoValue, NoValue, NoValue, NoValue};
  astro::TSwissPosition atB = atA;
  astro::SwissCalcBody(static_cast<int>(body), tA, atA);
  if (!astro::SwissCalcBody(static_cast<int>(body), tB, atB)) return false;
  const double aA = atA.Lon, aB = atB.Lon;
  if (aA == NoValue || aB == NoValue) return false;
  const TObjectSet rows{f.AspectNo};

  // Flag 0 looks at sample 2 alone. An arithmetic fault in the curve sets the strength to 0 but
  // does not reject the aspect.
  if (state.Event.Flag == 0) {
    const uint8_t r = astro::FindAspect(rows, f.ATA6, oA, aA);
    if (r != 0) {
      state.Out.Value = astro::AspectDeviation(r, oA, aA);
      try {
        state.Out.Strength = OrbInfluence(astro::OrbCurveShape, f.ATA6, 0.0, astro::OrbCurveParam,
                                          static_cast<double>(state.Out.Value));
      } catch (const astro::ArithmeticFault&) {
        state.Out.Strength = 0.0L;
      }
    }
    return r == f.AspectNo;
  }
  if (state.Event.Flag != 1) return false;
  const uint8_t r1 = astro::FindAspect(rows, WideAspectOrb, oA, aA);
  const uint8_t r2 = astro::FindAspect(rows, WideAspectOrb, oB, aB);
  if (r2 == 0 || r1 != r2) return false;
  const double d1 = astro::AspectDeviation(r1, oA, aA);
  const double d2 = astro::AspectDeviation(r1, oB, aB);
  // An exact moment lies between the samples when the deviation changes sign: -0.2 and 0.3 give a
  // negative product. SameSeparationSide must agree too. Linear interpolation then puts the moment
  // two fifths of the way from tA to tB.
  if (!(d1 * d2 < 0.0 && SameSeparationSide(r1, oA, aA, oB, aB))) return false;
  state.Out.Strength = 1.0L;
  state.Out.Output.Moment = CrossingTimeLinear(tA, d1, tB, d2, 0.0);
  return true;
}

}  // namespace events
