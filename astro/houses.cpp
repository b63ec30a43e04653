#include "astro/houses.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "astro/angles.h"
#include "astro/coordinates.h"
#include "astro/no_value.h"
#include "astro/settings.h"
#include "astro/sidereal_time.h"
#include "astro/time_scales.h"

namespace astro {
namespace {

// Steps of the Placidus scan before it gives up; a scan that finds its root takes well under 100.
constexpr int kPlacidusStepLimit = 100000;

double Reduce(double x) { return NormalizeDegrees(x); }

// The sines and cosines of one Topocentric computation (radians), shared by its six cusps.
struct TTopocentricAngles {
  double Ramc, SinRamc, CosRamc;
  double SinEps, CosEps;
  double TanPhi, SinPhi, CosPhi;
};

TTopocentricAngles TopocentricAngles(double ramc, double eps, double phi) {
  return {ramc, std::sin(ramc), std::cos(ramc), std::sin(eps), std::cos(eps), std::tan(phi), std::sin(phi),
          std::cos(phi)};
}

double TopocentricCuspAt(int k, const TTopocentricAngles& a) {
  const double t = a.TanPhi * (1.0 - (k - 1) / 3.0);
  const double s = std::sqrt(t * t + 1.0);
  const double turn = (k - 1) * std::numbers::pi / 6.0;
  // Pole of the house circle and pole of the ecliptic; their cross product runs along both.
  const double nx = std::sin(turn) / s, ny = -std::cos(turn) / s, nz = t / s;
  const double wx = -a.SinEps * a.CosRamc, wy = a.SinEps * a.SinRamc, wz = a.CosEps;
  double dx = wy * nz - wz * ny;
  double dy = wz * nx - wx * nz;
  double dz = wx * ny - wy * nx;
  const bool reverse = k == 1 ? dx < 0.0 : (-dy * a.CosPhi + dz * a.SinPhi) > 0.0;
  if (reverse) {
    dx = -dx;
    dy = -dy;
    dz = -dz;
  }
  const double y = dx * a.CosRamc * a.CosEps - dy * a.SinRamc * a.CosEps + dz * a.SinEps;
  const double x = -dx * a.SinRamc - dy * a.CosRamc;
  double cusp = DirectionAngle(y, x);
  // Near the polar circle the orientation test above can pick the opposite intersection; keep
  // the one that rises with oblique ascension ramc + 30 (k - 1) + 90 under the house pole.
  const double h = a.Ramc + ((k - 1) * 30.0 + 90.0) * DegToRad;
  const double rising = DirectionAngle(std::sin(h), std::cos(h) * a.CosEps - t * a.SinEps);
  constexpr double pi = std::numbers::pi;
  if (std::cos(cusp - rising) < 0.0) cusp = cusp < pi ? cusp + pi : cusp - pi;
  return cusp < 2.0 * pi ? cusp : cusp - 2.0 * pi;
}

// The sidereal angle, obliquity and latitude of one house computation, in degrees.
struct HouseFrame {
  double ramc;
  double eps;
  double phi;

