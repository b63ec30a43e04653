#pragma once
// Sidereal time, the obliquity of the ecliptic and the slow chart point. T is in Julian centuries
// from 1900 January 0.5, UT (dynamical time where a caller passes it).

namespace astro {

// Local mean sidereal time in hours, [0, 24), at moment t for a geographic longitude in degrees,
// east positive.
double LocalSiderealTime(double t, double longitude);

// True obliquity of the ecliptic in degrees at moment t, with the principal nutation term.
double TrueObliquity(double t);

// Longitude of chart point 37 (the slow point) in degrees at the calendar date of t, the time of
// day dropped; not reduced to [0, 360).
double SlowPointLongitude(double t);

}  // namespace astro
