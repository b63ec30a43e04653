#include "astro/chart_driver.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "astro/angles.h"
#include "astro/apparent_positions.h"
#include "astro/angle_relations.h"
#include "astro/derived_points.h"
#include "astro/ayanamsa.h"
#include "astro/calculation_lock.h"
#include "astro/checked_math.h"
#include "astro/coordinates.h"
#include "astro/houses.h"
#include "astro/lunations.h"
#include "astro/mundane.h"
#include "astro/phases.h"
#include "astro/settings.h"
#include "astro/sidereal_time.h"
#include "astro/swiss_backend.h"
#include "astro/tables.h"
#include "astro/time_scales.h"

namespace astro {

namespace {

double Norm(double x) { return NormalizeDegrees(x); }
bool IsSet(double x) { return x != NoValue; }
bool Marked(const TChartData& chart, int i) { return chart.ObjectMarks[i] != 0; }

// Replaces x by v when v is set.
void TakeIfSet(double& x, double v) {
  if (IsSet(v)) x = v;
}

// Body 0..9 from the ephemeris library; each output replaces its field only when set. The
// library's heliocentric Sun is the origin: the Earth's heliocentric position (entry 0) follows
// from the Sun's geocentric one instead.
void BodyFromLibrary(TChartData& chart, int body) {
  TSwissPosition p{};
  SwissCalcBody(body, chart.T, p);
  TakeIfSet(chart.Lon[body], p.Lon);
  TakeIfSet(chart.Lat[body], p.Lat);
  TakeIfSet(chart.RA[body], p.RA);
  TakeIfSet(chart.Decl[body], p.Decl);
  TakeIfSet(chart.Dist[body], p.Dist);
  if (body == ObjSun) {
    chart.HelioLon[ObjSun] = Norm(chart.Lon[ObjSun] + 180.0);
    chart.HelioLat[ObjSun] = -chart.Lat[ObjSun];
    chart.HelioDist[ObjSun] = chart.Dist[ObjSun];
    return;
  }
  TakeIfSet(chart.HelioLon[body], p.HelioLon);
  TakeIfSet(chart.HelioLat[body], p.HelioLat);
  TakeIfSet(chart.HelioDist[body], p.HelioDist);
}

// The longitude of a library body (node or apogee), NoValue when it gives none.
double LibraryLongitude(int body, double t) {
  TSwissPosition p{};
  SwissCalcBody(body, t, p);
  return p.Lon;
}

// The lunar node from the library, when 30 or 31 is marked.
void NodeFromLibrary(TChartData& chart) {
  if (!Marked(chart, ObjNorthNode) && !Marked(chart, ObjSouthNode)) return;
  TakeIfSet(chart.Lon[ObjNorthNode], LibraryLongitude(MeanNode == 1 ? SwissMeanNode : SwissTrueNode, chart.T));
  chart.Lon[ObjSouthNode] = chart.Lon[ObjNorthNode] + 180.0;
}

void LinearPoint(TChartData& chart) {
  if (LinearPointMode == 1 && Marked(chart, ObjPerigee))
    chart.Lon[ObjPerigee] = 36.13333333333 + 0.1408138 * (chart.T - DateToCenturies(1800, 1, 1, 0.0)) / OneDay;
}

// Mean node polynomial in centuries from J2000 (universal time), with the one-term true-node
// correction in dynamical time when MeanNode is 0.
// td is ApplyDeltaT(chart.T).
void Nodes(TChartData& chart, double td) {
  const double p = chart.T - 1.0000000127;
  double node = 125.044555 - 1934.1361849 * p + 0.0020762 * p * p + p * p * p / 467410.0 - p * p * p * p / 60616000.0;
  const double q = td;
  const double d = 350.737486 + 445267.1142 * q - 0.001436 * q * q + 0.0000019 * q * q * q;
  const double f = 11.250889 + 483202.0251 * q - 0.003211 * q * q - 0.0000003 * q * q * q;
  if (MeanNode == 0) node -= 1.6 * SinDeg(2.0 * d - 2.0 * f);
  chart.Lon[ObjNorthNode] = node;
  chart.Lon[ObjSouthNode] = node + 180.0;
}

// frame is the chart's moment, whose SunPosition has been the last.
void Planets(TChartData& chart, const TMomentFrame& frame) {
  if (EphemerisMode == 2 && SwissLoaded) {
    for (int i = ObjSun; i <= ObjPluto; ++i)
      if (Marked(chart, i)) BodyFromLibrary(chart, i);
    NodeFromLibrary(chart);
    if (Marked(chart, ObjPerigee) || Marked(chart, ObjApogee)) {
      TakeIfSet(chart.Lon[ObjApogee], LibraryLongitude(SwissMeanApogee, chart.T));
      chart.Lon[ObjPerigee] = chart.Lon[ObjApogee] + 180.0;
      LinearPoint(chart);
    }
    return;
  }
  const TSunVectors sun = SunVectors(frame, LastSun);
  for (int i = ObjMercury; i <= ObjPluto; ++i) {
    if (!Marked(chart, i)) continue;
    const TPlanetPosition p = PlanetPosition(i, frame, sun);
    chart.HelioLon[i] = p.HelioLon;
    chart.HelioLat[i] = p.HelioLat;
    chart.HelioDist[i] = p.HelioDist;
    chart.Lon[i] = p.Lon;
    chart.Lat[i] = p.Lat;
    chart.Dist[i] = p.Dist;
    chart.RA[i] = p.RA;
    chart.Decl[i] = p.Decl;
  }
}

// Ascendant + a - b by day (or always in FortuneMode 0), ascendant - a + b by night in mode 1;
// NoValue in another mode or when an input is unset.
// isDay is IsDayChart(chart), asked for at most once.
double FortuneLike(const TChartData& chart, int a, int b, std::optional<bool>& isDay) {
  const double asc = chart.Lon[ObjAscendant], la = chart.Lon[a], lb = chart.Lon[b];
  if (!IsSet(asc) || !IsSet(la) || !IsSet(lb)) return NoValue;
  switch (FortuneMode) {
    case 0:
      return asc + la - lb;
    case 1:
      if (!isDay) isDay = IsDayChart(chart);
      return *isDay ? asc + la - lb : asc - la + lb;
    default:
      return NoValue;
  }
}

// Direction in degrees of the solar-system barycentre seen from the Sun; NoValue without every
// planet's heliocentric position. The sums are extended; the trigonometry is not.
double BarycentreDirection(const TChartData& chart) {
  const long double earthMass = PlanetMasses[1];
  const double earthLon = (chart.Lon[ObjSun] + 180.0) * DegToRad;
  long double total = 1.0L + earthMass;
  long double x = earthMass * chart.HelioDist[ObjSun] * std::cos(earthLon);
  long double y = earthMass * chart.HelioDist[ObjSun] * std::sin(earthLon);
  for (int i = ObjMercury; i <= ObjPluto; ++i) {
    if (!IsSet(chart.HelioLon[i]) || !IsSet(chart.HelioDist[i])) return NoValue;
    const long double m = PlanetMasses[i];
    const double lon = chart.HelioLon[i] * DegToRad;
    total += m;
    x += m * chart.HelioDist[i] * std::cos(lon);
    y += m * chart.HelioDist[i] * std::sin(lon);
  }
  return DirectionAngle(static_cast<double>(y / total), static_cast<double>(x / total)) * RadToDeg;
}

// 90 - arccos(arg) in degrees, the argument clamped to [-1, 1] against rounding.
double AltitudeFromCosZenith(double arg) { return 90.0 - ArcCosSafe(std::clamp(arg, -1.0, 1.0)) * RadToDeg; }

// The obliquity of DeclinationToLongitude with its tangent and cosine, for many declinations of
// one moment; Tan is NoValue when it faults.
struct TObliquity {
  double Eps;
  double Tan;
  double Cos;
};

TObliquity ObliquityOf(double eps) {
  double tangent = NoValue;
  try {
    tangent = checked::Tan(eps * DegToRad);
  } catch (const ArithmeticFault&) {
  }
  return {eps, tangent, CosDeg(eps)};
}

// DeclinationToLongitude with the obliquity of its moment given.
double DeclinationToLongitudeAt(const TObliquity& obliquity, double hint, double decl) {
  if (decl == NoValue) return hint;
  const double eps = obliquity.Eps;
  const double h = Norm(hint);
  if (decl > eps) decl = 2.0 * eps - decl;
  if (decl < -eps) decl = std::fabs(decl + eps) - eps;
  try {
    if (obliquity.Tan == NoValue) return 0.0;
    const double ratio = SinDeg(decl) / obliquity.Tan;
    const double c = CosDeg(decl);
    // At |decl| = eps the radicand is 0 but may round below it.
    double cosLon = checked::Sqrt(std::max(0.0, c * c - ratio * ratio));
    const double sinLon = checked::Div(ratio, obliquity.Cos);
    if (h > 90.0 && h < 270.0) cosLon = -cosLon;
    return Norm(DirectionAngle(sinLon, cosLon) * RadToDeg);
  } catch (const ArithmeticFault&) {
    return 0.0;
  }
}

constexpr int kPointsWithDeclination[] = {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 35, 36, 38, 39};

}  // namespace

void ComputeChart(TChartData& chart, double /*reserved*/) {
  // Lock, eclipse moments, marks outside the default set, the marks kept.
  const CalculationLock lock;
  chart.PrevEclipseT = NoValue;
  chart.NextEclipseT = NoValue;
  const TObjectSet defaults = DefaultObjectSet();
  for (int i = 0; i < ObjectCount; ++i)
    if (!defaults.Contains(i)) chart.ObjectMarks[i] = 0;
  const TObjectMarks kept = chart.ObjectMarks;

  // Presets.
  chart.Lat = chart.RA = chart.Dist = chart.HelioLat = chart.HelioDist = NoValues<BodyCount>();
  chart.Mundane = chart.Speed = chart.Altitude = chart.Phase = NoValues<BodyCount>();
  chart.Lon = chart.HelioLon = chart.SiderealLon = chart.NodeLon = NoValues<ObjectCount>();
  chart.DeclLon = chart.Decl = NoValues<ObjectCount>();

  // Dependencies, for this computation only.
  TObjectMarks& marks = chart.ObjectMarks;
  if (marks[ObjFortune]) marks[ObjAscendant] = marks[ObjMoon] = 1;
  if (marks[ObjSecondPart]) marks[ObjMars] = marks[ObjSaturn] = marks[ObjAscendant] = 1;
  if (marks[ObjFormulaPoint]) {
    const TObjectSet named = FormulaObjects(FormulaText);
    for (int i = 0; i < ObjectCount; ++i)
      if (named.Contains(i)) marks[i] = 1;
  }
  if (marks[ObjNorthNode])
    for (int i = ObjSun; i <= ObjPluto; ++i) marks[i] = 1;

  const double t = chart.T;
  const double phi = BirthLatitude(chart.Birth);
  const double geoLon = BirthLongitude(chart.Birth);

  // Everything of the moment T that the positions share; the true obliquity and sidereal angle.
  const TMomentFrame frame = MomentFrame(t);
  const double trueEps = TrueObliquity(t);
  const double ramc = 15.0 * LocalSiderealTime(t, geoLon);

  // Sun.
  const TSunPosition sun = SunPosition(frame);
  chart.Lon[ObjSun] = sun.Lon;
  chart.Lat[ObjSun] = sun.Lat;
  chart.RA[ObjSun] = sun.RA;
  chart.Decl[ObjSun] = sun.Decl;
  chart.HelioLat[ObjSun] = sun.HelioLat;
  chart.HelioDist[ObjSun] = sun.Dist;
  chart.Dist[ObjSun] = chart.HelioDist[ObjSun];
  chart.HelioLon[ObjSun] = Norm(chart.Lon[ObjSun] + 180.0);

  // Moon and mean apogee.
  const TMoonPosition moon = MoonPosition(frame);
  chart.Lon[ObjMoon] = moon.Lon;
  chart.Lat[ObjMoon] = moon.Lat;
  chart.Dist[ObjMoon] = moon.Dist;
  chart.Decl[ObjMoon] = moon.Decl;
  chart.RA[ObjMoon] = moon.RA;
  chart.Lon[ObjApogee] = moon.Apogee;
  chart.Lon[ObjPerigee] = chart.Lon[ObjApogee] + 180.0;

  // Nodes; the library's node.
  Nodes(chart, frame.Td);
  if (EphemerisMode != 2 && SwissLoaded) NodeFromLibrary(chart);

  // Linear point; planets; Pluto from the library outside 1897..2050.
  LinearPoint(chart);
  Planets(chart, frame);
  if (Marked(chart, ObjPluto) && SwissLoaded && EphemerisMode == 1 &&
      (t < DateToCenturies(1897, 1, 1, 0.0) || t > DateToCenturies(2050, 1, 1, 0.0)))
    BodyFromLibrary(chart, ObjPluto);

  // Topocentric bodies; the Moon's topocentric position.
  if (Topocentric)
    for (int i = ObjSun; i <= ObjPluto; ++i) {
      if (!Marked(chart, i) || !IsSet(chart.Lon[i]) || !IsSet(chart.Lat[i]) || !IsSet(chart.Dist[i])) continue;
      const TEcliptic topo = TopocentricEclipticAt(chart.Lon[i], chart.Lat[i], phi, ramc, trueEps, chart.Dist[i]);
      chart.Lon[i] = topo.Lon;
      chart.Lat[i] = topo.Lat;
    }
  chart.MoonTopoLon = NoValue;
  chart.MoonTopoLat = NoValue;
  if (Topocentric) {
    chart.MoonTopoLon = chart.Lon[ObjMoon];
    chart.MoonTopoLat = chart.Lat[ObjMoon];
  } else if (Marked(chart, ObjMoon)) {
    const TEcliptic topo =
        TopocentricEclipticAt(chart.Lon[ObjMoon], chart.Lat[ObjMoon], phi, ramc, trueEps, chart.Dist[ObjMoon]);
    chart.MoonTopoLon = topo.Lon;
    chart.MoonTopoLat = topo.Lat;
  }

  // Slow point.
  if (Marked(chart, ObjSlowPoint)) chart.Lon[ObjSlowPoint] = SlowPointLongitude(t);

  // Houses.
  bool houses = Marked(chart, ObjFortune) || Marked(chart, ObjSecondPart);
  for (int i = ObjCusp1; i <= ObjCusp12; ++i) houses = houses || Marked(chart, i);
  if (houses) {
    const THouseCusps cusps = ComputeHouseCusps(chart, t, geoLon, phi);
    for (int k = 1; k <= 12; ++k) {
      const double cusp = cusps[static_cast<std::size_t>(k - 1)];
      chart.Lon[17 + k] = IsSet(cusp) ? Norm(cusp) : NoValue;
    }
  }

  // Part of Fortune and the second part.
  // (Neither changes the Sun or the cusps that decide day or night.)
  std::optional<bool> isDay;
  if (Marked(chart, ObjFortune)) chart.Lon[ObjFortune] = FortuneLike(chart, ObjMoon, ObjSun, isDay);
  if (Marked(chart, ObjSecondPart)) chart.Lon[ObjSecondPart] = FortuneLike(chart, ObjMars, ObjSaturn, isDay);

  // East point; Vertex.
  if (Marked(chart, ObjEastPoint) || Marked(chart, ObjVertex)) {
    const double eps = trueEps;
    if (Marked(chart, ObjEastPoint))
      chart.Lon[ObjEastPoint] = DirectionAngle(CosDeg(ramc), -CosDeg(eps) * SinDeg(ramc)) * RadToDeg;
    if (Marked(chart, ObjVertex)) {
      double x = SinDeg(ramc) * CosDeg(eps);
      if (std::fabs(phi) >= 0.1) x -= SinDeg(eps) * CosDeg(phi) / SinDeg(phi);
      chart.Lon[ObjVertex] = DirectionAngle(-CosDeg(ramc), x) * RadToDeg;
    }
  }

  // Prenatal new moon; eclipses.
  if (Marked(chart, ObjPrenatalNewMoon)) chart.Lon[ObjPrenatalNewMoon] = PrenatalNewMoon(t).MoonLon;
  if (Marked(chart, ObjPrevEclipse) || Marked(chart, ObjNextEclipse)) {
    const TSolarEclipses eclipses = FindSolarEclipses(t, phi, geoLon);
    chart.PrevEclipseT = eclipses.PrevT;
    chart.NextEclipseT = eclipses.NextT;
    chart.Lon[ObjPrevEclipse] = eclipses.PrevLon;
    chart.Lon[ObjNextEclipse] = eclipses.NextLon;
  }

  // Reduce the marked objects (the formula point reduces itself).
  for (int i = 0; i < ObjectCount; ++i)
    if (i != ObjFormulaPoint && Marked(chart, i) && IsSet(chart.Lon[i])) chart.Lon[i] = Norm(chart.Lon[i]);

  // Heliocentric cusps.
  for (int i = ObjCusp1; i <= ObjCusp12; ++i) {
    switch (CuspHelioMode) {
      case 0:
        chart.HelioLon[i] = NoValue;
        break;
      case 1:
        chart.HelioLon[i] = (i - ObjCusp1) * 30.0;
        break;
      case 2:
        chart.HelioLon[i] = chart.Lon[i];
        break;
      default:
        break;
    }
  }

  // The marks as the caller left them.
  chart.ObjectMarks = kept;

  // Barycentre; formula point.
  chart.HelioLon[ObjNorthNode] = BarycentreDirection(chart);
  if (Marked(chart, ObjFormulaPoint)) {
    chart.Lon[ObjFormulaPoint] = EvaluateFormula(FormulaText, chart.Lon, t);
    chart.HelioLon[ObjFormulaPoint] = EvaluateFormula(FormulaText, chart.HelioLon, t);
  }

  // Sidereal longitudes, not reduced; node-relative longitudes.
  const double ayanamsa = Ayanamsa(t);
  chart.NegAyanamsa = IsSet(ayanamsa) ? -ayanamsa : NoValue;
  const double node = chart.Lon[ObjNorthNode];
  for (int i = 0; i < ObjectCount; ++i) {
    const double lon = chart.Lon[i];
    chart.SiderealLon[i] = IsSet(lon) && IsSet(chart.NegAyanamsa) ? lon + chart.NegAyanamsa : NoValue;
    chart.NodeLon[i] = IsSet(lon) && IsSet(node) ? Norm(lon - node) : NoValue;
  }

  // Altitudes of the marked bodies.
  const double sinPhi = SinDeg(phi), cosPhi = CosDeg(phi);
  for (int i = ObjSun; i <= ObjPluto; ++i) {
    if (!Marked(chart, i) || !IsSet(chart.Lon[i]) || !IsSet(chart.Decl[i]) || !IsSet(chart.RA[i])) continue;
    try {
      const double d = chart.Decl[i];
      chart.Altitude[i] =
          AltitudeFromCosZenith(SinDeg(d) * sinPhi + CosDeg(d) * cosPhi * CosDeg(ramc - chart.RA[i]));
    } catch (const ArithmeticFault&) {
      chart.Altitude[i] = NoValue;
    }
  }

  // Mundane angles.
  // (At the birth moment, which is T itself unless T is one speed step later.)
  const double birthT = BirthUT(chart.Birth);
  chart.Mundane =
      MundaneAnglesAt(phi, birthT == t ? ramc : 15.0 * LocalSiderealTime(birthT, geoLon), chart.RA, chart.Decl);

  // Declination-longitudes.
  const TObliquity obliquity = ObliquityOf(trueEps);
  chart.DeclLon = chart.Lon;
  for (int i = ObjSun; i <= ObjPluto; ++i)
    if (Marked(chart, i) && IsSet(chart.Lon[i]) && IsSet(chart.Decl[i]))
      chart.DeclLon[i] = DeclinationToLongitudeAt(obliquity, chart.RA[i], chart.Decl[i]);

  // Declinations of the points.
  const double sinEps = SinDeg(trueEps);
  for (int i : kPointsWithDeclination) {
    if (!Marked(chart, i) || !IsSet(chart.Lon[i])) continue;
    try {
      chart.Decl[i] = ArcSinSafe(std::clamp(SinDeg(chart.Lon[i]) * sinEps, -1.0, 1.0)) * RadToDeg;
    } catch (const ArithmeticFault&) {
      chart.Decl[i] = NoValue;
    }
  }

  // Phases; the lock is released on leaving.
  ChartPhases(chart);
}

void RecalcChart(TChartData& chart, int mode, double reserved) {
  const CalculationLock lock;
  if (mode == 0) chart.T = BirthUT(chart.Birth);
  if (mode == 1) SetBirthFromUT(chart.Birth, chart.T);
  ComputeChart(chart, reserved);
  chart.LonNext = chart.SiderealLonNext = chart.NodeLonNext = NoValues<ObjectCount>();
  std::fill_n(chart.DeclNext.begin(), BodyCount, NoValue);
}

void CalcChart(TChartData& chart, int mode, uint8_t speeds, double reserved) {
  if (speeds > 1) return;
  const CalculationLock lock;
  if (speeds == 0) {
    if (mode == 0) chart.T = BirthUT(chart.Birth);
    if (mode == 1) SetBirthFromUT(chart.Birth, chart.T);
    ComputeChart(chart, reserved);
    chart.LonNext = chart.SiderealLonNext = chart.NodeLonNext = NoValues<ObjectCount>();
    chart.DeclLonNext = chart.DeclNext = NoValues<ObjectCount>();
    chart.PhaseNext = NoValues<BodyCount>();
    return;
  }

  // One speed step later first, then the moment itself.
  const double t0 = chart.T;
  if (mode == 0) chart.T = BirthUT(chart.Birth) + SpeedStep;
  if (mode == 1) {
    chart.T = t0 + SpeedStep;
    SetBirthFromUT(chart.Birth, chart.T);
  }
  ComputeChart(chart, reserved);
  const TObjectArray lonNext = chart.Lon, declNext = chart.Decl, siderealNext = chart.SiderealLon;
  const TObjectArray nodeNext = chart.NodeLon, declLonNext = chart.DeclLon;
  const TBodyArray phaseNext = chart.Phase;

  if (mode == 0) chart.T = BirthUT(chart.Birth);
  if (mode == 1) {
    chart.T = t0;
    SetBirthFromUT(chart.Birth, chart.T);
  }
  ComputeChart(chart, reserved);

  for (int i = ObjSun; i <= ObjPluto; ++i)
    if (Marked(chart, i) && IsSet(chart.Lon[i]) && IsSet(lonNext[i]))
      chart.Speed[i] = SignedArc(chart.Lon[i], lonNext[i]) * OneDay / SpeedStep;
  chart.LonNext = lonNext;
  chart.DeclNext = declNext;
  chart.SiderealLonNext = siderealNext;
  chart.NodeLonNext = nodeNext;
  chart.DeclLonNext = declLonNext;
  chart.PhaseNext = phaseNext;
}

double DeclinationToLongitude(double t, double hint, double decl) {
  if (decl == NoValue) return hint;
  return DeclinationToLongitudeAt(ObliquityOf(TrueObliquity(t)), hint, decl);
}

double SunMoonDistance(int flag, double t) { return flag != 0 ? MoonPosition(t).Dist : SunPosition(t).Dist; }

}  // namespace astro