  // The ecliptic longitude rising with oblique ascension h under the pole of tangent q.
  double L(double h, double q) const {
    return ArcTan2Deg(SinDeg(h), CosDeg(h) * CosDeg(eps) - q * SinDeg(eps));
  }
  // The East point of sidereal angle r: the ecliptic longitude of right ascension r + 90.
  double EastPoint(double r) const { return ArcTan2Deg(CosDeg(r), -SinDeg(r) * CosDeg(eps)); }
  double Ascendant() const { return L(ramc + 90.0, TanPhi()); }
  double Midheaven() const { return L(ramc, 0.0); }
  double TanPhi() const { return SinDeg(phi) / CosDeg(phi); }
};

// a_k = 30 k + 60: the equator or prime-vertical offset of cusp k from the meridian.
double Offset(int k) { return 30.0 * k + 60.0; }

double& Cusp(THouseCusps& cusps, int k) { return cusps[static_cast<std::size_t>(k - 1)]; }

// Cusp 1 at `first`, the others in steps of 30 degrees, not reduced.
void StepsFrom(THouseCusps& cusps, double first) {
  for (int k = 1; k <= 12; ++k) Cusp(cusps, k) = first + 30.0 * (k - 1);
}

void Topocentric(const HouseFrame& f, THouseCusps& cusps) {
  const TTopocentricAngles angles = TopocentricAngles(f.ramc * DegToRad, f.eps * DegToRad, f.phi * DegToRad);
  for (int k = 1; k <= 6; ++k) {
    const double c = TopocentricCuspAt(k, angles);
    Cusp(cusps, k) = c * RadToDeg;
    Cusp(cusps, k + 6) = Cusp(cusps, k) + 180.0;
  }
}

void Placidus(const HouseFrame& f, THouseCusps& cusps) {
  const double k = (SinDeg(f.phi) * SinDeg(f.eps)) / (CosDeg(f.phi) * CosDeg(f.eps));
  for (int n = 7; n <= 12; ++n) {
    const double frac = (n - 10) / 3.0;
    const double x = PlacidusSemiArc(k, frac, f.ramc, 0.0);
    if (x == NoValue && frac != 0.0) {
      Cusp(cusps, n) = NoValue;
      continue;
    }
    const double h = frac == 0.0 ? f.ramc : f.ramc + frac * x;
    Cusp(cusps, n) = ArcTan2Deg(SinDeg(h), CosDeg(h) * CosDeg(f.eps));
  }
  for (int n = 1; n <= 6; ++n)
    Cusp(cusps, n) = Cusp(cusps, n + 6) == NoValue ? NoValue : Cusp(cusps, n + 6) + 180.0;
}

void Regiomontanus(const HouseFrame& f, THouseCusps& cusps) {
  const double tanPhi = f.TanPhi();
  for (int k = 1; k <= 12; ++k) {
    const double a = Offset(k);
    Cusp(cusps, k) = f.L(f.ramc + a, tanPhi * SinDeg(a));
  }
}

void Campanus(const HouseFrame& f, THouseCusps& cusps) {
  const double tanPhi = f.TanPhi();
  for (int k = 1; k <= 12; ++k) {
    const double a = Offset(k);
    const double equator = ArcTan2Deg(SinDeg(a) * CosDeg(f.phi), CosDeg(a));
    Cusp(cusps, k) = f.L(f.ramc + equator, tanPhi * SinDeg(equator));
  }
}

void Koch(const HouseFrame& f, THouseCusps& cusps) {
  const double tanPhi = f.TanPhi();
  // Ascensional difference of the midheaven.
  const double d = ArcSinSafe(SinDeg(f.ramc) * tanPhi * (SinDeg(f.eps) / CosDeg(f.eps))) * RadToDeg;
  for (int k = 1; k <= 12; ++k) {
    const double b = Reduce(Offset(k));
    const bool east = b >= 0.0 && b < 180.0;
    const double g = east ? b / 90.0 - 1.0 : b / 90.0 - 3.0;
    Cusp(cusps, k) = f.L(f.ramc + b + g * d, east ? tanPhi : -tanPhi);
  }
}

void Morinus(const HouseFrame& f, THouseCusps& cusps) {
  for (int k = 1; k <= 12; ++k) {
    const double h = f.ramc + Offset(k);
    Cusp(cusps, k) = ArcTan2Deg(SinDeg(h) * CosDeg(f.eps), CosDeg(h));
  }
}

void WholeSign(const HouseFrame& f, THouseCusps& cusps) {
  StepsFrom(cusps, 30.0 * std::trunc(f.Ascendant() / 30.0));
}

// The systems that depend on the frame alone: 0..5, 10 and 11. False for any other system.
bool FrameCusps(int system, const HouseFrame& f, THouseCusps& cusps) {
  switch (system) {
    case 0: Topocentric(f, cusps); return true;
    case 1: Placidus(f, cusps); return true;
    case 2: Regiomontanus(f, cusps); return true;
    case 3: Campanus(f, cusps); return true;
    case 4: Koch(f, cusps); return true;
    case 5: StepsFrom(cusps, f.Ascendant()); return true;
    case 10: Morinus(f, cusps); return true;
    case 11: WholeSign(f, cusps); return true;
    default: return false;
  }
}

// Equal houses with cusp 10 at the midheaven mc, reduced.
void EqualFromMidheaven(double mc, THouseCusps& cusps) {
  for (int k = 1; k <= 12; ++k) Cusp(cusps, k) = Reduce(mc + 30.0 * (k - 10));
}

}  // namespace

double EclipticToRightAscension(double lon, double eps) {
  return Reduce(ArcTan2Deg(SinDeg(lon) * CosDeg(eps), CosDeg(lon)));
}

double PlacidusSemiArc(double k, double f, double ramc, double start) {
  double x = start;
  double step = 10.0;
  double e = 1.0;
  const auto g = [&](double at) { return k * SinDeg(ramc + f * at) + CosDeg(at); };
  double g1 = g(x);  // g at x, carried from step to step
  for (int steps = 0; e > 0.0 || step > 0.0005; ++steps) {
    if (steps == kPlacidusStepLimit) return NoValue;
    const double g2 = g(x + step);
    e = g1 * g2;
    if (e < 0.0) {
      step /= 2.0;
    } else {
      x += step;
      g1 = g2;
    }
  }
  return x;
}

double TopocentricCusp(int k, double ramc, double eps, double phi) {
  return TopocentricCuspAt(k, TopocentricAngles(ramc, eps, phi));
}

THouseCusps ComputeHouseCusps(const TChartData& chart, double t, double longitude, double latitude) {
  int system = HouseSystem;
  if (std::fabs(chart.Birth.Latitude) > PolarLatitudeLimit && !(system >= 5 && system <= 11) &&
      (PolarPolicy == 0 || PolarPolicy == 1))
    system = 9;

  THouseCusps cusps = NoValues<12>();
  const HouseFrame f{15.0 * LocalSiderealTime(t, 0.0) + longitude, TrueObliquity(t), latitude};
  if (FrameCusps(system, f, cusps)) return cusps;
  switch (system) {
    case 6:
      EqualFromMidheaven(f.Midheaven(), cusps);
      break;
    case 7:
      StepsFrom(cusps, chart.Lon[ObjSun]);
      break;
    case 8: {
      const double r0 = 15.0 * LocalSiderealTime(BirthUT(chart.Birth), BirthLongitude(chart.Birth));
      const double ep = f.EastPoint(r0);
      for (int k = 1; k <= 12; ++k) Cusp(cusps, k) = Reduce(ep + 30.0 * (k - 1));
      break;
    }
    case 9: {
      const double tb = BirthUT(chart.Birth);
      const double lb = BirthLongitude(chart.Birth);
      for (int k = 1; k <= 12; ++k) {
        const double tk = tb + (k - 1) * OneDay * (1.0 - 1.0 / TropicalYear) / 12.0;
        Cusp(cusps, k) = Reduce(f.EastPoint(15.0 * LocalSiderealTime(tk, lb)));
      }
      break;
    }
    default:
      break;
  }
  return cusps;
}

THouseCusps HouseCuspsFromMC(double mc, double sunLongitude, double t, double /*longitude*/,
                             double latitude) {
  const double eps = TrueObliquity(t);
  const HouseFrame f{EclipticToRightAscension(mc, eps), eps, latitude};
  THouseCusps cusps = NoValues<12>();
  if (!FrameCusps(HouseSystem, f, cusps)) {
    switch (HouseSystem) {
      case 6: EqualFromMidheaven(mc, cusps); break;
      case 7: StepsFrom(cusps, sunLongitude); break;
      case 8: {
        const double ep = f.EastPoint(f.ramc);
        for (int k = 1; k <= 12; ++k) Cusp(cusps, k) = ep + 30.0 * (k - 1);
        break;
      }
      case 9: cusps.fill(f.EastPoint(f.ramc)); break;
      default: break;
    }
  }
  for (double& c : cusps)
    if (c != NoValue) c = Reduce(c);
  return cusps;
}

}  // namespace astro
