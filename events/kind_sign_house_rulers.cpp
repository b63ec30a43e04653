/*
 * Evaluates a group of event kinds built on signs, houses and their rulers: the next body ahead,
 * intercepted signs, receptions, states of house rulers, clusters, dignities, sign distances and
 * the ruler of a point. The arms mostly read one array of longitudes per sample family, in which
 * missing positions are NoValue, and they test for that before doing arithmetic. The TKind members
 * below request the objects the arms read and reject events whose objects are unavailable. Kind 27
 * differs in that its Expand can compute the answer first and evaluate only the matching House.
 */
#include "events/kind_sign_house_rulers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "astro/angle_relations.h"
#include "astro/angles.h"
#include "astro/derived_points.h"
#include "astro/no_value.h"
#include "astro/object_set.h"
#include "astro/tables.h"
#include "events/conditions.h"
#include "events/dispatcher.h"
#include "events/event_object_sets.h"
#include "events/numeric_routines.h"

namespace events {

namespace {

using astro::NoValue;
using astro::TObjectArray;
using astro::TObjectSet;

constexpr int kFirstCusp = 17;  // cusp of house n is entry 17 + n

// Entry obj of 40 positions; NoValue for an index that names no chart object.
double At(const TObjectArray& positions, int obj) {
  // Object numbers taken from event fields come through here, so an index outside the array reads
  // as a missing position and not as memory beyond it.
  return obj >= 0 && obj < astro::ObjectCount ? positions[static_cast<std::size_t>(obj)] : NoValue;
}

bool IsHouse(int h) { return h >= 1 && h <= 12; }

double Cusp(const TObjectArray& positions, int h) { return IsHouse(h) ? At(positions, kFirstCusp + h) : NoValue; }

int HouseOf(const TObjectArray& positions, double x) { return astro::HouseOfPointDoubles(positions, x); }

bool Intersects(const TObjectSet& a, const TObjectSet& b) { return !(a & b).Empty(); }

// The domicile rulers of zodiac sign 1..12; empty for another number.
TObjectSet RulersOfSign(int sign) {
  if (sign < 1 || sign > 12) return {};
  return astro::Dignities[astro::DignityDomicile][sign];
}

}  // namespace

// Finds the body with the smallest positive arc ahead of FPB2 and asks whether it is FPB3. From
// 350, bodies at 10 and 100 lie 20 and 110 ahead, so the one at 10 is next. A body at the same
// longitude does not count, nor does one whose shorter arc runs backward. Only the bodies compete,
// so another kind of object as FPB3 is never found.
bool EvaluateNextBody(TEvalState& state) {
  const TSingleKind<17>& f = state.Event.As<17>();
  const TObjectArray lon = FamilyLongitudes(state, f.Mode);
  const double from = At(lon, f.FPB2);
  if (from == NoValue || At(lon, f.FPB3) == NoValue) return false;
  double best = 10000.0;
  int next = -1;
  for (int i = 0; i < astro::BodyCount; ++i) {
    if (i == f.FPB2 || lon[static_cast<std::size_t>(i)] == NoValue) continue;
    const double d = astro::SignedArc(from, lon[static_cast<std::size_t>(i)]);
    // The strict comparison lets the lower body number win when two are equally far ahead.
    if (d > 0.0 && d < best) {
      best = d;
      next = i;
    }
  }
  return next != -1 && next == f.FPB3;
}

// Mode 0 asks whether a point stands in a sign that holds neither the cusp of its own house nor
// the next cusp. With cusps 3 and 4 at 55 and 95, signs 2 and 4, a point at 70 is in sign 3 and
// the event occurs. Mode 1 looks for an intercepted sign in the houses of IPL5, where one is
// enough and an empty set finds none.
bool EvaluateInterceptedSign(TEvalState& state) {
  const TSingleKind<18>& f = state.Event.As<18>();
  const TObjectArray houses = FamilyLongitudes(state, f.IPL3);
  if (f.Mode == 0) {
    const double point = At(FamilyLongitudes(state, f.IPL1), f.IPL2);
    if (point == NoValue || !astro::AllCuspsSet(houses)) return false;
    const int h = HouseOf(houses, point);
    if (h == 0) return false;
    // House 12 ends at the cusp of house 1.
    const int next = h == 12 ? 1 : h + 1;
    const int sign = SignOfLongitude(point);
    return sign != SignOfLongitude(Cusp(houses, h)) && sign != SignOfLongitude(Cusp(houses, next));
  }
  if (f.Mode == 1) {
    if (!astro::AllCuspsSet(houses)) return false;
    for (int n = 1; n <= 12; ++n)
      if (f.IPL5.Contains(n) && astro::HasInterceptedSign(houses, n)) return true;
  }
  return false;
}

// Each of the two objects must be a domicile ruler of the sign the other stands in. If ZR2 and ZR3
// are the same object, this comes down to its standing in a sign it rules.
bool EvaluateSignReception(TEvalState& state) {
  const TSingleKind<19>& f = state.Event.As<19>();
  const TObjectArray lon = FamilyLongitudes(state, f.Mode);
  const double a = At(lon, f.ZR2), b = At(lon, f.ZR3);
  if (a == NoValue || b == NoValue) return false;
  return RulersOfSign(SignOfLongitude(a)).Contains(f.ZR3) && RulersOfSign(SignOfLongitude(b)).Contains(f.ZR2);
}

// Collects the bodies standing in each of the two houses, then asks whether a ruler of either
// house stands in the other. One ruler on each side is enough; a house without rulers fails.
bool EvaluateHouseReception(TEvalState& state) {
  const TSingleKind<20>& f = state.Event.As<20>();
  const TObjectArray lon = FamilyLongitudes(state, f.Mode);
  // Cusp also gives NoValue for a house number outside 1..12, so a house of 0 found for a body
  // below cannot match HR2 or HR3.
  if (Cusp(lon, f.HR2) == NoValue || Cusp(lon, f.HR3) == NoValue) return false;
  const TObjectSet rulers2 = astro::HouseRulers(f.HR2, lon);
  const TObjectSet rulers3 = astro::HouseRulers(f.HR3, lon);
  TObjectSet in2, in3;
  for (int i = 0; i < astro::BodyCount; ++i) {
    const double x = lon[static_cast<std::size_t>(i)];
    if (x == NoValue) continue;
    const int h = HouseOf(lon, x);
    if (h == f.HR2) in2.Include(i);
    if (h == f.HR3) in3.Include(i);
  }
  return Intersects(rulers2, in3) && Intersects(rulers3, in2);
}

// Finds the rulers of house RS2 and tests them in the way RS3 chooses; one ruler that passes is
// enough. The cusps come from family RS1A and the bodies from family Mode, so the rulers of one
// chart can be judged by their positions in another.
bool EvaluateHouseRulers(TEvalState& state) {
  const TSingleKind<21>& f = state.Event.As<21>();
  const TObjectArray houses = FamilyLongitudes(state, f.RS1A);
  const TObjectArray bodies = FamilyLongitudes(state, f.Mode);
  if (Cusp(houses, f.RS2) == NoValue) return false;
  const TObjectSet rulers = astro::HouseRulers(f.RS2, houses);

  // This case needs a pair, one ruler from each house, and so runs apart from the loop over single
  // rulers.
  if (f.RS3 == 3) {
    if (rulers.Empty() || f.RS7 == f.RS2 || Cusp(houses, f.RS7) == NoValue) return false;
    const TObjectSet rulers7 = astro::HouseRulers(f.RS7, houses);
    for (int i = 0; i < astro::BodyCount - 1; ++i) {
      // Starting j at i + 1 visits a pair once and never sets a body against itself, even one that
      // rules both houses. The test therefore has to accept the two roles either way round.
      for (int j = i + 1; j < astro::BodyCount; ++j) {
        const bool pair = (rulers.Contains(i) && rulers7.Contains(j)) || (rulers.Contains(j) && rulers7.Contains(i));
        const double a = bodies[static_cast<std::size_t>(i)], b = bodies[static_cast<std::size_t>(j)];
        if (pair && a != NoValue && b != NoValue && astro::HasAspect(f.RS8, f.RS9, a, b)) return true;
      }
    }
    return false;
  }

  for (int i = 0; i < astro::BodyCount; ++i) {
    const double x = bodies[static_cast<std::size_t>(i)];
    if (!rulers.Contains(i) || x == NoValue) continue;
    switch (f.RS3) {
      case 0:
        if (f.RS4.Contains(SignOfLongitude(x))) return true;
        break;
      case 1: {
        const int h = HouseOf(houses, x);
        if (f.RS5.Contains(h)) {
          // The output keeps only the house found, not the whole wanted set.
          state.Out.Output.As<21>().RS5 = TObjectSet{h};
          return true;
        }
        break;
      }
      case 2: {
        // The Sun and the Moon, numbered below Mercury, are left out of the test of direction.
        if (i < astro::ObjMercury) break;
        const double later = CoordinateValue(state, f.Mode, 3, CoordLongitude, i);
        if (later == NoValue) break;
        const double d = astro::SignedArc(x, later);
        // RS6 = 0 wants forward motion, another value backward; a ruler that has not moved meets
        // neither.
        if (f.RS6 == 0 ? d > 0.0 : d < 0.0) return true;
        break;
      }
      case 4:
        if (astro::EssentialDignity(i, x) == f.RS10) return true;
        break;
      case 5:
        if (astro::AccidentalDignity(i, houses, x) == f.RS10) return true;
        break;
      case 6:
        if (astro::IsSignIntercepted(houses, x)) return true;
        break;
      default: return false;
    }
  }
  return false;
}

// Asks whether at least IS4 objects of IS3 lie within half of IS5 on either side of one centre,
// which is either given in IS6 or searched for in steps of a tenth of a degree. Positions are
// first multiplied by IS2: with IS2 = 4, objects at 10 and 100 both land on 40 and count as close
// together.
bool EvaluateCluster(TEvalState& state) {
  const TSingleKind<23>& f = state.Event.As<23>();
  if (f.Mode > 1) return false;
  TObjectArray lon = astro::NoValues<astro::ObjectCount>();
  if (f.IS7 == 0) {
    lon = FamilyLongitudes(state, f.Mode);
  } else if (f.IS7 == 1) {
    // Entries not filled here stay NoValue, so in heliocentric use the Moon and the objects beyond
    // the bodies are never counted.
    for (int i = 0; i < astro::BodyCount; ++i)
      if (i != astro::ObjMoon)
        lon[static_cast<std::size_t>(i)] = CoordinateValue(state, f.Mode, 2, CoordHelioLongitude, i);
  }
  // Missing values are passed over, since multiplying and reducing NoValue would make it look like
  // a real position.
  for (double& x : lon)
    if (x != NoValue) x = AngleMod(360, f.IS2 * x);

  // The comparison with half is strict: for IS5 = 10, an object exactly 5 degrees from the centre
  // is not counted.
  const double half = f.IS5 / 2.0;
  const auto countAround = [&](double centre) {
    int n = 0;
    for (int i = 0; i < astro::ObjectCount; ++i) {
      const double x = lon[static_cast<std::size_t>(i)];
      if (f.IS3.Contains(i) && x != NoValue && std::fabs(astro::SignedArc(x, centre)) < half) ++n;
    }
    return n;
  };
  if (f.IS6 != NoValue) return countAround(f.IS6) >= f.IS4;

  // The first centre k / 10 (k = 0..3599) that holds enough, by a sweep over the circle: each
  // counted object holds the centres of an arc around it, widened here by kMargin steps so that
  // the number of arcs over a centre bounds its count from above; centres are counted exactly, in
  // rising order, only where that bound reaches IS4.
  constexpr int kCentres = 3600;
  // The extra steps on both sides absorb rounding in the arc's ends. An arc too wide costs some
  // exact counts, while one too narrow could hide a centre that qualifies.
  constexpr int kMargin = 2;
  struct TEdge {
    int16_t At;
    int8_t Step;
  };
  // An arc that wraps past the last centre takes four edges, the largest number an object can add.
  std::array<TEdge, 4 * astro::ObjectCount> edges{};
  std::size_t edgeCount = 0;
  // Objects that raise the bound over the whole circle. This decides nothing by itself, because
  // countAround still makes the exact count.
  int always = 0;
  const auto add = [&](int at, int8_t step) { edges[edgeCount++] = {static_cast<int16_t>(at), step}; };
  for (int i = 0; i < astro::ObjectCount; ++i) {
    const double x = lon[static_cast<std::size_t>(i)];
    // With half zero, negative or not a number, the strict comparison in countAround can count
    // nothing, so the object needs no arc.
    if (!f.IS3.Contains(i) || x == NoValue || !(half > 0.0)) continue;
    // A value that is not finite cannot be converted to an integer centre, so it goes into the
    // bound for the whole circle.
    if (!std::isfinite(x) || half >= 179.0) {
      ++always;
      continue;
    }
    const int lo = static_cast<int>(std::floor((x - half) * 10.0)) - kMargin;
    const int hi = static_cast<int>(std::ceil((x + half) * 10.0)) + kMargin;
    if (hi - lo + 1 >= kCentres) {
      ++always;
      continue;
    }
    // The remainder of a negative number is negative in C++, hence the second step: lo = -12
    // becomes 3588.
    const int start = (lo % kCentres + kCentres) % kCentres;
    const int end = start + (hi - lo + 1);  // one past the arc's last centre
    add(start, 1);
    if (end <= kCentres) {
      add(end, -1);
    } else {
      // For x = 359.5 and half = 1, lo is 3583 and hi is 3607, so end is 3608. The arc is split
      // into 3583..3599 and 0..7, with its final edge at 8.
      add(kCentres, -1);
      add(0, 1);
      add(end - kCentres, -1);
    }
  }
  // Edges at the same centre may come in any order, as the sweep adds them all before it uses the
  // bound.
  std::sort(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(edgeCount),
            [](const TEdge& a, const TEdge& b) { return a.At < b.At; });
  int bound = always;
  std::size_t e = 0;
  for (int k = 0; k < kCentres;) {
    while (e < edgeCount && edges[e].At == k) bound += edges[e++].Step;
    // The bound stays constant up to the next edge, so the whole run of centres is either skipped
    // or counted. An edge at 3600 only closes a run, since the loop ends there.
    const int next = e < edgeCount ? edges[e].At : kCentres;
    if (bound >= f.IS4)
      for (int c = k; c < next; ++c)
        if (countAround(c / 10.0) >= f.IS4) return true;
    k = next;
  }
  return false;
}

// The essential dignity follows from the object and its longitude alone; the accidental one also
// needs the cusps, which come from the same family as the object.
bool EvaluateDignity(TEvalState& state) {
  const TSingleKind<24>& f = state.Event.As<24>();
  const TObjectArray lon = FamilyLongitudes(state, f.Mode);
  const double x = At(lon, f.Obj);
  if (x == NoValue) return false;
  switch (f.PD2) {
    case 0: return astro::EssentialDignity(f.Obj, x) == f.PD3;
    case 1: return astro::AccidentalDignity(f.Obj, lon, x) == f.PD3;
    default: return false;
  }
}

namespace {

// (s1 - s2 + 60) % 12 of the event's two objects, whatever its House; none when the arm finds
// nothing for any House.
std::optional<int> SignDistanceOf(TEvalState& state) {
  const TSingleKind<27>& f = state.Event.As<27>();
  const TEvalSamples& samples = state.Samples;
  // An empty condition holds without being checked.
  const auto holds = [&](uint8_t obj, uint8_t chart, const TCondition& cond) {
    return !ConditionNotEmpty(cond) || CheckCondition(obj, chart, cond, samples.ChartAt(), samples.ChartNext(),
                                                      samples.CompactAt(), samples.CompactNext(), 0);
  };
  if (!holds(f.Obj, f.Mode, f.ZA3) || !holds(f.Obj2, f.ZA4, f.ZA6)) return std::nullopt;

  const double p1 = CoordinateValue(state, f.Mode, 2, CoordLongitude, f.Obj);
  const double p2 = CoordinateValue(state, f.ZA4, 2, CoordLongitude, f.Obj2);
  if (p1 == NoValue || p2 == NoValue) return std::nullopt;
  int s1 = 0, s2 = 0;
  switch (f.ZA7) {
    case 0:
      s1 = SignOfLongitude(p1);
      s2 = SignOfLongitude(p2);
      break;
    case 1: {
      // Both objects are placed in the houses of the one chart ZA8 selects, even when they come
      // from different charts themselves.
      const TObjectArray houses = FamilyLongitudes(state, f.ZA8 == 0 ? 0 : 1);
      if (!astro::AllCuspsSet(houses)) return std::nullopt;
      s1 = HouseOf(houses, p1);
      s2 = HouseOf(houses, p2);
      break;
    }
    case 2:
      // Each sidereal sign is taken at the moment of the object's own chart, so the two can use
      // different times.
      s1 = astro::SiderealSign(p1, f.Mode == 0 ? state.Params.T : state.Params.D1);
      s2 = astro::SiderealSign(p2, f.ZA4 == 0 ? state.Params.T : state.Params.D1);
      break;
    default: return std::nullopt;
  }
  // Adding 60, a multiple of 12, keeps the remainder from going negative. Signs 1 and 12 give 49 %
  // 12 = 1, signs 12 and 1 give 71 % 12 = 11, so the order of the objects matters.
  return (s1 - s2 + 60) % 12;
}

}  // namespace

bool EvaluateSignDistance(TEvalState& state) {
  const std::optional<int> distance = SignDistanceOf(state);
  return distance.has_value() && *distance == state.Event.As<27>().House;
}

bool EvaluatePointRuler(TEvalState& state) {
  const TSingleKind<42>& f = state.Event.As<42>();
  const int family = f.Mode;
  if (family > 1) return false;
  if (f.U_R_6 != CoordLongitude && f.U_R_6 != CoordHelioLongitude && f.U_R_6 != CoordMundane) return false;
  // Longitudes of chart number 0 both come from ChartAt; otherwise the first from sample 1.
  const int first = f.U_R_6 == CoordLongitude && family == 0 ? 2 : 1;
  const double a = CoordinateValue(state, family, first, f.U_R_6, f.U_R_2);
  const double b = CoordinateValue(state, family, 2, f.U_R_6, f.U_R_3);
  if (a == NoValue || b == NoValue) return false;
  // The same object on both sides means its own position is the point, taken from the first value;
  // otherwise the point is the difference, so 20 and 50 give 330.
  const double point = f.U_R_2 == f.U_R_3 ? a : AngleMod(360, a - b);
  if (!f.U_R_5.Contains(astro::DignityRuler(f.U_R_4, point))) return false;
  state.Out.Strength = 1.0L;
  state.Out.Value = 1.0L;
  return true;
}

void TKind<17>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  // All bodies are requested, not just the two named, because any of them may turn out to be the
  // next one.
  c.Add(def.Get(kind17::FPB1), BodyObjects | OnlyObjects({def.Get(kind17::FPB2), def.Get(kind17::FPB3)}));
}

