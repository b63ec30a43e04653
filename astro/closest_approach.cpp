/*
 * Looks for the closest approach between two samples by walking evenly spaced moments and
 * interpolating each input linearly. Both searches first turn away pairs with an end sample beyond
 * limit, then start best at limit and only lower it. Separations come from SphericalDistance,
 * which works on differences of longitude and latitude.
 */
#include "astro/closest_approach.h"

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/coordinates.h"

namespace astro {

namespace {

// Fifty points span 49 intervals: from ta = 0 to tb = 98 they fall on 0, 2, ... 98.
constexpr int kSteps = 50;

// Moment of step i (1..kSteps) between ta and tb, both ends included.
double StepMoment(double ta, double tb, int i) { return ta + (tb - ta) * (i - 1) / (kSteps - 1); }

double Along(double ya, double yb, double ta, double tb, double t) {
  return static_cast<double>(Interpolate(ya, yb, ta, tb, t));
}

// Separation of two bodies from their longitudes and latitudes.
double Separation(double l1, double l2, double b1, double b2) {
  return SphericalDistance(SignedArc(l1, l2), SignedArc(b1, b2));
}

}  // namespace

double SphericalDistance(double a, double b) {
  const double c = CosDeg(a) * CosDeg(b);
  // The root is never negative, so the angle stays within 0 to 180; a = 60, b = 0 gives c = 0.5
  // and thus 60.
  return NormalizeAngle(360, ArcTan2Deg(checked::Sqrt(1.0 - c * c), c));
}

bool FindParallel(double& best, double a1, double a2, double ta, double b1, double b2, double tb, double orb,
                  double limit) {
  if (SphericalDistance(a1, a2) > limit || SphericalDistance(b1, b2) > limit) return false;
  best = limit;
  for (int i = 1; i <= kSteps; ++i) {
    const double t = StepMoment(ta, tb, i);
    const double s = SphericalDistance(Along(a1, b1, ta, tb, t), Along(a2, b2, ta, tb, t));
    if (s < best) best = s;
  }
  return best < orb;
}

bool FindContraParallel(double& best, double la1, double la2, double ba1, double ba2, double ta, double lb1, double lb2,
                        double bb1, double bb2, double tb, double orb, double limit) {
  const double da = Separation(la1, la2, ba1, ba2);
  const double db = Separation(lb1, lb2, bb1, bb2);
  if (180.0 - limit > da || 180.0 - limit > db) return false;
  best = limit;
  for (int i = 1; i <= kSteps; ++i) {
    const double t = StepMoment(ta, tb, i);
    const double d = Separation(Along(la1, lb1, ta, tb, t), Along(la2, lb2, ta, tb, t), Along(ba1, bb1, ta, tb, t),
                                Along(ba2, bb2, ta, tb, t));
    // Measures from 180: with best = 10, a separation of 173 exceeds 170 and lowers best to 7.
    if (180.0 - best < d) best = 180.0 - d;
  }
  return best < orb;
}

}  // namespace astro
