/*
 * Works out which chart objects an event definition needs, and rejects single events whose objects
 * have no computed value. EventObjectSets handles a whole definition and gathers two sets through
 * TCollector, while PreFilterEvent handles one event and asks TAvailability about the computed
 * data. Both branch on the kind number, so a change to the objects of one kind has to be
 * considered in both switches. CoordinateDefined answers whether an object can have a given
 * coordinate at all, whatever has been computed, and SetFromLetters decodes object lists for both
 * sides.
 */
#include "events/event_object_sets.h"

#include "astro/derived_points.h"
#include "astro/real6.h"
#include "events/conditions.h"
#include "events/user_wave.h"

namespace events {

// The row index is the body number, so the order of the rows must not change. SpeedClass counts
// the lower limit as normal and the upper limit as already fast.
const std::array<std::pair<double, double>, 10> SpeedRanges = {{
    {59.0 / 60.0, 1.0},     // Sun
    {12.0, 13.5},           // Moon
    {1.0 / 12.0, 1.5},      // Mercury
    {1.0 / 12.0, 2.0 / 3.0},  // Venus
    {1.0 / 15.0, 1.0 / 2.0},  // Mars
    {1.0 / 30.0, 7.0 / 60.0},  // Jupiter
    {1.0 / 40.0, 1.0 / 20.0},  // Saturn
    {1.0 / 180.0, 1.0 / 30.0},  // Uranus
    {1.0 / 180.0, 1.0 / 40.0},  // Neptune
    {1.0 / 180.0, 1.0 / 60.0},  // Pluto
}};

namespace {

using astro::NoValue;
using astro::TObjectSet;

constexpr TObjectSet kBodies = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr TObjectSet kSunAndPlanets = {0, 2, 3, 4, 5, 6, 7, 8, 9};

bool InObjects(int obj) { return obj >= 0 && obj < astro::ObjectCount; }

TObjectSet Only(std::initializer_list<int> objects) {
  TObjectSet s;
  for (int o : objects) s.Include(o);
  return s;
}

// --- Object sets of a definition ---

class TCollector {
 public:
  explicit TCollector(bool noCusps) {
    if (!noCusps) sets_.ChartObjects = CuspObjects;
  }
  // Merges by union, so calls may come in any order and repeat objects. Callers pass the
  // definition's chart number unchecked, and a number other than 0 or 1 is dropped here without an
  // error.
  void Add(int chart, const TObjectSet& objects) {
    if (chart == 0) sets_.ChartObjects = sets_.ChartObjects | objects;
    else if (chart == 1) sets_.SampleObjects = sets_.SampleObjects | objects;
  }
  void CuspsFor(const TCondition& cond) {
    const TCuspNeeds needs = ConditionCuspNeeds(cond);
    if (needs.NeedChart) sets_.ChartObjects = sets_.ChartObjects | CuspObjects;
    if (needs.NeedSample) sets_.SampleObjects = sets_.SampleObjects | CuspObjects;
  }
  // Replaces the sample set where Add would merge, so anything added to it earlier is lost; the
  // chart set keeps its starting cusps.
  void SetSampleObjects(const TObjectSet& objects) { sets_.SampleObjects = objects; }
  const TEventObjects& Result() const { return sets_; }

 private:
  TEventObjects sets_;
};

// --- The pre-filter ---

class TAvailability {
 public:
  // Keeps references only, so both records must outlive this object; PreFilterEvent builds it as a
  // temporary for one call.
  TAvailability(const TCompactChart& compactAt, const astro::TChartData& chartAt)
      : compact_(compactAt), chart_(chartAt) {}

