#pragma once
// Closest approach of two points on the sphere between two samples, to conjunction and to
// opposition, by fifty linearly interpolated steps. Angles in degrees; sample moments in any
// unit.

namespace astro {

// The angle in [0, 180] between two points whose longitudes differ by a and latitudes by b
// (cos d = cos a cos b).
double SphericalDistance(double a, double b);

// Closest approach to conjunction. a1, a2 are the longitude and latitude differences of two
// bodies at moment ta, b1, b2 the same at tb. False, with best untouched, when either sample lies
// farther apart than limit; otherwise best := the smallest separation found (at most limit) and
// the result is whether it lies below orb.
bool FindParallel(double& best, double a1, double a2, double ta, double b1, double b2, double tb, double orb,
                  double limit);

// Closest approach to opposition. la1, la2 are the longitudes and ba1, ba2 the latitudes of
// bodies 1 and 2 at moment ta; lb1, lb2, bb1, bb2 the same at tb. False, with best untouched,
// when either sample lies farther than limit from opposition; otherwise best := the smallest
// distance from exact opposition found (at most limit) and the result is whether it lies below
// orb. Longitudes are interpolated as plain numbers, without regard to the 0/360 seam.
bool FindContraParallel(double& best, double la1, double la2, double ba1, double ba2, double ta, double lb1, double lb2,
                        double bb1, double bb2, double tb, double orb, double limit);

}  // namespace astro
