// The arms with fast paths (clusters, sign distance, configurations, the Moon's next aspect)
// against their straightforward versions, kept here as the reference: over thousands of random
// charts, with and without a second date, and random single events of each kind, degenerate ones
// included, both give the same result, fault, Strength, Value, Moment and output sets.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "astro/angles.h"
#include "astro/no_value.h"
#include "astro/object_set.h"
#include "events/conditions.h"
#include "events/dispatcher.h"
#include "events/event_definition.h"
#include "events/event_object_sets.h"
#include "events/evaluation_state.h"
#include "events/kind_configurations.h"
#include "events/kind_sign_house_rulers.h"
#include "events/numeric_routines.h"
#include "events/orb_routines.h"
#include "events/single_events_list.h"
#include "tests/support/eval_fixture.h"
#include "tests/support/random_evaluation.h"

namespace events {
namespace {

using astro::NoValue;
using astro::TObjectArray;
using astro::TObjectSet;

// --- The straightforward arms ---

namespace reference {

constexpr int kMoon = astro::ObjMoon;

// An object number outside the array reads as missing, so the numbers -1 and 40 both give NoValue
// instead of an access past the end.
double At(const TObjectArray& positions, int obj) {
  return obj >= 0 && obj < astro::ObjectCount ? positions[static_cast<std::size_t>(obj)] : NoValue;
}

// The 40 values of a coordinate kind at sample k of a family.
TObjectArray SampleValues(const TEvalState& state, int family, int k, uint8_t coordKind) {
  TObjectArray values{};
  // A coordinate that the family or the object lacks comes back from CoordinateValue as NoValue,
  // so the array has an entry for each object and callers test the entries they use.
  for (int i = 0; i < astro::ObjectCount; ++i)
    values[static_cast<std::size_t>(i)] = CoordinateValue(state, family, k, coordKind, i);
  return values;
}

// Counts the objects of IS3 that lie within half the width IS5 of a centre and asks for at least
// IS4 of them. The centre is IS6 when that is given, otherwise each tenth of a degree is tried. No
// output field is written, so only the result or a fault can differ from the fast arm.
bool EvaluateCluster(TEvalState& state) {
  const TSingleKind<23>& f = state.Event.As<23>();
  if (f.Mode > 1) return false;
  TObjectArray lon = astro::NoValues<astro::ObjectCount>();
  // Starting from missing values settles the cases that fill nothing in. The heliocentric choice
  // leaves the Moon and the objects beyond the bodies missing, and an IS7 above 1 leaves the whole
  // array missing, so the event then occurs only for IS4 = 0.
  if (f.IS7 == 0) {
    lon = FamilyLongitudes(state, f.Mode);
  } else if (f.IS7 == 1) {
    for (int i = 0; i < astro::BodyCount; ++i)
      if (i != astro::ObjMoon) lon[static_cast<std::size_t>(i)] = CoordinateValue(state, f.Mode, 2, 2, i);
  }
  // Positions are multiplied before they are compared: with IS2 = 5, 100 degrees becomes 500 and
  // reduces to 140. The NoValue test has to come first, because AngleMod reduces NoValue like any
  // number, to 280, and a missing object would then be counted. Objects outside IS3 are reduced
  // too, so a fault can come from one that is not counted.
  for (double& x : lon)
    if (x != NoValue) x = AngleMod(360, f.IS2 * x);

  const double half = f.IS5 / 2.0;
  // The comparison is strict: with a width of 10 and a centre of 50, an object at 45 is left out
  // and one at 46 is counted. A width of 0 therefore counts nothing.
  const auto countAround = [&](double centre) {
    int n = 0;
    for (int i = 0; i < astro::ObjectCount; ++i) {
      const double x = lon[static_cast<std::size_t>(i)];
      if (f.IS3.Contains(i) && x != NoValue && std::fabs(astro::SignedArc(x, centre)) < half) ++n;
    }
    return n;
  };
  // A given centre is used as it stands; IS2 multiplies the positions but not the centre.
  if (f.IS6 != NoValue) return countAround(f.IS6) >= f.IS4;
  // The candidates are 0.0, 0.1 and so on up to 359.9. Dividing k afresh keeps rounding errors
  // from adding up along the circle. A cluster that fits only around a centre between two tenths
  // is not found, and the fast arm has to miss it as well.
  for (int k = 0; k < 3600; ++k)
    if (countAround(k / 10.0) >= f.IS4) return true;
  return false;
}

// Takes the sign or house number of each of the two objects and compares their difference around
// the circle of twelve with House. Both conditions are checked before a position is read.
bool EvaluateSignDistance(TEvalState& state) {
  const TSingleKind<27>& f = state.Event.As<27>();
  const TEvalSamples& samples = state.Samples;
  const auto holds = [&](uint8_t obj, uint8_t chart, const TCondition& cond) {
    // An empty condition holds without a call to CheckCondition, so it cannot rule an object out.
    return !ConditionNotEmpty(cond) || CheckCondition(obj, chart, cond, samples.ChartAt(), samples.ChartNext(),
                                                      samples.CompactAt(), samples.CompactNext(), 0);
  };
  if (!holds(f.Obj, f.Mode, f.ZA3) || !holds(f.Obj2, f.ZA4, f.ZA6)) return false;

  // No separate check of the family is needed: in family 2 each longitude is NoValue, and the test
  // below turns that into no occurrence.
  const double p1 = At(FamilyLongitudes(state, f.Mode), f.Obj);
  const double p2 = At(FamilyLongitudes(state, f.ZA4), f.Obj2);
  if (p1 == NoValue || p2 == NoValue) return false;
  int s1 = 0, s2 = 0;
  switch (f.ZA7) {
    case 0:
      s1 = SignOfLongitude(p1);
      s2 = SignOfLongitude(p2);
      break;
    case 1: {
      // One set of cusps serves both points, even when they come from different families. All
      // cusps must be present before a house is looked up, since a missing one would enter the
      // search as a number.
      const TObjectArray houses = FamilyLongitudes(state, f.ZA8 == 0 ? 0 : 1);
      if (!astro::AllCuspsSet(houses)) return false;
      s1 = astro::HouseOfPointDoubles(houses, p1);
      s2 = astro::HouseOfPointDoubles(houses, p2);
      break;
    }
    case 2:
      // Each point uses the date of its own family, T for family 0 and D1 for family 1, so two
      // equal longitudes can fall into different sidereal signs.
      s1 = astro::SiderealSign(p1, f.Mode == 0 ? state.Params.T : state.Params.D1);
      s2 = astro::SiderealSign(p2, f.ZA4 == 0 ? state.Params.T : state.Params.D1);
      break;
    default: return false;
  }
  // Adding 60, a multiple of 12, keeps the dividend positive, as the C++ remainder takes the sign
  // of the dividend. Numbers 2 and 11 give 2 - 11 + 60 = 51 and a remainder of 3. Numbers from 1
  // to 12 give remainders from 0 to 11, so a House of 12 does not match.
  return (s1 - s2 + 60) % 12 == f.House;
}

// Reads the base object from family Mode and the whole array of partners from family F3, then
// leaves the search to ConfigurationPresent. F7 chooses longitudes or heliocentric longitudes for
// both sides.
bool EvaluateConfiguration(TEvalState& state) {
  const TSingleKind<10>& f = state.Event.As<10>();
  // InRange must pass before ConfigurationTable is indexed with Config further down.
  if (f.Mode > 1 || f.F3 > 1 || f.F7 > 1 || !ConfigurationTable.InRange(f.Config)) return false;
  const uint8_t coordKind = f.F7 == 0 ? 0 : 2;
  const double base = CoordinateValue(state, f.Mode, 2, coordKind, f.Obj);
  if (base == NoValue) return false;
  const TObjectArray positions = SampleValues(state, f.F3, 2, coordKind);
  long double sum = 0.0L;
  const bool present = ConfigurationPresent(ConfigurationTable[f.Config], positions, f.Set2, base, f.F6, sum);
  // Strength is stored whether or not the configuration is present, so Difference also compares
  // the sum left behind by a miss.
  state.Out.Strength = sum;
  return present;
}

// Samples the positions at the moment and one step later, and lets FindNextAspect look for the
// aspect the Moon reaches next. The object and row found are returned through the output event.
bool EvaluateMoonNextAspect(TEvalState& state) {
  const TSingleKind<25>& f = state.Event.As<25>();
  TSingleKind<25>& out = state.Out.Output.As<25>();
  if (f.Mode > 1) return false;
  const TObjectArray now = SampleValues(state, f.Mode, 2, 0);
  TObjectArray next = SampleValues(state, f.Mode, 3, 0);
  // These objects get their value at the moment as their next value too, so the search sees them
  // standing still.
  for (const int fixed : {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 35, 36, 38, 39})
    next[static_cast<std::size_t>(fixed)] = now[static_cast<std::size_t>(fixed)];
  // With no position or no motion of the Moon there is no next aspect to look for. This return
  // comes before the output sets are touched.
  if (now[kMoon] == NoValue || now[kMoon] == next[kMoon]) return false;

  TObjectSet bodies;
  bodies.IncludeRange(0, astro::BodyCount - 1);
  const TObjectSet rows{1, 2, 3, 4, 5};
  const TEvalSamples& s = state.Samples;
  uint8_t object = 0, row = 0;
  if (!FindNextAspect(now, next, f.MA2, f.MA3A & bodies, rows, f.MA3, f.MA5, f.Mode, f.MA4, s.ChartAt(), s.ChartNext(),
                      s.CompactAt(), s.CompactNext(), object, row))
    return false;
  // On success each set is replaced by one holding a single member, the object or row found. After
  // a miss they keep what the output event held before.
  out.MA3 = TObjectSet{object};
  out.MA5 = TObjectSet{row};
  return true;
}

// Tests one member at a time and stops at the first one unavailable. An empty set passes.
bool AllAvailable(const TAvailability& a, const TObjectSet& objects, int c) {
  for (int o = 0; o < astro::ObjectCount; ++o)
    if (objects.Contains(o) && !a.Available(o, c)) return false;
  return true;
}

bool PreFilterConfiguration(const TSingleKind<10>& f, const TAvailability& a) {
  if (f.F7 == 1) {
    if (!SunOrPlanet(f.Obj)) return false;
    // The loop runs over the full capacity of the set and not just the object count, so a member
    // that is no object at all also rejects the event.
    for (int o = 0; o < TObjectSet::kMembers; ++o)
      if (f.Set2.Contains(o) && !SunOrPlanet(o)) return false;
  }
  return a.Available(f.Obj, f.Mode) && reference::AllAvailable(a, f.Set2, f.F3);
}

}  // namespace reference

// --- Random single events ---

using testkit::TRandomEvaluation;

// A family (chart number): 0 or 1, now and then 2.
uint8_t Family(TRandomEvaluation& r) { return static_cast<uint8_t>(r.Chance(0.95) ? r.Int(0, 1) : 2); }

// Most draws are ordinary values, so that clusters do occur; the rest reach the edges, such as
// family 2, larger multipliers and an IS7 outside 0 and 1. About 85 percent leave the centre open
// and so exercise the search over the tenths.
TSingleEvent RandomCluster(TRandomEvaluation& r) {
  TSingleEvent e = TSingleEvent::Of<23>();
  auto& f = e.As<23>();
  f.Mode = Family(r);
  f.IS2 = r.Chance(0.7) ? 1 : r.Byte(5);
  f.IS3 = r.Objects();
  f.IS4 = r.Chance(0.9) ? static_cast<uint8_t>(r.Int(0, 6)) : r.Byte(40);
  f.IS5 = r.Chance(0.5) ? static_cast<double>(r.Int(0, 40)) : r.Width(40.0);
  f.IS6 = r.Chance(0.85) ? NoValue : r.Longitude();
  f.IS7 = r.Chance(0.95) ? static_cast<uint8_t>(r.Int(0, 1)) : r.Byte(3);
  return e;
}

TSingleEvent RandomSignDistance(TRandomEvaluation& r) {
  TSingleEvent e = TSingleEvent::Of<27>();
  auto& f = e.As<27>();
  f.Mode = Family(r);
  f.Obj = static_cast<uint8_t>(r.Int(0, 39));  // the expansion's objects 0..39
  f.ZA3 = r.Condition();
  f.ZA4 = Family(r);
  f.Obj2 = static_cast<uint8_t>(r.Int(0, 39));
  f.ZA6 = r.Condition();
  // The value 3 has no case in the reference arm and must give no occurrence.
  f.ZA7 = static_cast<uint8_t>(r.Int(0, 3));
  f.ZA8 = static_cast<uint8_t>(r.Int(0, 2));
  f.House = static_cast<uint8_t>(r.Int(0, 12));
  return e;
}

TSingleEvent RandomConfiguration(TRandomEvaluation& r) {
  TSingleEvent e = TSingleEvent::Of<10>();
  auto& f = e.As<10>();
  f.Mode = Family(r);
  f.Obj = static_cast<uint8_t>(r.Int(0, 39));
  f.F2A = r.Condition();
  f.F3 = r.Chance(0.7) ? f.Mode : Family(r);
  f.Set2 = r.Objects();
  // Within one family the object would meet its own position among its partners. Across two
  // families the same number stands for another position, so it may stay in the set.
  if (f.Mode == f.F3) f.Set2.Exclude(f.Obj);
  f.Config = static_cast<uint8_t>(r.Chance(0.95) ? r.Int(1, 10) : r.Int(0, 12));
  f.F6 = r.Width(12.0);
  f.F7 = r.Chance(0.95) ? static_cast<uint8_t>(r.Int(0, 1)) : r.Byte(3);
  return e;
}

TSingleEvent RandomMoonNextAspect(TRandomEvaluation& r) {
  TSingleEvent e = TSingleEvent::Of<25>();
  auto& f = e.As<25>();
  f.Mode = Family(r);
  f.MA2 = static_cast<uint8_t>(r.Int(0, 3));
  f.MA3 = r.Objects();
  f.MA3A = r.Objects();
  f.MA4 = r.Condition();
  f.MA5 = r.Rows();
  return e;
}

// --- The comparison ---

struct TRun {
  bool Result = false;
  bool Fault = false;
  TEvalOutputs Out;
};

// Runs an arm without the dispatcher's handling of faults, so that a fault is recorded separately
// from a plain miss. The outputs are copied after a fault as well, which also compares what an arm
// had written before it failed.
TRun RunArm(testkit::TEvalFixture& fx, TEvaluatorArm arm, const TSingleEvent& e) {
  TRun run;
  try {
    run.Result = fx.RunUnguarded(arm, e);
  } catch (const astro::TArithmeticFault&) {
    run.Fault = true;
  }
  run.Out = fx.out;
  return run;
}

// What differs between two runs of kind K; empty when they agree bit for bit.
template <int K>
std::string Difference(const TRun& a, const TRun& b) {
  std::string d;
  if (a.Result != b.Result) d += " result";
  if (a.Fault != b.Fault) d += " fault";
  if (!testkit::SameBits(a.Out.Strength, b.Out.Strength)) d += " Strength";
  if (!testkit::SameBits(a.Out.Value, b.Out.Value)) d += " Value";
  if (!testkit::SameBits(a.Out.Output.Moment, b.Out.Output.Moment)) d += " Moment";
  // The output sets are fields of kind 25, so other instantiations must not compile this access.
  if constexpr (K == 25) {
    const auto& x = a.Out.Output.As<25>();
    const auto& y = b.Out.Output.As<25>();
    if (!(x.MA3 == y.MA3) || !(x.MA5 == y.MA5)) d += " output sets";
  }
  return d;
}

// Tallies of the reference arm's outcomes, which let a test check that its random events were not
// nearly all misses.
struct TCounts {
  int Occurrences = 0;
  int Faults = 0;
};

// The fast arm and the reference on `charts` random charts (every other one with a second date),
// `perChart` random single events on each.
template <int K>
TCounts Compare(uint64_t seed, TEvaluatorArm fast, TEvaluatorArm slow,
                const std::function<TSingleEvent(TRandomEvaluation&)>& event, int charts = 2000, int perChart = 4) {
  // The fixed seed makes each run draw the same charts and events, so a chart and event number in
  // a failure message can be found again.
  TRandomEvaluation r(seed);
  TCounts counts;
  int failures = 0;
  // The limit is tested between charts: the events of the current chart are finished first, so
  // with four per chart up to 13 failures can be reported.
  for (int c = 0; c < charts && failures < 10; ++c) {
    testkit::TEvalFixture fx;
    r.FillSamples(fx, c % 2 == 1);
    for (int n = 0; n < perChart; ++n) {
      const TSingleEvent e = event(r);
      // Both arms get the same fixture and event, so a difference between the runs comes from the
      // arms and not from the input.
      const TRun a = RunArm(fx, fast, e);
      const TRun b = RunArm(fx, slow, e);
      const std::string d = Difference<K>(a, b);
      if (!d.empty()) {
        ADD_FAILURE() << "kind " << K << ", chart " << c << ", event " << n << " differs in" << d;
        ++failures;
      }
      counts.Occurrences += b.Result;
      counts.Faults += b.Fault;
    }
  }
  return counts;
}

TEST(FastArms, ClustersMatchTheCentreByCentreSearch) {
  const TCounts counts = Compare<23>(23, EvaluateCluster, reference::EvaluateCluster, RandomCluster);
  // Out of 2000 x 4 = 8000 events, the two bounds ask for more than 1000 occurrences and more than
  // 1000 misses.
  EXPECT_GT(counts.Occurrences, 1000);  // occurrences and misses both well represented
  EXPECT_LT(counts.Occurrences, 7000);
}

TEST(FastArms, ClusterBoundariesOnTenthsOfADegree) {
  // Objects and widths on tenths of a degree put arc ends exactly on candidate centres.
  TRandomEvaluation r(2323);
  int failures = 0;
  for (int c = 0; c < 3000 && failures < 10; ++c) {
    testkit::TEvalFixture fx;
    r.FillSamples(fx, false);
    // Sample 2 of family 0 is the one a cluster reads, so the other charts keep their random
    // positions. The draw includes 360.0, which reduces to 0 like any other full turn.
    for (int i = 0; i < astro::ObjectCount; ++i) fx.charts[1].Lon[static_cast<std::size_t>(i)] = r.Int(0, 3600) / 10.0;
    TSingleEvent e = RandomCluster(r);
    auto& f = e.As<23>();
    f.Mode = 0;
    f.IS7 = 0;
    f.IS6 = NoValue;
    f.IS5 = r.Int(0, 200) / 10.0;
    if (r.Chance(0.5)) {
      // Two objects whose arcs of centres barely overlap, or barely miss each other.
      const int a = r.Int(0, 39), b = r.Int(0, 39);
      const double x = r.Int(0, 3599) / 10.0;
      fx.charts[1].Lon[static_cast<std::size_t>(a)] = x;
      // With x = 10 and a width of 4, the second object lands on 14.0, 13.9 or 13.8. Centres must
      // lie within 2 degrees of both, leaving no room for 14.0, only the gap between 11.9 and 12.0
      // for 13.9, and the tenth 11.9 for 13.8. These cases lie so close together that rounding can
      // decide them. When a equals b, the set has one member and cannot reach the required two.
      fx.charts[1].Lon[static_cast<std::size_t>(b)] = std::fmod(x + f.IS5 - r.Int(0, 2) / 10.0, 360.0);
      f.IS3 = TObjectSet{a, b};
      f.IS4 = 2;
    }
    const std::string d = Difference<23>(RunArm(fx, EvaluateCluster, e), RunArm(fx, reference::EvaluateCluster, e));
    if (!d.empty()) {
      ADD_FAILURE() << "chart " << c << " differs in" << d;
      ++failures;
    }
  }
}

TEST(FastArms, SignDistanceMatchesTheWholeLongitudeArrays) {
  const TCounts counts = Compare<27>(27, EvaluateSignDistance, reference::EvaluateSignDistance, RandomSignDistance);
  EXPECT_GT(counts.Occurrences, 50);
}

TEST(FastArms, ConfigurationsMatchTheFullSearch) {
  // Sixteen events per chart give 32000 in all, to collect enough occurrences of the
  // configurations.
  const TCounts counts =
      Compare<10>(10, EvaluateConfiguration, reference::EvaluateConfiguration, RandomConfiguration, 2000, 16);
  EXPECT_GT(counts.Occurrences, 500);
}

TEST(FastArms, MoonNextAspectMatchesTheWholeSamples) {
  const TCounts counts =
      Compare<25>(25, EvaluateMoonNextAspect, reference::EvaluateMoonNextAspect, RandomMoonNextAspect);
  EXPECT_GT(counts.Occurrences, 100);
}

// --- Whole definitions through the dispatcher ---

// EvaluateSingleEvent with the reference arms in place of the fast ones.
bool ReferenceEvaluate(const TSingleEvent& event, const TEvalSamples& samples, TEvalOutputs& out,
                       const TEvalParams& params, TDataSeries* series) {
  TEvaluatorArm arm = nullptr;
  switch (event.Kind) {
    case 10: arm = reference::EvaluateConfiguration; break;
    case 23: arm = reference::EvaluateCluster; break;
    case 25: arm = reference::EvaluateMoonNextAspect; break;
    case 27: arm = reference::EvaluateSignDistance; break;
    // Kinds without a reference arm, such as 4, use the ordinary evaluator on both sides, so for
    // them the comparison covers the expansion of the definition and not the arm.
    default: return EvaluateSingleEvent(event, samples, out, params, series);
  }
  // The arm reads this copy while it writes to out, so the event under evaluation stays unchanged
  // even if the caller passed a reference into the output.
  const TSingleEvent copy = event;
  const auto clear = [&] {
    out.Strength = out.Value = out.Extra1 = out.Extra2 = 0.0L;
    out.Output = copy;
    out.Output.Moment = NoValue;
  };
  // The outputs are reset before the arm runs and again after a fault, so neither an earlier event
  // nor a half-finished arm leaves values in the totals.
  clear();
  TEvalState state{copy, samples, params, series, out};
  try {
    return arm(state);
  } catch (const astro::TArithmeticFault&) {
    clear();
    return false;
  }
}

// A set of the members first..last, each with probability p.
TObjectSet Members(TRandomEvaluation& r, int first, int last, double p) {
  TObjectSet set;
  for (int m = first; m <= last; ++m)
    if (r.Chance(p)) set.Include(m);
  return set;
}

TEventDefinition RandomDefinition(TRandomEvaluation& r, TEventKind kind) {
  TEventDefinition def;
  def.Kind = kind;
  def.Flag = static_cast<uint8_t>(r.Int(0, 1));
  switch (kind) {
    case 10:
      def.Set(kind10::F1, Family(r));
      def.Set(kind10::F2, r.Objects());
      def.Set(kind10::F2A, r.Condition());
      def.Set(kind10::F3, Family(r));
      def.Set(kind10::F4, r.Objects());
      def.Set(kind10::F5, Members(r, 0, 11, 0.3));
      def.Set(kind10::F6, r.Width(12.0));
      def.Set(kind10::F7, static_cast<uint8_t>(r.Int(0, 2)));
      break;
    case 23: {
      const TSingleKind<23> f = RandomCluster(r).As<23>();
      def.Set(kind23::IS1, f.Mode);
      def.Set(kind23::IS2, f.IS2);
      def.Set(kind23::IS3, f.IS3);
      def.Set(kind23::IS4, f.IS4);
      def.Set(kind23::IS5, f.IS5);
      def.Set(kind23::IS6, f.IS6);
      def.Set(kind23::IS7, f.IS7);
      break;
    }
    case 25:
      def.Set(kind25::MA1, Family(r));
      def.Set(kind25::MA2, static_cast<uint8_t>(r.Int(0, 3)));
      def.Set(kind25::MA3, r.Objects());
      def.Set(kind25::MA3A, r.Objects());
      def.Set(kind25::MA4, r.Condition());
      def.Set(kind25::MA5, r.Rows());
      break;
    case 4: {
      // The last entry has the high bit set, which is not part of the coordinate kind, so it reads
      // as longitude.
      static constexpr std::array<uint8_t, 10> kCoords = {
          CoordLongitude, CoordRightAscension, CoordHelioLongitude, CoordPhaseAngle, CoordLatitude,
          CoordDeclination, CoordHelioLatitude, CoordMundane, CoordDistance, 0x80};
      def.Set(kind4::C0, Family(r));
      def.Set(kind4::C1, r.Objects());
      def.Set(kind4::C2, Members(r, 0, 13, 0.4));
      def.Set(kind4::C3, kCoords[static_cast<std::size_t>(r.Int(0, 9))]);
      const double lo = r.Chance(0.2) ? r.Longitude() : r.Uniform(0.0, 30.0);
      def.Set(kind4::C4, lo);
      // In about three draws of ten both ends are equal. That makes the target a point instead of
      // a zone, and crossing a point is the case for which a moment is computed.
      def.Set(kind4::C5, r.Chance(0.3) ? lo : lo + r.Width(20.0));
      break;
    }
    case 27:
      def.Set(kind27::ZA1, Family(r));
      def.Set(kind27::ZA2, r.Objects());
      def.Set(kind27::ZA3, r.Condition());
      def.Set(kind27::ZA4, r.Chance(0.5) ? def.Get(kind27::ZA1) : Family(r));
      def.Set(kind27::ZA5, r.Objects());
      def.Set(kind27::ZA6, r.Condition());
      def.Set(kind27::ZA7, static_cast<uint8_t>(r.Int(0, 3)));
      def.Set(kind27::ZA8, static_cast<uint8_t>(r.Int(0, 2)));
      def.Set(kind27::ZA9, Members(r, 0, 12, 0.2));
      break;
    default: break;
  }
  return def;
}

// Occurrences of random definitions of the kinds over random charts, through the fast
// expansions and arms against the straightforward ones; the occurrences of the straightforward.
// withMoments: every second chart also asks the arms for the moments of exactness.
// spoil, when given, changes each chart's samples after they are drawn.
int CompareDefinitions(uint64_t seed, std::initializer_list<int> kinds, bool withMoments,
                       const std::function<void(testkit::TEvalFixture&, TRandomEvaluation&)>& spoil = {}) {
  // Each definition is evaluated twice on the same samples, with separate lists and totals. Return
  // values, sums and the recorded events in their order must all agree.
  TRandomEvaluation r(seed);
  int failures = 0, hits = 0;
  for (int c = 0; c < 1200 && failures < 10; ++c) {
    testkit::TEvalFixture fx;
    r.FillSamples(fx, c % 2 == 1);
    if (spoil) spoil(fx, r);
    // Charts 2 and 3 of each four ask for moments. Odd charts have the second date, so moments are
    // tested both with and without it.
    if (withMoments && c % 4 >= 2) fx.params.ComputeMoment = 1;
    for (const int kind : kinds) {
      const TEventDefinition def = RandomDefinition(r, static_cast<TEventKind>(kind));
      TSingleEventsList fastList, slowList;
      TDefinitionTotals fast, slow;
      // A fault outside the arms (a condition of an expansion) ends the definition; -1 then.
      const auto run = [&](TSingleEventsList& list, TDefinitionTotals& totals, TSingleEventEvaluator evaluate) {
        try {
          return EvaluateEventDefinition(def, fx.samples, &list, totals, fx.params, nullptr, evaluate);
        } catch (const astro::TArithmeticFault&) {
          return -1;
        }
      };
      const int fastHits = run(fastList, fast, nullptr);
      const int slowHits = run(slowList, slow, ReferenceEvaluate);
      // Comparing the counts first keeps the loop below within both lists.
      bool same = fastHits == slowHits && fastList.Count() == slowList.Count() &&
                  testkit::SameBits(fast.StrengthSum, slow.StrengthSum) &&
                  testkit::SameBits(fast.ValueSum, slow.ValueSum) &&
                  testkit::SameBits(fast.StrengthTotal, slow.StrengthTotal);
      for (int i = 0; same && i < fastList.Count(); ++i)
        same = SameSingleEvent(fastList.Items(i), slowList.Items(i)) &&
               testkit::SameBits(fastList.Items(i).Moment, slowList.Items(i).Moment);
      if (!same) {
        ADD_FAILURE() << "kind " << kind << ", chart " << c << ": " << fastHits << " against " << slowHits
                      << " occurrences, strength sums " << static_cast<double>(fast.StrengthSum) << " and "
                      << static_cast<double>(slow.StrengthSum);
        ++failures;
      }
      // A definition ended by a fault returns -1, which must not lower the number of occurrences.
      hits += std::max(slowHits, 0);
    }
  }
  return hits;
}

TEST(FastArms, DefinitionsGiveTheSameOccurrencesSumsAndRecords) {
  EXPECT_GT(CompareDefinitions(4242, {10, 23, 25, 27}, false), 2000);
}

// A position far beyond a whole number of turns makes the angle reductions fault. The arm turns
// that into no occurrence; the screens of the expansions must leave such a case to the arm
// instead of letting the fault end the definition.
TEST(FastArms, AFaultingPositionGivesTheSameOccurrencesAsTheArmAlone) {
  // The same body is spoiled in all charts of the fixture, so no sample offers a usable position
  // for it. At 1e12 degrees it has made about 2.78 billion turns, too many for a signed 32-bit
  // integer, though AngleMod with its 64-bit whole part still reduces it. The value also differs
  // from NoValue, so it is not skipped as missing.
  const auto spoil = [](testkit::TEvalFixture& fx, TRandomEvaluation& r) {
    const auto body = static_cast<std::size_t>(r.Int(0, 9));
    for (astro::TChartData& chart : fx.charts) chart.Lon[body] = chart.HelioLon[body] = 1e12;
  };
  EXPECT_GT(CompareDefinitions(4545, {10, 23, 25, 27, 4}, false, spoil), 200);
}

TEST(FastArms, DegreeCrossingDefinitionsGiveTheSameOccurrencesAndMoments) {
  EXPECT_GT(CompareDefinitions(4343, {4}, true), 200);
}

TEST(FastArms, ConfigurationPreFilterMatchesMemberByMember) {
  TRandomEvaluation r(1010);
  for (int c = 0; c < 2000; ++c) {
    testkit::TEvalFixture fx;
    r.FillSamples(fx, c % 2 == 1);
    const TAvailability a(fx.compacts[1], fx.charts[1]);
    for (int n = 0; n < 4; ++n) {
      TSingleEvent e = RandomConfiguration(r);
      auto& f = e.As<10>();
      // A random set often holds a member that is neither the Sun nor a planet, which rejects it
      // at once when F7 is 1. Restricting some sets lets the comparison get past that check to the
      // availability test.
      if (r.Chance(0.3)) f.Set2 = f.Set2 & SunAndPlanets;
      // Family 2 is drawn as well, so the answer for a family without samples is compared too.
      const int family = r.Int(0, 2);
      ASSERT_EQ(a.AllAvailable(f.Set2, family), reference::AllAvailable(a, f.Set2, family)) << c;
      ASSERT_EQ(TKind<10>::PreFilter(f, a), reference::PreFilterConfiguration(f, a)) << c;
    }
  }
}

}  // namespace
}  // namespace events
