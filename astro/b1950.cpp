/*
 * Rotates ecliptic points through a fixed obliquity; passing the sine and cosine parts separately
 * keeps the quadrant that a plain tangent would lose.
 */
#include "astro/b1950.h"

#include "astro/angles.h"
#include "astro/coordinates.h"

namespace astro {

double EquatorialToEclipticB1950(double ra) {
  return NormalizeAngle(360, ArcTan2Deg(SinDeg(ra), CosDeg(ra) * CosDeg(ObliquityB1950)));
}

double EclipticToEquatorialB1950(double lon) {
  return NormalizeAngle(360, ArcTan2Deg(SinDeg(lon) * CosDeg(ObliquityB1950), CosDeg(lon)));
}

}  // namespace astro
