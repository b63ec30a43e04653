/*
 * Turns a full chart into a compact Real6 sample, blanks such samples, and derives an angle from
 * one. Filling goes through chart slot 4, which is shared state, so it needs the calculation lock;
 * the other functions touch only the sample they are given. Missing values travel through the
 * sample as NoValue, and SpatialAngle checks for them after widening, before any geometry.
 */
#include "events/compact_chart.h"

#include <cmath>
#include <utility>

#include "astro/angles.h"
#include "astro/calculation_lock.h"
#include "astro/chart_driver.h"
#include "astro/checked_math.h"
#include "astro/no_value.h"
#include "astro/settings.h"

namespace events {

namespace {

using astro::NoValue;

void ClearHeader(TCompactChart& sample) {
  sample.Category = 0;
  sample.Flag1 = 0;
  sample.Code = 0;
  sample.Moment1 = NoValue;
  sample.Moment2 = NoValue;
  sample.Flag2 = 0;
  sample.Extra.fill(NoValue);
}

// Rectangular coordinates with the Sun at the origin, in the unit of the distance passed in.
struct TVector {
  double X, Y, Z;
};

// (r cos B cos L, r cos B sin L, r sin B) for L, B in degrees.
TVector HeliocentricVector(double r, double l, double b) {
  const double lr = l * astro::DegToRad, br = b * astro::DegToRad;
  return {r * std::cos(br) * std::cos(lr), r * std::cos(br) * std::sin(lr), r * std::sin(br)};
}

double Length(const TVector& v) { return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z); }

double VectorDistance(const TVector& p, const TVector& q) { return Length({p.X - q.X, p.Y - q.Y, p.Z - q.Z}); }

}  // namespace

void FillCompactChart(TCompactChart& sample, const astro::TBirthData& birth, const astro::TObjectMarks& marks,
                      double moment) {
  astro::RequireCalculationLock("FillCompactChart");
  astro::TChartData& slot = astro::ChartSlot(4);
  // The recomputation works on the slot, so birth data, marks and moment must all be in place
  // before RecalcChart. What the slot held before is overwritten and not restored.
  slot.Birth = birth;
  slot.ObjectMarks = marks;
  slot.T = moment;
  astro::RecalcChart(slot, 1, NoValue);
  sample.Lon = astro::DoublesToReal6(slot.Lon);
  sample.HelioLon = astro::DoublesToReal6(slot.HelioLon);
  sample.Decl = astro::DoublesToReal6(slot.Decl);
  sample.Lat = astro::TenDoublesToReal6(slot.Lat);
  sample.RA = astro::TenDoublesToReal6(slot.RA);
  sample.Dist = astro::TenDoublesToReal6(slot.Dist);
  sample.HelioDist = astro::TenDoublesToReal6(slot.HelioDist);
  sample.HelioLat = astro::TenDoublesToReal6(slot.HelioLat);
  sample.Mundane = astro::TenDoublesToReal6(slot.Mundane);
  ClearHeader(sample);
}

void ClearCompactChart(TCompactChart& sample) {
  // Two loops, because the 40-entry and 10-entry arrays are different types and cannot share one
  // list.
  for (auto* values : {&sample.Lon, &sample.HelioLon, &sample.Decl}) values->fill(astro::Real6NoValue);
  for (auto* values : {&sample.Lat, &sample.RA, &sample.Dist, &sample.HelioDist, &sample.HelioLat, &sample.Mundane})
    values->fill(astro::Real6NoValue);
  ClearHeader(sample);
}

void ClearCompactChartValues(TCompactChart& sample) { ClearCompactChart(sample); }

double SpatialAngle(int a, int b, const TCompactChart& sample) {
  if (a < 0 || a > 9 || b < 0 || b > 9) return NoValue;
  // The body with the lower index always becomes b, the corner where the angle is measured, so
  // both argument orders give the same result.
  if (a < b) std::swap(a, b);
  const auto body = [&sample](int i, double& r, double& l, double& lat) {
    const auto k = static_cast<std::size_t>(i);
    r = astro::WidenReal6(sample.HelioDist[k]);
    l = astro::WidenReal6(sample.HelioLon[k]);
    lat = astro::WidenReal6(sample.HelioLat[k]);
    return r != NoValue && l != NoValue && lat != NoValue;
  };
  double ra, la, ba, rb, lb, bb;
  if (!body(a, ra, la, ba) || !body(b, rb, lb, bb)) return NoValue;
  const TVector va = HeliocentricVector(ra, la, ba), vb = HeliocentricVector(rb, lb, bb);
  const double lenA = Length(va), lenB = Length(vb), lenC = VectorDistance(va, vb);
  // The Sun and the two bodies on one line: the triangle has no angle to give.
  const TVector cross = {va.Y * vb.Z - va.Z * vb.Y, va.Z * vb.X - va.X * vb.Z, va.X * vb.Y - va.Y * vb.X};
  // The cross product's length is lenA * lenB times the sine of the angle at the Sun, so the limit
  // is relative to the distances. The negated test also rejects a zero length and NaN.
  if (!(Length(cross) > 1e-12 * lenA * lenB)) return NoValue;
  try {
    const double s = (lenA + lenB + lenC) / 2.0;
    // Half-angle formula for the corner at b, opposite side lenA. Rounding in a very flat triangle
    // can still spoil the quotient or the root; the fault is caught and becomes NoValue.
    const double ratio = astro::checked::Div((s - lenB) * (s - lenC), (s - lenA) * s);
    const double t = 2.0 * std::atan(astro::checked::Sqrt(ratio)) * astro::RadToDeg;
    // t is measured from the direction towards the Sun, hence 180 - t; a body a ahead of b in
    // longitude gets the reflex angle. With b at distance 1, longitude 0, and a at distance 1.414,
    // longitude 45, t is 90 and the difference -45 normalizes to 315, so the result is 270. With a
    // at longitude 315 it stays 90.
    double result = 180.0 - t;
    if (astro::NormalizeAngle(360, lb - la) > 180.0) result = 360.0 - result;
    return result;
  } catch (const astro::TArithmeticFault&) {
    return NoValue;
  }
}

}  // namespace events
