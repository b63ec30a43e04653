/*
 * Tests whether a planet is at or passing a point of its own orbit, or whether a body is at an
 * extreme of its distance. Expand runs through quantities and bodies, and EvaluateOrbitalPoint
 * splits on the quantity: 0 to 3 compare the heliocentric longitude with a point computed from the
 * linear elements, 4 and 5 compare three sampled distances. Both branches take their time and step
 * from the same sample family, so the moments they compute belong to the samples they read.
 */
#include "events/kind_orbital_points.h"

#include "astro/angles.h"
#include "astro/chart_driver.h"
#include "astro/derived_points.h"
#include "astro/no_value.h"
#include "astro/object_set.h"
#include "astro/settings.h"
#include "events/dispatcher.h"
#include "events/event_object_sets.h"
#include "events/numeric_routines.h"

namespace events {

using astro::TObjectSet;

namespace {

using astro::NoValue;

constexpr double kArcSecond = 1.0 / 3600.0;

bool IsPlanet(int body) { return body >= astro::ObjMercury && body <= astro::ObjPluto; }

// The moment of the Moon's distance extreme near m, by parabolas through directly computed
// distances at m - h, m and m + h for h of one day down to a sixteenth of a day.
double RefineMoonExtreme(double m) {
  // Five rounds use h of 1, 1/2, 1/4, 1/8 and 1/16 day. Each round centres its parabola on the
  // previous result, so a narrower one replaces a wider one only after the estimate has moved
  // closer.
  double h = astro::OneDay;
  for (int round = 0; round < 5; ++round, h /= 2.0) {
    const double d0 = astro::SunMoonDistance(1, m - h);
    const double d1 = astro::SunMoonDistance(1, m);
    const double d2 = astro::SunMoonDistance(1, m + h);
    m = CrossingTimeParabolic(m - h, d0, m, d1, m + h, d2);
  }
  return m;
}

}  // namespace

const std::array<TOrbitalElements, 8> OrbitalPoints = {{
    {76.67, 575.17 * kArcSecond, 47.74, -452.13 * kArcSecond},       // Mercury
    {130.86, 29.45 * kArcSecond, 76.23, -1001.59 * kArcSecond},      // Venus
    {335.13, 1594.75 * kArcSecond, 49.16, -1062.1 * kArcSecond},     // Mars
    {13.3, -28.95 * kArcSecond, 99.78, 6.61 * kArcSecond},           // Jupiter
    {91.53, 94.29 * kArcSecond, 113.48, 6.2 * kArcSecond},           // Saturn
    {172.06, -357.23 * kArcSecond, 73.7, 132.62 * kArcSecond},       // Uranus
    {38.31, -37373.57 * kArcSecond, 131.23, 9.214 * kArcSecond},     // Neptune
    {222.91, -3769.07 * kArcSecond, 109.63, 2.12 * kArcSecond},      // Pluto
}};

double OrbitalPointLongitude(int body, int quantity, double t) {
  if (!IsPlanet(body) || quantity < QuantityPerihelion || quantity > QuantityDescendingNode || t == NoValue)
    return NoValue;
  const TOrbitalElements& e = OrbitalPoints[static_cast<std::size_t>(body - astro::ObjMercury)];
  // At t = 1.0, x is 0.5, and Mercury's perihelion is 76.67 + 0.1598 * 0.5, about 76.75 degrees;
  // its aphelion is then about 256.75.
  const double x = t - 0.5;
  const double perihelion = e.Perihelion + e.PerihelionRate * x;
  const double node = e.Node + e.NodeRate * x;
  switch (quantity) {
    case QuantityPerihelion: return perihelion;
    case QuantityAphelion: return AngleMod(360, perihelion + 180.0);
    case QuantityAscendingNode: return node;
    // The range check above leaves only the descending node for this branch.
    default: return AngleMod(360, node + 180.0);
  }
}

bool EvaluateOrbitalPoint(TEvalState& state) {
  const TSingleKind<9>& f = state.Event.As<9>();
  const TEvalParams& p = state.Params;
  const int family = f.Mode;
  if (family > 1) return false;
  const double t2 = family == 0 ? p.T : p.D1;
  const double s = family == 0 ? p.Step : p.CompactStep;
  const double dt = s * astro::OneDay;

  if (f.Number <= QuantityDescendingNode) {
    if (!IsPlanet(f.Obj)) return false;
    const double h2 = CoordinateValue(state, family, 2, CoordHelioLongitude, f.Obj);
    const double h3 = CoordinateValue(state, family, 3, CoordHelioLongitude, f.Obj);
    const double point = OrbitalPointLongitude(f.Obj, f.Number, t2);
    if (h2 == NoValue || point == NoValue) return false;
    // With an orb, sample 3 plays no part, so a missing h3 does not prevent an occurrence. A
    // distance of exactly O4 is outside.
    if (f.O4 != 0.0) return AngleFold(h2 - point) < f.O4;
    if (h3 == NoValue || !astro::IsInShorterArc(h2, point, h3)) return false;
    if (p.ComputeMoment != 0) state.Out.Output.Moment = CrossingTimeLinear(t2, h2, t2 + dt, h3, point);
    return true;
  }

  if (f.Number != QuantityPerigee && f.Number != QuantityApogee) return false;
  if (f.Obj >= astro::BodyCount) return false;
  const double d1 = CoordinateValue(state, family, 1, CoordDistance, f.Obj);
  const double d2 = CoordinateValue(state, family, 2, CoordDistance, f.Obj);
  const double d3 = CoordinateValue(state, family, 3, CoordDistance, f.Obj);
  if (d1 == NoValue || d2 == NoValue || d3 == NoValue) return false;
  // The product is positive only when sample 2 lies strictly below or strictly above both
  // neighbours. Distances 1.02, 1.00 and 1.01 give (-0.02) * (-0.01), an extreme, and d2 < d3
  // makes it the perigee; a neighbour equal to d2 gives zero and no occurrence.
  if (!((d2 - d1) * (d2 - d3) > 0.0)) return false;
  if (f.Number == QuantityPerigee ? !(d2 < d3) : !(d2 > d3)) return false;
  if (p.ComputeMoment != 0) {
    double m = CrossingTimeParabolic(t2 - dt, d1, t2, d2, t2 + dt, d3);
    // For other bodies, or a step outside these limits, the vertex of the parabola through the
    // samples stands as it is.
    if (f.Obj == astro::ObjMoon && dt >= astro::OneDay / 24.0 && dt <= 2.0 * astro::OneDay) m = RefineMoonExtreme(m);
    state.Out.Output.Moment = m;
  }
  return true;
}

void TKind<9>::Expand(TDispatch& d, TSingleEvent& e) {
  auto& f = e.As<9>();
  const TObjectSet objects = d.Def().Get(kind9::O2);
  // Members 6 and 7 name no quantity, and the arm finds no occurrence for them.
  ForMembers(d.Def().Get(kind9::O3), 0, 7, [&](uint8_t n) {
    f.Number = n;
    ForObjects(objects, [&](uint8_t o) {
      f.Obj = o;
      d.Test(e);
    });
  });
}

void TKind<9>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind9::O1), def.Get(kind9::O2));
}

bool TKind<9>::PreFilter(const F& f, const TAvailability& a) {
  // Narrower than the arm, which would also take body 0 for the two distance quantities.
  return f.Obj >= 1 && f.Obj <= 9 && a.Available(f.Obj, f.Mode);
}

}  // namespace events
