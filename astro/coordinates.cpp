/*
 * Rotates ecliptic positions into equatorial ones, moves them from the Earth's centre to an
 * observer's place, and turns angles into signed weights. TopocentricEcliptic derives the sidereal
 * angle and obliquity from the moment, then leaves the work to TopocentricEclipticAt.
 */
#include "astro/coordinates.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/settings.h"
#include "astro/sidereal_time.h"

namespace astro {

TEquatorial EclipticToEquatorial(double lon, double lat, double t) {
  const double eps = TrueObliquity(t);
  const double sinLon = SinDeg(lon), cosLon = CosDeg(lon);
  const double sinLat = SinDeg(lat), cosLat = CosDeg(lat);
  const double sinEps = SinDeg(eps), cosEps = CosDeg(eps);
  TEquatorial eq{};
  eq.Decl = ArcSinSafe(sinLon * cosLat * sinEps + cosEps * sinLat) * RadToDeg;
  eq.RA = NormalizeDegrees(ArcTan2Deg(sinLon * cosLat * cosEps - sinLat * sinEps, cosLon * cosLat));
  return eq;
}

TEcliptic TopocentricEcliptic(double lon, double lat, double phi, double geoLon, double t, double dist) {
  return TopocentricEclipticAt(lon, lat, phi, 15.0 * LocalSiderealTime(t, geoLon), TrueObliquity(t), dist);
}

TEcliptic TopocentricEclipticAt(double lon, double lat, double phi, double theta, double eps, double dist) {
  // A distance of 0 faults here; at 0.00257 AU, about the Moon's, p is roughly 0.95 degrees.
  const double p = checked::Div(0.00244277, dist);  // horizontal parallax, degrees
  const double sinP = SinDeg(p);
  const double sinPhi = SinDeg(phi), cosPhi = CosDeg(phi);
  const double sinTheta = SinDeg(theta), cosTheta = CosDeg(theta);
  const double sinEps = SinDeg(eps), cosEps = CosDeg(eps);
  const double sinLat = SinDeg(lat), cosLat = CosDeg(lat);
  const double n = CosDeg(lon) * cosLat - sinP * cosPhi * cosTheta;
  TEcliptic topo{};
  topo.Lon = NormalizeAngle(
      360, ArcTan2Deg(SinDeg(lon) * cosLat - sinP * (sinPhi * sinEps + cosPhi * cosEps * sinTheta), n));
  // Needs topo.Lon from the step above: its cosine over n is the reciprocal of the horizontal
  // length, which makes the product the tangent of the latitude. An n of exactly 0 faults.
  topo.Lat = std::atan(checked::Div(CosDeg(topo.Lon) * (sinLat - sinP * (sinPhi * cosEps - cosPhi * sinEps * sinTheta)), n)) *
             RadToDeg;
  return topo;
}

double PowerWeight(double x, double a) {
  double c = NormalizeDegrees(x);
  double sign = 1.0;
  if (c > 180.0) {
    c -= 180.0;
    sign = -1.0;
  }
  // Peaks at 90 and falls to 0 at both ends: x = 225 gives c = 45, w = 0.5 and, with a = 2, the
  // result -0.25.
  double w = (90.0 - std::fabs(c - 90.0)) / 90.0;
  w = a > 0.0 ? checked::Power(std::fabs(w), a) : 1.0;
  return sign * w;
}

// The shift puts the peak of +1 at x = 0 and -1 at x = 180.
double PowerWeight90(double x, double a) { return PowerWeight(x + 90.0, a); }

}  // namespace astro
