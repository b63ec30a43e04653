/*
 * Places one object among the signs and houses, or detects that it enters one of them between
 * samples 2 and 3. EvaluateSignHouse first settles the coordinate, the source of the cusps and the
 * two times, then takes the position or the ingress branch; HousesOrSigns turns the sets found
 * into the answer for both. Signs are judged in the chosen coordinate, sidereal included, while
 * houses use the values before the ayanamsa is taken off.
 */
#include "events/kind_sign_house.h"

#include "astro/angles.h"
#include "astro/ayanamsa.h"
#include "astro/derived_points.h"
#include "astro/object_set.h"
#include "astro/settings.h"
#include "events/dispatcher.h"
#include "events/event_object_sets.h"
#include "events/numeric_routines.h"

namespace events {

namespace {

using astro::NoValue;
using astro::TObjectSet;

// Result of a test on houses and signs: both sets empty always holds; one given holds when its
// output set is not empty; both given hold when either is.
bool HousesOrSigns(const TObjectSet& houses, const TObjectSet& signs, const TObjectSet& housesFound,
                   const TObjectSet& signsFound) {
  if (houses.Empty() && signs.Empty()) return true;
  if (!houses.Empty() && !signs.Empty()) return !housesFound.Empty() || !signsFound.Empty();
  return houses.Empty() ? !signsFound.Empty() : !housesFound.Empty();
}

// A member 0, meaning no sign or house, leaves the result empty unless the asked set itself holds
// 0.
TObjectSet Intersect(const TObjectSet& set, int member) { return set & TObjectSet{member}; }

}  // namespace

bool EvaluateSignHouse(TEvalState& state) {
  const TSingleKind<0>& f = state.Event.As<0>();
  TSingleKind<0>& out = state.Out.Output.As<0>();
  const TEvalParams& p = state.Params;
  const int family = f.Mode;
  const uint8_t flag = state.Event.Flag;
  if (family > 1 || f.P5 > 1 || flag > 1) return false;
  if (f.P4 != CoordLongitude && f.P4 != CoordRightAscension && f.P4 != CoordHelioLongitude && f.P4 != CoordMundane &&
      f.P4 != CoordSidereal)
    return false;

  // Values at samples 2 and 3 in the coordinate kind P4, and the tropical longitudes.
  const uint8_t kind = f.P4 == CoordSidereal ? uint8_t{CoordLongitude} : f.P4;
  const double tropical2 = CoordinateValue(state, family, 2, kind, f.Obj);
  const double tropical3 = CoordinateValue(state, family, 3, kind, f.Obj);
  double x2 = tropical2, x3 = tropical3;
  if (f.P4 == CoordSidereal) {
    // One ayanamsa serves both samples, so the correction adds no motion of its own. With an
    // ayanamsa of 24, a longitude of 10 becomes 346, in sign 12.
    const double ayanamsa = astro::Ayanamsa(family == 0 ? p.T : p.D1);
    if (x2 != NoValue) x2 = AngleMod(360, x2 - ayanamsa);
    if (x3 != NoValue) x3 = AngleMod(360, x3 - ayanamsa);
  }

  const TEvalSamples& samples = state.Samples;
  const bool sampleCusps = f.P5 == 1 && p.NoCompact == 0 && astro::AllCuspsSetReal6(samples.CompactAt().Lon);
  // House 1..12 of a tropical longitude at sample 2 or 3; 0 when none.
  const auto houseOf = [&](double lon, int k) {
    // With P5 = 0 the cusps of ChartAt serve both samples, so only the object moves; with P5 = 1
    // each sample has its own cusps.
    if (f.P5 == 0) return astro::HouseOfPoint(samples.ChartAt(), lon);
    if (!sampleCusps) return 0;
    return astro::HouseOfPointReal6(k == 2 ? samples.CompactAt().Lon : samples.CompactNext().Lon, lon);
  };
  const double t2 = family == 0 ? p.T : p.D1;
  const double t3 = t2 + (family == 0 ? p.Step : p.CompactStep) * astro::OneDay;

  TObjectSet houses = f.P2;
  const TObjectSet& signs = f.P3;

  if (flag == 0) {
    // From here on, cleared houses count as not asked for in HousesOrSigns.
    if (f.P4 != CoordLongitude && f.P4 != CoordSidereal) houses.Clear();
    const int sign = signs.Empty() ? 0 : SignOfLongitude(x2);
    state.Out.Strength = x2;
    const int house = houses.Empty() ? 0 : houseOf(tropical2, 2);
    state.Out.Value = house;
    out.P3 = Intersect(signs, sign);
    out.P2 = Intersect(houses, house);
    return HousesOrSigns(houses, signs, out.P2, out.P3);
  }

  out.P2.Clear();
  out.P3.Clear();
  if (f.P4 != CoordLongitude && f.P4 != CoordMundane && f.P4 != CoordSidereal) houses.Clear();
  int dir = 0;
  const int s2 = SignOfLongitude(x2), s3 = SignOfLongitude(x3);
  if (s2 != s3 && signs.Contains(s3)) {
    // Going from sign 12 to sign 1 gives the arc from 360 to 30, which is +30, so dir is 1.
    // Comparing the sign numbers directly would call it backward.
    dir = astro::SignedArc(30.0 * s2, 30.0 * s3) >= 0.0 ? 1 : -1;
    out.P3 = TObjectSet{s3};
    if (p.ComputeMoment != 0) {
      // Forward motion enters a sign at its start, backward motion at its end: sign 2 to 3 crosses
      // 60, sign 3 to 2 also crosses 60.
      const double boundary = dir == 1 ? 30.0 * (s3 - 1) : 30.0 * s3;
      state.Out.Output.Moment = CrossingTimeLinear(t2, x2, t3, x3, boundary);
    }
  }
  if (!houses.Empty()) {
    const int h2 = houseOf(tropical2, 2), h3 = houseOf(tropical3, 3);
    if (h2 != h3 && houses.Contains(h3)) {
      // When a sign and a house are both entered, the house's direction and moment replace those
      // of the sign, and P6 below is judged by the house.
      dir = astro::SignedArc(30.0 * h2, 30.0 * h3) >= 0.0 ? 1 : -1;
      out.P2 = TObjectSet{h3};
      if (p.ComputeMoment != 0) {
        // Moving backward from house 3 to house 2 crosses the cusp of house 3, entry 20; moving
        // forward from 2 to 3 crosses the same one.
        const auto cusp = static_cast<std::size_t>(17 + (dir == 1 ? h3 : h2));
        if (f.P5 == 0) {
          state.Out.Output.Moment =
              CrossingTimeLinear(t2, tropical2, t3, tropical3, samples.ChartAt().Lon[cusp]);
        } else {
          const double c2 = astro::WidenReal6(samples.CompactAt().Lon[cusp]);
          const double c3 = astro::WidenReal6(samples.CompactNext().Lon[cusp]);
          // Both object and cusp move, so the crossing is where their difference passes 0. An
          // object at 99.5 then 100.5 with a cusp at 100 then 100.2 gives 359.5 and 0.3.
          state.Out.Output.Moment =
              CrossingTimeLinear(t2, AngleMod(360, tropical2 - c2), t3, AngleMod(360, tropical3 - c3), 0.0);
        }
      }
    }
  }
  const bool result = HousesOrSigns(houses, signs, out.P2, out.P3);
  // P6 = 1 accepts only forward entries and 2 only backward ones. With nothing entered dir is 0,
  // and a nonzero P6 then fails.
  if (result && f.P6 != 0) return (dir == 1 && f.P6 == 1) || (dir == -1 && f.P6 == 2);
  return result;
}

void TKind<0>::Expand(TDispatch& d, TSingleEvent& e) {
  auto& f = e.As<0>();
  ForObjects(d.Def().Get(kind0::P1), [&](uint8_t o) {
    f.Obj = o;
    d.Test(e);
  });
}

void TKind<0>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind0::P0), def.Get(kind0::P1));
  // Cusps are requested only when houses are asked for, in the chart P5 selects.
  if (!def.Get(kind0::P2).Empty()) c.Add(def.Get(kind0::P5) == 0 ? 0 : 1, CuspObjects);
}

bool TKind<0>::PreFilter(const F& f, const TAvailability& a) {
  return a.Available(f.Obj, f.Mode) && CoordinateDefined(f.P4, f.Obj);
}

}  // namespace events
