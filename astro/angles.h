#pragma once
// Angle reduction, arcs, interpolation, zodiac signs and the house of a point. Angles are in
// degrees unless stated; "reduce" means NormalizeAngle(360, x). Routines that convert a Double to
// a 32-bit integer (FloorInt and all that reduce) throw TArithmeticFault for NaN and for values
// beyond the 32-bit range, NoValue included.

#include <array>
#include <cmath>
#include <cstdint>

#include "astro/chart_record.h"
#include "astro/object_set.h"
#include "astro/real6.h"

namespace astro {

// --- Angles and arcs ---

// Integer part of x for x >= 0; integer part minus 1 for x < 0 (so -3.0 gives -4).
int32_t FloorInt(double x);
// Fractional part of x for x >= 0; fractional part plus 1 for x < 0 (so -3.0 gives 1.0);
// FloorInt(x) + FracPositive(x) = x.
double FracPositive(double x);
// x reduced to [0, n); an exact negative multiple of n gives n. n = 0 faults.
inline double NormalizeAngle(uint16_t n, double x);
// NormalizeAngle through FloorInt and FracPositive, for every x; NormalizeAngle takes this way
// for the values whose whole part (or that minus 1) might not fit 32 bits, NaN and n = 0.
double CheckedNormalizeAngle(uint16_t n, double x);
// Direction of the vector (x, y) in radians, [0, 2 pi); x = 0 gives pi/2 for y >= 0, 3 pi/2 for
// y < 0.
double VectorAngle(double y, double x);
// Unsigned arc of x, [0, 180].
double ArcDistance(double x);
// reduce(a - b) <= 180.
bool IsForwardArc(double a, double b);
// b - a the shorter way, (-180, 180].
double SignedArc(double a, double b);
// Whether b lies on the shorter arc between a and c, ends included.
bool IsInShorterArc(double a, double b, double c);
// Direction 1: i + 1, with n followed by 1; direction 255: i - 1, with 1 followed by n; any
// other direction: i.
int CyclicStep(int i, int n, uint8_t direction);

// --- Interpolation (values y1, y2 at abscissae x1, x2; the value at x) ---

// Linear; y1 when x1 = x2.
long double Interpolate(long double y1, long double y2, long double x1, long double x2, long double x);
// Angular values, linear abscissae; x1 = x2 faults.
long double InterpolateAngle(long double y1, long double y2, long double x1, long double x2, long double x);
// Angular values and abscissae; x1 and x2 the same angle faults.
long double InterpolateAngularByArc(long double y1, long double y2, long double x1, long double x2,
                                    long double x);
// Linear values, angular abscissae; y1 when the arithmetic faults (x1 and x2 the same angle).
long double InterpolateByArc(long double y1, long double y2, long double x1, long double x2, long double x);

// --- Signs ---

// Zodiac sign 1..12 of a reduced longitude: integer part of x/30 plus 1, 13 read as 1.
int ZodiacSign(double x);
// Sidereal sign 1..12 of longitude x at moment t (Julian centuries, UT).
int SiderealSign(double x, double t);

// --- Houses (cusp k is chart object HouseCuspIndex[k]) ---

// None of the twelve cusps is NoValue.
bool ChartCuspsSet(const TChartData& chart);
bool AllCuspsSet(const TObjectArray& positions);
bool AllCuspsSetReal6(const std::array<Real6, ObjectCount>& positions);
// House 1..12 of longitude x by HouseOfPointMode (0: the first house whose shorter arc from its
// cusp to the next holds x; 1: the first house whose cusp lies in the sign of x); 0 when no house
// matches, the mode is unknown, or (HouseOfPoint only) a cusp is unset.
int HouseOfPoint(const TChartData& chart, double x);
int HouseOfPointDoubles(const TObjectArray& positions, double x);
int HouseOfPointReal6(const std::array<Real6, ObjectCount>& positions, double x);
// x mapped from its zodiac sign s onto the arc from cusp s to cusp s + 1; NoValue when the
// ascendant is unset.
double SignToHouseSpace(const TChartData& chart, double x);
// Whether a whole zodiac sign lies inside house h (1..12; cusp 1 follows cusp 12); false when a
// cusp is unset or h is outside 1..12.
bool HasInterceptedSign(const TObjectArray& positions, int h);
// Whether no cusp lies in the zodiac sign of x; false when a cusp is unset.
bool IsSignIntercepted(const TObjectArray& positions, double x);
// Domicile rulers of the sign of cusp h; empty when the cusp is unset or h is outside 1..12.
TObjectSet HouseRulers(int h, const TObjectArray& positions);

// Inline, so that a constant n turns the remainder into a multiplication; the same operations as
// FloorInt, FracPositive and CheckedNormalizeAngle, which it gives bit for bit.
[[gnu::always_inline]] inline double NormalizeAngle(uint16_t n, double x) {
  if (n == 0 || !(x > -2147483646.0 && x < 2147483646.0)) return CheckedNormalizeAngle(n, x);
  const double t = std::trunc(x);
  const auto whole = static_cast<int32_t>(t);
  const double frac = x - t;
  if (x >= 0) return (whole % n) + frac;
  const int32_t r = (whole - 1) % n;
  return r != 0 ? r + (frac + 1.0) + n : frac + 1.0;
}

}  // namespace astro
