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

// Direction in degrees of the solar-system barycentre seen from the Sun (the centre of mass of
// the Sun, the Earth-Moon system and Mercury to Pluto); NoValue without every planet's
// heliocentric position. The sums are extended; the trigonometry is not.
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
  } catch (const TArithmeticFault&) {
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
  } catch (const TArithmeticFault&) {
    return 0.0;
  }
}

// Points whose declination follows from their longitude on the ecliptic: the cusps, the two
// parts, the East point and the Vertex.
constexpr int kPointsWithDeclination[] = {
    ObjCusp1,     ObjCusp1 + 1, ObjCusp1 + 2, ObjCusp1 + 3, ObjCusp1 + 4,  ObjCusp1 + 5,
    ObjCusp1 + 6, ObjCusp1 + 7, ObjCusp1 + 8, ObjCusp1 + 9, ObjCusp1 + 10, ObjCusp12,
    ObjFortune,   ObjSecondPart, ObjEastPoint, ObjVertex};

// What every stage of one chart computation shares: the moment, the birth place and the
// quantities of the moment that several stages use.
struct TChartMoment {
  double T;
  double Phi;     // geographic latitude of the birth place, degrees
  double GeoLon;  // geographic longitude, degrees east
  TMomentFrame Frame;
  double TrueEps;  // TrueObliquity(T)
  double Ramc;     // 15 LocalSiderealTime(T, GeoLon), degrees
};

TChartMoment ChartMoment(const TChartData& chart) {
  const double t = chart.T;
  const double geoLon = BirthLongitude(chart.Birth);
  return {t, BirthLatitude(chart.Birth), geoLon, MomentFrame(t), TrueObliquity(t), 15.0 * LocalSiderealTime(t, geoLon)};
}

// --- The stages of ComputeChart, in the order the chart is computed ---

// Eclipse moments unset; the marks of the objects outside DefaultObjectSet (the minor bodies)
// cleared for good.
void ClearMarksOutsideDefaults(TChartData& chart) {
  chart.PrevEclipseT = NoValue;
  chart.NextEclipseT = NoValue;
  const TObjectSet defaults = DefaultObjectSet();
  for (int i = 0; i < ObjectCount; ++i)
    if (!defaults.Contains(i)) chart.ObjectMarks[i] = 0;
}

// Every value the computation writes, NoValue; the one-step-later arrays are not touched.
void PresetValues(TChartData& chart) {
  chart.Lat = chart.RA = chart.Dist = chart.HelioLat = chart.HelioDist = NoValues<BodyCount>();
  chart.Mundane = chart.Speed = chart.Altitude = chart.Phase = NoValues<BodyCount>();
  chart.Lon = chart.HelioLon = chart.SiderealLon = chart.NodeLon = NoValues<ObjectCount>();
  chart.DeclLon = chart.Decl = NoValues<ObjectCount>();
}

// Marks the objects that marked objects are computed from, for this computation only.
void MarkDependencies(TObjectMarks& marks) {
  if (marks[ObjFortune]) marks[ObjAscendant] = marks[ObjMoon] = 1;
  if (marks[ObjSecondPart]) marks[ObjMars] = marks[ObjSaturn] = marks[ObjAscendant] = 1;
  if (marks[ObjFormulaPoint]) {
    const TObjectSet named = FormulaObjects(FormulaText);
    for (int i = 0; i < ObjectCount; ++i)
      if (named.Contains(i)) marks[i] = 1;
  }
  // The barycentre direction needs every planet.
  if (marks[ObjNorthNode])
    for (int i = ObjSun; i <= ObjPluto; ++i) marks[i] = 1;
}

// The Sun, always; the Earth's heliocentric longitude opposite it.
void ComputeSun(TChartData& chart, const TChartMoment& m) {
  const TSunPosition sun = SunPosition(m.Frame);
  chart.Lon[ObjSun] = sun.Lon;
  chart.Lat[ObjSun] = sun.Lat;
  chart.RA[ObjSun] = sun.RA;
  chart.Decl[ObjSun] = sun.Decl;
  chart.HelioLat[ObjSun] = sun.HelioLat;
  chart.HelioDist[ObjSun] = sun.Dist;
  chart.Dist[ObjSun] = chart.HelioDist[ObjSun];
  chart.HelioLon[ObjSun] = Norm(chart.Lon[ObjSun] + 180.0);
}

