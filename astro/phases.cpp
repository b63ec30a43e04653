/*
 * Turns positions into phase angles: the Moon's from its elongation, a planet's from the triangle
 * of Sun, Earth and planet. ChartPhases feeds BodyPhase from the chart and keeps only the angle.
 */
#include "astro/phases.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/coordinates.h"
#include "astro/no_value.h"
#include "astro/settings.h"

namespace astro {
namespace {

// An angle of 100 gives 2 + 1 = 3; the cap keeps a 360 in phase 8.
int32_t PhaseNumber(double angle) { return std::min(checked::Trunc(angle / 45.0) + 1, 8); }

}  // namespace

TBodyPhase BodyPhase(int body, double /*t*/, double lon, double helioLon, double helioLat,
                     double helioDist, double sunLon, double earthHelioLon, double earthHelioDist) {
  constexpr TBodyPhase missing{-1, NoValue};
  double angle;
  if (body == ObjMoon) {
    if (lon == NoValue || sunLon == NoValue) return missing;
    angle = NormalizeDegrees(lon - sunLon);
  } else if (body >= ObjMercury && body <= ObjPluto) {
    if (helioLon == NoValue || helioDist == NoValue || earthHelioLon == NoValue ||
        earthHelioDist == NoValue)
      return missing;
    double r = helioDist * CosDeg(helioLat);  // distance projected onto the ecliptic
    double l = helioLon;
    double rEarth = earthHelioDist;
    double lEarth = earthHelioLon;
    // After the swap l and r belong to the inner of the two orbits, so e, the angle at the outer
    // body, stays below 90 degrees, where the arcsine is unambiguous.
    if (body >= ObjMars) {
      std::swap(l, lEarth);
      std::swap(r, rEarth);
    }
    const double g = NormalizeDegrees(l - lEarth);
    const double d = checked::Sqrt(r * r + rEarth * rEarth - 2.0 * r * rEarth * CosDeg(g));
    const double e = checked::ArcSin(checked::Div(r * SinDeg(g), d)) * RadToDeg;
    // With r = 1, rEarth = 5.2 and g = 90, e is about 10.9 and the angle 100.9.
    angle = NormalizeDegrees(g + e);
  } else {
    return missing;
  }
  return {PhaseNumber(angle), angle};
}

void ChartPhases(TChartData& chart) {
  chart.Phase[ObjSun] = 0.0;
  for (int i = ObjMoon; i <= ObjPluto; ++i) {
    const auto b = static_cast<std::size_t>(i);
    if (i != ObjMoon && chart.HelioLon[b] == NoValue) {
      chart.Phase[b] = NoValue;
      continue;
    }
    // The Sun's slots in the heliocentric arrays are passed as the Earth's position.
    const TBodyPhase phase =
        BodyPhase(i, chart.T, chart.Lon[b], chart.HelioLon[b], chart.HelioLat[b],
                  chart.HelioDist[b], chart.Lon[ObjSun], chart.HelioLon[ObjSun],
                  chart.HelioDist[ObjSun]);
    chart.Phase[b] = phase.Number == -1 ? NoValue : phase.Angle;
  }
}

}  // namespace astro
