#pragma once
// Trigonometry in degrees, guarded inverse functions and the coordinate transforms of ecliptic
// positions. Angles in degrees unless said; T in Julian centuries from 1900 January 0.5.

#include <cmath>
#include <cstdint>
#include <numbers>

#include "astro/angles.h"
#include "astro/settings.h"
#include "astro/sidereal_time.h"

namespace astro {

// NormalizeAngle(360, x), the same value computed inline for the angles of the chart routines;
// an x whose integer part does not fit 32 bits goes to NormalizeAngle, which faults as it does.
inline double NormalizeDegrees(double x) {
  const double whole = std::trunc(x);
  if (!(whole > -2147483648.0 && whole < 2147483647.0)) return NormalizeAngle(360, x);
  const double frac = x - whole;
  const auto t = static_cast<int32_t>(whole);
  if (x >= 0) return t % 360 + frac;
  const int32_t r = (t - 1) % 360;  // the floor's remainder, with the sign of the dividend
  return r != 0 ? r + (frac + 1.0) + 360 : frac + 1.0;
}

// VectorAngle(y, x), the same value computed inline; a zero or non-finite x or y, or a quotient
// y / x out of range, goes to VectorAngle, which answers or faults as it does.
inline double DirectionAngle(double y, double x) {
  constexpr double pi = std::numbers::pi;
  if (x == 0.0 || !std::isfinite(x) || !std::isfinite(y)) return VectorAngle(y, x);
  const double q = y / x;
  if (!std::isfinite(q)) return VectorAngle(y, x);
  const double a = std::atan(std::fabs(q));
  if (x > 0) return y >= 0 ? a : 2 * pi - a;
  return y >= 0 ? pi - a : pi + a;
}

// sin and cos of an angle in degrees; inline, so that a sine and a cosine of one angle are
// computed together.
inline double SinDeg(double x) { return std::sin(x * DegToRad); }
inline double CosDeg(double x) { return std::cos(x * DegToRad); }

// Arc sine in radians; x = +-1 gives +-pi/2 exactly. |x| > 1 is an arithmetic fault.
double ArcSinSafe(double x);
// Arc cosine in radians, [0, pi]; x = 0 gives pi/2 exactly. |x| > 1 is an arithmetic fault.
double ArcCosSafe(double x);
// Direction of the vector (x, y) in degrees, [0, 360]; x = 0 gives 90 for y >= 0, else 270.
double ArcTan2Deg(double y, double x);

// Equatorial coordinates in degrees: RA in [0, 360), Decl in [-90, 90].
struct TEquatorial {
  double RA;
  double Decl;
};
// Equatorial coordinates of an ecliptic position at T (true obliquity of T).
TEquatorial EclipticToEquatorial(double lon, double lat, double t);

// Ecliptic coordinates in degrees: Lon in [0, 360), Lat in (-90, 90).
struct TEcliptic {
  double Lon;
  double Lat;
};
// Topocentric ecliptic position of a body at geocentric lon, lat and distance dist (AU), seen
// from geographic latitude phi and longitude geoLon (east positive) on a spherical Earth at T.
TEcliptic TopocentricEcliptic(double lon, double lat, double phi, double geoLon, double t, double dist);
// The same with the sidereal angle theta = 15 LocalSiderealTime(t, geoLon) and the true
// obliquity eps of t given (degrees), for several positions of one moment and place.
TEcliptic TopocentricEclipticAt(double lon, double lat, double phi, double theta, double eps, double dist);

// Signed weight in [-1, 1] of an angle x in degrees: positive on (0, 180], negative on
// (180, 360), |weight| = (distance from the nearer of 0 and 180, over 90) to the power a (1 when
// a <= 0).
double PowerWeight(double x, double a);
// PowerWeight(x + 90, a).
double PowerWeight90(double x, double a);

}  // namespace astro