// The Moon and its mean apogee, always; the perigee opposite the apogee, not reduced.
void ComputeMoon(TChartData& chart, const TChartMoment& m) {
  const TMoonPosition moon = MoonPosition(m.Frame);
  chart.Lon[ObjMoon] = moon.Lon;
  chart.Lat[ObjMoon] = moon.Lat;
  chart.Dist[ObjMoon] = moon.Dist;
  chart.Decl[ObjMoon] = moon.Decl;
  chart.RA[ObjMoon] = moon.RA;
  chart.Lon[ObjApogee] = moon.Apogee;
  chart.Lon[ObjPerigee] = chart.Lon[ObjApogee] + 180.0;
}

// The lunar nodes, always; the south node opposite the north node, not reduced.
void ComputeNodes(TChartData& chart, const TChartMoment& m) {
  // Mean node of ELP 2000-85 (Chapront-Touzé & Chapront), as in Meeus, Astronomical Algorithms,
  // 1st ed.; p in Julian centuries from J2000.
  const double p = chart.T - 1.0000000127;
  double node = 125.044555 - 1934.1361849 * p + 0.0020762 * p * p + p * p * p / 467410.0 - p * p * p * p / 60616000.0;
  // Mean elongation and argument of latitude of the Moon from Brown's theory, dynamical time
  // from 1900 January 0.5 (Meeus, Astronomical Formulae for Calculators).
  const double q = m.Frame.Td;
  const double d = 350.737486 + 445267.1142 * q - 0.001436 * q * q + 0.0000019 * q * q * q;
  const double f = 11.250889 + 483202.0251 * q - 0.003211 * q * q - 0.0000003 * q * q * q;
  // True node: the largest periodic term of the node only, rounded (Meeus, Astronomical
  // Algorithms, 2nd ed., ch. 47, has -1.4979 sin(2D - 2F) among further terms).
  if (MeanNode == 0) node -= 1.6 * SinDeg(2.0 * d - 2.0 * f);
  chart.Lon[ObjNorthNode] = node;
  chart.Lon[ObjSouthNode] = node + 180.0;
}

// The linear point in the perigee's place when LinearPointMode is 1: a point of the astrological
// model moving uniformly from 36 deg 08' on 1800 January 1, 0h, 0.1408138 deg a day (no
// astronomical source).
void LinearPoint(TChartData& chart) {
  if (LinearPointMode == 1 && Marked(chart, ObjPerigee))
    chart.Lon[ObjPerigee] = 36.13333333333 + 0.1408138 * (chart.T - DateToCenturies(1800, 1, 1, 0.0)) / OneDay;
}