  // Object obj has been computed in chart family c.
  bool Available(int obj, int c) const {
    // This must come before the cast: a negative number turned into size_t would index far outside
    // the arrays.
    if (!InObjects(obj)) return false;
    const auto i = static_cast<std::size_t>(obj);
    if (c == 0) return chart_.ObjectMarks[i] != 0;
    // The sample longitude is stored in a compact form and has to be widened before it can be
    // compared with NoValue.
    if (c == 1) return astro::WidenReal6(compact_.Lon[i]) != NoValue;
    return false;
  }
  // An empty set gives true, and members from ObjectCount upwards are skipped, whereas Available
  // would refuse them.
  bool AllAvailable(const TObjectSet& objects, int c) const {
    for (int o = 0; o < astro::ObjectCount; ++o)
      if (objects.Contains(o) && !Available(o, c)) return false;
    return true;
  }
  // The phase angle of a body is set: the chart's Phase, or the sample's Extra value.
  bool PhaseSet(int obj, int c) const {
    if (obj < 0 || obj >= astro::BodyCount) return false;
    const auto i = static_cast<std::size_t>(obj);
    if (c == 0) return chart_.Phase[i] != NoValue;
    if (c == 1) return compact_.Extra[i] != NoValue;
    return false;
  }
  // Works like PhaseSet, but the sample's value is in the compact form and is widened first, while
  // Extra is compared as stored.
  bool MundaneSet(int obj, int c) const {
    if (obj < 0 || obj >= astro::BodyCount) return false;
    const auto i = static_cast<std::size_t>(obj);
    if (c == 0) return chart_.Mundane[i] != NoValue;
    if (c == 1) return astro::WidenReal6(compact_.Mundane[i]) != NoValue;
    return false;
  }

