#include "astro/lunations.h"

#include <cmath>
#include <numbers>

#include "astro/angles.h"
#include "astro/apparent_positions.h"
#include "astro/calculation_lock.h"
#include "astro/checked_math.h"
#include "astro/coordinates.h"
#include "astro/no_value.h"
#include "astro/settings.h"
#include "astro/sidereal_time.h"
#include "astro/time_scales.h"

namespace astro {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kHour = OneDay / 24.0;
constexpr double kTwoHours = 2.2815423225e-06;  // centuries
constexpr double kSunRadiusKm = 696000.0;
constexpr double kMoonRadiusKm = 1738.0;
constexpr double kAuKm = 149597870.0;
constexpr double kEclipseWindowHours = 1.45;  // local search, either side of the new moon
constexpr double kFarFromSun = 2.5;           // degrees: the global search gives up beyond it

double Reduce(double x) { return NormalizeDegrees(x); }

// Moon - Sun in (-180, 180] at moment x.
double Elongation(double x) {
  const TMomentFrame frame = MomentFrame(x);
  const double sun = SunLongitude(frame);
  return SignedArc(sun, MoonLongitude(frame));
}

// Zero of the elongation by linear interpolation between x - h and x + h.
double ZeroBetween(double x, double h) {
  const double e1 = Elongation(x - h);
  const double e2 = Elongation(x + h);
  return static_cast<double>(Interpolate(x - h, x + h, e1, e2, 0.0L));
}

// The Sun and the Moon at one moment: longitude, latitude and distance (AU).
struct TSunAndMoon {
  double SunLon, SunLat, SunDist;
  double MoonLon, MoonLat, MoonDist;
};

TSunAndMoon SunAndMoonAt(double x) {
  const TMomentFrame frame = MomentFrame(x);
  const TSunPosition sun = SunPosition(frame);
  const TMoonPosition moon = MoonPosition(frame);
  return {sun.Lon, sun.Lat, sun.Dist, moon.Lon, moon.Lat, moon.Dist};
}

// The discs of the Sun and of the Moon seen from one place.
struct TDiscs {
  double Separation;  // degrees between their centres
  bool Overlap;
  double Percent;  // covered part of the Sun's disc when they overlap
};

TDiscs DiscsSeenFrom(const TSunAndMoon& p, double x, double latitude, double longitude) {
  const double rs = kSunRadiusKm * RadToDeg / (p.SunDist * kAuKm);
  const double rm = kMoonRadiusKm * RadToDeg / (p.MoonDist * kAuKm);
  const TEcliptic topo = TopocentricEcliptic(p.MoonLon, p.MoonLat, latitude, longitude, x, p.MoonDist);
  const double q = CosDeg(topo.Lon - p.SunLon) * CosDeg(topo.Lat - p.SunLat);
  const double s = ArcTan2Deg(checked::Sqrt(1.0 - q * q), std::fabs(q));
  TDiscs discs{s, rs + rm > s, 0.0};
  if (discs.Overlap) {
    // The lens of two discs of the Sun's radius at distance s, over the Sun's disc.
    const double rs2 = rs * rs;
    const double half = s / 2.0;
    const double root = std::sqrt(std::fabs(rs2 - half * half));
    const double theta = DirectionAngle(root, half);
    discs.Percent = 200.0 * (rs2 * theta - half * root) / (kPi * rs2);
  }
  return discs;
}

bool Covers(const TDiscs& discs) { return discs.Overlap && discs.Percent >= EclipseMinPercent; }

bool VisibleAtPlace(double t, double latitude, double longitude, int nT) {
  for (int d = -nT; d <= nT; ++d) {
    const double x = t + kEclipseWindowHours * kHour * d / nT;
    const TSunAndMoon p = SunAndMoonAt(x);
    const TDiscs discs = DiscsSeenFrom(p, x, latitude, longitude);
    if (!discs.Overlap) continue;
    const bool sunUp = SignedArc(AscendantAt(x, latitude, longitude), p.SunLon) <= 0.0;
    if (sunUp && Covers(discs)) return true;
  }
  return false;
}

bool VisibleAnywhere(double t, int nLon, int nLat) {
  const TSunAndMoon p = SunAndMoonAt(t);
  for (int c = 0; c <= nLon; ++c) {
    const double longitude = 180.0 * c / (nLon + 1);
    for (int i = 0; i <= nLat; ++i) {
      const double latitude = -90.0 + 180.0 * i / (nLat + 1);
      const TDiscs discs = DiscsSeenFrom(p, t, latitude, longitude);
      if (Covers(discs)) return true;
      if (discs.Separation > kFarFromSun) return false;
    }
  }
  return false;
}

}  // namespace

