#include "astro/sun_moon_series.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "astro/checked_math.h"
#include "astro/settings.h"

namespace astro {
namespace series {

double Atn2(double y, double x) {
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  if (ax == 0.0 && ay == 0.0) return 0.0;
  double phi = ax > ay ? std::atan(ay / ax) * RadToDeg : 90.0 - std::atan(ax / ay) * RadToDeg;
  if (x < 0.0) phi = 180.0 - phi;
  if (y < 0.0) phi = -phi;
  return phi;
}

void AddTerms(std::span<const TSeriesTerm> terms, const TSeriesMultiples& own, const TSeriesMultiples& other,
              double t, TSums& sums, TCosSin& uv) {
  for (const TSeriesTerm& term : terms) {
    if (term.IT == 0) {
      uv = AddThe(own.C(term.I1), own.S(term.I1), other.C(term.I), other.S(term.I));
    } else {
      uv.C *= t;
      uv.S *= t;
    }
    sums.DL += term.DLC * uv.C + term.DLS * uv.S;
    sums.DR += term.DRC * uv.C + term.DRS * uv.S;
    sums.DB += term.DBC * uv.C + term.DBS * uv.S;
  }
}

}  // namespace series

using series::AddThe;
using series::Frac;
using series::TMultiples;
using series::TSeriesMultiples;

namespace {

// 2 pi as the solar series and the nutation write it, and as the lunar series writes it.
constexpr double TwoPi = 6.283185307;
constexpr double TwoPiMoon = 6.283185308;
// Arcseconds per radian in the lunar series and in the nutation.
constexpr double ArcMoon = 206264.81;
constexpr double ArcNutation = 206264.8062;

// Lowest multiple of each perturber of the solar series, in block order.
constexpr std::array<int, 4> SunPerturberLowest = {-6, -8, -4, -2};

// The solar terms of the lunar series as two steps of products: each distinct (P, Q, R) is
// multiplied out once per evaluation in the order the terms multiply it (P, then Q, then R), and
// each term multiplies its prefix by its S. The products are the ones of term by term.
constexpr std::size_t LunarTermCount = std::tuple_size_v<std::remove_cv_t<decltype(MoonSolarTerms)>>;

struct TLunarPrefix {
  int8_t P, Q, R;
};

struct TLunarProgram {
  std::array<TLunarPrefix, LunarTermCount> Prefixes{};  // the first Count are used
  std::size_t Count = 0;
  std::array<uint8_t, LunarTermCount> PrefixOf{};  // index into Prefixes of each term
};

TLunarProgram CompileLunarTerms() {
  TLunarProgram program;
  for (std::size_t k = 0; k < LunarTermCount; ++k) {
    const TLunarTerm& term = MoonSolarTerms[k];
    std::size_t i = 0;
    while (i < program.Count &&
           !(program.Prefixes[i].P == term.P && program.Prefixes[i].Q == term.Q && program.Prefixes[i].R == term.R))
      ++i;
    if (i == program.Count) program.Prefixes[program.Count++] = {term.P, term.Q, term.R};
    program.PrefixOf[k] = static_cast<uint8_t>(i);
  }
  return program;
}

const TLunarProgram& LunarProgram() {
  static const TLunarProgram program = CompileLunarTerms();
  return program;
}

}  // namespace

TSeriesPosition SunSeries(double t) {
  const std::array<double, 4> perturber = {
      TwoPi * Frac(0.1387306 + 162.5485917 * t),  // Venus M2
      TwoPi * Frac(0.0543250 + 53.1666028 * t),   // Mars M4
      TwoPi * Frac(0.0551750 + 8.4293972 * t),    // Jupiter M5
      TwoPi * Frac(0.8816500 + 3.3938722 * t),    // Saturn M6
  };
  const double m3 = TwoPi * Frac(0.9931266 + 99.9973604 * t);
  const double d = TwoPi * Frac(0.8274 + 1236.8531 * t);
  const double a = TwoPi * Frac(0.3749 + 1325.5524 * t);
  const double uu = TwoPi * Frac(0.2591 + 1342.2278 * t);

  TSeriesMultiples earth;
  earth.Upward(m3, 7, -1);

  series::TSums sums;
  series::TCosSin uv{1.0, 0.0};
  static_assert(SunBlocks.size() == SunPerturberLowest.size());
  TSeriesMultiples other;
  for (std::size_t b = 0; b < SunBlocks.size(); ++b) {
    other.Downward(perturber[b], SunPerturberLowest[b]);
    series::AddTerms(series::BlockTerms(SunTerms, SunBlocks[b]), earth, other, t, sums, uv);
  }

  // Perturbations by the Moon.
  // Sines and cosines of D -+ A and D -+ M3 from those of D, A and M3.
  const double sd = std::sin(d), cd = std::cos(d);
  const double sa = std::sin(a), ca = std::cos(a);
  const double s3 = earth.S(1), c3 = earth.C(1);
  sums.DL += 6.45 * sd - 0.42 * (sd * ca - cd * sa) + 0.18 * (sd * ca + cd * sa) + 0.17 * (sd * c3 - cd * s3) -
             0.06 * (sd * c3 + cd * s3);
  sums.DR += 30.76 * cd - 3.06 * (cd * ca + sd * sa) + 0.85 * (cd * ca - sd * sa) - 0.58 * (cd * c3 - sd * s3) +
             0.57 * (cd * c3 + sd * s3);
  sums.DB += 0.576 * std::sin(uu);

  // Long-period terms.
  sums.DL += 6.40 * std::sin(TwoPi * (0.6983 + 0.0561 * t)) + 1.87 * std::sin(TwoPi * (0.5764 + 0.4174 * t)) +
             0.27 * std::sin(TwoPi * (0.4189 + 0.3306 * t)) + 0.20 * std::sin(TwoPi * (0.3581 + 2.4814 * t));

  return {360.0 * Frac(0.7859453 + m3 / TwoPi + ((6191.2 + 1.1 * t) * t + sums.DL) / 1296000.0), sums.DB / 3600.0,
          1.0001398 - 0.0000007 * t + sums.DR * 1e-6};
}

TSeriesPosition MoonSeries(double t) {
  const auto sine = [](double phi) { return std::sin(TwoPiMoon * Frac(phi)); };

  // Long-periodic corrections, arcseconds.
  const double s1 = sine(0.19833 + 0.05611 * t);
  const double s2 = sine(0.27869 + 0.04508 * t);
  const double s3 = sine(0.16827 - 0.36903 * t);
  // The arguments of S4, S5 and S7 come back a quarter revolution on in DGAM: their sines there
  // follow from the sine and cosine here, turned by that quarter (the FRAC of the later argument
  // a quarter more or, past a whole turn, three quarters less).
  const double u4 = Frac(0.34734 - 5.37261 * t), u5 = Frac(0.10498 - 5.37899 * t), u7 = Frac(0.14943 - 5.37511 * t);
  const double c4 = std::cos(TwoPiMoon * u4), c5 = std::cos(TwoPiMoon * u5), c7 = std::cos(TwoPiMoon * u7);
  const double s4 = std::sin(TwoPiMoon * u4);
  const double s5 = std::sin(TwoPiMoon * u5);
  const double s6 = sine(0.42681 - 0.41855 * t);
  const double s7 = std::sin(TwoPiMoon * u7);
  const double dl0 = 0.84 * s1 + 0.31 * s2 + 14.27 * s3 + 7.26 * s4 + 0.28 * s5 + 0.24 * s6;
  const double dl = 2.94 * s1 + 0.31 * s2 + 14.27 * s3 + 9.34 * s4 + 1.12 * s5 + 0.83 * s6;
  const double dls = -6.40 * s1 - 1.89 * s6;
  const double df = 0.21 * s1 + 0.31 * s2 + 14.27 * s3 - 88.70 * s4 - 15.30 * s5 + 0.24 * s6 - 1.86 * s7;
  const double dd = dl0 - dls;
  const auto quarterOn = [](double later, double u, double sinU, double cosU) {
    const double turn = TwoPiMoon * (Frac(later) > u ? 0.25 : -0.75);
    return sinU * std::cos(turn) + cosU * std::sin(turn);
  };
  const double dgam = -3332e-9 * quarterOn(0.59734 - 5.37261 * t, u4, s4, c4) -
                      539e-9 * quarterOn(0.35498 - 5.37899 * t, u5, s5, c5) -
                      64e-9 * quarterOn(0.39943 - 5.37511 * t, u7, s7, c7);

  double dlam = 0.0;
  double ds = 0.0;
  double gam1c = 0.0;
  double sinpi = 3422.7;

  // Fundamental arguments, radians.
  const double t2 = t * t;
  const double l0 = TwoPiMoon * Frac(0.60643382 + 1336.85522467 * t - 0.00000313 * t2) + dl0 / ArcMoon;
  const double l = TwoPiMoon * Frac(0.37489701 + 1325.55240982 * t + 0.00002565 * t2) + dl / ArcMoon;
  const double ls = TwoPiMoon * Frac(0.99312619 + 99.99735956 * t - 0.00000044 * t2) + dls / ArcMoon;
  const double f = TwoPiMoon * Frac(0.25909118 + 1342.22782980 * t - 0.00000892 * t2) + df / ArcMoon;
  const double d = TwoPiMoon * Frac(0.82736186 + 1236.85308708 * t - 0.00000397 * t2) + dd / ArcMoon;

  // Multiples of L, LS, F and D.
  std::array<TMultiples<6>, 4> multiple;
  multiple[0].Upward(l, 4, -4, 1.000002208);
  multiple[1].Upward(ls, 3, -3, 0.997504612 - 0.002495388 * t);
  multiple[2].Upward(f, 4, -4, 1.000002708 + 139.978 * dgam);
  multiple[3].Upward(d, 6, -6, 1.0);

  // Cosine and sine of p L + q LS + r F + s D. A zero multiple contributes cos 0 = 1, sin 0 = 0,
  // which leaves the sum as it is: only the others are added.
  const auto term = [&multiple](int p, int q, int r, int s) {
    series::TCosSin xy{multiple[0].C(p), multiple[0].S(p)};
    if (q != 0) xy = AddThe(xy.C, xy.S, multiple[1].C(q), multiple[1].S(q));
    if (r != 0) xy = AddThe(xy.C, xy.S, multiple[2].C(r), multiple[2].S(r));
    if (s != 0) xy = AddThe(xy.C, xy.S, multiple[3].C(s), multiple[3].S(s));
    return xy;
  };

  const TLunarProgram& program = LunarProgram();
  std::array<series::TCosSin, LunarTermCount> prefix;
  for (std::size_t i = 0; i < program.Count; ++i) {
    const TLunarPrefix& pqr = program.Prefixes[i];
    prefix[i] = term(pqr.P, pqr.Q, pqr.R, 0);
  }
  for (std::size_t k = 0; k < LunarTermCount; ++k) {
    const TLunarTerm& solar = MoonSolarTerms[k];
    series::TCosSin xy = prefix[program.PrefixOf[k]];
    if (solar.S != 0) xy = AddThe(xy.C, xy.S, multiple[3].C(solar.S), multiple[3].S(solar.S));
    dlam += solar.CL * xy.S;
    ds += solar.CS * xy.S;
    gam1c += solar.CG * xy.C;
    sinpi += solar.CP * xy.C;
  }

  // N, an additive term of the latitude.
  const double n = -526.069 * term(0, 0, 1, -2).S - 3.352 * term(0, 0, 1, -4).S + 44.297 * term(1, 0, 1, -2).S -
                   6.000 * term(1, 0, 1, -4).S + 20.599 * term(-1, 0, 1, 0).S - 30.598 * term(-1, 0, 1, -2).S -
                   24.649 * term(-2, 0, 1, 0).S - 2.000 * term(-2, 0, 1, -2).S - 22.571 * term(0, 1, 1, -2).S +
                   10.985 * term(0, -1, 1, -2).S;

  // Planetary terms.
  dlam += 0.82 * sine(0.7736 - 62.5512 * t) + 0.31 * sine(0.0466 - 125.1025 * t) + 0.35 * sine(0.5785 - 25.1042 * t) +
          0.66 * sine(0.4591 + 1335.8075 * t) + 0.64 * sine(0.3130 - 91.5680 * t) +
          1.14 * sine(0.1480 + 1331.2898 * t) + 0.21 * sine(0.5918 + 1056.5859 * t) +
          0.44 * sine(0.5784 + 1322.8595 * t) + 0.24 * sine(0.2275 - 5.7374 * t) + 0.28 * sine(0.2965 + 2.6929 * t) +
          0.33 * sine(0.3132 + 6.3368 * t);

  const double longitude = 360.0 * Frac((l0 + dlam / ArcMoon) / TwoPiMoon);
  const double s = f + ds / ArcMoon;
  const double fac = 1.000002708 + 139.978 * dgam;
  const double sinS = std::sin(s);
  const double sin3S = sinS * (3.0 - 4.0 * sinS * sinS);
  const double latitude = (fac * (18519.7 + gam1c) * sinS - 6.24 * sin3S + n) / 3600.0;
  sinpi *= 0.999953253;
  return {longitude, latitude, checked::Div(ArcMoon, sinpi)};
}

TMoonEquatorialPosition MoonEquatorial(double t) { return MoonEquatorial(t, EquatorRotation(t)); }

TMoonEquatorialPosition MoonEquatorial(double t, const TEquatorRotation& rotation) {
  const TSeriesPosition moon = MoonSeries(t);
  const double lon = moon.L * DegToRad;
  const double lat = moon.B * DegToRad;
  const double cosLat = std::cos(lat);
  TCartesian v{moon.R * cosLat * std::cos(lon), moon.R * cosLat * std::sin(lon), moon.R * std::sin(lat)};
  RotateToTrueEquator(rotation, v);
  const TPolar polar = CartesianToPolar(v.X, v.Y, v.Z);
  return {polar.Phi, polar.Theta, polar.R};
}

TPolar CartesianToPolar(double x, double y, double z) {
  const double rho2 = x * x + y * y;
  double phi = series::Atn2(y, x);
  if (phi < 0.0) phi += 360.0;
  return {std::sqrt(rho2 + z * z), series::Atn2(z, std::sqrt(rho2)), phi};
}

namespace {

struct TNutation {
  double C;     // DPSI cos EPS
  double S;     // DPSI sin EPS
  double Deps;  // DEPS
};

TNutation Nutation(double t) {
  const double ls = TwoPi * Frac(0.993133 + 99.997306 * t);
  const double d = TwoPi * Frac(0.827362 + 1236.853087 * t);
  const double f = TwoPi * Frac(0.259089 + 1342.227826 * t);
  const double n = TwoPi * Frac(0.347346 - 5.372447 * t);
  const double eps = 0.4090928 - 2.2696e-4 * t;
  // sin 2N and cos 2N from sin N and cos N.
  const double sinN = std::sin(n), cosN = std::cos(n);
  const double sin2N = 2.0 * sinN * cosN, cos2N = (cosN - sinN) * (cosN + sinN);
  const double dpsi = (-17.200 * sinN - 1.319 * std::sin(2.0 * (f - d + n)) - 0.227 * std::sin(2.0 * (f + n)) +
                       0.206 * sin2N + 0.143 * std::sin(ls)) /
                      ArcNutation;
  const double deps = (9.203 * cosN + 0.574 * std::cos(2.0 * (f - d + n)) + 0.098 * std::cos(2.0 * (f + n)) -
                       0.090 * cos2N) /
                      ArcNutation;
  return {dpsi * std::cos(eps), dpsi * std::sin(eps), deps};
}

void RotateMeanEquator(double c, double s, TCartesian& v) {
  const double y = v.Y;
  const double z = v.Z;
  v.Y = y * c - z * s;
  v.Z = y * s + z * c;
}

void ApplyNutation(const TNutation& nutation, TCartesian& v) {
  const TCartesian old = v;
  v.X = old.X - (nutation.C * old.Y + nutation.S * old.Z);
  v.Y = old.Y + (nutation.C * old.X - nutation.Deps * old.Z);
  v.Z = old.Z + (nutation.S * old.X + nutation.Deps * old.Y);
}

double MeanObliquity(double t) {
  return (23.43929111 - (46.8150 * t + 0.00059 * t * t - 0.001813 * t * t * t) / 3600.0) * DegToRad;
}

}  // namespace

void EclipticToEquatorialJ2000(double t, TCartesian& v) {
  const double eps = MeanObliquity(t);
  RotateMeanEquator(std::cos(eps), std::sin(eps), v);
}

void NutationEquatorial(double t, TCartesian& v) { ApplyNutation(Nutation(t), v); }

TEquatorRotation EquatorRotation(double t) {
  const double eps = MeanObliquity(t);
  const TNutation nutation = Nutation(t);
  return {std::cos(eps), std::sin(eps), nutation.C, nutation.S, nutation.Deps};
}

void RotateToTrueEquator(const TEquatorRotation& rotation, TCartesian& v) {
  RotateMeanEquator(rotation.CosEps, rotation.SinEps, v);
  ApplyNutation({rotation.NutC, rotation.NutS, rotation.NutDeps}, v);
}

}  // namespace astro