 private:
  const TCompactChart& compact_;
  const astro::TChartData& chart_;
};

bool ZeroOrOne(int c) { return c == 0 || c == 1; }
bool SunOrPlanet(int obj) { return obj == 0 || (obj >= 2 && obj <= 9); }

// As<N> must match the variant held in Fields, which PreFilterEvent checks beforehand. Kinds 0 to
// 13 ask for availability directly, so a family number outside 0 and 1 fails for any object asked
// about. From kind 15 on, family numbers read from the event are guarded by ZeroOrOne, so an
// unknown number skips that availability test instead.
bool PassesKind(const TSingleEvent& e, const TAvailability& a) {
  switch (e.Kind) {
    case 0: {
      const auto& f = e.As<0>();
      return a.Available(f.Obj, f.Mode) && CoordinateDefined(f.P4, f.Obj);
    }
    case 1: {
      const auto& f = e.As<1>();
      return a.Available(f.Obj, f.Mode) && CoordinateDefined(f.V5, f.Obj);
    }
    case 2: {
      const auto& f = e.As<2>();
      if (!CoordinateDefined(f.V7, f.Obj) || !CoordinateDefined(f.V7, f.Obj2)) return false;
      if (!a.Available(f.Obj, f.Mode) || !a.Available(f.Obj2, f.A3)) return false;
      // Availability only proves a mark or a longitude, so phase angle and mundane position need
      // their own test on both objects.
      if (f.V7 == 7 && !(a.PhaseSet(f.Obj, f.Mode) && a.PhaseSet(f.Obj2, f.A3))) return false;
      if (f.V7 == 8 && !(a.MundaneSet(f.Obj, f.Mode) && a.MundaneSet(f.Obj2, f.A3))) return false;
      // Coordinate kinds 0 to 3, 8 and 13 may carry extra conditions. With another kind, for
      // example 9, the event passes only if both A11 and A44 are empty.
      switch (f.V7) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 8:
        case 13: return true;
        default: return !ConditionNotEmpty(f.A11) && !ConditionNotEmpty(f.A44);
      }
    }
    case 3: {
      const auto& f = e.As<3>();
      return a.Available(f.Obj, f.Mode) && a.Available(f.Obj2, f.Mode) && a.Available(f.Obj3, f.M4) &&
             CoordinateDefined(f.M7, f.Obj) && CoordinateDefined(f.M7, f.Obj2) && CoordinateDefined(f.M7, f.Obj3);
    }
    case 4: {
      const auto& f = e.As<4>();
      return a.Available(f.Obj, f.Mode) && CoordinateDefined(f.C3, f.Obj);
    }
    case 5: {
      const auto& f = e.As<5>();
      return a.Available(f.Obj, f.Mode) && CoordinateDefined(f.V3, f.Obj);
    }
    case 6: {
      const auto& f = e.As<6>();
      return a.Available(f.Obj, f.Mode) && a.Available(f.Obj2, f.Mode) && CoordinateDefined(f.D4, f.Obj) &&
             CoordinateDefined(f.D4, f.Obj2);
    }
    case 7: {
      const auto& f = e.As<7>();  // Mode holds F0 (an object), Obj holds F1 (the family)
      return a.Available(0, f.Obj) && a.Available(1, f.Obj) && a.Available(f.Mode, f.Obj);
    }
    case 8: {
      const auto& f = e.As<8>();
      if (!CoordinateDefined(f.AN7, f.Obj) || !CoordinateDefined(f.AN7, f.Obj2)) return false;
      if (!a.Available(f.Obj, f.Mode) || !a.Available(f.Obj2, f.AN3)) return false;
      if (f.AN7 == 7) {
        const auto phaseSet = [&a](int obj, int c) {
          return c == 1 ? obj >= 1 && a.PhaseSet(obj, 1) : a.PhaseSet(obj, c);
        };
        return phaseSet(f.Obj, f.Mode) && phaseSet(f.Obj2, f.AN3);
      }
      return true;
    }
    case 9: {
      const auto& f = e.As<9>();
      return f.Obj >= 1 && f.Obj <= 9 && a.Available(f.Obj, f.Mode);
    }
    case 10: {
      const auto& f = e.As<10>();
      // With F7 equal to 1, object 1 and everything above 9 are refused. The loop runs over the
      // set's full capacity, so a member beyond ObjectCount rejects the event here, although
      // AllAvailable would skip it.
      if (f.F7 == 1) {
        if (!SunOrPlanet(f.Obj)) return false;
        for (int o = 0; o < TObjectSet::kMembers; ++o)
          if (f.Set2.Contains(o) && !SunOrPlanet(o)) return false;
      }
      return a.Available(f.Obj, f.Mode) && a.AllAvailable(f.Set2, f.F3);
    }
    case 11: {
      const auto& f = e.As<11>();
      return a.Available(f.Obj, f.Mode) && a.Available(f.LR4, f.LR3);
    }
    case 12: {
      const auto& f = e.As<12>();
      return a.Available(f.Obj, f.Mode) && a.Available(f.BT4, f.BT3) && a.Available(f.BT5, f.BT3);
    }
    case 13: {
      const auto& f = e.As<13>();
      if (!a.Available(f.Obj2, f.CT1) || !a.Available(f.CT4, f.CT3)) return false;
      // Mode 1 takes 0 and 2..9 only, so objects 30 and 34, which CoordinateDefined accepts for
      // kind 2, are refused. Mode 3 needs no lower bound because Available has already refused
      // negative numbers.
      switch (f.Mode) {
        case 1: return SunOrPlanet(f.Obj2) && SunOrPlanet(f.CT4);
        case 2: return f.Obj2 >= 1 && f.Obj2 <= 9 && f.CT4 >= 1 && f.CT4 <= 9;
        case 3: return f.Obj2 < 10 && f.CT4 < 10;
        default: return true;
      }
    }
    case 15: {
      const auto& f = e.As<15>();
      // Object 1 is needed besides the listed ones; it is added to a copy so that the event itself
      // stays unchanged.
      TObjectSet objects = f.VC1;
      objects.Include(1);
      return !ZeroOrOne(f.Mode) || a.AllAvailable(objects, f.Mode);
    }
    case 16: {
      const auto& f = e.As<16>();
      const std::array<int, 3> composite = {f.Mode, f.PT2, f.PT3};
      const auto allIn = [&a, &composite](int c) {
        for (int o : composite)
          if (!a.Available(o, c)) return false;
        return true;
      };
      bool ok = true;
      // PT9 picks the families: 0 takes the three composite objects from the samples and Obj from
      // the chart, 1 the reverse, 2 both from the samples, 3 both from the chart. With another
      // value only the coordinate test below decides.
      switch (f.PT9) {
        case 0: ok = allIn(1) && a.Available(f.Obj, 0); break;
        case 1: ok = allIn(0) && a.Available(f.Obj, 1); break;
        case 2: ok = allIn(1) && a.Available(f.Obj, 1); break;
        case 3: ok = allIn(0) && a.Available(f.Obj, 0); break;
        default: break;
      }
      return ok && CoordinateDefined(f.PT12, f.Mode) && CoordinateDefined(f.PT12, f.PT2) &&
             CoordinateDefined(f.PT12, f.PT3) && CoordinateDefined(f.PT12, f.Obj);
    }
    case 17: {
      const auto& f = e.As<17>();
      return !ZeroOrOne(f.Mode) || (a.Available(f.FPB2, f.Mode) && a.Available(f.FPB3, f.Mode));
    }
    case 18: {
      const auto& f = e.As<18>();
      if (f.Mode == 0 && ZeroOrOne(f.IPL1) && !a.Available(f.IPL2, f.IPL1)) return false;
      if (ZeroOrOne(f.IPL3) && !a.Available(astro::ObjAscendant, f.IPL3)) return false;
      return true;
    }
    case 19: {
      const auto& f = e.As<19>();
      return !ZeroOrOne(f.Mode) || (a.Available(f.ZR2, f.Mode) && a.Available(f.ZR3, f.Mode));
    }
    case 20: {
      const auto& f = e.As<20>();
      return !ZeroOrOne(f.Mode) || a.Available(astro::ObjAscendant, f.Mode);
    }
    case 21: {
      const auto& f = e.As<21>();
      return !ZeroOrOne(f.RS1A) || a.Available(astro::ObjAscendant, f.RS1A);
    }
    case 22: {
      const auto& f = e.As<22>();
      return !ZeroOrOne(f.Mode) || a.AllAvailable(SetFromLetters(f.MM3.view()), f.Mode);
    }
    case 24: {
      const auto& f = e.As<24>();
      return !ZeroOrOne(f.Mode) || a.Available(f.Obj, f.Mode);
    }
    case 25: {
      const auto& f = e.As<25>();
      return !ZeroOrOne(f.Mode) || a.Available(astro::ObjMoon, f.Mode);
    }
    case 26: {
      const auto& f = e.As<26>();
      return !ZeroOrOne(f.ATA4) || a.Available(f.Obj, f.ATA4);
    }
    case 27: {
      const auto& f = e.As<27>();
      if (ZeroOrOne(f.Mode) && !a.Available(f.Obj, f.Mode)) return false;
      if (ZeroOrOne(f.ZA4) && !a.Available(f.Obj2, f.ZA4)) return false;
      return true;
    }
    case 30: {
      const auto& f = e.As<30>();
      // Only these modes are tested for objects 0 and 2..9; in other modes the event passes
      // untested.
      const bool bodies = f.Mode == 1 || f.Mode == 2 || f.Mode == 3 || f.Mode == 5;
      return !bodies || !ZeroOrOne(f.NEV2) || a.AllAvailable(kSunAndPlanets, f.NEV2);
    }
    case 31: {
      const auto& f = e.As<31>();
      if (!CoordinateDefined(f.NUMANGL4, f.NUMANGL2) || !CoordinateDefined(f.NUMANGL4, f.NUMANGL3)) return false;
      return !ZeroOrOne(f.Mode) || (a.Available(f.NUMANGL2, f.Mode) && a.Available(f.NUMANGL3, f.Mode));
    }
    default: return true;  // 14, 23, 28, 29, 32..42 and kinds above 42
  }
}

}  // namespace