bool TKind<17>::PreFilter(const F& f, const TAvailability& a) {
  // Availability is asked only for charts 0 and 1; an event with another chart number passes here
  // and is left to the arm.
  return !ZeroOrOne(f.Mode) || (a.Available(f.FPB2, f.Mode) && a.Available(f.FPB3, f.Mode));
}

void TKind<18>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind18::IPL1), OnlyObjects({def.Get(kind18::IPL2)}));
  c.Add(def.Get(kind18::IPL3) == 0 ? 0 : 1, CuspObjects);
}

bool TKind<18>::PreFilter(const F& f, const TAvailability& a) {
  // The point matters only in Mode 0; Mode 1 reads nothing but the cusps.
  if (f.Mode == 0 && ZeroOrOne(f.IPL1) && !a.Available(f.IPL2, f.IPL1)) return false;
  // The ascendant stands for the cusps here, and the arm itself still checks that all twelve are
  // set.
  if (ZeroOrOne(f.IPL3) && !a.Available(astro::ObjAscendant, f.IPL3)) return false;
  return true;
}

void TKind<19>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind19::ZR1), OnlyObjects({def.Get(kind19::ZR2), def.Get(kind19::ZR3)}));
}

bool TKind<19>::PreFilter(const F& f, const TAvailability& a) {
  return !ZeroOrOne(f.Mode) || (a.Available(f.ZR2, f.Mode) && a.Available(f.ZR3, f.Mode));
}

