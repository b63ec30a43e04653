/*
 * Checks how an event definition is expanded into single events, which of them reach the
 * evaluator, and what the totals and the results list hold afterwards. Dispatch passes
 * TArm::Evaluate as the evaluator, so a test reads the expansion from TArm::Seen and needs no real
 * astronomy. That record is static: a TArm has to be constructed before a run whose events are
 * examined, or they pile up on earlier ones. TSamples supplies the positions, and an object
 * missing there is skipped before the evaluator is asked. The later tests cover the object sets of
 * a definition, the pre-filter for one single event and the loops over set members.
 */
#include "events/dispatcher.h"

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "astro/real6.h"
#include "astro/settings.h"
#include "events/event_object_sets.h"
#include "tests/support/eval_fixture.h"

namespace events {
namespace {

using astro::NoValue;
using astro::TObjectSet;

// The shared samples; objects are made available by giving them a
// longitude (chart samples: with an object mark).
class TSamples {
 public:
  // Every chart record gets the same longitude, so the object stands still from one sample to the
  // next. The mean motion test relies on this: a neighbour that differs there must have been
  // replaced.
  TSamples& Chart(int obj, double lon) {
    for (auto& c : fx_->charts) {
      c.ObjectMarks[static_cast<std::size_t>(obj)] = 1;
      c.Lon[static_cast<std::size_t>(obj)] = lon;
    }
    return *this;
  }
  // This family needs no mark, the longitude alone makes an object available. NarrowReal6 rounds
  // it, so a value read back is compared with a tolerance.
  TSamples& Compact(int obj, double lon) {
    for (auto& c : fx_->compacts) c.Lon[static_cast<std::size_t>(obj)] = astro::NarrowReal6(lon);
    return *this;
  }
  const TEvalSamples& View() const { return fx_->samples; }

 private:
  // The fixture lives on the heap and keeps its address when a TSamples is moved. The reference
  // from View() stays valid as long as some TSamples still owns the fixture.
  std::unique_ptr<testkit::TEvalFixture> fx_ = std::make_unique<testkit::TEvalFixture>();
};

// Every object 0..39 available in both families.
TSamples Everything() {
  TSamples s;
  for (int o = 0; o < 40; ++o) s.Chart(o, 10.0 * o).Compact(o, 10.0 * o + 1.0);
  return s;
}

// The test arm: records every single event it is asked about and answers as told.
struct TArm {
  // Evaluate is a static function without an object to keep state in, so what it records and what
  // it answers are static as well and outlive each test.
  static inline std::vector<TSingleEvent> Seen;
  static inline bool Occurs = true;
  static inline long double Strength = 2.5L;