// The switch hands the kind's object sets to the collector together with the family they are read
// from. A kind with no case keeps just the starting set, that is the cusps or, with noCusps,
// nothing.
TEventObjects EventObjectSets(const TEventDefinition& def, bool noCusps) {
  TCollector c(noCusps);
  switch (def.Kind) {
    case 0:
      c.Add(def.Get(kind0::P0), def.Get(kind0::P1));
      // P2 brings in cusps only when it is not empty. Any P5 other than 0 is mapped to the
      // samples, whereas a raw chart number above 1 passed to Add would be dropped.
      if (!def.Get(kind0::P2).Empty()) c.Add(def.Get(kind0::P5) == 0 ? 0 : 1, CuspObjects);
      break;
    case 1: c.Add(def.Get(kind1::V0), def.Get(kind1::V1)); break;
    case 2:
      c.Add(def.Get(kind2::A0), def.Get(kind2::A1));
      c.Add(def.Get(kind2::A3), def.Get(kind2::A4));
      c.CuspsFor(def.Get(kind2::A11));
      c.CuspsFor(def.Get(kind2::A44));
      break;
    case 3:
      c.Add(def.Get(kind3::M0), def.Get(kind3::M1) | def.Get(kind3::M2));
      c.Add(def.Get(kind3::M4), def.Get(kind3::M5));
      break;
    case 4: c.Add(def.Get(kind4::C0), def.Get(kind4::C1)); break;
    case 5: c.Add(def.Get(kind5::V1), def.Get(kind5::V2)); break;
    case 6: c.Add(def.Get(kind6::D1), def.Get(kind6::D3) | Only({def.Get(kind6::D2)})); break;
    case 7: c.Add(def.Get(kind7::F1), Only({0, 1, def.Get(kind7::F0)})); break;
    case 8:
      c.Add(def.Get(kind8::AN1), def.Get(kind8::AN2));
      c.Add(def.Get(kind8::AN3), def.Get(kind8::AN4));
      break;
    case 9: c.Add(def.Get(kind9::O1), def.Get(kind9::O2)); break;
    case 10:
      c.Add(def.Get(kind10::F1), def.Get(kind10::F2));
      c.Add(def.Get(kind10::F3), def.Get(kind10::F4));
      c.CuspsFor(def.Get(kind10::F2A));
      break;
    case 11:
      c.Add(def.Get(kind11::LR1), def.Get(kind11::LR2));
      c.Add(def.Get(kind11::LR3), Only({def.Get(kind11::LR4)}));
      break;
    case 12:
      c.Add(def.Get(kind12::BT1), def.Get(kind12::BT2));
      c.Add(def.Get(kind12::BT3), Only({def.Get(kind12::BT4), def.Get(kind12::BT5)}));
      break;
    case 13:
      c.Add(def.Get(kind13::CT1), def.Get(kind13::CT2));
      c.Add(def.Get(kind13::CT3), Only({def.Get(kind13::CT4)}));
      break;
    case 15: c.Add(def.Get(kind15::VC0), def.Get(kind15::VC1) | Only({1})); break;
    case 16: {
      const TObjectSet composite = Only({def.Get(kind16::PT1), def.Get(kind16::PT2), def.Get(kind16::PT3)});
      const TObjectSet objects = def.Get(kind16::PT8);
      // These are the same four family splits as in the pre-filter; the two must stay in step, or
      // an event would be tested on objects that were not requested here.
      switch (def.Get(kind16::PT9)) {
        case 0: c.Add(0, objects); c.Add(1, composite); break;
        case 1: c.Add(0, composite); c.Add(1, objects); break;
        case 2: c.Add(1, objects | composite); break;
        case 3: c.Add(0, objects | composite); break;
        default: break;
      }
      break;
    }
    // All ten bodies are requested, not just the two named objects that the pre-filter tests.
    case 17: c.Add(def.Get(kind17::FPB1), kBodies | Only({def.Get(kind17::FPB2), def.Get(kind17::FPB3)})); break;
    case 18:
      c.Add(def.Get(kind18::IPL1), Only({def.Get(kind18::IPL2)}));
      c.Add(def.Get(kind18::IPL3) == 0 ? 0 : 1, CuspObjects);
      break;
    case 19: c.Add(def.Get(kind19::ZR1), Only({def.Get(kind19::ZR2), def.Get(kind19::ZR3)})); break;
    case 20: c.Add(def.Get(kind20::HR1), kBodies | CuspObjects); break;
    case 21:
      c.Add(def.Get(kind21::RS1), kBodies);
      c.Add(def.Get(kind21::RS1A), CuspObjects);
      break;
    case 22: c.Add(def.Get(kind22::MM1), SetFromLetters(def.Get(kind22::MM3).view())); break;
    case 23: c.Add(def.Get(kind23::IS1), def.Get(kind23::IS3)); break;
    case 24: c.Add(def.Get(kind24::PD1), def.Get(kind24::PD4)); break;
    case 25:
      c.Add(def.Get(kind25::MA1), def.Get(kind25::MA3A) | kBodies | def.Get(kind25::MA3));
      c.CuspsFor(def.Get(kind25::MA4));
      break;
    case 26: c.Add(def.Get(kind26::ATA4), def.Get(kind26::ATA5)); break;
    case 27:
      c.Add(def.Get(kind27::ZA1), def.Get(kind27::ZA2));
      c.CuspsFor(def.Get(kind27::ZA3));
      c.Add(def.Get(kind27::ZA4), def.Get(kind27::ZA5));
      c.CuspsFor(def.Get(kind27::ZA6));
      // ZA7 equal to 1 adds the cusps of family ZA8, on top of those the two conditions may ask
      // for.
      if (def.Get(kind27::ZA7) == 1) {
        const uint8_t za8 = def.Get(kind27::ZA8);
        if (za8 == 0 || za8 == 1) c.Add(za8, CuspObjects);
      }
      break;
    case 30: {
      // Modes 1 to 3 leave out object 1 and mode 5 includes it. Modes 6 to 17 ignore NEV2 and use
      // the samples: mode 7 with NEV8 equal to 4 adds object 4 there. Mode 4 and modes outside
      // these ranges add nothing.
      const uint8_t mode = def.Get(kind30::NEV1);
      if (mode >= 1 && mode <= 3) c.Add(def.Get(kind30::NEV2), kSunAndPlanets);
      else if (mode == 5) c.Add(def.Get(kind30::NEV2), kBodies);
      else if (mode >= 6 && mode <= 17) c.Add(1, Only({def.Get(kind30::NEV8)}));
      break;
    }
    case 31:
      c.Add(def.Get(kind31::NUMANGL1), Only({def.Get(kind31::NUMANGL2), def.Get(kind31::NUMANGL3)}));
      break;
    case 41: c.SetSampleObjects(WaveObjects(def.Get(kind41::UWAVE))); break;
    case 42: c.Add(def.Get(kind42::U_R_1), Only({def.Get(kind42::U_R_2), def.Get(kind42::U_R_3)})); break;
    default: break;  // 14, 28, 29, 32..40 and kinds above 42
  }
  return c.Result();
}

