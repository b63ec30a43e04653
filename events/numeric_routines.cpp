#include "events/numeric_routines.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/midpoints.h"
#include "astro/settings.h"

namespace events {

namespace {

using astro::NoValue;

bool IsLinearCoordinate(uint8_t coordKind) {
  return coordKind == CoordLatitude || coordKind == CoordDeclination || coordKind == CoordHelioLatitude;
}

}  // namespace

// The floor here is the whole part of x as a 64-bit integer, where NormalizeAngle's FloorInt is a
// 32-bit one: a missing value (NoValue, 1e10) or a phase counted over many cycles reduces like any
// other number, and only a value beyond the 64-bit range faults. Below 2^31 the two agree bit for bit.
double AngleFold(double x) {
  const double r = AngleMod(360, x);
  return r - 180.0 > 0.0 ? 360.0 - r : r;
}

double HarmonicValue(uint8_t h, uint8_t coordKind, double x) {
  const TCoordKind kind = CoordKindOf(coordKind);
  if (kind == CoordLongitudeLatitude) return x;
  if (IsLinearCoordinate(kind)) return h * x;
  if (IsAngularCoordinate(kind)) return AngleMod(360, h * x);
  return NoValue;
}

bool ValueBetween(double a, double b, double c) { return (a - b) * (c - b) <= 0.0; }

double SinOfAngle(double x) {
  return std::sin(AngleMod(360, x * 57.29577951308232) * 0.017453292519943295);
}

double CosOfAngle(double x) {
  return std::cos(AngleMod(360, x * 57.29577951308232) * 0.017453292519943295);
}

double CosScaled(double x) { return std::cos(x * astro::DegToRad); }

long double Cube(long double x) { return x * x * x; }

double CombinePositions(uint8_t coordKind, int mode, double a, double b) {
  if (mode == -1) return IsLinearCoordinate(coordKind) ? a - b : AngleMod(360, a - b);
  if (mode == 1) return IsLinearCoordinate(coordKind) ? (a + b) / 2.0 : astro::Midpoint(a, b);
  return NoValue;
}

int SignOfLongitude(double x) {
  const int32_t sign = astro::checked::Trunc(x / 30.0) + 1;
  return sign == 13 ? 1 : sign;
}

double CrossingTimeLinear(double t1, double v1, double t2, double v2, double target) {
  const double d = astro::SignedArc(v1, v2);
  if (d == 0.0) return t1;
  // From 350 to 10 with target 0, d is 20 and s is 10, so the moment lies halfway. A target
  // outside the arc gives a moment outside t1..t2.
  const double s = astro::SignedArc(v1, target);
  return t1 + (t2 - t1) * s / d;
}

double CrossingTimeParabolic(double t0, double y0, double t1, double y1, double /*t2*/, double y2) {
  // In steps u from t0 the curve is y0 + a u + b u^2, with its vertex at -a / (2 b). Samples 1, 0,
  // 1 give a = -2 and b = 1, hence t1. Samples on a straight line make b zero.
  const double a = -1.5 * y0 + 2.0 * y1 - 0.5 * y2;
  const double b = 0.5 * y0 - y1 + 0.5 * y2;
  return t0 - (t1 - t0) * astro::checked::Div(a, 2.0 * b);
}

double CrossingTimeCubic(double t0, double y0, double t1, double y1, double /*t2*/, double y2, double /*t3*/,
                         double y3) {
  // c is the coefficient of u^2 and e three times that of u^3, so the inflection is at -c / e:
  // samples -1, 0, 1, 8 give about 3 / 3, one step after t0.
  const double c = y0 - 2.5 * y1 + 2.0 * y2 - 0.5 * y3;
  const double e = 3.0 * (-0.1666666666666 * y0 + 0.5 * y1 - 0.5 * y2 + 0.1666666666666 * y3);
  return t0 - (t1 - t0) * astro::checked::Div(c, e);
}

bool DetectCrossing(TEvalState& state, uint8_t family, uint8_t angular, double v1, double v2, double v3, double lo,
                    double hi) {
  const bool onCircle = angular == 1;
  const auto between = [onCircle](double x, double a, double b) {
    return onCircle ? astro::IsInShorterArc(a, x, b) : ValueBetween(a, x, b);
  };
  const auto width = [onCircle](double a, double b) {
    return onCircle ? std::fabs(astro::SignedArc(a, b)) : std::fabs(b - a);
  };
  if (lo == hi) {
    const bool reached = between(lo, v2, v3);
    if (reached && state.Params.ComputeMoment != 0) {
      const double t2 = family == 0 ? state.Params.T : state.Params.D1;
      const double s = family == 0 ? state.Params.Step : state.Params.CompactStep;
      state.Out.Output.Moment = CrossingTimeLinear(t2, v2, t2 + s * astro::OneDay, v3, lo);
    }
    return reached;
  }
  // A zone wider than the move from sample 1 to 2 cannot be jumped over, so sample 2 decides. A
  // narrower one can: with zone 10..12 and samples 8 and 15 both ends are passed, although neither
  // sample lies inside.
  if (width(lo, hi) > width(v1, v2)) return between(v2, lo, hi);
  return between(lo, v1, v2) && (between(hi, v2, v3) || between(hi, v1, v2));
}

double CompositePointValue(const TEvalState& state, int sample) {
  if (sample < 1 || sample > 4) return NoValue;
  const auto& f = state.Event.As<16>();
  const std::array<uint8_t, 4> objects = {f.Mode, f.PT2, f.PT3, f.PT35};
  const std::array<uint8_t, 4> coefficients = {f.PT4, f.PT5, f.PT6, f.PT65};
  const int family = f.PT9 == 0 || f.PT9 == 2 ? 1 : 0;
  bool angular = false;
  switch (f.PT12) {
    case CoordLongitude:
    case CoordRightAscension:
    case CoordHelioLongitude: angular = true; break;
    case CoordLatitude:
    case CoordDeclination: break;
    default: return NoValue;
  }
  double sum = f.PT100;
  for (std::size_t k = 0; k < objects.size(); ++k) {
    if (coefficients[k] >= CompositeCoefficients.size()) return NoValue;
    const double c = CompositeCoefficients[coefficients[k]];
    if (c == 0.0) continue;
    const double v = CoordinateValue(state, family, sample, f.PT12, objects[k]);
    if (v == NoValue) return NoValue;
    sum += c * v;
  }
  return angular ? AngleMod(360, sum) : sum;
}

double AngleOrSupplement(double a, double b, double angle) {
  // With angle 60, an arc of 40 gives 60 and an arc of 90 gives 120; an arc equal to the angle
  // takes the supplement.
  return std::fabs(astro::SignedArc(a, b)) < angle ? angle : 180.0 - angle;
}

long double ThreeStepLevel(long double a, long double b, long double x) {
  const long double r = astro::Interpolate(0.0L, 1.0L, a, b, x);
  if (r == 0.0L) return 0.0L;
  // For a = 10 and b = 20, x = 15 gives 0.5 and x = 16 gives 1.0; a position before a also gives
  // 0.5.
  return r > 0.5L ? 1.0L : 0.5L;
}

}  // namespace events
