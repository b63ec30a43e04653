/*
 * Computes the geocentric longitude of planets 6 and 7 from orbital elements that are polynomials
 * in td. Periodic corrections are added to the elements, Kepler's equation turns the mean anomaly
 * into a place on the orbit, and the heliocentric result is shifted to the Earth with the Sun's
 * longitude and distance. The overload without a Sun argument reads LastSun, so SunPosition has to
 * have run for the same moment first.
 */
#include "astro/mean_elements.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/coordinates.h"
#include "astro/no_value.h"
#include "astro/settings.h"

namespace astro {

namespace {

// Steps after which SolveKepler gives up; below eccentricity 0.05 it converges in a handful.
constexpr int KeplerStepLimit = 100;

}  // namespace

// Angles are left unreduced: they go into sines and cosines or into differences such as L - M, and
// only the final longitude is normalized.
TOuterElements MeanElementsAt(double td) {
  const double t = td, t2 = t * t, t3 = t2 * t;
  TOuterElements el;
  el.Uranus.L = 244.19747 + 429.863546 * t + 0.000316 * t2 - 0.0000006 * t3;
  el.Uranus.A = 19.21814;
  el.Uranus.E = 0.0463444 - 0.00002658 * t + 0.000000077 * t2;
  el.Uranus.I = 0.772464 + 0.0006253 * t + 0.0000395 * t2;
  el.Uranus.Node = 73.477111 + 0.4986678 * t + 0.0013117 * t2;
  el.Uranus.M = 72.64878 + 428.37911 * t + 0.000079 * t2;
  el.Neptune.L = 84.457994 + 219.885914 * t + 0.0003205 * t2 - 0.0000006 * t3;
  el.Neptune.A = 30.10957;
  el.Neptune.E = 0.00899704 + 0.00000633 * t - 0.000000002 * t2;
  el.Neptune.I = 1.779242 - 0.0095436 * t - 0.0000091 * t2;
  el.Neptune.Node = 130.681389 + 1.098935 * t + 0.00024987 * t2 - 0.000004718 * t3;
  el.Neptune.M = 37.73063 + 218.46134 * t - 0.00007 * t2;
  return el;
}

TPerturbations UranusNeptunePerturbations(int planet, double td) {
  TPerturbations p;
  if (planet != 6 && planet != 7) return p;
  const double t = td;
  const double nu = t / 5.0 + 0.1;
  const double bigP = 237.47555 + 3034.9061 * t;
  const double q = 265.9165 + 1222.1139 * t;
  const double s = 243.51721 + 428.4677 * t;
  const double g = 83.76922 + 218.4901 * t;
  // h moves slowly, since the rates of 2g and s nearly cancel: 436.9802 - 428.4677 = 8.5125
  // degrees per century, a cycle of about 42 centuries. At t = 0 it is -75.97877.
  const double h = 2.0 * g - s;
  const double w = 2.0 * bigP - 6.0 * q + 3.0 * s;
  const TOuterElements el = MeanElementsAt(td);
  const double sh = SinDeg(h), ch = CosDeg(h), s2h = SinDeg(2.0 * h), c2h = CosDeg(2.0 * h);

  if (planet == 6) {
    // zeta and eta are measured from s here and from g in the Neptune branch, while theta is g - s
    // in both.
    const double zeta = s - bigP, eta = s - q, theta = g - s;
    const double e = el.Uranus.E;
    p.A = 0.001 * ((82.222 - 6.833 * nu) * ch + (864.319 - 1.583 * nu) * sh + 36.017 * s2h - 3.019 * c2h +
                   8.122 * SinDeg(w));
    // Dividing by the small eccentricity magnifies the correction: at e = 0.0463 the coefficient
    // 0.120303 grows to about 2.6 degrees. The unperturbed e is used, not e + De.
    p.DM = p.A - checked::Div((0.019472 - 0.000947 * nu) * ch + 0.120303 * sh + 0.006197 * s2h, e);
    p.De = 1e-7 * (20981.0 * ch + (163.0 * nu - 3349.0) * sh + 1311.0 * c2h);
    p.Da = -0.003825 * ch;
    p.Dl = 0.001 * ((-38.581 + 2.031 * nu - 1.91 * nu * nu) * CosDeg(s + eta) +
                    (10.122 - 0.988 * nu) * SinDeg(s + eta) +
                    (34.964 - 1.038 * nu + 0.868 * nu * nu) * CosDeg(2.0 * s + eta) + 5.594 * SinDeg(s + 3.0 * theta) -
                    14.808 * SinDeg(zeta) - 5.794 * SinDeg(eta) + 2.347 * CosDeg(eta) + 9.872 * SinDeg(theta) +
                    8.803 * SinDeg(2.0 * theta) - 4.308 * SinDeg(3.0 * theta));
    const double se = SinDeg(eta), ce = CosDeg(eta), ss = SinDeg(s), cs = CosDeg(s);
    p.Db = 1e-6 * ((458.0 * se - 642.0 * ce - 517.0 * CosDeg(4.0 * theta)) * ss -
                   (853.0 * ce + 347.0 * se + 517.0 * SinDeg(4.0 * eta)) * cs +
                   403.0 * (CosDeg(2.0 * theta) * SinDeg(2.0 * s) + SinDeg(2.0 * theta) * CosDeg(2.0 * s)));
    p.Dr = 1e-6 * (-25948.0 + 4985.0 * CosDeg(zeta) - 1230.0 * cs + 3354.0 * ce + 904.0 * CosDeg(2.0 * theta) +
                   894.0 * (CosDeg(theta) - CosDeg(3.0 * theta)) + (5795.0 * cs - 1165.0 * ss + 1388.0 * CosDeg(2.0 * s)) * se +
                   (1351.0 * cs + 5702.0 * ss + 1388.0 * SinDeg(2.0 * s)) * ce);
  } else {
    const double zeta = g - bigP, eta = g - q, theta = g - s;
    const double e = el.Neptune.E;
    p.A = (-0.056094 + 0.004658 * nu) * ch + (-0.589833 + 0.001089 * nu) * sh - 0.024286 * s2h;
    p.DM = p.A - 0.001 * checked::Div(24.039 * sh - 25.303 * ch + 6.206 * s2h - 5.992 * c2h, e);
    p.De = 1e-7 * (4262.0 * ch + 4389.0 * sh + 1129.0 * s2h + 1089.0 * c2h);
    p.Da = 1e-6 * (8189.0 * ch - 817.0 * sh + 781.0 * c2h);
    const double sg = SinDeg(g), cg = CosDeg(g), s2t = SinDeg(2.0 * theta), c2t = CosDeg(2.0 * theta);
    p.Dl = 0.001 * (-9.556 * SinDeg(zeta) - 5.178 * SinDeg(eta) + 2.572 * s2t - 2.972 * c2t * sg - 2.833 * s2t * cg);
    p.Db = 0.000336 * c2t * sg + 0.000364 * s2t * cg;
    p.Dr = 1e-6 * (-40596.0 + 4992.0 * CosDeg(zeta) + 2744.0 * CosDeg(eta) + 2044.0 * CosDeg(theta) + 1051.0 * c2t);
  }
  return p;
}

// Iterates E = m + e sin E from E = m, with RadToDeg bringing the sine term to degrees. For m = 90
// and e = 0.046 the values are 92.6356 and 92.6328, and the third step ends it. At the step limit
// the last value is returned without any sign that it did not settle.
double SolveKepler(double m, double e) {
  checked::Finite(m);
  checked::Finite(e);
  double ecc = m;
  for (int step = 0; step < KeplerStepLimit; ++step) {
    const double next = m + RadToDeg * e * SinDeg(ecc);
    if (std::fabs(ecc - next) <= 0.00001) return next;
    ecc = next;
  }
  return ecc;
}

double OuterPlanetFromElements(int planet, double td) { return OuterPlanetFromElements(planet, td, LastSun); }

double OuterPlanetFromElements(int planet, double td, const TLastSun& sun) {
  // The ternary below takes anything but 6 as Neptune, so other numbers have to leave here.
  if (planet != 6 && planet != 7) return NoValue;
  const TOuterElements all = MeanElementsAt(td);
  const TMeanElements& el = planet == 6 ? all.Uranus : all.Neptune;
  const TPerturbations p = UranusNeptunePerturbations(planet, td);

  // A, DM, Da and De correct the orbit and must be in place before Kepler's equation is solved;
  // Dl, Db and Dr correct the resulting coordinates and are added afterwards.
  const double l1 = el.L + p.A;
  const double m1 = el.M + p.DM;
  const double a1 = el.A + p.Da;
  const double e1 = el.E + p.De;
  const double ecc = SolveKepler(m1, e1);
  // True anomaly by the half-angle formula. The two-argument arctangent needs no division by
  // cos(E/2), which vanishes at E = 180, and whole turns in the unreduced ecc only add whole turns
  // to v.
  const double v = 2.0 * ArcTan2Deg(checked::Sqrt(checked::Div(1.0 + e1, 1.0 - e1)) * SinDeg(ecc / 2.0),
                                    CosDeg(ecc / 2.0));
  const double r = a1 * (1.0 - e1 * CosDeg(ecc)) + p.Dr;
  // l1 - m1 is the longitude of perihelion, so u is the angle from the ascending node along the
  // orbit.
  const double u = l1 + v - m1 - el.Node;
  const double l = ArcTan2Deg(SinDeg(u) * CosDeg(el.I), CosDeg(u)) + el.Node + p.Dl;
  // ArcSinSafe gives radians, unlike ArcTan2Deg, hence the factor.
  const double b = ArcSinSafe(SinDeg(u) * SinDeg(el.I)) * RadToDeg + p.Db;
  // n and d are the components across and along the Sun's direction; sun.Dist joins d because the
  // planet is seen from the Earth. With l equal to sun.Lon, n is 0 and the result is the Sun's
  // longitude.
  const double n = r * CosDeg(b) * SinDeg(l - sun.Lon);
  const double d = r * CosDeg(b) * CosDeg(l - sun.Lon) + sun.Dist;
  return NormalizeAngle(360, ArcTan2Deg(n, d) + sun.Lon);
}

}  // namespace astro
