#pragma once
// Right ascension and ecliptic longitude of ecliptic points (latitude 0) with the fixed obliquity
// of B1950. Degrees, results in [0, 360); the two are inverse to each other.

namespace astro {

inline constexpr double ObliquityB1950 = 23.44578375;

// Ecliptic longitude of the ecliptic point with right ascension ra.
double EquatorialToEclipticB1950(double ra);
// Right ascension of the ecliptic point of longitude lon.
double EclipticToEquatorialB1950(double lon);

}  // namespace astro