// The marked bodies from the library when EphemerisMode is 2 and it is loaded, with the node,
// the apogee and the perigee; otherwise the marked planets Mercury to Pluto from the analytic
// series. The Sun of the moment has been computed last.
void ComputePlanets(TChartData& chart, const TChartMoment& m) {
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
  const TSunVectors sun = SunVectors(m.Frame, LastSun);
  for (int i = ObjMercury; i <= ObjPluto; ++i) {
    if (!Marked(chart, i)) continue;
    const TPlanetPosition p = PlanetPosition(i, m.Frame, sun);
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

// Pluto from the library outside 1897..2050 when EphemerisMode is 1.
void PlutoOutsideSeriesRange(TChartData& chart) {
  if (Marked(chart, ObjPluto) && SwissLoaded && EphemerisMode == 1 &&
      (chart.T < DateToCenturies(1897, 1, 1, 0.0) || chart.T > DateToCenturies(2050, 1, 1, 0.0)))
    BodyFromLibrary(chart, ObjPluto);
}

// With Topocentric on, the marked bodies as seen from the birth place.
void TopocentricBodies(TChartData& chart, const TChartMoment& m) {
  if (!Topocentric) return;
  for (int i = ObjSun; i <= ObjPluto; ++i) {
    if (!Marked(chart, i) || !IsSet(chart.Lon[i]) || !IsSet(chart.Lat[i]) || !IsSet(chart.Dist[i])) continue;
    const TEcliptic topo = TopocentricEclipticAt(chart.Lon[i], chart.Lat[i], m.Phi, m.Ramc, m.TrueEps, chart.Dist[i]);
    chart.Lon[i] = topo.Lon;
    chart.Lat[i] = topo.Lat;
  }
}

// The Moon's topocentric position: its own when Topocentric is on, else computed aside when the
// Moon is marked (its own fields stay geocentric).
void MoonTopocentric(TChartData& chart, const TChartMoment& m) {
  chart.MoonTopoLon = NoValue;
  chart.MoonTopoLat = NoValue;
  if (Topocentric) {
    chart.MoonTopoLon = chart.Lon[ObjMoon];
    chart.MoonTopoLat = chart.Lat[ObjMoon];
  } else if (Marked(chart, ObjMoon)) {
    const TEcliptic topo =
        TopocentricEclipticAt(chart.Lon[ObjMoon], chart.Lat[ObjMoon], m.Phi, m.Ramc, m.TrueEps, chart.Dist[ObjMoon]);
    chart.MoonTopoLon = topo.Lon;
    chart.MoonTopoLat = topo.Lat;
  }
}

void SlowPoint(TChartData& chart) {
  if (Marked(chart, ObjSlowPoint)) chart.Lon[ObjSlowPoint] = SlowPointLongitude(chart.T);
}

// The twelve cusps, when a cusp or a part computed from the ascendant is marked.
void HouseCusps(TChartData& chart, const TChartMoment& m) {
  bool houses = Marked(chart, ObjFortune) || Marked(chart, ObjSecondPart);
  for (int i = ObjCusp1; i <= ObjCusp12; ++i) houses = houses || Marked(chart, i);
  if (!houses) return;
  const THouseCusps cusps = ComputeHouseCusps(chart, m.T, m.GeoLon, m.Phi);
  for (int i = ObjCusp1; i <= ObjCusp12; ++i) {
    const double cusp = cusps[static_cast<std::size_t>(i - ObjCusp1)];
    chart.Lon[i] = IsSet(cusp) ? Norm(cusp) : NoValue;
  }
}

// The Part of Fortune and the second part. (Neither changes the Sun or the cusps that decide day
// or night.)
void FortuneParts(TChartData& chart) {
  std::optional<bool> isDay;
  if (Marked(chart, ObjFortune)) chart.Lon[ObjFortune] = FortuneLike(chart, ObjMoon, ObjSun, isDay);
  if (Marked(chart, ObjSecondPart)) chart.Lon[ObjSecondPart] = FortuneLike(chart, ObjMars, ObjSaturn, isDay);
}

// The East point (the ecliptic longitude rising due east) and the Vertex (the ecliptic's
// intersection with the prime vertical in the west), from the sidereal angle and the obliquity;
// near the equator the Vertex drops its latitude term.
void EastPointAndVertex(TChartData& chart, const TChartMoment& m) {
  const double ramc = m.Ramc, eps = m.TrueEps;
  if (Marked(chart, ObjEastPoint))
    chart.Lon[ObjEastPoint] = DirectionAngle(CosDeg(ramc), -CosDeg(eps) * SinDeg(ramc)) * RadToDeg;
  if (Marked(chart, ObjVertex)) {
    double x = SinDeg(ramc) * CosDeg(eps);
    if (std::fabs(m.Phi) >= 0.1) x -= SinDeg(eps) * CosDeg(m.Phi) / SinDeg(m.Phi);
    chart.Lon[ObjVertex] = DirectionAngle(-CosDeg(ramc), x) * RadToDeg;
  }
}

void PrenatalNewMoonPoint(TChartData& chart) {
  if (Marked(chart, ObjPrenatalNewMoon)) chart.Lon[ObjPrenatalNewMoon] = PrenatalNewMoon(chart.T).MoonLon;
}

// The solar eclipses before and after the moment, for the birth place.
void SolarEclipses(TChartData& chart, const TChartMoment& m) {
  if (!Marked(chart, ObjPrevEclipse) && !Marked(chart, ObjNextEclipse)) return;
  const TSolarEclipses eclipses = FindSolarEclipses(m.T, m.Phi, m.GeoLon);
  chart.PrevEclipseT = eclipses.PrevT;
  chart.NextEclipseT = eclipses.NextT;
  chart.Lon[ObjPrevEclipse] = eclipses.PrevLon;
  chart.Lon[ObjNextEclipse] = eclipses.NextLon;
}

// The marked longitudes reduced to [0, 360); the formula point reduces itself.
void ReduceMarkedLongitudes(TChartData& chart) {
  for (int i = 0; i < ObjectCount; ++i)
    if (i != ObjFormulaPoint && Marked(chart, i) && IsSet(chart.Lon[i])) chart.Lon[i] = Norm(chart.Lon[i]);
}

// The cusps' heliocentric longitudes by CuspHelioMode.
void HeliocentricCusps(TChartData& chart) {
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
}

void FormulaPoint(TChartData& chart) {
  if (!Marked(chart, ObjFormulaPoint)) return;
  chart.Lon[ObjFormulaPoint] = EvaluateFormula(FormulaText, chart.Lon, chart.T);
  chart.HelioLon[ObjFormulaPoint] = EvaluateFormula(FormulaText, chart.HelioLon, chart.T);
}

// Sidereal longitudes, not reduced, and longitudes from the north node, reduced.
void SiderealAndNodeLongitudes(TChartData& chart) {
  const double ayanamsa = Ayanamsa(chart.T);
  chart.NegAyanamsa = IsSet(ayanamsa) ? -ayanamsa : NoValue;
  const double node = chart.Lon[ObjNorthNode];
  for (int i = 0; i < ObjectCount; ++i) {
    const double lon = chart.Lon[i];
    chart.SiderealLon[i] = IsSet(lon) && IsSet(chart.NegAyanamsa) ? lon + chart.NegAyanamsa : NoValue;
    chart.NodeLon[i] = IsSet(lon) && IsSet(node) ? Norm(lon - node) : NoValue;
  }
}

// Altitudes of the marked bodies above the birth place's horizon.
void Altitudes(TChartData& chart, const TChartMoment& m) {
  const double sinPhi = SinDeg(m.Phi), cosPhi = CosDeg(m.Phi);
  for (int i = ObjSun; i <= ObjPluto; ++i) {
    if (!Marked(chart, i) || !IsSet(chart.Lon[i]) || !IsSet(chart.Decl[i]) || !IsSet(chart.RA[i])) continue;
    try {
      const double d = chart.Decl[i];
      chart.Altitude[i] =
          AltitudeFromCosZenith(SinDeg(d) * sinPhi + CosDeg(d) * cosPhi * CosDeg(m.Ramc - chart.RA[i]));
    } catch (const TArithmeticFault&) {
      chart.Altitude[i] = NoValue;
    }
  }
}

// Mundane angles at the birth moment, which is T itself unless T is one speed step later.
void MundaneAngles(TChartData& chart, const TChartMoment& m) {
  const double birthT = BirthUT(chart.Birth);
  chart.Mundane =
      MundaneAnglesAt(m.Phi, birthT == m.T ? m.Ramc : 15.0 * LocalSiderealTime(birthT, m.GeoLon), chart.RA, chart.Decl);
}

// Declination-longitudes: the longitudes, with those of the marked bodies replaced by the
// ecliptic longitude of their declination.
void DeclinationLongitudes(TChartData& chart, const TChartMoment& m) {
  const TObliquity obliquity = ObliquityOf(m.TrueEps);
  chart.DeclLon = chart.Lon;
  for (int i = ObjSun; i <= ObjPluto; ++i)
    if (Marked(chart, i) && IsSet(chart.Lon[i]) && IsSet(chart.Decl[i]))
      chart.DeclLon[i] = DeclinationToLongitudeAt(obliquity, chart.RA[i], chart.Decl[i]);
}

// Declinations of the marked points on the ecliptic.
void PointDeclinations(TChartData& chart, const TChartMoment& m) {
  const double sinEps = SinDeg(m.TrueEps);
  for (int i : kPointsWithDeclination) {
    if (!Marked(chart, i) || !IsSet(chart.Lon[i])) continue;
    try {
      chart.Decl[i] = ArcSinSafe(std::clamp(SinDeg(chart.Lon[i]) * sinEps, -1.0, 1.0)) * RadToDeg;
    } catch (const TArithmeticFault&) {
      chart.Decl[i] = NoValue;
    }
  }
}

}  // namespace

void ComputeChart(TChartData& chart, double /*reserved*/) {
  const CalculationLock lock;
  ClearMarksOutsideDefaults(chart);
  const TObjectMarks kept = chart.ObjectMarks;
  PresetValues(chart);
  MarkDependencies(chart.ObjectMarks);

  const TChartMoment moment = ChartMoment(chart);
  ComputeSun(chart, moment);  // before any planet, which takes the Sun from LastSun
  ComputeMoon(chart, moment);
  ComputeNodes(chart, moment);
  if (EphemerisMode != 2 && SwissLoaded) NodeFromLibrary(chart);
  LinearPoint(chart);
  ComputePlanets(chart, moment);
  PlutoOutsideSeriesRange(chart);
  TopocentricBodies(chart, moment);
  MoonTopocentric(chart, moment);
  SlowPoint(chart);
  HouseCusps(chart, moment);
  FortuneParts(chart);
  EastPointAndVertex(chart, moment);
  PrenatalNewMoonPoint(chart);
  SolarEclipses(chart, moment);
  ReduceMarkedLongitudes(chart);
  HeliocentricCusps(chart);

  // The marks as the caller left them: the later stages skip objects computed only as
  // dependencies.
  chart.ObjectMarks = kept;
  chart.HelioLon[HelioBarycentre] = BarycentreDirection(chart);
  FormulaPoint(chart);
  SiderealAndNodeLongitudes(chart);
  Altitudes(chart, moment);
  MundaneAngles(chart, moment);
  DeclinationLongitudes(chart, moment);
  PointDeclinations(chart, moment);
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

double SunMoonDistance(int flag, double t) {
  RequireCalculationLock("SunMoonDistance");
  return flag != 0 ? MoonPosition(t).Dist : SunPosition(t).Dist;
}

}  // namespace astro