// For kinds 2, 3 and 8 each object set must hold exactly one member: A1 = {0} with A4 = {1, 2}
// gives false. Kinds 16 and 40 count as single whatever their other fields hold, once Flag is 0.
bool IsSinglePairEvent(const TEventDefinition& def) {
  if (def.Flag != 0) return false;
  const auto one = [](const TObjectSet& s) { return astro::CountObjectSet(s) == 1; };
  switch (def.Kind) {
    case 2: return one(def.Get(kind2::A1)) && one(def.Get(kind2::A4));
    case 3: return one(def.Get(kind3::M1)) && one(def.Get(kind3::M2)) && one(def.Get(kind3::M5));
    case 8: return one(def.Get(kind8::AN2)) && one(def.Get(kind8::AN4));
    case 16:
    case 40: return true;
    case 26: {
      // Zero entries of ATA2 do not count: 0, 5, 0 gives true, while 5, 5 counts 2 and gives
      // false.
      int nonZero = 0;
      for (int32_t v : def.Get(kind26::ATA2)) nonZero += v != 0 ? 1 : 0;
      return nonZero == 1;
    }
    default: return false;
  }
}

bool PreFilterEvent(const TSingleEvent& event, const TCompactChart& compactAt, const astro::TChartData& chartAt) {
  // Kinds above LastEventKind pass before the variant check, so that check does not apply to them.
  if (event.Kind > LastEventKind) return true;
  if (event.Fields.index() != event.Kind) return false;  // fields of another kind: nothing to test
  return PassesKind(event, TAvailability(compactAt, chartAt));
}

