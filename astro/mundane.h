#pragma once
// Mundane angles: a body's place in the diurnal frame of the Topocentric houses, in degrees,
// with the ascendant at 0, the lower meridian at 90, the descendant at 180 and the upper meridian
// at 270, so that a point on Topocentric cusp n has the angle 30 (n - 1).

#include <array>

#include "astro/chart_record.h"

namespace astro {

// The roots of the mundane-angle equation: the answer first, then further roots of the same
// interval; NoValue where there is none.
using TMundaneRoots = std::array<double, 4>;

// Mundane angle of a point of declination decl and right ascension ra for latitude phi and
// sidereal angle ramc (degrees). The first root is the answer (in [0, 360) when the point rises
// and sets; a circumpolar point gives one unreduced angle); further roots follow.
TMundaneRoots MundanePosition(double phi, double decl, double ra, double ramc);

// Mundane angles of the bodies 0..9 in [0, 360) for the birth place and moment, from their right
// ascensions and declinations (entries 0..9 of decl); NoValue for a body lacking either value or
// without a root.
TBodyArray MundaneAngles(const TBirthData& birth, const TBodyArray& ra, const TObjectArray& decl);
// The same for latitude phi (degrees) and the sidereal angle ramc = 15 LocalSiderealTime of the
// birth moment and longitude, given.
TBodyArray MundaneAnglesAt(double phi, double ramc, const TBodyArray& ra, const TObjectArray& decl);

}  // namespace astro
