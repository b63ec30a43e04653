#include "astro/mundane.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "astro/angles.h"
#include "astro/coordinates.h"
#include "astro/no_value.h"
#include "astro/settings.h"
#include "astro/sidereal_time.h"
#include "astro/time_scales.h"

namespace astro {
namespace {

// FloorInt(x), inline; an x whose integer part does not fit 32 bits goes to FloorInt, which
// faults as it does.
double Floor32(double x) {
  const double whole = std::trunc(x);
  if (!(whole > -2147483648.0 && whole < 2147483647.0)) return FloorInt(x);
  const auto t = static_cast<int32_t>(whole);
  return x >= 0 ? t : t - 1;
}

// False-position steps on one sub-interval before the root is given up; a root takes far fewer.
constexpr int kFalsePositionStepLimit = 100000;

// F(x) of the mundane-angle equation on (a, b], x in degrees.
struct MundaneEquation {
  double h;      // hour angle
  double q;      // tan(phi) tan(decl)
  bool above;    // the point is above the horizon

  double a() const { return above ? -90.0 : 90.0; }
  double b() const { return above ? 90.0 : 270.0; }
  double C() const { return above ? q / 90.0 : -q / 90.0; }
  double operator()(double x) const {
    return above ? SinDeg(x + h) + (q / 90.0) * x : SinDeg(x + h) + 2.0 * q - (q / 90.0) * x;
  }
};

// The root of f on (u, v) by false position, NoValue when f does not change sign there or the
// step limit is reached.
// fu and fv are f(u) and f(v).
double FalsePosition(const MundaneEquation& f, double u, double v, double fu, double fv) {
  if (fu * fv >= 0.0) return NoValue;
  for (int steps = 0; steps < kFalsePositionStepLimit; ++steps) {
    const double x = (u * fv - v * fu) / (fv - fu);
    const double fx = f(x);
    if (std::fabs(fx) < 1e-10) return x;
    if (fu * fx > 0.0) {
      u = x;
      fu = fx;
    } else {
      v = x;
      fv = fx;
    }
  }
  return NoValue;
}

void Store(TMundaneRoots& roots, double value) {
  for (double& r : roots)
    if (r == NoValue) {
      r = value;
      return;
    }
}

// Circumpolar point: one answer by ten steps of a third-order iteration, in radians.
double CircumpolarAngle(double phi, double decl, double ra, double ramc, double q, bool above) {
  double e = NormalizeDegrees(ra - ramc + 270.0);
  bool linear;
  if (q > 0.0) {
    linear = e > 180.0;
  } else {
    linear = !(e > 180.0);
  }
  if (e > 180.0) {
    e -= 180.0;
    decl = -decl;
  }
  const double m = (SinDeg(phi) / CosDeg(phi)) * (SinDeg(decl) / CosDeg(decl));
  const double k = 2.0 * m / std::numbers::pi;
  const double eDeg = e;
  e *= DegToRad;
  double x = linear ? (e - m) / (1.0 - k) : (eDeg > 90.0 ? 0.0 : std::numbers::pi);
  for (int i = 0; i < 10; ++i) {
    const double s = std::sin(x - e);
    const double g = k * x - m - s;
    const double gp = std::cos(x - e) - k;  // |k| > 1, so never 0
    x = x + g / gp + (s / 2.0) * g * g / (gp * gp * gp);
  }
  return x * RadToDeg + (above ? 180.0 : 0.0);
}

// MundanePosition with the sine and cosine of phi given.
TMundaneRoots MundanePositionAt(double phi, double sinPhi, double cosPhi, double decl, double ra, double ramc) {
  TMundaneRoots roots = {NoValue, NoValue, NoValue, NoValue};
  const double h = ramc - ra;
  const double sinDecl = SinDeg(decl), cosDecl = CosDeg(decl);
  const bool above = sinPhi * sinDecl + cosPhi * cosDecl * CosDeg(h) > 0.0;
  const double q = (sinPhi * sinDecl / cosPhi) / cosDecl;
  constexpr double halfPi = 1.5707963267948966;

  if (q < -halfPi || q > halfPi) {
    roots[0] = CircumpolarAngle(phi, decl, ra, ramc, q, above);
    return roots;
  }

  const MundaneEquation f{h, q, above};
  const double a = f.a();
  const double b = f.b();
  // Stationary points of F: cos(x + h) = -C 180 / pi.
  const double w = ArcCosSafe(-f.C() * RadToDeg) * RadToDeg;
  double s1 = w - h + 360.0 * Floor32((h + b) / 360.0 - w / 360.0);
  double s2 = -h - w + 360.0 * Floor32((h + b) / 360.0 + w / 360.0);
  const bool s1Counts = a < s1 && s1 <= b;
  const bool s2Counts = a < s2 && s2 <= b;

  double edges[4];
  int count = 0;
  edges[count++] = a;
  if (s1Counts && s2Counts) {
    if (s1 > s2) std::swap(s1, s2);
    edges[count++] = s1;
    edges[count++] = s2;
  } else if (s1Counts) {
    edges[count++] = s1;
  } else if (s2Counts) {
    edges[count++] = s2;
  }
  edges[count++] = b;

  // F at each edge once: the end of one sub-interval is the start of the next.
  double fu = f(edges[0]);
  for (int i = 0; i + 1 < count; ++i) {
    const double fv = f(edges[i + 1]);
    const double x = FalsePosition(f, edges[i], edges[i + 1], fu, fv);
    if (x != NoValue) Store(roots, NormalizeDegrees(x - 90.0));
    fu = fv;
  }
  return roots;
}

}  // namespace

TMundaneRoots MundanePosition(double phi, double decl, double ra, double ramc) {
  return MundanePositionAt(phi, SinDeg(phi), CosDeg(phi), decl, ra, ramc);
}

TBodyArray MundaneAngles(const TBirthData& birth, const TBodyArray& ra, const TObjectArray& decl) {
  return MundaneAnglesAt(BirthLatitude(birth), 15.0 * LocalSiderealTime(BirthUT(birth), BirthLongitude(birth)), ra,
                         decl);
}

TBodyArray MundaneAnglesAt(double phi, double ramc, const TBodyArray& ra, const TObjectArray& decl) {
  TBodyArray mundane = NoValues<BodyCount>();
  const double sinPhi = SinDeg(phi), cosPhi = CosDeg(phi);
  for (int i = 0; i < BodyCount; ++i) {
    const auto body = static_cast<std::size_t>(i);
    if (ra[body] == NoValue || decl[body] == NoValue) continue;
    const double angle = MundanePositionAt(phi, sinPhi, cosPhi, decl[body], ra[body], ramc)[0];
    if (angle != NoValue) mundane[body] = NormalizeDegrees(angle);
  }
  return mundane;
}

}  // namespace astro
