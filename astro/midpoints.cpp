/*
 * Averages two longitudes and moves the mean to the shorter arc.
 */
#include "astro/midpoints.h"

#include "astro/angles.h"

namespace astro {

double Midpoint(double a, double b) {
  const double m = (a + b) / 2.0;
  // For 350 and 10, the mean 180 becomes 0.
  return ArcDistance(m - a) > 90.0 ? NormalizeAngle(360, m + 180.0) : m;
}

double HarmonicMidpoint(int n, double a, double b) {
  const double m = Midpoint(a, b);
  return n == 1 ? m : NormalizeAngle(360, n * m);
}

}  // namespace astro
