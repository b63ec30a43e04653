#pragma once
// The low-precision analytic series of the Sun (SUN200) and the Moon (MOON) of Montenbruck and
// Pfleger, with their rotation of an ecliptic vector to the true equator of date and the polar
// conversion. All functions are pure. The time argument t is in Julian centuries from J2000.0,
// dynamical time.

#include <array>
#include <cmath>
#include <span>

#include "astro/series_tables.h"

namespace astro {

// Pieces shared by the series.
namespace series {

// Fractional part in [0, 1): x - trunc(x), plus 1 when that is negative.
inline double Frac(double x) {
  const double f = x - std::trunc(x);
  return f < 0.0 ? f + 1.0 : f;
}

// Cosine and sine of a sum of two angles from the cosines and sines of the two.
struct TCosSin {
  double C;
  double S;
};
inline TCosSin AddThe(double c1, double s1, double c2, double s2) {
  return {c1 * c2 - s1 * s2, s1 * c2 + c1 * s2};
}

// Direction of (x, y) in degrees, (-180, 180]; 0 for the zero vector.
double Atn2(double y, double x);

// Cosines and sines of the multiples k * M of one angle, k = -Limit..Limit.
template <int Limit>
class TMultiples {
 public:
  TMultiples() {
    c_.fill(0.0);
    s_.fill(0.0);
    Set(0, 1.0, 0.0);
  }
  double C(int k) const { return c_[static_cast<std::size_t>(k + Limit)]; }
  double S(int k) const { return s_[static_cast<std::size_t>(k + Limit)]; }
  void Set(int k, double c, double s) {
    c_[static_cast<std::size_t>(k + Limit)] = c;
    s_[static_cast<std::size_t>(k + Limit)] = s;
  }
  void Set(int k, TCosSin cs) { Set(k, cs.C, cs.S); }
  // k = 1 from factor * (cos m, sin m), k = 2..highest by adding k = 1 step by step, and
  // k = -1..lowest mirrored (cosine kept, sine negated).
  void Upward(double m, int highest, int lowest, double factor = 1.0) {
    Set(0, 1.0, 0.0);
    Set(1, factor * std::cos(m), factor * std::sin(m));
    for (int k = 2; k <= highest; ++k) Set(k, AddThe(C(k - 1), S(k - 1), C(1), S(1)));
    for (int k = 1; k <= -lowest; ++k) Set(-k, C(k), -S(k));
  }
  // k = 0, k = -1 from the angle m, and k = -2..lowest by adding -m step by step.
  void Downward(double m, int lowest) {
    Set(0, 1.0, 0.0);
    Set(-1, std::cos(m), -std::sin(m));
    for (int k = -2; k >= lowest; --k) Set(k, AddThe(C(k + 1), S(k + 1), C(-1), S(-1)));
  }

 private:
  std::array<double, 2 * Limit + 1> c_;
  std::array<double, 2 * Limit + 1> s_;
};

// Multiples of the solar and planet series: the highest multiple of any of their tables is 16.
using TSeriesMultiples = TMultiples<16>;

// Sums of one series: DL and DB in arcseconds, DR in the series' radius unit.
struct TSums {
  double DL = 0.0;
  double DR = 0.0;
  double DB = 0.0;
};

// Adds the terms to the sums: a periodic term takes the argument I1 * (own angle) + I * (other
// angle) from the two sets of multiples, a secular term the previous argument times t. uv holds
// the cosine and sine of the last argument and carries from call to call.
void AddTerms(std::span<const TSeriesTerm> terms, const TSeriesMultiples& own, const TSeriesMultiples& other,
              double t, TSums& sums, TCosSin& uv);

// The terms of one block of a table.
template <std::size_t N>
std::span<const TSeriesTerm> BlockTerms(const std::array<TSeriesTerm, N>& terms, const TSeriesBlock& block) {
  return std::span<const TSeriesTerm>(terms).subspan(block.First, block.Count);
}

}  // namespace series

// Geocentric (Sun, Moon) or heliocentric (planets) ecliptic position: L in degrees, [0, 360);
// B in degrees; R in AU (Sun, planets) or Earth radii (Moon).
struct TSeriesPosition {
  double L;
  double B;
  double R;
};

// A vector in rectangular coordinates.
struct TCartesian {
  double X;
  double Y;
  double Z;
};

// Polar form of a vector: R its length; Theta the elevation in degrees, [-90, 90]; Phi the
// direction in degrees, [0, 360).
struct TPolar {
  double R;
  double Theta;
  double Phi;
};

// Equatorial position of the Moon: RA in degrees, [0, 360); Decl in degrees; Dist in Earth radii.
struct TMoonEquatorialPosition {
  double RA;
  double Decl;
  double Dist;
};

// Geometric geocentric longitude, latitude and distance (AU) of the Sun at t, mean ecliptic and
// equinox of date.
TSeriesPosition SunSeries(double t);

// Geometric geocentric longitude, latitude and distance (Earth radii) of the Moon at t, mean
// ecliptic and equinox of date.
TSeriesPosition MoonSeries(double t);

// Right ascension and declination of the Moon at t referred to the true equator and equinox of
// date, with its distance in Earth radii.
TMoonEquatorialPosition MoonEquatorial(double t);

// Polar form of the vector (x, y, z); the zero vector gives R = 0 and both angles 0.
TPolar CartesianToPolar(double x, double y, double z);

// Turns an ecliptic vector of date to the mean equator of date at t (rotation about the x axis by
// the mean obliquity).
void EclipticToEquatorialJ2000(double t, TCartesian& v);

// The two rotations of one moment t, EclipticToEquatorialJ2000 and then NutationEquatorial, held
// so that every vector of that moment is turned without evaluating them again.
struct TEquatorRotation {
  double CosEps;  // mean obliquity of EclipticToEquatorialJ2000
  double SinEps;
  double NutC;    // nutation in longitude times the cosine and the sine of its obliquity
  double NutS;
  double NutDeps; // nutation in obliquity, radians
};
TEquatorRotation EquatorRotation(double t);

// EclipticToEquatorialJ2000 and NutationEquatorial of their moment, on v.
void RotateToTrueEquator(const TEquatorRotation& rotation, TCartesian& v);

// MoonEquatorial with the rotations of its moment t given.
TMoonEquatorialPosition MoonEquatorial(double t, const TEquatorRotation& rotation);

// Turns a vector of the mean equator of date to the true equator and equinox of date at t (the
// largest nutation terms).
void NutationEquatorial(double t, TCartesian& v);

}  // namespace astro
