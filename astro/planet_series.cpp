/*
 * Computes a planet's longitude, latitude and distance at t by summing periodic terms. Each planet
 * function prepares cosines and sines of multiples of its own mean anomaly, then takes the term
 * blocks in order, refilling the perturber's multiples before each block. Some add terms that the
 * tables do not hold, and the sums finally correct a mean position. Blocks and perturbers are
 * matched by index, and the perturber multiples and the running pair uv pass from one block to the
 * next, so neither order can be changed alone.
 */
#include "astro/planet_series.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/checked_math.h"

namespace astro {

namespace {

using series::AddThe;
using series::Frac;
using series::TCosSin;
using TMultiples = series::TSeriesMultiples;
using series::TSums;

// The same constant builds the anomaly and turns it back into revolutions in SeriesLongitude, so
// its rounding cancels there.
constexpr double TwoPi = 6.283185307;

// Mean anomaly in radians, 2 pi FRAC(a + b t).
struct TAnomaly {
  // Revolutions at t = 0.
  double A;
  // Revolutions per unit of t.
  double B;
  // Dropping whole turns first keeps the argument small. For Mercury at t = 1 the sum 415.6869721
  // leaves 0.6869721, or about 4.3164 radians.
  double At(double t) const { return TwoPi * Frac(A + B * t); }
};

// How a block prepares the multiples of its perturber's anomaly.
enum class TPreparation {
  Downward,     // 0, -1 and down to the lowest multiple
  FromPlusOne,  // +1, 0 and down to the lowest multiple
  DoubleOnly,   // only -2
  SingleOnly,   // only -1
};

struct TPerturber {
  TAnomaly Anomaly;
  // The most negative multiple to fill; DoubleOnly and SingleOnly do not read it.
  int Lowest;
  TPreparation Preparation;
};

// C[0] = 1, S[0] = 0, C[-1] = cos M, S[-1] = -sin M and the lower multiples by adding -M step by
// step (TMultiples::Downward with the cosine and sine of M given).
void Downward(TMultiples& multiples, double c, double s, int lowest) {
  multiples.Set(0, 1.0, 0.0);
  multiples.Set(-1, c, -s);
  // Each multiple is built from the one above it and from -1, so both entries have to be set
  // before the loop. With lowest = -1 the loop does not run.
  for (int k = -2; k >= lowest; --k)
    multiples.Set(k, AddThe(multiples.C(k + 1), multiples.S(k + 1), multiples.C(-1), multiples.S(-1)));
}

// Writes only the multiples its preparation names; other entries keep what the previous block left
// in them.
void Prepare(TMultiples& multiples, double m, const TPerturber& perturber) {
  if (perturber.Preparation == TPreparation::DoubleOnly) {
    multiples.Set(-2, std::cos(2.0 * m), -std::sin(2.0 * m));
    return;
  }
  const double c = std::cos(m), s = std::sin(m);
  switch (perturber.Preparation) {
    case TPreparation::FromPlusOne:
      // Downward starts at 0, so the +1 entry has to be set separately.
      multiples.Set(1, c, s);
      Downward(multiples, c, s, perturber.Lowest);
      break;
    case TPreparation::SingleOnly:
      multiples.Set(-1, c, -s);
      break;
    default:  // Downward
      Downward(multiples, c, s, perturber.Lowest);
      break;
  }
}

// The perturbation sums of the blocks, in table order, over one set of perturber multiples that
// carries from block to block.
template <std::size_t N, std::size_t B>
void AddBlocks(double t, const TMultiples& own, const std::array<TSeriesTerm, N>& terms,
               const std::array<TSeriesBlock, B>& blocks, const std::array<TPerturber, B>& perturbers,
               TMultiples& other, TSums& sums, TCosSin& uv) {
  for (std::size_t b = 0; b < B; ++b) {
    // The multiples must be refilled before AddTerms reads them for this block.
    Prepare(other, perturbers[b].Anomaly.At(t), perturbers[b]);
    series::AddTerms(series::BlockTerms(terms, blocks[b]), own, other, t, sums, uv);
  }
}

// Result of table 3: L from c0, the own anomaly, the secular terms c1, c2 and DL.
double SeriesLongitude(double c0, double mp, double c1, double c2, double t, double dl) {
  // Everything is summed in revolutions: c0 already is, the anomaly is divided by TwoPi, and the
  // arcseconds of c1, c2 and dl are divided by 1296000 = 360 * 3600. A dl of 3600 thus moves the
  // longitude by one degree.
  return 360.0 * Frac(c0 + mp / TwoPi + ((c1 + c2 * t) * t + dl) / 1296000.0);
}

// The phase a and rate b are in revolutions, as in TAnomaly, but whole turns are not removed.
double Sin2Pi(double a, double b, double t) { return std::sin(TwoPi * (a + b * t)); }

}  // namespace

TSeriesPosition MercurySeries(double t) {
  const double m1 = TAnomaly{0.4855407, 415.2014314}.At(t);
  TMultiples own;
  own.Upward(m1, 9, -1);
  static constexpr std::array<TPerturber, 4> perturbers = {{
      {{0.1394222, 162.5490444}, -5, TPreparation::Downward},    // Venus
      {{0.9937861, 99.9978139}, -4, TPreparation::Downward},     // Earth
      {{0.0558417, 8.4298417}, -3, TPreparation::Downward},      // Jupiter
      {{0.8823333, 3.3943333}, -2, TPreparation::DoubleOnly},    // Saturn
  }};
  TMultiples other;
  TSums sums;
  // The cosine and sine of a zero angle, set once per planet because the pair runs on through the
  // blocks.
  TCosSin uv{1.0, 0.0};
  AddBlocks(t, own, MercuryTerms, MercuryBlocks, perturbers, other, sums, uv);
  // DL and DB are in arcseconds, so corrections added by hand must be too.
  sums.DL += 2.8 + 3.2 * t;
  // DR counts in units of 1e-6 for Mercury, Venus and Mars, and of 1e-5 from Jupiter to Pluto.
  return {SeriesLongitude(0.2151379, m1, 5601.7, 1.1, t, sums.DL),
          (-2522.15 + (-30.18 + 0.04 * t) * t + sums.DB) / 3600.0, 0.3952829 + 0.0000016 * t + sums.DR * 1e-6};
}

TSeriesPosition VenusSeries(double t) {
  const double m2 = TAnomaly{0.1400197, 162.5494552}.At(t);
  TMultiples own;
  own.Upward(m2, 8, 0);
  // The constants of one perturber differ between functions: Jupiter starts at 0.0558417 in
  // MercurySeries and at 0.0567028 here, so sharing rows would change the results.
  static constexpr std::array<TPerturber, 5> perturbers = {{
      {{0.4861431, 415.2018375}, -2, TPreparation::Downward},    // Mercury
      {{0.9944153, 99.9982208}, -8, TPreparation::Downward},     // Earth
      {{0.0556297, 53.1674631}, -3, TPreparation::Downward},     // Mars
      {{0.0567028, 8.4305083}, -3, TPreparation::Downward},      // Jupiter
      {{0.8830539, 3.3947206}, -1, TPreparation::SingleOnly},    // Saturn
  }};
  TMultiples other;
  TSums sums;
  TCosSin uv{1.0, 0.0};
  AddBlocks(t, own, VenusTerms, VenusBlocks, perturbers, other, sums, uv);
  sums.DL += 2.74 * Sin2Pi(0.0764, 0.4174, t) + 0.27 * Sin2Pi(0.9201, 0.3307, t) + 1.9 + 1.8 * t;
  return {SeriesLongitude(0.3654783, m2, 5071.2, 1.1, t, sums.DL), (-67.70 + (0.04 + 0.01 * t) * t + sums.DB) / 3600.0,
          0.7233482 - 0.0000002 * t + sums.DR * 1e-6};
}

TSeriesPosition MarsSeries(double t) {
  const double m4 = TAnomaly{0.0538553, 53.1662736}.At(t);
  TMultiples own;
  own.Upward(m4, 16, -2);
  static constexpr std::array<TPerturber, 4> perturbers = {{
      {{0.1382208, 162.5482542}, -2, TPreparation::Downward},    // Venus
      {{0.9926208, 99.9970236}, -9, TPreparation::Downward},     // Earth
      {{0.0548944, 8.4290611}, -5, TPreparation::Downward},      // Jupiter
      {{0.8811167, 3.3935250}, -4, TPreparation::Downward},      // Saturn
  }};
  TMultiples other;
  TSums sums;
  TCosSin uv{1.0, 0.0};
  AddBlocks(t, own, MarsTerms, MarsBlocks, perturbers, other, sums, uv);
  // The first sine is slow and large, with a period of about 18 units of t; at t = 0 it alone adds
  // about 48.4 arcseconds.
  sums.DL += 52.49 * Sin2Pi(0.1868, 0.0549, t) + 0.61 * Sin2Pi(0.9220, 0.3307, t) +
             0.32 * Sin2Pi(0.4731, 2.1485, t) + 0.28 * Sin2Pi(0.9467, 0.1133, t) + 0.14 + 0.87 * t - 0.11 * t * t;
  return {SeriesLongitude(0.9334591, m4, 6615.5, 1.1, t, sums.DL),
          (596.32 + (-2.92 - 0.10 * t) * t + sums.DB) / 3600.0, 1.5303352 + 0.0000131 * t + sums.DR * 1e-6};
}

TSeriesPosition JupiterSeries(double t) {
  // Declared ahead of the anomalies because m6 and m7 are taken from these rows, which keeps them
  // identical to the ones used in the blocks.
  static constexpr std::array<TPerturber, 2> perturbers = {{
      {{0.8829867, 3.3947688}, -10, TPreparation::Downward},     // Saturn
      {{0.3969537, 1.1902586}, -2, TPreparation::Downward},      // Uranus
  }};
  const double m5 = TAnomaly{0.0565314, 8.4302963}.At(t);
  const double m6 = perturbers[0].Anomaly.At(t);
  const double m7 = perturbers[1].Anomaly.At(t);
  TMultiples own;
  own.Upward(m5, 5, -1);
  TMultiples other;
  TSums sums;
  TCosSin uv{1.0, 0.0};
  AddBlocks(t, own, JupiterTerms, JupiterBlocks, perturbers, other, sums, uv);

  // A block combines the own anomaly with the multiples of one perturber; this argument mixes
  // three anomalies, so its terms are summed by hand.
  const double phi = 2.0 * m5 - 6.0 * m6 + 3.0 * m7;
  TCosSin xy{std::cos(phi), std::sin(phi)};
  sums.DL += -0.8 * xy.C + 8.5 * xy.S;
  sums.DR += -0.1 * xy.C;
  // Adding the own anomaly gives the argument 3 m5 - 6 m6 + 3 m7 without another sine or cosine
  // call.
  xy = AddThe(xy.C, xy.S, own.C(1), own.S(1));
  sums.DL += 0.4 * xy.C + 0.5 * xy.S;
  sums.DR += -0.7 * xy.C + 0.5 * xy.S;
  sums.DB += -0.1 * xy.C;

  return {SeriesLongitude(0.038891, m5, 5025.2, 0.8, t, sums.DL), (227.3 - 0.3 * t + sums.DB) / 3600.0,
          5.208873 + 0.000041 * t + sums.DR * 1e-5};
}

TSeriesPosition SaturnSeries(double t) {
  static constexpr std::array<TPerturber, 3> perturbers = {{
      {{0.0565314, 8.4302963}, -6, TPreparation::FromPlusOne},   // Jupiter
      {{0.3969537, 1.1902586}, -5, TPreparation::Downward},      // Uranus
      {{0.7208473, 0.6068623}, -2, TPreparation::Downward},      // Neptune
  }};
  const double m6 = TAnomaly{0.8829867, 3.3947688}.At(t);
  const double m5 = perturbers[0].Anomaly.At(t);
  const double m7 = perturbers[1].Anomaly.At(t);
  TMultiples own;
  own.Upward(m6, 11, 0);
  TMultiples other;
  TSums sums;
  TCosSin uv{1.0, 0.0};
  AddBlocks(t, own, SaturnTerms, SaturnBlocks, perturbers, other, sums, uv);

  // A three-planet argument again, handled as in JupiterSeries but with two further steps.
  const double phi = -2.0 * m5 + 5.0 * m6 - 3.0 * m7;
  TCosSin xy{std::cos(phi), std::sin(phi)};
  sums.DL += -0.8 * xy.C - 0.1 * xy.S;
  sums.DR += -0.2 * xy.C + 1.8 * xy.S;
  sums.DB += 0.3 * xy.C + 0.5 * xy.S;
  // The argument is now -2 m5 + 6 m6 - 3 m7. Its coefficients change with t: at t = 1 the sine one
  // is 27.4 arcseconds instead of 27.8.
  xy = AddThe(xy.C, xy.S, own.C(1), own.S(1));
  sums.DL += (2.4 - 0.7 * t) * xy.C + (27.8 - 0.4 * t) * xy.S;
  sums.DR += 2.1 * xy.C - 0.2 * xy.S;
  // A second step raises the multiple of m6 to 7, so the order of these groups matters.
  xy = AddThe(xy.C, xy.S, own.C(1), own.S(1));
  sums.DL += 0.1 * xy.C + 1.6 * xy.S;
  sums.DR += -3.6 * xy.C + 0.3 * xy.S;
  sums.DB += -0.2 * xy.C + 0.6 * xy.S;

  return {SeriesLongitude(0.2561136, m6, 5018.6, 1.9, t, sums.DL), (175.1 - 10.2 * t + sums.DB) / 3600.0,
          9.557584 - 0.000186 * t + sums.DR * 1e-5};
}

TSeriesPosition UranusSeries(double t) {
  static constexpr std::array<TPerturber, 3> perturbers = {{
      {{0.0564472, 8.4302889}, -2, TPreparation::Downward},      // Jupiter
      {{0.8829611, 3.3947583}, -4, TPreparation::Downward},      // Saturn
      {{0.7216833, 0.6068528}, -8, TPreparation::Downward},      // Neptune
  }};
  const double m7 = TAnomaly{0.3967117, 1.1902849}.At(t);
  const double m5 = perturbers[0].Anomaly.At(t);
  const double m6 = perturbers[1].Anomaly.At(t);
  TMultiples own;
  own.Upward(m7, 7, -2);
  TMultiples other;
  TSums sums;
  TCosSin uv{1.0, 0.0};
  // There is one block more than there are perturbers, while AddBlocks demands equal counts, so
  // its loop is repeated here for the first three.
  static_assert(UranusBlocks.size() == perturbers.size() + 1);
  for (std::size_t b = 0; b < perturbers.size(); ++b) {
    Prepare(other, perturbers[b].Anomaly.At(t), perturbers[b]);
    series::AddTerms(series::BlockTerms(UranusTerms, UranusBlocks[b]), own, other, t, sums, uv);
  }

  // Jupiter and Saturn together: multiple j stands for 2 M5 + j M6, j = -4..-6.
  other.Set(-1, std::cos(m6), -std::sin(m6));
  // The chain starts at -4 directly, as no block term needs the entries between it and -1 for this
  // combined argument.
  other.Set(-4, std::cos(2.0 * m5 - 4.0 * m6), std::sin(2.0 * m5 - 4.0 * m6));
  // Each step subtracts M6 by way of entry -1, which held Neptune's anomaly until it was
  // overwritten above; j = -5 becomes 2 M5 - 5 M6.
  for (int j = -5; j >= -6; --j) other.Set(j, AddThe(other.C(j + 1), other.S(j + 1), other.C(-1), other.S(-1)));
  series::AddTerms(series::BlockTerms(UranusTerms, UranusBlocks[3]), own, other, t, sums, uv);

  return {SeriesLongitude(0.4734843, m7, 5082.3, 34.2, t, sums.DL),
          (-130.61 + (-0.54 + 0.04 * t) * t + sums.DB) / 3600.0,
          19.211991 + (-0.000333 - 0.000005 * t) * t + sums.DR * 1e-5};
}

TSeriesPosition NeptuneSeries(double t) {
  const double m8 = TAnomaly{0.7214906, 0.6068526}.At(t);
  TMultiples own;
  own.Upward(m8, 6, 0);
  static constexpr std::array<TPerturber, 3> perturbers = {{
      {{0.0563867, 8.4298907}, -2, TPreparation::Downward},      // Jupiter
      {{0.8825086, 3.3957748}, -2, TPreparation::Downward},      // Saturn
      {{0.3965358, 1.1902851}, -6, TPreparation::Downward},      // Uranus
  }};
  TMultiples other;
  TSums sums;
  TCosSin uv{1.0, 0.0};
  // Neptune's periodic terms come from the blocks alone, with nothing added by hand.
  AddBlocks(t, own, NeptuneTerms, NeptuneBlocks, perturbers, other, sums, uv);
  return {SeriesLongitude(0.1254046, m8, 4982.8, -21.3, t, sums.DL),
          (54.77 + (0.26 + 0.06 * t) * t + sums.DB) / 3600.0,
          30.072984 + (0.001234 + 0.000003 * t) * t + sums.DR * 1e-5};
}

TSeriesPosition PlutoSeries(double t) {
  static constexpr std::array<TPerturber, 2> perturbers = {{
      {{0.0565314, 8.4302963}, -2, TPreparation::FromPlusOne},   // Jupiter
      {{0.8829867, 3.3947688}, -2, TPreparation::FromPlusOne},   // Saturn
  }};
  const double m9 = TAnomaly{0.0385795, 0.4026667}.At(t);
  const double m5 = perturbers[0].Anomaly.At(t);
  const double m6 = perturbers[1].Anomaly.At(t);
  TMultiples own;
  own.Upward(m9, 6, 0);
  TMultiples other;
  TSums sums;
  TCosSin uv{1.0, 0.0};
  AddBlocks(t, own, PlutoTerms, PlutoBlocks, perturbers, other, sums, uv);

  // The difference of the two perturbers' anomalies is summed by hand, first alone and then with
  // m9 added.
  const double phi = m5 - m6;
  TCosSin xy{std::cos(phi), std::sin(phi)};
  sums.DL += -9.11 * xy.C + 0.12 * xy.S;
  sums.DR += -3.4 * xy.C - 3.3 * xy.S;
  sums.DB += 0.81 * xy.C + 0.78 * xy.S;
  xy = AddThe(xy.C, xy.S, own.C(1), own.S(1));
  sums.DL += 5.92 * xy.C + 0.25 * xy.S;
  sums.DR += 2.3 * xy.C - 3.8 * xy.S;
  sums.DB += -0.67 * xy.C - 0.51 * xy.S;

  // SeriesLongitude is not used because there is no secular term: the other planets carry about
  // 5000 to 6600 arcseconds per unit of t in c1, while this longitude refers to a fixed equinox
  // until the precession below.
  const double l = 360.0 * Frac(0.6232469 + m9 / TwoPi + sums.DL / 1296000.0);
  const double b = -3.909434 + sums.DB / 3600.0;
  const TEclipticPoint ofDate = PrecessB1950ToDate(l, b, t);
  return {ofDate.Lon, ofDate.Lat, 40.7247248 + sums.DR * 1e-5};
}

// Rotates the point by the small angle pi about the line at longitude bigPi, then adds the
// accumulated precession p. At t = -0.5 tau is 0, so pi and p vanish and the point comes back
// unchanged apart from the reduction of its longitude.
TEclipticPoint PrecessB1950ToDate(double lon, double lat, double t) {
  constexpr double Deg = 57.2957795;
  const double tau = t + 0.5;
  const double l = lon / Deg;
  const double b = lat / Deg;
  const double pi = 0.000228 * tau;
  const double bigPi = 3.044;
  // In radians: at t = 0, tau = 0.5 gives about 0.01219, or 0.698 degrees.
  const double p = (0.0243764 + 0.00000539 * tau) * tau;
  // a, bb and c are the rectangular components after the tilt, with longitude counted backwards
  // from bigPi; that is why the arctangent is subtracted below.
  const double a = std::cos(pi) * std::cos(b) * std::sin(bigPi - l) - std::sin(pi) * std::sin(b);
  const double bb = std::cos(b) * std::cos(bigPi - l);
  const double c = std::sin(pi) * std::cos(b) * std::sin(bigPi - l) + std::cos(pi) * std::sin(b);
  const double newLat = checked::ArcSin(c) * Deg;
  const double newLon = NormalizeAngle(360, (bigPi + p - checked::ArcTan2(a, bb)) * Deg);
  return {newLon, newLat};
}

}  // namespace astro