void TKind<20>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind20::HR1), BodyObjects | CuspObjects);
}

bool TKind<20>::PreFilter(const F& f, const TAvailability& a) {
  return !ZeroOrOne(f.Mode) || a.Available(astro::ObjAscendant, f.Mode);
}

void TKind<21>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  // Which bodies rule the house is known only once the cusps are, so all of them are requested.
  c.Add(def.Get(kind21::RS1), BodyObjects);
  c.Add(def.Get(kind21::RS1A), CuspObjects);
}

bool TKind<21>::PreFilter(const F& f, const TAvailability& a) {
  // The bodies are not checked, since the arm passes over a ruler without a position.
  return !ZeroOrOne(f.RS1A) || a.Available(astro::ObjAscendant, f.RS1A);
}

void TKind<23>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind23::IS1), def.Get(kind23::IS3));
}

void TKind<24>::Expand(TDispatch& d, TSingleEvent& e) {
  auto& f = e.As<24>();
  ForObjects(d.Def().Get(kind24::PD4), [&](uint8_t o) {
    f.Obj = o;
    d.Test(e);
  });
}

void TKind<24>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind24::PD1), def.Get(kind24::PD4));
}

bool TKind<24>::PreFilter(const F& f, const TAvailability& a) {
  return !ZeroOrOne(f.Mode) || a.Available(f.Obj, f.Mode);
}

