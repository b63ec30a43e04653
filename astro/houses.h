#pragma once
// House cusps in the twelve house systems (numbers as in HouseSystemNames): 0 Topocentric,
// 1 Placidus, 2 Regiomontanus, 3 Campanus, 4 Koch, 5 equal from the ascendant, 6 equal from the
// midheaven, 7 solar, 8 East point of the birth moment, 9 twelve East points over one sidereal
// day, 10 Morinus, 11 whole sign. Angles in degrees unless stated.

#include <array>

#include "astro/chart_record.h"

namespace astro {

// Ecliptic longitudes of the twelve cusps in degrees; element k - 1 holds cusp k (cusp 1 the
// ascendant side, cusp 10 the midheaven side). A cusp that cannot be computed is NoValue.
using THouseCusps = std::array<double, 12>;

// The cusps of the system HouseSystem for moment t (Julian centuries, UT) at geographic
// longitude and latitude (decimal degrees, east and north positive). When the chart's stored
// latitude (D.MMSS) lies beyond PolarLatitudeLimit and PolarPolicy is 0 or 1, any system outside
// 5..11 is replaced by system 9 for this computation; HouseSystem itself is never changed.
// System 7 reads the Sun's longitude of the chart, systems 8 and 9 its birth data. Cusps are not
// all reduced to [0, 360): systems 0, 1, 5, 7 and 11 may exceed 360. Any other system gives
// twelve NoValue cusps. Koch where the midheaven has no ascensional difference (beyond the polar
// circle) throws TArithmeticFault.
THouseCusps ComputeHouseCusps(const TChartData& chart, double t, double longitude, double latitude);

// The same systems from a known midheaven longitude mc, with the Sun's longitude for system 7,
// the obliquity at t and the latitude in decimal degrees; longitude is accepted and not used.
// No polar fallback. Cusps are reduced to [0, 360); NoValue cusps stay NoValue.
THouseCusps HouseCuspsFromMC(double mc, double sunLongitude, double t, double longitude,
                             double latitude);

// Placidus semi-arc x in degrees, the root of cos x + k sin(ramc + f x) = 0 found by a forward
// scan from start with step halving (the left end of an interval of at most 0.001 degree);
// NoValue when the scan finds no root within its step limit. A Placidus cusp whose semi-arc is
// NoValue is NoValue; the midheaven and its opposite do not depend on it.
double PlacidusSemiArc(double k, double f, double ramc, double start);

// Topocentric cusp k (1..6) in radians, [0, 2 pi), for sidereal angle ramc, obliquity eps and
// latitude phi, all in radians: the intersection of the ecliptic with the house circle whose
// pole height has tangent tan(phi) (1 - (k - 1) / 3), on the side that keeps the cusps in house
// order.
double TopocentricCusp(int k, double ramc, double eps, double phi);

// Right ascension in [0, 360) of the ecliptic point of longitude lon and latitude 0 for
// obliquity eps.
double EclipticToRightAscension(double lon, double eps);

}  // namespace astro
