#pragma once
// The Sun of the last SunPosition call (apparent_positions.h), from which the planets of the
// same moment take the Sun.

namespace astro {

// The Sun of the last SunPosition call. SeriesLon, SeriesLat and SeriesDist are the Sun's
// geometric geocentric position from the solar series (degrees, AU; mean ecliptic and equinox of
// date); Lon is that call's final longitude; Dist equals SeriesDist.
struct TLastSun {
  double SeriesLon = 0.0;
  double SeriesLat = 0.0;
  double SeriesDist = 0.0;
  double Lon = 0.0;
  double Dist = 0.0;
};
// Process-wide; zero until the first SunPosition call.
extern TLastSun LastSun;

}  // namespace astro
