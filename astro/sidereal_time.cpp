#include "astro/sidereal_time.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/degree_trig.h"
#include "astro/time_scales.h"

namespace astro {

double LocalSiderealTime(double t, double longitude) {
  // Newcomb's mean sidereal time at 0h UT, 6h 38m 45.836s + 8640184.542s T + 0.0929s T^2 from
  // 1900 January 0.5 (Explanatory Supplement 1961; Meeus, Astronomical Formulae for Calculators);
  // the constant term here is 1 ms larger than 6.6460656 h.
  // t carries the time of day, so 2400.051262 t holds the sidereal excess of the day fraction
  // and the hour of the day is added unscaled.
  const double hour = CenturiesToDate(t).Hour;
  return NormalizeAngle(24, 6.6460659 + 2400.051262 * t + 0.00002581 * t * t + longitude / 15.0 + hour);
}

double TrueObliquity(double t) {
  // Newcomb's mean obliquity from 1900 (Explanatory Supplement 1961) plus the principal term of
  // the nutation in obliquity, (9.21 + 0.00091 T)" cos(node), of Woolard's series (Meeus,
  // Astronomical Formulae for Calculators); the node is Brown's mean lunar node.
  const double node = 259.1833 - 1934.142 * t + 0.002078 * t * t;
  return 23.452294 - 0.0130125 * t - 0.00000164 * t * t + 0.000000503 * t * t * t +
         (9.21 + 0.00091 * t) * CosDeg(node) / 3600.0;
}

double SlowPointLongitude(double t) {
  // An empirical point of the astrological model: a uniform motion with a yearly oscillation,
  // from no astronomical source.
  const TCalendarDate date = CenturiesToDate(t);
  const double months = 12.0 * (date.Year - 1900) + (date.Month - 1) + date.Day / 30.5;
  return 180.0 + 0.0384 * months - 8.64 +
         0.35 * std::sin(0.523 * ((date.Month - 1) + date.Day / 30.5 + 3.23 - (date.Year - 2009) / 65.0));
}

}  // namespace astro
