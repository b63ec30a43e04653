#include "astro/apparent_positions.h"

#include <algorithm>
#include <cmath>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/mean_elements.h"
#include "astro/no_value.h"
#include "astro/planet_series.h"
#include "astro/settings.h"
#include "astro/sidereal_time.h"
#include "astro/time_scales.h"

namespace astro {

// SunVector writes the series fields and the distance, its two callers add Lon. Callers that must
// not depend on the latest Sun call can pass their own TLastSun to PlanetPosition.
TLastSun LastSun;

// Number 3 is the Earth, which is no chart body here, so bodies 2 and 3 map to 1 and 2 while 4 and
// above keep their number.
const std::array<uint8_t, 10> GeocentricPlanetNumber = {0, 0, 1, 2, 4, 5, 6, 7, 8, 9};

namespace {

constexpr double TwoPi = 6.283185307;
constexpr double MoonDistanceUnit = 4.26346e-5;  // AU per Earth radius

// Rates of a body's heliocentric (or the Sun's geocentric) longitude and latitude in 1e-4
// radian per day and of its distance in 1e-4 AU per day, for light time and aberration: the
// approximate velocities of GEOCEN (Montenbruck and Pfleger, Astronomy on the Personal Computer).
struct TRates {
  // SunRates and PlanetRates fill these fields by position, in the order longitude, distance,
  // latitude; reordering them would silently swap rates.
  double DL = 0.0;
  double DR = 0.0;
  double DB = 0.0;
};

// a and b are in turns and turns per century: the fraction of a turn times TwoPi is the anomaly in
// radians, which std::sin and std::cos expect.
double Anomaly(double a, double b, double t) { return TwoPi * series::Frac(a + b * t); }

TRates SunRates(double t) {
  const double m = Anomaly(0.9931266, 99.9973604, t);
  // The leading 172.00 is 0.0172 radian, or about 0.986 degrees, per day. The latitude rate is
  // taken as zero.
  return {172.00 + 5.75 * std::sin(m), 2.87 * std::cos(m), 0.0};
}

// Takes the numbers of GeocentricPlanetNumber, not chart object numbers, and t in centuries from
// J2000. A number without a case, 3 included, gets zero rates and hence a zero velocity.
TRates PlanetRates(int planet, double t) {
  switch (planet) {
    case 1: {
      // The multiples of M by adding M step by step, as the series do.
      const double m = Anomaly(0.4855407, 415.2014314, t);
      const double c1 = std::cos(m), s1 = std::sin(m);
      // AddThe works on cosine and sine pairs, so each further multiple costs a few products
      // instead of new trigonometric calls. The chain must run in order, as m3 needs m2 and m4
      // needs m3.
      const series::TCosSin m2 = series::AddThe(c1, s1, c1, s1);
      const series::TCosSin m3 = series::AddThe(m2.C, m2.S, c1, s1);
      const series::TCosSin m4 = series::AddThe(m3.C, m3.S, c1, s1);
      const double c2 = m2.C, c3 = m3.C, c4 = m4.C, s2 = m2.S, s3 = m3.S, s4 = m4.S;
      return {714.00 + 292.66 * c1 + 71.96 * c2 + 18.16 * c3 + 4.61 * c4 + 3.81 * s2 + 2.43 * s3 + 1.08 * s4,
              55.94 * s1 + 11.36 * s2 + 2.60 * s3,
              73.40 * c1 + 29.82 * c2 + 10.22 * c3 + 3.28 * c4 - 40.44 * s1 - 16.55 * s2 - 5.56 * s3 - 1.72 * s4};
    }
    case 2: {
      const double m = Anomaly(0.1400197, 162.5494552, t);
      return {280.00 + 3.79 * std::cos(m), 1.37 * std::sin(m), 9.54 * std::cos(m) - 13.57 * std::sin(m)};
    }
    case 4: {
      const double m = Anomaly(0.0538553, 53.1662736, t);
      const double c1 = std::cos(m), s1 = std::sin(m);
      // Just the cosine of twice the anomaly enters the Mars terms, so the sine is dropped.
      const double c2 = series::AddThe(c1, s1, c1, s1).C;
      return {91.50 + 17.07 * c1 + 2.03 * c2, 12.98 * s1 + 1.21 * c2, 0.83 * c1 + 2.80 * s1};
    }
    case 5: {
      const double m = Anomaly(0.0565314, 8.4302963, t);
      return {14.50 + 1.41 * std::cos(m), 3.66 * std::sin(m), 0.33 * std::sin(m)};
    }
    case 6: {
      const double m = Anomaly(0.8829867, 3.3947688, t);
      return {5.84 + 0.65 * std::cos(m), 3.09 * std::sin(m), 0.24 * std::cos(m)};
    }
    case 7: {
      const double m = Anomaly(0.3967117, 1.1902849, t);
      return {2.05 + 0.19 * std::cos(m), 1.86 * std::sin(m), -0.03 * std::sin(m)};
    }
    case 8: {
      const double m = Anomaly(0.7214906, 0.6068526, t);
      return {1.04 + 0.02 * std::cos(m), 0.27 * std::sin(m), 0.03 * std::sin(m)};
    }
    case 9: {
      const double m = Anomaly(0.0385795, 0.4026667, t);
      const double c1 = std::cos(m), s1 = std::sin(m);
      const series::TCosSin m2 = series::AddThe(c1, s1, c1, s1);
      const series::TCosSin m3 = series::AddThe(m2.C, m2.S, c1, s1);
      return {0.69 + 0.34 * c1 + 0.12 * m2.C + 0.05 * m3.C, 6.66 * s1 + 1.64 * m2.S,
              -0.08 * c1 - 0.17 * s1 - 0.09 * m2.S};
    }
    default:  // 0, the Sun at the heliocentric origin
      return {};
  }
}

// A value-initialised TMotion is a body resting at the origin. The Sun is passed to Combine that
// way as the body, so that the sum there is the Sun's own vector.
struct TMotion {
  TCartesian Position;
  TCartesian Velocity;  // 1e-4 AU per day
};

// The velocity is the time derivative of the position by the product rule, one term for each of
// the three rates. l and b are in degrees, but DL and DB must be in radians for the derivative to
// hold. With r = 1, b = 0 and DL = 172 the speed is 172, that is 0.0172 AU per day.
TMotion Rectangular(double l, double b, double r, const TRates& rates) {
  const double cl = CosDeg(l), sl = SinDeg(l), cb = CosDeg(b), sb = SinDeg(b);
  return {{r * cl * cb, r * sl * cb, r * sb},
          {rates.DR * cl * cb - rates.DL * r * sl * cb - rates.DB * r * cl * sb,
           rates.DR * sl * cb + rates.DL * r * cl * cb - rates.DB * r * sl * sb, rates.DR * sb + rates.DB * r * cb}};
}

// Distance, equatorial and ecliptic coordinates of date of a geocentric ecliptic vector at Td.
struct TOfDate {
  double Dist;
  double RA;
  double Decl;
  double Lon;
  double Lat;
};

// Rotates the direction about the equinox axis by the obliquity, given as its sine se and cosine
// ce. At RA 90 with a declination equal to the obliquity, the latitude comes out as 0 and the
// longitude as 90.
TEcliptic EclipticOfDate(double se, double ce, double ra, double decl) {
  const double sr = SinDeg(ra), cr = CosDeg(ra);
  const double sd = SinDeg(decl), cd = CosDeg(decl);
  const double lat = ArcSinSafe(sd * ce - cd * se * sr) * RadToDeg;
  const double lon = NormalizeDegrees(DirectionAngle(sr * cd * ce + sd * se, cr * cd) * RadToDeg);
  return {lon, lat};
}

// The ecliptic of date from a vector of the true equator of date: the rotation back by the true
// obliquity, which is EquatorialToEclipticOfDate of the vector's RA and Decl with their sines and
// cosines taken from the vector itself.
double LongitudeFromEquator(const TMomentFrame& frame, const TCartesian& v) {
  // Both arguments scale with the length of v, so the vector needs no normalising and its unit is
  // free: the Moon comes in Earth radii, the others in AU.
  return NormalizeDegrees(DirectionAngle(v.Y * frame.CosObliquity + v.Z * frame.SinObliquity, v.X) * RadToDeg);
}

TOfDate OfDateFromEquator(const TMomentFrame& frame, const TCartesian& v) {
  const TPolar polar = CartesianToPolar(v.X, v.Y, v.Z);
  // The quotient is the sine of the latitude. Rounding can carry it just past 1 or -1, hence the
  // clamp. v must not have zero length.
  const double lat =
      ArcSinSafe(std::clamp(checked::Div(v.Z * frame.CosObliquity - v.Y * frame.SinObliquity, polar.R), -1.0, 1.0)) *
      RadToDeg;
  return {polar.R, polar.Phi, polar.Theta, LongitudeFromEquator(frame, v), lat};
}

// v is taken by value, so the rotation leaves the caller's ecliptic vector unchanged.
TOfDate ConvertOfDate(const TMomentFrame& frame, TCartesian v) {
  RotateToTrueEquator(frame.Equator, v);
  return OfDateFromEquator(frame, v);
}

// The Moon's series vector at the frame's moment turned to the true equator of date (Earth radii).
TCartesian MoonEquatorVector(const TMomentFrame& frame) {
  // Td counts centuries from 1900 and the series from J2000, hence the shift by one. The same
  // shift stands at the other series, rate and rotation calls.
  const TSeriesPosition moon = MoonSeries(frame.Td - 1.0);
  const double lon = moon.L * DegToRad;
  const double lat = moon.B * DegToRad;
  const double cosLat = std::cos(lat);
  TCartesian v{moon.R * cosLat * std::cos(lon), moon.R * cosLat * std::sin(lon), moon.R * std::sin(lat)};
  RotateToTrueEquator(frame.Equator, v);
  return v;
}

// X, Y, Z of GeocentricCoordinates from the motions of the Sun and of the planet.
TGeocentricVectors Combine(const TMotion& sun, const TMotion& body, int mode) {
  // Heliocentric planet plus geocentric Sun gives the geocentric planet, as the Sun is the shared
  // point of both vectors.
  TCartesian g{body.Position.X + sun.Position.X, body.Position.Y + sun.Position.Y, body.Position.Z + sun.Position.Z};
  const double delta0 = std::sqrt(g.X * g.X + g.Y * g.Y + g.Z * g.Z);
  // Light time in days (0.00578 per AU) times the 1e-4 of the velocity unit, so fac * Velocity is
  // in AU. At 5 AU the light time is 0.0289 days. It rests on the geometric distance and is not
  // iterated.
  const double fac = 0.00578 * delta0 * 1e-4;
  if (mode == 1) {
    g.X -= fac * body.Velocity.X;
    g.Y -= fac * body.Velocity.Y;
    g.Z -= fac * body.Velocity.Z;
  } else if (mode == 2) {
    // The sum of the velocities is the planet's motion relative to the Earth, which brings in
    // aberration besides light time. For the Sun at 1 AU the shift is 0.00578 * 0.0172, about
    // 0.0000994 radian or 20.5 arcseconds.
    g.X -= fac * (body.Velocity.X + sun.Velocity.X);
    g.Y -= fac * (body.Velocity.Y + sun.Velocity.Y);
    g.Z -= fac * (body.Velocity.Z + sun.Velocity.Z);
  }
  // Delta0 stays the uncorrected distance; the length of the corrected vector has to be taken from
  // g.
  return {body.Position, sun.Position, g, delta0};
}

// Mode 1, light time alone, is not chosen here; it is open to direct callers of
// GeocentricCoordinates.
int CorrectionMode() { return ApparentPositions == 0 ? 0 : 2; }

TSeriesPosition BodySeries(int body, double t) {
  switch (body) {
    case ObjMercury: return MercurySeries(t);
    case ObjVenus: return VenusSeries(t);
    case ObjMars: return MarsSeries(t);
    case ObjJupiter: return JupiterSeries(t);
    case ObjSaturn: return SaturnSeries(t);
    case ObjUranus: return UranusSeries(t);
    case ObjNeptune: return NeptuneSeries(t);
    // Pluto also takes any unlisted body, so the range check in PlanetPosition has to come before
    // this call.
    default: return PlutoSeries(t);
  }
}

}  // namespace

TGeocentricVectors GeocentricCoordinates(int planet, int mode, double t, double lp, double bp, double rp, double ls,
                                         double bs, double rs) {
  const TMotion sun = Rectangular(ls, bs, rs, SunRates(t));
  const TRates rates = PlanetRates(planet, t);
  // For planet 0 the body rests at the origin, so lp, bp and rp have no influence.
  const TMotion body = planet == 0 ? TMotion{} : Rectangular(lp, bp, rp, rates);
  return Combine(sun, body, mode);
}

TEcliptic EquatorialToEclipticOfDate(double td, double ra, double decl) {
  const double eps = TrueObliquity(td);
  return EclipticOfDate(SinDeg(eps), CosDeg(eps), ra, decl);
}

double NodeFromMeanNode(double omega, double d, double f) {
  // The correction precedes the reduction because it can leave the range: omega = 0.5 with 2d - 2f
  // = 90 gives -1.1, reduced to 358.9.
  if (MeanNode == 0) omega -= 1.6 * SinDeg(2.0 * d - 2.0 * f);
  return NormalizeDegrees(omega);
}

double LunarNode(double td) {
  // Brown's mean node, mean elongation and argument of latitude from 1900 January 0.5 (Meeus,
  // Astronomical Formulae for Calculators).
  const double td2 = td * td, td3 = td2 * td;
  // These polynomials take td itself, in centuries from 1900, and not td - 1 as the series do. d
  // and f serve only the correction in NodeFromMeanNode.
  const double omega = 259.183275 - 1934.142 * td + 0.002078 * td2 + 0.0000022 * td3;
  const double d = 350.737486 + 445267.1142 * td - 0.001436 * td2 + 0.0000019 * td3;
  const double f = 11.250889 + 483202.0251 * td - 0.003211 * td2 - 0.0000003 * td3;
  return NodeFromMeanNode(omega, d, f);
}

// Brown's mean lunar perigee at 1900 January 0.5 (Meeus, Astronomical Formulae for Calculators)
// plus 180 degrees, with a linear motion only.
double MeanLunarApogee(double td) { return NormalizeDegrees(334.329555 + 4069.03503 * td + 180.0); }

TMomentFrame MomentFrame(double t) {
  const double td = ApplyDeltaT(t);
  const double eps = TrueObliquity(td);
  // The two time origins meet here: the rotation takes td - 1, the obliquity td. Sharing one frame
  // among the bodies of a moment avoids repeating this work.
  return {t, td, EquatorRotation(td - 1.0), SinDeg(eps), CosDeg(eps)};
}

TSunPosition SunPosition(double t) { return SunPosition(MomentFrame(t)); }

namespace {

// The Sun's geocentric vector of SunPosition at the frame's moment, ecliptic of date, with its
// series position; LastSun takes the series values.
TCartesian SunVector(const TMomentFrame& frame, TSeriesPosition& sun) {
  const double td = frame.Td;
  sun = SunSeries(td - 1.0);
  // LastSun keeps the geometric series values, not the corrected vector, because Combine applies
  // light time and aberration itself when a planet is added.
  LastSun.SeriesLon = sun.L;
  LastSun.SeriesLat = sun.B;
  LastSun.SeriesDist = sun.R;
  LastSun.Dist = sun.R;
  const TMotion motion = Rectangular(sun.L, sun.B, sun.R, SunRates(td - 1.0));
  return Combine(motion, TMotion{}, CorrectionMode()).Geocentric;
}

}  // namespace

TSunPosition SunPosition(const TMomentFrame& frame) {
  TSeriesPosition sun{};
  const TOfDate ofDate = ConvertOfDate(frame, SunVector(frame, sun));
  LastSun.Lon = ofDate.Lon;
  // The distance returned is the series value, so ApparentPositions affects the angles but not
  // Dist.
  return {sun.L, -sun.B, ofDate.Lon, ofDate.Lat, sun.R, ofDate.RA, ofDate.Decl};
}

double SunLongitude(const TMomentFrame& frame) {
  TSeriesPosition sun{};
  TCartesian v = SunVector(frame, sun);
  RotateToTrueEquator(frame.Equator, v);
  // Uses the same vector and formula as SunPosition, so LastSun ends up equal and can serve the
  // planets just as well.
  LastSun.Lon = LongitudeFromEquator(frame, v);
  return LastSun.Lon;
}

TMoonPosition MoonPosition(double t) { return MoonPosition(MomentFrame(t)); }

TMoonPosition MoonPosition(const TMomentFrame& frame) {
  const double td = frame.Td;
  const double node = LunarNode(td);
  const double apogee = MeanLunarApogee(td);
  const TOfDate moon = OfDateFromEquator(frame, MoonEquatorVector(frame));
  // Converts Earth radii to AU: 60 radii become about 0.00256. Node and apogee come straight from
  // their polynomials, without the frame's rotation.
  return {moon.Lon, moon.Lat, moon.Dist * MoonDistanceUnit, apogee, node, moon.RA, moon.Decl};
}

double MoonLongitude(const TMomentFrame& frame) { return LongitudeFromEquator(frame, MoonEquatorVector(frame)); }

TSunVectors SunVectors(const TMomentFrame& frame, const TLastSun& sun) {
  // The rates are taken at the frame's moment and the position from sun, so the two must belong to
  // the same moment. One result serves all planets of it.
  const TMotion motion = Rectangular(sun.SeriesLon, sun.SeriesLat, sun.SeriesDist, SunRates(frame.Td - 1.0));
  return {sun, motion.Position, motion.Velocity};
}

TPlanetPosition PlanetPosition(int body, double t) { return PlanetPosition(body, t, LastSun); }

TPlanetPosition PlanetPosition(int body, double t, const TLastSun& sun) {
  const TMomentFrame frame = MomentFrame(t);
  return PlanetPosition(body, frame, SunVectors(frame, sun));
}

TPlanetPosition PlanetPosition(int body, const TMomentFrame& frame, const TSunVectors& vectors) {
  // Also guards the index into GeocentricPlanetNumber below.
  if (body < ObjMercury || body > ObjPluto)
    return {NoValue, NoValue, NoValue, NoValue, NoValue, NoValue, NoValue, NoValue};
  const double td = frame.Td;
  const bool fromElements = (body == ObjUranus || body == ObjNeptune) && td < -3.0;
  // OuterPlanetFromElements counts Uranus as 6 and Neptune as 7, one less than the numbers
  // PlanetRates uses.
  const double elementLon = fromElements ? OuterPlanetFromElements(body == ObjUranus ? 6 : 7, td, vectors.Sun) : 0.0;

  const TSeriesPosition helio = BodySeries(body, td - 1.0);
  const TMotion planet = Rectangular(helio.L, helio.B, helio.R,
                                     PlanetRates(GeocentricPlanetNumber[static_cast<std::size_t>(body)], td - 1.0));
  const TGeocentricVectors v = Combine({vectors.Position, vectors.Velocity}, planet, CorrectionMode());
  const TOfDate ofDate = ConvertOfDate(frame, v.Geocentric);
  // The polar form of the heliocentric vector is the series position itself (L in [0, 360),
  // |B| < 90, R > 0), without the rounding of the round trip.
  return {helio.L, helio.B, helio.R, fromElements ? elementLon : ofDate.Lon, ofDate.Lat, ofDate.Dist, ofDate.RA,
          ofDate.Decl};
}

}  // namespace astro
