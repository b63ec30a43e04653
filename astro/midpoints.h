#pragma once
// Midpoints of two ecliptic longitudes (degrees).

namespace astro {

// The midpoint of the shorter arc between a and b; in [0, 360) for a and b in [0, 360). When the
// two arcs are equal the plain mean (a + b) / 2 is kept.
double Midpoint(double a, double b);

// n times Midpoint(a, b), reduced to [0, 360); the midpoint itself when n = 1.
double HarmonicMidpoint(int n, double a, double b);

}  // namespace astro