  static bool Evaluate(const TSingleEvent& event, const TEvalSamples&, TEvalOutputs& out, const TEvalParams&,
                       TDataSeries*) {
    Seen.push_back(event);
    out.Output = event;
    out.Strength = Strength;
    out.Value = 0.25L;
    return Occurs;
  }
  // Constructing a TArm is what starts a fresh record; nothing is cleared when one goes out of
  // scope. Variables such as "again" and "compact" below exist for this effect alone.
  TArm() {
    Seen.clear();
    Occurs = true;
    Strength = 2.5L;
  }
};

// Both moments are defined, with T before D1, because a missing one can by itself keep an event
// from occurring, as the age test shows.
TEvalParams Params() {
  TEvalParams p;
  p.T = 0.9;
  p.D1 = 0.95;
  return p;
}

// Returns the number of hits. Without a results list the events are still evaluated and added to
// the totals, they are just not stored. The null before the evaluator is the data series, which
// TArm ignores.
int Dispatch(const TEventDefinition& def, const TSamples& samples, TDefinitionTotals& totals,
             const TEvalParams& params = Params(), TSingleEventsList* results = nullptr) {
  return EvaluateEventDefinition(def, samples.View(), results, totals, params, nullptr, TArm::Evaluate);
}

TEventDefinition Def(TEventKind kind, uint8_t flag = 0) {
  TEventDefinition def;
  def.Kind = kind;
  def.Flag = flag;
  return def;
}

// Picks one value out of each recorded event, in the order in which the dispatcher asked.
// Comparing the result therefore also fixes the nesting of the loops. Each recorded event has to
// be of kind K, since it is read with As<K>.
template <int K, typename F>
std::vector<std::invoke_result_t<F, const TSingleKind<K>&>> Fields(F&& f) {
  std::vector<std::invoke_result_t<F, const TSingleKind<K>&>> out;
  for (const TSingleEvent& e : TArm::Seen) out.push_back(f(e.As<K>()));
  return out;
}

using Pairs = std::vector<std::pair<int, int>>;

// The objects 0 and 1 lie at 0 and 10 degrees (sign 1), so the conditions "*1," (sign 1) and
// "*1,*2," (sign 1 or 2) both hold for them.
TEST(Dispatcher, AspectKindFormsEachPairOnceWhenBothSidesAreTheSame) {
  const TSamples samples = Everything();
  // Each row combines {0, 1} with {0, 1}. When both sides are alike, (0, 0) is an object with
  // itself and (1, 0) repeats (0, 1), so one pair is left. As soon as the charts or the conditions
  // differ, the two sides mean different things and all four pairs count.
  struct Case {
    const char* what;
    uint8_t a0, a3;
    const char* a11;
    const char* a44;
    Pairs expected;
  } cases[] = {
      {"same chart, same conditions", 0, 0, "", "", {{0, 1}}},
      {"same chart, both conditions empty text", 1, 1, "", "", {{0, 1}}},
      {"different charts", 0, 1, "", "", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {"different conditions", 0, 0, "*1,", "*1,*2,", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
  };
  for (const Case& c : cases) {
    TArm arm;
    TEventDefinition def = Def(2);
    def.Set(kind2::A0, c.a0);
    def.Set(kind2::A3, c.a3);
    def.Set(kind2::A1, TObjectSet{0, 1});
    def.Set(kind2::A4, TObjectSet{0, 1});
    def.Set(kind2::A2, TObjectSet{1});
    def.Set(kind2::A11, ParseCondition(c.a11));
    def.Set(kind2::A44, ParseCondition(c.a44));
    TDefinitionTotals totals;
    Dispatch(def, samples, totals);
    EXPECT_EQ(Fields<2>([](const auto& f) { return std::pair<int, int>(f.Obj, f.Obj2); }), c.expected) << c.what;
  }
}

TEST(Dispatcher, AspectKindSkipsOnlyPairsLyingInBothSets) {
  const TSamples samples = Everything();
  TArm arm;
  TEventDefinition def = Def(2);
  // Three by three members make nine pairs. (1, 1) and (2, 2) fall away, and so does (2, 1), which
  // (1, 2) already covers. (0, 1) stays although 1 is in both sets, because 0 is not. The six
  // pairs left, with two aspect rows each, give the twelve entries expected.
  def.Set(kind2::A1, TObjectSet{0, 1, 2});
  def.Set(kind2::A4, TObjectSet{1, 2, 5});
  def.Set(kind2::A2, TObjectSet{1, 3});  // two aspect rows, innermost
  TDefinitionTotals totals;
  Dispatch(def, samples, totals);
  const std::vector<std::tuple<int, int, int>> expected = {
      {0, 1, 1}, {0, 1, 3}, {0, 2, 1}, {0, 2, 3}, {0, 5, 1}, {0, 5, 3}, {1, 2, 1},
      {1, 2, 3}, {1, 5, 1}, {1, 5, 3}, {2, 5, 1}, {2, 5, 3}};
  EXPECT_EQ(Fields<2>([](const auto& f) { return std::tuple<int, int, int>(f.Obj, f.Obj2, f.AspectNo); }), expected);
}

TEST(Dispatcher, AngleKindTestsEachObjectWithItselfAndTheLowerOnes) {
  const TSamples samples = Everything();
  TArm arm;
  TEventDefinition def = Def(8);
  def.Set(kind8::AN2, TObjectSet{0, 1});
  def.Set(kind8::AN4, TObjectSet{0, 1});
  TDefinitionTotals totals;
  Dispatch(def, samples, totals);
  // Unlike the aspect kind, an object is paired with itself here, and the repeated pair kept is
  // the one with the higher object first: (1, 0) and not (0, 1).
  EXPECT_EQ(Fields<8>([](const auto& f) { return std::pair<int, int>(f.Obj, f.Obj2); }), (Pairs{{0, 0}, {1, 0}, {1, 1}}));

  TArm again;
  // With AN3 at 1 the two sides no longer coincide and all 2 * 2 = 4 pairs are formed. Without the
  // fresh TArm the three events of the first run would be counted too, making 7.
  def.Set(kind8::AN3, uint8_t{1});
  Dispatch(def, samples, totals);
  EXPECT_EQ(TArm::Seen.size(), 4u);
}

TEST(Dispatcher, CalendarKindLoopsOverItsMode) {
  const TSamples samples;
  struct Case {
    uint8_t mode;
    // Members outside the range of a mode are dropped: of the month days 0, 31 and 32 only 31 is
    // left. Mode 3 gives one event, whose Month is 0, and mode 4 gives none.
    std::vector<int> expected;  // MonthDay, Weekday or Month of each single event
  } cases[] = {{1, {31}}, {0, {1, 7}}, {2, {12}}, {3, {0}}, {4, {}}};
  for (const Case& c : cases) {
    TArm arm;
    TEventDefinition def = Def(14);
    def.Set(kind14::DAY1, c.mode);
    def.Set(kind14::DAY2, TObjectSet{0, 1, 7, 8});  // weekdays 1..7
    def.Set(kind14::DAY3, TObjectSet{0, 31, 32});   // month days 1..31
    def.Set(kind14::DAY4, TObjectSet{12, 13});      // months 1..12
    TDefinitionTotals totals;
    Dispatch(def, samples, totals);
    EXPECT_EQ(Fields<14>([&](const auto& f) { return c.mode == 0 ? f.Weekday : c.mode == 1 ? f.MonthDay : f.Month; }),
              std::vector<uint8_t>(c.expected.begin(), c.expected.end()))
        << "mode " << int(c.mode);
  }
}

TEST(Dispatcher, AgeTestIsDecidedWithoutTheEvaluator) {
  const TSamples samples;
  // The length of one year in the unit of T and D1, so that the ages 20 and 30 can be laid off
  // from T.
  const double year = astro::TropicalYear * astro::OneDay;
  const double t = 0.5;
  // Test 2 takes the ages above 20 and up to 30 years, so its lower end is open and its upper end
  // closed. Tests 0 and 1 split the time line at T + 20 years, and the limit itself belongs to
  // test 0. The rows on a limit compare doubles without a tolerance, so regrouping the factors in
  // them may round differently and tip the result.
  struct Case {
    uint8_t test;
    double d1;
    int hits;
  } cases[] = {
      {2, t + 30.0 * year, 1},   // D1 at the upper end counts
      {2, t + 20.0 * year, 0},   // at the lower end it does not
      {2, t + 25.0 * year, 1},
      {2, t + 31.0 * year, 0},
      {0, t + 20.0 * year, 1},   // T + 20 years >= D1
      {0, t + 21.0 * year, 0},
      {1, t + 21.0 * year, 1},
      {1, t + 20.0 * year, 0},
      {3, t + 25.0 * year, 0},   // no such test
      {2, NoValue, 0},           // no second date
  };
  for (const Case& c : cases) {
    TArm arm;
    TEventDefinition def = Def(29);
    def.Set(kind29::TST1, c.test);
    def.Set(kind29::TST2, 20.0);
    def.Set(kind29::TST3, 30.0);
    TEvalParams p = Params();
    p.T = t;
    p.D1 = c.d1;
    TDefinitionTotals totals;
    TSingleEventsList results;
    EXPECT_EQ(Dispatch(def, samples, totals, p, &results), c.hits) << int(c.test) << " " << c.d1;
    EXPECT_TRUE(TArm::Seen.empty());
    // A hit adds 1.0 to each of the three sums. The 2.5 and 0.25 of TArm must not show up, because
    // this kind never asks it.
    EXPECT_EQ(totals.StrengthSum, c.hits * 1.0L);
    EXPECT_EQ(totals.ValueSum, c.hits * 1.0L);
    EXPECT_EQ(totals.StrengthTotal, c.hits * 1.0L);
    ASSERT_EQ(results.Count(), c.hits);
    if (c.hits == 1) {
      EXPECT_EQ(results.Items(0).Kind, 29);
      // The stored event carries the hit stamp and the limits of its definition, here the upper
      // age TST3, although no evaluator filled it in.
      EXPECT_EQ(results.Items(0).Stamp, astro::HitStamp);
      EXPECT_EQ(results.Items(0).As<29>().TST3, 30.0);
    }
  }
  // Without a moment of birth nothing happens either.
  TEventDefinition def = Def(29);
  TEvalParams p = Params();
  p.T = NoValue;
  TDefinitionTotals totals;
  EXPECT_EQ(Dispatch(def, samples, totals, p), 0);
}

TEST(Dispatcher, FlagDecidesWhatTheSumsReceive) {
  const TSamples samples = Everything();
  struct Case {
    TEventKind kind;
    uint8_t flag;
    long double strengthSum, valueSum, strengthTotal;
  } cases[] = {
      // Two hits of strength 2.5 and value 0.25 each.
      {0, 0, 5.0L, 0.5L, 2.0L},   // kind 0 counts 1.0 per hit in the total
      {0, 1, 0.0L, 0.0L, 2.0L},   // Flag 1: no sums
      {8, 0, 5.0L, 0.5L, 5.0L},   // kind 8 adds the strength
      {8, 1, 0.0L, 0.0L, 5.0L},
  };
  for (const Case& c : cases) {
    TArm arm;
    TEventDefinition def = Def(c.kind, c.flag);
    if (c.kind == 0) {
      def.Set(kind0::P1, TObjectSet{3, 4});
    } else {
      // The sets share no member, so both (3, 4) and (3, 5) are kept although the second object is
      // the higher one. That makes two hits, as many as kind 0 gets from its two objects.
      def.Set(kind8::AN2, TObjectSet{3});
      def.Set(kind8::AN4, TObjectSet{4, 5});
    }
    TDefinitionTotals totals;
    totals.Extra1 = 9.0L;  // reset on entry
    TSingleEventsList results;
    // The flag changes what is summed, not what is found: the two hits are returned and stored
    // with Flag 0 and Flag 1 alike.
    EXPECT_EQ(Dispatch(def, samples, totals, Params(), &results), 2);
    EXPECT_EQ(totals.StrengthSum, c.strengthSum) << int(c.kind) << "/" << int(c.flag);
    EXPECT_EQ(totals.ValueSum, c.valueSum);
    EXPECT_EQ(totals.StrengthTotal, c.strengthTotal);
    EXPECT_EQ(totals.Extra1, 0.0L);
    EXPECT_EQ(totals.Extra2, 0.0L);
    EXPECT_EQ(results.Count(), 2);
    EXPECT_EQ(results.Items(1).Stamp, astro::HitStamp);
  }
}

TEST(Dispatcher, KindsWithoutCombinationsYieldNothing) {
  // With all forty objects available in both families, an empty expansion can only come from the
  // kind, not from missing objects. The numbers 200 and 255 have to be handled as quietly as the
  // others.
  const TSamples samples = Everything();
  for (TEventKind kind : {TEventKind{28}, TEventKind{43}, TEventKind{44}, TEventKind{200}, TEventKind{255}}) {
    TArm arm;
    TDefinitionTotals totals;
    EXPECT_EQ(Dispatch(Def(kind), samples, totals), 0) << int(kind);
    EXPECT_TRUE(TArm::Seen.empty());
    EXPECT_EQ(totals.StrengthSum, 0.0L);
    EXPECT_EQ(totals.ValueSum, 0.0L);
    EXPECT_EQ(totals.StrengthTotal, 0.0L);
  }
}

TEST(Dispatcher, ExpansionOfTheOtherKinds) {
  const TSamples samples = Everything();
  struct Case {
    const char* what;
    TEventDefinition def;
    std::size_t expected;
  };
  std::vector<Case> cases;
  {
    // The sets {0, 1} and {0, 1} give the pair (0, 1) once, and of the third set only 2 differs
    // from both of its objects.
    TEventDefinition d = Def(3);  // M0 = M4: Obj3 differs from Obj and Obj2
    d.Set(kind3::M1, TObjectSet{0, 1});
    d.Set(kind3::M2, TObjectSet{0, 1});
    d.Set(kind3::M5, TObjectSet{0, 1, 2});
    d.Set(kind3::M3, TObjectSet{1});
    cases.push_back({"kind 3", d, 1});  // (0, 1, 2) only
  }
  {
    TEventDefinition d = Def(4);
    d.Set(kind4::C1, TObjectSet{0, 1});
    d.Set(kind4::C2, TObjectSet{0, 1, 12, 13});
    // push_back copies the definition, so the next row can go on changing the same d without
    // touching this one. The four events show that only two of the four members of C2 count for
    // each of the two objects.
    cases.push_back({"kind 4, C3 0", d, 4});
    d.Set(kind4::C3, uint8_t{5});
    cases.push_back({"kind 4, C3 5", d, 2});
    d.Set(kind4::C3, uint8_t{3});
    cases.push_back({"kind 4, C3 3", d, 0});
  }
  {
    TEventDefinition d = Def(7);
    d.Set(kind7::F2, TObjectSet{0, 1, 8, 9});
    d.Set(kind7::F0, uint8_t{4});
    cases.push_back({"kind 7", d, 2});
  }
  {
    TEventDefinition d = Def(9);
    d.Set(kind9::O2, TObjectSet{1, 2});
    d.Set(kind9::O3, TObjectSet{0, 7, 8});
    cases.push_back({"kind 9", d, 4});
  }
  {
    TEventDefinition d = Def(11);
    d.Set(kind11::LR2, TObjectSet{1, 2, 3});
    d.Set(kind11::LR4, uint8_t{2});
    // LR4 names object 2, which is also in LR2. In the same chart it is not compared with itself,
    // leaving 1 and 3; once LR3 selects another chart, all three members count.
    cases.push_back({"kind 11 same chart", d, 2});
    d.Set(kind11::LR3, uint8_t{1});
    cases.push_back({"kind 11 other chart", d, 3});
  }
  {
    TEventDefinition d = Def(12);
    d.Set(kind12::BT2, TObjectSet{1, 2, 3});
    d.Set(kind12::BT4, uint8_t{2});
    d.Set(kind12::BT5, uint8_t{3});
    // BT2 has three members, and two of them are named again by BT4 and BT5, which leaves one
    // event.
    cases.push_back({"kind 12", d, 1});
  }
  {
    TEventDefinition d = Def(16);
    d.Set(kind16::PT8, TObjectSet{0, 1, 2});
    d.Set(kind16::PT7, TObjectSet{1, 2});
    d.Set(kind16::PT9, uint8_t{3});
    cases.push_back({"kind 16", d, 6});
  }
  {
    TEventDefinition d = Def(26);
    d.Set(kind26::ATA5, TObjectSet{1});
    d.Set(kind26::ATA3, TObjectSet{1, 2});
    // Zero entries are skipped and a negative one counts like a positive one, so the 70 values
    // give two. With one object in ATA5 and two in ATA3 that makes 1 * 2 * 2 = 4 events, from the
    // first and the last place of the array.
    TIntArray70 values{};
    values[0] = 5;
    values[69] = -2;
    d.Set(kind26::ATA2, values);
    cases.push_back({"kind 26", d, 4});
  }
  {
    TEventDefinition d = Def(27);
    d.Set(kind27::ZA2, TObjectSet{0, 1});
    d.Set(kind27::ZA5, TObjectSet{0, 1});
    // Houses run from 0 to 11 here, so 12 is dropped and the single pair (0, 1) is tested with two
    // houses.
    d.Set(kind27::ZA9, TObjectSet{0, 11, 12});
    cases.push_back({"kind 27", d, 2});  // (0, 1) with houses 0 and 11
  }
  // A definition of these kinds yields its one event with no field set at all, as there is no
  // object set that could be empty.
  for (TEventKind kind : {TEventKind{15}, TEventKind{17}, TEventKind{21}, TEventKind{30}, TEventKind{33},
                          TEventKind{38}, TEventKind{41}, TEventKind{42}})
    cases.push_back({"one single event", Def(kind), 1});
  for (const Case& c : cases) {
    TArm arm;
    TDefinitionTotals totals;
    Dispatch(c.def, samples, totals);
    EXPECT_EQ(TArm::Seen.size(), c.expected) << c.what << " kind " << int(c.def.Kind);
    for (const TSingleEvent& e : TArm::Seen) EXPECT_EQ(e.Kind, c.def.Kind);
  }
}

TEST(Dispatcher, ConfigurationKindWithPlanetsOnlyNeverUsesTheMoon) {
  const TSamples samples = Everything();
  TArm arm;
  TEventDefinition def = Def(10, 1);
  // Object 1 is refused and 45 lies above the forty objects of the samples, so 0 and 2 give one
  // event each. The 11 in F5 adds none. Object 2 is also in F4, so the removal of the object from
  // its own partner set is really put to the test; object 0 is not.
  def.Set(kind10::F2, TObjectSet{0, 1, 2, 45});
  def.Set(kind10::F4, TObjectSet{1, 2, 3});
  def.Set(kind10::F5, TObjectSet{1, 11});
  def.Set(kind10::F7, uint8_t{1});
  TDefinitionTotals totals;
  Dispatch(def, samples, totals);
  ASSERT_EQ(TArm::Seen.size(), 2u);
  for (const TSingleEvent& e : TArm::Seen) {
    const auto& f = e.As<10>();
    EXPECT_NE(f.Obj, 1);
    EXPECT_FALSE(f.Set2.Contains(1));
    EXPECT_FALSE(f.Set2.Contains(f.Obj));  // same chart: the object itself is left out
    EXPECT_EQ(e.Flag, 0);                  // kind 10 always has Flag 0
    EXPECT_EQ(f.Config, 1);
  }
}

TEST(Dispatcher, MissingObjectsAreSkippedBeforeTheEvaluator) {
  TSamples samples;
  // Object 1 exists in the compact samples only, 0 and 2 in the charts only, and 3 in neither. P0
  // selects the family, so the same set gives two events first and one after the change.
  samples.Chart(0, 10.0).Chart(2, 20.0).Compact(1, 5.0);
  TArm arm;
  TEventDefinition def = Def(0);
  def.Set(kind0::P1, TObjectSet{0, 1, 2, 3});
  TDefinitionTotals totals;
  EXPECT_EQ(Dispatch(def, samples, totals), 2);
  EXPECT_EQ(Fields<0>([](const auto& f) { return int(f.Obj); }), (std::vector<int>{0, 2}));

  TArm compact;
  def.Set(kind0::P0, uint8_t{1});
  EXPECT_EQ(Dispatch(def, samples, totals), 1);
  EXPECT_EQ(Fields<0>([](const auto& f) { return int(f.Obj); }), (std::vector<int>{1}));
}

TEST(Dispatcher, CodeFieldObjectsAbove39AreNeverAvailable) {
  const TSamples samples = Everything();
  std::vector<TEventDefinition> defs;
  // 40 is the first number without an object, 207 the last one a set can hold, and 255 a byte
  // value beyond that. The remaining fields name available objects, so nothing but this number
  // stands in the way of an event.
  for (uint8_t o : {uint8_t{40}, uint8_t{99}, uint8_t{207}, uint8_t{255}}) {
    TEventDefinition d6 = Def(6);
    d6.Set(kind6::D2, o);
    d6.Set(kind6::D3, TObjectSet{0, 1});
    defs.push_back(d6);
    TEventDefinition d7 = Def(7);
    d7.Set(kind7::F0, o);
    d7.Set(kind7::F2, TObjectSet{1});
    defs.push_back(d7);
    TEventDefinition d11 = Def(11);
    d11.Set(kind11::LR2, TObjectSet{0});
    d11.Set(kind11::LR4, o);
    defs.push_back(d11);
    TEventDefinition d12 = Def(12);
    d12.Set(kind12::BT2, TObjectSet{0});
    d12.Set(kind12::BT5, o);
    defs.push_back(d12);
    TEventDefinition d13 = Def(13);
    d13.Set(kind13::CT2, TObjectSet{0});
    d13.Set(kind13::CT4, o);
    defs.push_back(d13);
    TEventDefinition d16 = Def(16);
    d16.Set(kind16::PT1, o);
    d16.Set(kind16::PT8, TObjectSet{0});
    d16.Set(kind16::PT7, TObjectSet{1});
    defs.push_back(d16);
    // For these kinds the field chooses between the chart records and the compact samples, and the
    // number must be refused in either.
    for (uint8_t chart : {uint8_t{0}, uint8_t{1}}) {
      TEventDefinition d17 = Def(17);
      d17.Set(kind17::FPB1, chart);
      d17.Set(kind17::FPB3, o);
      defs.push_back(d17);
      TEventDefinition d18 = Def(18);
      d18.Set(kind18::IPL1, chart);
      d18.Set(kind18::IPL2, o);
      d18.Set(kind18::IPL3, uint8_t{7});
      defs.push_back(d18);
      TEventDefinition d19 = Def(19);
      d19.Set(kind19::ZR1, chart);
      d19.Set(kind19::ZR2, o);
      defs.push_back(d19);
      TEventDefinition d31 = Def(31);
      d31.Set(kind31::NUMANGL1, uint8_t(chart + 5));  // no availability test: the coordinate test refuses
      d31.Set(kind31::NUMANGL3, o);
      defs.push_back(d31);
    }
  }
  for (const TEventDefinition& def : defs) {
    TArm arm;
    TDefinitionTotals totals;
    EXPECT_EQ(Dispatch(def, samples, totals), 0) << "kind " << int(def.Kind);
    EXPECT_TRUE(TArm::Seen.empty()) << "kind " << int(def.Kind);
    // The sets are built from the same code fields, independently of the expansion. A field of 255
    // must not turn into a member here even though the definition yields no event.
    const TEventObjects sets = EventObjectSets(def, true);
    EXPECT_FALSE(sets.ChartObjects.Contains(255) || sets.SampleObjects.Contains(255));
  }
}

TEST(Dispatcher, StoresOccurrencesOncePerDistinctEventForFlag0) {
  const TSamples samples = Everything();
  TEventDefinition def = Def(0);
  def.Set(kind0::P1, TObjectSet{0, 1});
  TSingleEventsList results;
  for (int round = 0; round < 2; ++round) {
    TArm arm;
    TDefinitionTotals totals;
    EXPECT_EQ(Dispatch(def, samples, totals, Params(), &results), 2);
  }
  // The second round finds two hits again, but both are already in the list and it stays at 2.
  // With Flag 1 no such comparison takes place: two more runs of two hits give 2 + 4 = 6.
  EXPECT_EQ(results.Count(), 2);
  def.Flag = 1;
  TArm arm;
  TDefinitionTotals totals;
  Dispatch(def, samples, totals, Params(), &results);
  Dispatch(def, samples, totals, Params(), &results);
  EXPECT_EQ(results.Count(), 6);
}

// Records the Moon's longitude in the samples the evaluator receives.
struct TSeen {
  // Assigned anew at each call, so it holds the last event asked about, and the definition below
  // yields exactly one. The order is chart samples 1 to 4, then compact samples 1 and 4.
  static inline std::vector<double> Lon;
  static bool Evaluate(const TSingleEvent&, const TEvalSamples& s, TEvalOutputs&, const TEvalParams&, TDataSeries*) {
    Lon = {s.ChartSample(1).Lon[1], s.ChartSample(2).Lon[1], s.ChartSample(3).Lon[1], s.ChartSample(4).Lon[1],
           astro::WidenReal6(s.CompactSample(1).Lon[1]), astro::WidenReal6(s.CompactSample(4).Lon[1])};
    return false;
  }
};

TEST(Dispatcher, MeanMotionSamplesReplaceTheNeighbouringLongitudes) {
  TSamples samples;
  samples.Chart(1, 359.0).Chart(0, 100.0).Compact(1, 0.5);
  TEventDefinition def = Def(2);
  def.Set(kind2::A1, TObjectSet{1});
  def.Set(kind2::A4, TObjectSet{0});
  def.Set(kind2::A2, TObjectSet{1});
  def.Set(kind2::A55, uint8_t{1});
  TEvalParams p = Params();
  p.Step = 1.0 / 96.0;
  p.CompactStep = 1.0;
  TDefinitionTotals totals;
  EvaluateEventDefinition(def, samples.View(), nullptr, totals, p, nullptr, TSeen::Evaluate);
  // The Moon's mean motion is 12 degrees a day: 0.125 degrees per 15 minutes. Compact values
  // are kept as Real6 (1e-9 here).
  ASSERT_EQ(TSeen::Lon.size(), 6u);
  // Sample 2 is the base and must stay exactly 359, hence the comparison without a tolerance. The
  // others follow from the distance in steps: one step back gives 358.875 and two steps ahead
  // 359.25. A compact step is a whole day, so sample 1 is 0.5 - 12 = -11.5, brought back into the
  // circle as 348.5, and sample 4 is 0.5 + 24 = 24.5.
  EXPECT_NEAR(TSeen::Lon[0], 358.875, 1e-9);
  EXPECT_EQ(TSeen::Lon[1], 359.0);
  EXPECT_NEAR(TSeen::Lon[2], 359.125, 1e-9);
  EXPECT_NEAR(TSeen::Lon[3], 359.25, 1e-9);
  EXPECT_NEAR(TSeen::Lon[4], 348.5, 1e-9);
  EXPECT_NEAR(TSeen::Lon[5], 24.5, 1e-9);
}


// --- Object sets and the pre-filter ---

TEST(EventObjectSets, LettersSpeedsAndSinglePairs) {
  // The object number is the character code less 65, so A is 0, C is 2 and K is 10. The characters
  // at places 3, 6, 9 and so on are read, those between them are filler.
  EXPECT_EQ(SetFromLetters("xxAyyC"), (TObjectSet{0, 2}));
  EXPECT_EQ(SetFromLetters("AAA"), (TObjectSet{0}));          // only every third character counts
  EXPECT_EQ(SetFromLetters("xx5yy@"), TObjectSet{});          // codes below 65 add nothing
  EXPECT_EQ(SetFromLetters("xxKxxLxxMxxNxxO"), (TObjectSet{10, 11, 12, 13, 14}));

  // A speed equal to the lower limit already belongs to class 1: 12.0 for body 1 gives 1, while
  // 11.99 gives 0. Body 12 reaches class 2 even at speed 0.
  struct Speed {
    uint8_t body;
    double speed;
    int expected;
  } speeds[] = {{1, 12.0, 1}, {1, 13.5, 2}, {1, 11.99, 0}, {12, 0.0, 2}, {0, 59.0 / 60.0, 1}, {9, -0.1, 0}};
  for (const Speed& c : speeds) EXPECT_EQ(SpeedClass(0, c.body, c.speed), c.expected) << int(c.body) << " " << c.speed;

  TEventDefinition two = Def(2);
  // One object against two makes two pairs, and against one it makes a single pair. For kind 16
  // the flag decides, and for kind 26 the number of non-zero values: a second one, even negative,
  // ends the single pair.
  two.Set(kind2::A1, TObjectSet{3});
  two.Set(kind2::A4, TObjectSet{4, 5});
  EXPECT_FALSE(IsSinglePairEvent(two));
  two.Set(kind2::A4, TObjectSet{5});
  EXPECT_TRUE(IsSinglePairEvent(two));
  EXPECT_TRUE(IsSinglePairEvent(Def(16, 0)));
  EXPECT_FALSE(IsSinglePairEvent(Def(16, 1)));
  EXPECT_TRUE(IsSinglePairEvent(Def(40)));
  EXPECT_FALSE(IsSinglePairEvent(Def(0)));
  TEventDefinition array = Def(26);
  TIntArray70 values{};
  values[5] = 3;
  array.Set(kind26::ATA2, values);
  EXPECT_TRUE(IsSinglePairEvent(array));
  values[6] = -1;
  array.Set(kind26::ATA2, values);
  EXPECT_FALSE(IsSinglePairEvent(array));
}

TEST(EventObjectSets, ObjectsPerFamily) {
  // With cusps the chart objects always hold them, whatever the kind.
  for (TEventKind kind : {TEventKind{28}, TEventKind{14}, TEventKind{44}})
    EXPECT_EQ(EventObjectSets(Def(kind), false).ChartObjects, CuspObjects) << int(kind);
  // With true as the second argument the cusps are no longer added as a matter of course, so what
  // remains is what the fields themselves call for. The table below uses it for this reason.
  EXPECT_EQ(EventObjectSets(Def(28), true).ChartObjects, TObjectSet{});

  // Kind 41 with the default wave: the Sun and the Moon in the samples, whatever chart number.
  TEventDefinition wave = Def(41);
  wave.Set(kind41::UWAVE, DefaultWave);
  EXPECT_EQ(EventObjectSets(wave, false).SampleObjects, (TObjectSet{0, 1}));

  struct Case {
    const char* what;
    TEventDefinition def;
    TObjectSet chart, samples;
  };
  std::vector<Case> cases;
  {
    TEventDefinition d = Def(0);
    d.Set(kind0::P1, TObjectSet{2, 3});
    d.Set(kind0::P2, TObjectSet{1});
    d.Set(kind0::P5, uint8_t{2});  // any P5 but 0 takes the cusps of the samples
    cases.push_back({"kind 0", d, TObjectSet{2, 3}, CuspObjects});
  }
  {
    TEventDefinition d = Def(2);
    d.Set(kind2::A1, TObjectSet{4});
    d.Set(kind2::A3, uint8_t{1});
    d.Set(kind2::A4, TObjectSet{5});
    // The condition brings the cusps into the chart set even though true was passed, because a
    // house can't be tested without them. A3 at 1 puts the second object, 5, into the samples
    // instead.
    d.Set(kind2::A44, ParseCondition("*13,"));  // a house of the chart records
    cases.push_back({"kind 2", d, TObjectSet{4} | CuspObjects, TObjectSet{5}});
  }
  {
    TEventDefinition d = Def(7);
    d.Set(kind7::F0, uint8_t{6});
    // F1 at 1 selects the samples, and objects 0 and 1 are needed there besides the 6 named by F0.
    d.Set(kind7::F1, uint8_t{1});
    cases.push_back({"kind 7", d, TObjectSet{}, TObjectSet{0, 1, 6}});
  }
  {
    TEventDefinition d = Def(16);
    d.Set(kind16::PT1, uint8_t{2});
    d.Set(kind16::PT2, uint8_t{3});
    d.Set(kind16::PT3, uint8_t{4});
    d.Set(kind16::PT8, TObjectSet{9});
    d.Set(kind16::PT9, uint8_t{1});
    cases.push_back({"kind 16", d, TObjectSet{2, 3, 4}, TObjectSet{9}});
  }
  {
    TEventDefinition d = Def(30);
    d.Set(kind30::NEV1, uint8_t{7});
    d.Set(kind30::NEV8, uint8_t{8});
    d.Set(kind30::NEV2, uint8_t{0});
    cases.push_back({"kind 30", d, TObjectSet{}, TObjectSet{8}});
  }
  {
    TEventDefinition d = Def(1);
    d.Set(kind1::V0, uint8_t{2});  // no such family
    d.Set(kind1::V1, TObjectSet{1});
    cases.push_back({"kind 1", d, TObjectSet{}, TObjectSet{}});
  }
  for (const Case& c : cases) {
    const TEventObjects sets = EventObjectSets(c.def, true);
    EXPECT_EQ(sets.ChartObjects, c.chart) << c.what;
    EXPECT_EQ(sets.SampleObjects, c.samples) << c.what;
  }
}

TEST(PreFilter, SingleEventsWhoseObjectsAreMissingOrUndefined) {
  TSamples samples;
  samples.Chart(0, 10.0).Chart(1, 20.0).Chart(18, 30.0).Compact(0, 11.0).Compact(1, 21.0);
  const TEvalSamples v = samples.View();
  // The compact chart comes before the chart record in this call. The events below are changed
  // step by step and tested again, so each expectation depends on the assignments made before it.
  const auto passes = [&](const TSingleEvent& e) { return PreFilterEvent(e, v.CompactAt(), v.ChartAt()); };

  TSingleEvent k0 = TSingleEvent::OfKind(0);
  k0.As<0>().Obj = 0;
  EXPECT_TRUE(passes(k0));
  k0.As<0>().P4 = 7;  // the Sun has no phase angle
  EXPECT_FALSE(passes(k0));
  k0.As<0>().P4 = 0;
  k0.As<0>().Obj = 2;  // not computed
  EXPECT_FALSE(passes(k0));
  k0.As<0>().Obj = 1;
  k0.As<0>().Mode = 1;
  EXPECT_TRUE(passes(k0));
  k0.As<0>().Mode = 2;  // no such family
  EXPECT_FALSE(passes(k0));

  TSingleEvent k20 = TSingleEvent::OfKind(20);
  k20.As<20>().Mode = 5;
  EXPECT_TRUE(PreFilterEvent(k20, TCompactChart{}, astro::TChartData{}));  // no chart looked at
  k20.As<20>().Mode = 1;
  EXPECT_FALSE(passes(k20));  // the samples have no ascendant
  // Object 18 was given to the chart records alone, which is why mode 0 passes where mode 1 has
  // just failed.
  k20.As<20>().Mode = 0;
  EXPECT_TRUE(passes(k20));

  TSingleEvent k2 = TSingleEvent::OfKind(2);
  // A reference into k2, so each change to f2 is seen by the next call of passes(k2).
  auto& f2 = k2.As<2>();
  f2.Obj = 1;
  f2.Obj2 = 0;
  f2.V7 = 7;
  f2.Mode = 1;  // the compact samples keep no phase angle
  f2.A3 = 1;
  EXPECT_FALSE(passes(k2));
  f2.V7 = 0;
  EXPECT_TRUE(passes(k2));
  f2.V7 = 4;  // latitude: only without conditions
  f2.A11 = ParseCondition("*1,");
  EXPECT_FALSE(passes(k2));
  f2.A11 = TCondition{};
  EXPECT_TRUE(passes(k2));

  TSingleEvent k9 = TSingleEvent::OfKind(9);
  k9.As<9>().Obj = 0;  // the Sun has no perihelion
  EXPECT_FALSE(passes(k9));
  k9.As<9>().Obj = 1;
  EXPECT_TRUE(passes(k9));

  // Kinds without tests pass whatever the samples.
  for (TEventKind kind : {TEventKind{14}, TEventKind{23}, TEventKind{28}, TEventKind{32}, TEventKind{42}})
    EXPECT_TRUE(PreFilterEvent(TSingleEvent::OfKind(kind), TCompactChart{}, astro::TChartData{})) << int(kind);

  // A set holding nothing but 45 passes, since no member is left to test, whereas {0, 45} fails
  // because of object 0. The single test differs: CoordinateDefined refuses object 40 outright.
  EXPECT_TRUE(AllCoordinatesDefined(7, TObjectSet{45}));  // members above 39 are not tested
  EXPECT_FALSE(AllCoordinatesDefined(7, TObjectSet{0, 45}));
  EXPECT_TRUE(CoordinateDefined(2, 34));
  EXPECT_FALSE(CoordinateDefined(2, 1));
  EXPECT_FALSE(CoordinateDefined(0, 40));
  EXPECT_TRUE(CoordinateDefined(128 + 12, 0));
  EXPECT_FALSE(CoordinateDefined(14, 0));
}

}  // namespace
}  // namespace events

namespace events {
namespace {

// The loops visit exactly the members a member-by-member test finds, rising, for sets across
// the whole width and ranges that start below 0, end beyond the last member or span chunks.
TEST(DispatcherLoops, ForMembersVisitsWhatContainsFinds) {
  // A fixed start value gives the same sets on every run, so a failure can be repeated. The
  // unsigned product may overflow, which is defined as wrapping. Shifting by 33 leaves 31 bits, so
  // the int is never negative, and takes the upper bits, which are the better mixed ones of such a
  // generator.
  uint64_t state = 12345;
  const auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<int>(state >> 33);
  };
  // The range from -5 has to start at member 0 and the one up to 300 has to stop at 207. {7, 7} is
  // a single member, and {200, 207} is the upper end of the set.
  const std::pair<int, int> ranges[] = {{0, 39}, {1, 12}, {0, 11}, {-5, 3}, {7, 7}, {0, 207}, {50, 300}, {55, 112}, {200, 207}};
  for (int trial = 0; trial < 200; ++trial) {
    astro::TObjectSet set;
    // The count runs from 0 to 39, so every fortieth trial tests the empty set. Numbers drawn
    // twice fall together, and a set may have fewer members than this.
    const int members = trial % 40;
    for (int k = 0; k < members; ++k) set.Include(next() % 208);
    for (const auto& [first, last] : ranges) {
      std::vector<int> expected, seen;
      // The reference result asks for each number in turn, including those below 0 and above 207,
      // so it relies on Contains answering false for them.
      for (int n = first; n <= last; ++n)
        if (set.Contains(n)) expected.push_back(n);
      ForMembers(set, first, last, [&](uint8_t n) { seen.push_back(n); });
      ASSERT_EQ(seen, expected) << first << ".." << last;
    }
    // ForObjects has to match a walk over 0 to ObjectCount - 1, so members above the last object,
    // which most of the drawn numbers are, must be passed over.
    std::vector<int> objects;
    ForObjects(set, [&](uint8_t o) { objects.push_back(o); });
    std::vector<int> expected;
    for (int o = 0; o < astro::ObjectCount; ++o)
      if (set.Contains(o)) expected.push_back(o);
    ASSERT_EQ(objects, expected);
  }
}

}  // namespace
}  // namespace events