double NewMoonEstimate(int32_t k, double t) {
  const double c = t / (OneDay * 365.2558) * 12.3685;
  const int32_t k0 = c < 0.0 ? checked::Trunc(c - 1.0) : checked::Trunc(c);
  const double n = static_cast<double>(static_cast<int64_t>(k0) + 1 + k);
  const double tau = n / 1236.85;
  const double tau2 = tau * tau, tau3 = tau2 * tau;
  const double m = 359.2242 + 29.10535608 * n - 0.0000333 * tau2 - 0.00000347 * tau3;
  const double mm = 306.0253 + 385.81691806 * n + 0.0107306 * tau2 + 0.00001236 * tau3;
  const double f = 21.2964 + 390.67050646 * n - 0.0016528 * tau2 - 0.00000239 * tau3;
  // The sines of the multiples and sums of M, M' and F from one sine and cosine of each.
  const double sm = SinDeg(m), cm = CosDeg(m);
  const double smm = SinDeg(mm), cmm = CosDeg(mm);
  const double sf = SinDeg(f), cf = CosDeg(f);
  const double s2mm = 2.0 * smm * cmm, c2mm = cmm * cmm - smm * smm;
  const double s2f = 2.0 * sf * cf, c2f = cf * cf - sf * sf;
  const double jd = 2415020.75933 + 29.53058868 * n + 0.0001178 * tau2 - 0.000000155 * tau3 +
                    0.00033 * SinDeg(166.56 + 132.87 * tau - 0.009173 * tau2) + (0.1734 - 0.000393 * tau) * sm +
                    0.0021 * (2.0 * sm * cm) - 0.4068 * smm + 0.0161 * s2mm - 0.0004 * (s2mm * cmm + c2mm * smm) +
                    0.0104 * s2f - 0.0051 * (sm * cmm + cm * smm) - 0.0074 * (sm * cmm - cm * smm) +
                    0.0004 * (s2f * cm + c2f * sm) - 0.0004 * (s2f * cm - c2f * sm) -
                    0.0006 * (s2f * cmm + c2f * smm) + 0.0010 * (s2f * cmm - c2f * smm) +
                    0.0005 * (sm * c2mm + cm * s2mm);
  return (jd - 2415020.0) / 36525.0;
}

double RefineNewMoon(double t) {
  const double t1 = ZeroBetween(t, kHour);
  return ZeroBetween(t1, kHour / 5.0);
}

TNewMoon PrenatalNewMoon(double t) {
  RequireCalculationLock("PrenatalNewMoon");
  // The new moons n(-2) .. n(1) around t. A refined new moon lies within minutes of its estimate
  // plus Delta-T (the estimate is in dynamical time, the positions' moments in universal time),
  // so one whose estimate lies farther from t than a day plus Delta-T is neither within two hours
  // of t nor on the other side of t from its estimate: only the new moons that can decide the
  // choice, and the one chosen, are refined.
  double estimate[4];
  double moon[4];
  bool refined[4] = {false, false, false, false};
  for (int j = 0; j < 4; ++j) estimate[j] = NewMoonEstimate(j - 2, t);
  const double margin = OneDay + std::fabs(ApplyDeltaT(t) - t);
  auto near = [&](int j) { return std::fabs(estimate[j] - t) <= margin; };
  auto refine = [&](int j) {
    if (!refined[j]) {
      moon[j] = RefineNewMoon(estimate[j]);
      refined[j] = true;
    }
    return moon[j];
  };
  // n(j), or its estimate where that compares with t the same way.
  auto compared = [&](int j) { return near(j) ? refine(j) : estimate[j]; };

  double chosen = t;
  bool found = false;
  for (int j = 0; j < 4 && !found; ++j)
    if (near(j) && std::fabs(refine(j) - t) <= kTwoHours) {
      chosen = moon[j];
      found = true;
    }
  for (int j = 0; j < 3 && !found; ++j)
    if (compared(j) <= t && t < compared(j + 1)) {
      chosen = refine(j);
      found = true;
    }
  return {MoonLongitude(MomentFrame(chosen)), chosen};
}

double AscendantAt(double t, double latitude, double longitude) {
  // The same sidereal time as LocalSiderealTime: the hour of the day plus the sidereal excess.
  const double ramc = 15.0 * LocalSiderealTime(t, longitude);
  const double eps = TrueObliquity(t);
  const double x = -SinDeg(ramc) * CosDeg(eps) - checked::Tan(latitude * DegToRad) * SinDeg(eps);
  return Reduce(ArcTan2Deg(CosDeg(ramc), x));
}

bool SolarEclipseVisible(double t, double latitude, double longitude) {
  const bool fine = EclipseMinPercent >= 95;
  const int nT = fine ? 18 : 9;
  const int nLon = fine ? 120 : 60;
  const int nLat = fine ? 140 : 70;
  switch (EclipseMode) {
    case 0:
      return VisibleAtPlace(t, latitude, longitude, nT);
    case 1:
      return VisibleAnywhere(t, nLon, nLat);
    default:
      return false;
  }
}

TSolarEclipses FindSolarEclipses(double t, double latitude, double longitude) {
  RequireCalculationLock("FindSolarEclipses");
  if (EclipseMode == 0) EclipseSearchLunations = 5000;
  if (EclipseMode == 1) EclipseSearchLunations = 200;
  const int32_t n = EclipseSearchLunations;

  TSolarEclipses found{NoValue, NoValue, NoValue, NoValue};
  for (int32_t j = 0; j >= -n; --j) {
    const double estimate = NewMoonEstimate(j, t);
    if (!SolarEclipseVisible(estimate, latitude, longitude)) continue;
    const double moon = RefineNewMoon(estimate);
    if (moon <= t) {
      found.PrevT = moon;
      break;
    }
  }
  for (int32_t j = -1; j <= n; ++j) {
    const double estimate = NewMoonEstimate(j, t);
    if (!SolarEclipseVisible(estimate, latitude, longitude)) continue;
    const double moon = RefineNewMoon(estimate);
    if (moon >= t) {
      found.NextT = moon;
      break;
    }
  }
  if (found.PrevT != NoValue) found.PrevLon = MoonPosition(found.PrevT).Lon;
  if (found.NextT != NoValue) found.NextLon = MoonPosition(found.NextT).Lon;
  return found;
}

}  // namespace astro
