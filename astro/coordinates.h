#pragma once
// The coordinate transforms of ecliptic positions, with the degree trigonometry they are written
// in (degree_trig.h). Angles in degrees unless said; T in Julian centuries from 1900 January 0.5.

#include "astro/degree_trig.h"

namespace astro {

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