void TKind<27>::Expand(TDispatch& d, TSingleEvent& e) {
  auto& f = e.As<27>();
  const TEventDefinition& def = d.Def();
  const TObjectSet za2 = def.Get(kind27::ZA2), za5 = def.Get(kind27::ZA5), houses = def.Get(kind27::ZA9);
  const bool symmetric = f.Mode == f.ZA4;
  ForObjects(za2, [&](uint8_t o1) {
    f.Obj = o1;
    ForObjects(za5, [&](uint8_t o2) {
      // With both objects from one chart, a pair that PairInBoth reports goes on only in rising
      // order.
      if (symmetric && PairInBoth(za2, za5, o1, o2) && !(o1 < o2)) return;
      f.Obj2 = o2;
      // Without the arm, the shortcut below does not apply and the wanted distances are tested one
      // by one.
      if (!d.EvaluatesByArm()) {
        ForMembers(houses, 0, 11, [&](uint8_t h) {
          f.House = h;
          d.Test(e);
        });
        return;
      }
      // The arm's answer depends on House only through the distance: only the House equal to
      // the pair's distance can occur, and it is the only one evaluated.
      if (!d.PreFilter(e)) return;
      // SignDistanceOf only reads the event, samples and parameters; the scratch output is there
      // because a state needs one.
      TEvalOutputs scratch;
      TEvalState state{e, d.Samples(), d.Params(), nullptr, scratch};
      const std::optional<int> distance = UnlessFault([&] { return SignDistanceOf(state); });
      if (!distance.has_value() || *distance < 0 || *distance > 11 || !houses.Contains(*distance)) return;
      f.House = static_cast<uint8_t>(*distance);
      d.Evaluate(e, d.Samples());
    });
  });
}

void TKind<27>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind27::ZA1), def.Get(kind27::ZA2));
  c.CuspsFor(def.Get(kind27::ZA3));
  c.Add(def.Get(kind27::ZA4), def.Get(kind27::ZA5));
  c.CuspsFor(def.Get(kind27::ZA6));
  // Only the distance counted in houses needs the cusps of chart ZA8.
  if (def.Get(kind27::ZA7) == 1) {
    const uint8_t za8 = def.Get(kind27::ZA8);
    if (za8 == 0 || za8 == 1) c.Add(za8, CuspObjects);
  }
}

bool TKind<27>::PreFilter(const F& f, const TAvailability& a) {
  if (ZeroOrOne(f.Mode) && !a.Available(f.Obj, f.Mode)) return false;
  if (ZeroOrOne(f.ZA4) && !a.Available(f.Obj2, f.ZA4)) return false;
  return true;
}

void TKind<42>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind42::U_R_1), OnlyObjects({def.Get(kind42::U_R_2), def.Get(kind42::U_R_3)}));
}

}  // namespace events
