#pragma once
// Geocentric longitude of Uranus and Neptune from polynomial mean orbital elements with periodic
// perturbations (Meeus, Astronomical Formulae for Calculators), mean equinox of date; used before
// the year 1600. Td is dynamical time in Julian centuries from 1900 January 0.5. Planet numbers:
// 6 Uranus, 7 Neptune.

#include "astro/last_sun.h"

namespace astro {

// Mean elements of one planet; angles in degrees, not reduced.
struct TMeanElements {
  double L;     // mean longitude
  double A;     // semi-major axis, AU
  double E;     // eccentricity
  double I;     // inclination
  double Node;  // longitude of the ascending node
  double M;     // mean anomaly
};
struct TOuterElements {
  TMeanElements Uranus;
  TMeanElements Neptune;
};
TOuterElements MeanElementsAt(double td);

// Periodic perturbations of one planet: of the mean longitude (A) and mean anomaly (DM) in
// degrees, of the eccentricity (De), the semi-major axis (Da, AU), the heliocentric longitude and
// latitude (Dl, Db, degrees) and the radius vector (Dr, AU). A planet other than 6 and 7 gets all
// zero.
struct TPerturbations {
  double A = 0.0;
  double DM = 0.0;
  double De = 0.0;
  double Da = 0.0;
  double Dl = 0.0;
  double Db = 0.0;
  double Dr = 0.0;
};
TPerturbations UranusNeptunePerturbations(int planet, double td);

// Eccentric anomaly in degrees for mean anomaly m (degrees) and eccentricity e, by fixed-point
// iteration to 0.00001 degree.
double SolveKepler(double m, double e);

// Geocentric ecliptic longitude, [0, 360), of planet 6 or 7 at Td, seen from the Sun of LastSun
// (Lon and Dist); NoValue for another planet.
double OuterPlanetFromElements(int planet, double td);
// The same with the Sun of a given SunPosition call.
double OuterPlanetFromElements(int planet, double td, const TLastSun& sun);

}  // namespace astro