bool CoordinateDefined(uint8_t coordKind, int obj) {
  if (!InObjects(obj)) return false;
  const bool body = obj <= 9;
  // The high bit is masked off before the choice, so 130 is treated as kind 2: object 30 then
  // gives true and object 1 false.
  switch (coordKind & 0x7F) {
    case 0:
    case 5:
    case 10: return true;
    case 1:
    case 3:
    case 4:
    case 6:
    case 8:
    case 13: return body;
    case 2: return (body && obj != 1) || obj == 30 || obj == 34;
    case 7:
    case 11: return obj >= 1 && body;
    case 9: return obj >= 2 && body;
    case 12: return body && obj != 1;
    default: return false;
  }
}

bool AllCoordinatesDefined(uint8_t coordKind, const TObjectSet& objects) {
  for (int o = 0; o < astro::ObjectCount; ++o)
    if (objects.Contains(o) && !CoordinateDefined(coordKind, o)) return false;
  return true;
}

// In the text ..D..F, with dots as filler, D has code 68 and F has 70, giving {3, 5}. A trailing
// group shorter than three characters is ignored, and the cap of 255 characters allows at most 85
// letters.
TObjectSet SetFromLetters(std::string_view text) {
  TObjectSet s;
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  for (std::size_t pos = 3; pos <= n; pos += 3) {
    // Without the unsigned cast a character above 127 could be negative where char is signed and
    // would be skipped. Codes under 65 are left out, since subtracting 65 would give a negative
    // object.
    const auto code = static_cast<unsigned char>(text[pos - 1]);
    if (code >= 65) s.Include(code - 65);
  }
  return s;
}

// The mode has no influence. For body 1 a speed of 11.9 gives 0, 12.0 gives 1 and 13.5 gives 2.
// All lower limits are positive, so retrograde motion with a negative speed gives 0.
int SpeedClass(uint8_t /*mode*/, uint8_t body, double speed) {
  if (body > 9) return 2;
  const auto [lo, hi] = SpeedRanges[body];
  if (speed < lo) return 0;
  if (speed < hi) return 1;
  return 2;
}

}  // namespace events
