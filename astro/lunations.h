#pragma once
// New moons near a moment and the solar eclipses around it. Moments are T values (Julian
// centuries from 1900 January 0.5, UT); positions are the apparent geocentric ones of SunPosition
// and MoonPosition with the current settings; angles in degrees, latitudes and longitudes of
// places in decimal degrees, east positive. SunPosition rewrites LastSun: callers that compute
// planets afterwards recompute the Sun first. Run under the calculation lock.

#include <cstdint>

namespace astro {

// Mean-lunation estimate of a new moon: k = 0 the first new moon after t (roughly), -1 the one
// before, and so on.
double NewMoonEstimate(int32_t k, double t);

// Moment of zero elongation (Moon - Sun) near the estimate t: two linear interpolations, over
// one hour either side of t and then twelve minutes either side of the first result.
double RefineNewMoon(double t);

// A new moon: the Moon's longitude at it and its moment.
struct TNewMoon {
  double MoonLon;
  double T;
};
// The prenatal new moon of moment t: a new moon within two hours of t (even after it), else the
// last new moon at or before t; t itself when none of the four new moons around t qualifies.
TNewMoon PrenatalNewMoon(double t);

// Ascendant in degrees, [0, 360), at moment t for a geographic latitude and longitude.
double AscendantAt(double t, double latitude, double longitude);

// Whether the new moon estimated at t is a solar eclipse covering at least EclipseMinPercent of
// the Sun's disc: EclipseMode 0 at the place, with the Sun above the horizon, within 1.45 hours
// of t; EclipseMode 1 at t on a grid of places over longitudes 0..180 east; any other mode never.
bool SolarEclipseVisible(double t, double latitude, double longitude);

// The previous (at or before t) and next (at or after t) solar eclipse: their moments and the
// Moon's longitude at each; NoValue for a side without an eclipse within EclipseSearchLunations.
struct TSolarEclipses {
  double PrevLon;
  double NextLon;
  double PrevT;
  double NextT;
};
// Searches 5000 lunations each way in EclipseMode 0 and 200 in EclipseMode 1 (stored in
// EclipseSearchLunations; another mode searches the stored count).
TSolarEclipses FindSolarEclipses(double t, double latitude, double longitude);

}  // namespace astro
