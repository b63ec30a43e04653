// Event kinds of signs, houses and rulers at one moment: 17 (next body ahead), 18 (intercepted
// signs), 19 and 20 (receptions), 21 (the rulers of a house), 23 (clusters), 24 (dignity),
// 27 (sign or house distance) and 42 (ruler of a point).

#include <array>
#include <initializer_list>
#include <utility>

#include <gtest/gtest.h>

#include "astro/ayanamsa.h"
#include "astro/no_value.h"
#include "astro/real6.h"
#include "events/compact_chart.h"
#include "events/conditions.h"
#include "events/kind_sign_house_rulers.h"
#include "tests/support/eval_fixture.h"

namespace events {
namespace {

using astro::NoValue;
using astro::TObjectSet;
using Positions = std::initializer_list<std::pair<int, double>>;

// Time counts in centuries from 1900, so 1.0 falls near 2000. The bodies and cusps are placed by
// hand, so the value matters mainly to the sidereal cases of kind 27, where the ayanamsa is
// computed from it.
constexpr double kT = 1.0;

// Cusps 1..12 of houses of 30 degrees from 0 Aries: house n is sign n.
constexpr std::array<double, 12> kEqualCusps = {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330};
// Cusps with Aries wholly inside house 1 (Pisces 20 to Taurus 10) and Aquarius wholly inside
// house 12 (Capricorn 20 to Pisces 20).
constexpr std::array<double, 12> kInterceptedCusps = {350, 40, 70, 100, 130, 160, 170, 220, 250, 280, 285, 290};

// The shared samples at T with chart samples 15 minutes apart, and setters of their positions.
class RulerKinds : public testkit::TEvalTest {
 protected:
  // Step is in days: 1/96 of 24 hours is 15 minutes.
  RulerKinds() {
    params.T = kT;
    params.Step = 1.0 / 96.0;
  }

  // ChartAt (and every other chart sample) with these cusps and body longitudes, all else missing.
  void Charts(const std::array<double, 12>& cusps, Positions bodies) {
    // All samples get the same longitudes, so nothing moves until a test overwrites a single
    // sample, and it must do that after this call. Only Lon is rewritten: HelioLon and Mundane
    // keep what an earlier step put there.
    for (auto& c : charts) {
      // Wiping comes first, so a body left out of the list counts as missing instead of keeping
      // its place from the previous case.
      c.Lon = astro::NoValues<astro::ObjectCount>();
      // Cusp n is object 17 + n: the ascendant is object 18 and cusp 10, the midheaven, is object
      // 27.
      for (std::size_t h = 0; h < 12; ++h) c.Lon[18 + h] = cusps[h];
      for (auto [obj, lon] : bodies) c.Lon[static_cast<std::size_t>(obj)] = lon;
    }
  }
  // The same positions in every compact sample; the compact family becomes available.
  void Compacts(const std::array<double, 12>& cusps, Positions bodies) {
    // Both fields are set along with the data because positions alone do not make the family
    // usable: the last test of this suite sets NoCompact back to 1 and the same event stops
    // occurring.
    params.NoCompact = 0;
    params.D1 = kT;
    for (auto& c : compacts) {
      ClearCompactChart(c);
      for (std::size_t h = 0; h < 12; ++h) c.Lon[18 + h] = astro::NarrowReal6(cusps[h]);
      for (auto [obj, lon] : bodies) c.Lon[static_cast<std::size_t>(obj)] = astro::NarrowReal6(lon);
    }
  }
};

// --- Kind 17 ---

TSingleEvent NextBody(uint8_t chart, int from, int next) {
  // Mode picks the sample family: 0 the charts, 1 the compact samples; 2 names neither and the
  // tests expect no occurrence. The indices are narrowed to a byte, so a test index must stay
  // below 256, as 200 does.
  TSingleEvent e = TSingleEvent::OfKind(17);
  auto& f = e.As<17>();
  f.Mode = chart;
  f.FPB2 = static_cast<uint8_t>(from);
  f.FPB3 = static_cast<uint8_t>(next);
  return e;
}

TEST_F(RulerKinds, NextBodyAheadWithTheLowerIndexOnATie) {
  // Sun 10; Venus on it; Moon and Mercury both 10 ahead; Mars 170 ahead; Jupiter behind.
  Charts(kEqualCusps, {{0, 10.0}, {3, 10.0}, {1, 20.0}, {2, 20.0}, {4, 180.0}, {5, 350.0}});
  struct Case {
    const char* what;
    int from, next;
    bool occurs;
  };
  // Distance ahead is next minus from, modulo 360. From the Sun at 10 the Moon and Mercury are 10
  // ahead, Mars 170 and Jupiter 340. From Mercury at 20 the Moon is 0 ahead and drops out, which
  // leaves Mars at 160 as the nearest. From Mars at 180, Jupiter is 170 ahead and the Sun 190.
  const Case cases[] = {
      {"the Moon wins the tie with Mercury", 0, 1, true},
      {"Mercury loses the tie", 0, 2, false},
      {"a body on it is never next", 0, 3, false},
      {"a body behind is not next", 0, 5, false},
      {"from Mercury the Moon is on it: Mars is next", 2, 4, true},
      {"from Mars the next ahead is Jupiter (170 ahead)", 4, 5, true},
      {"a missing body is never next", 0, 6, false},
      {"from a missing body", 6, 1, false},
      {"an index above 39", 0, 200, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(EvaluateNextBody, NextBody(0, c.from, c.next)), c.occurs) << c.what;
  EXPECT_FALSE(Run(EvaluateNextBody, NextBody(1, 0, 1))) << "cleared compact samples";
  EXPECT_FALSE(Run(EvaluateNextBody, NextBody(2, 0, 1))) << "chart number 2";
}

TEST_F(RulerKinds, NextBodyOnlyAmongTheBodies) {
  // The ascendant is ahead of the Sun but no body: nothing is next, even the ascendant.
  Charts(kEqualCusps, {{0, 350.0}});
  // The ascendant at 0 is 10 ahead of the Sun at 350, nearer than anything else could be, so only
  // its not being a body rules it out.
  EXPECT_FALSE(Run(EvaluateNextBody, NextBody(0, 0, 18)));
}

// --- Kind 18 ---

TSingleEvent Intercepted(uint8_t mode, TObjectSet houses, int obj, uint8_t pointChart = 0, uint8_t houseChart = 0) {
  // Mode 0 asks whether the sign holding obj is intercepted and ignores houses; mode 1 asks
  // whether one of the given houses holds an intercepted sign and ignores obj. The point and the
  // houses can come from different families, through IPL1 and IPL3.
  TSingleEvent e = TSingleEvent::OfKind(18);
  auto& f = e.As<18>();
  f.Mode = mode;
  f.IPL5 = houses;
  f.IPL1 = pointChart;
  f.IPL2 = static_cast<uint8_t>(obj);
  f.IPL3 = houseChart;
  return e;
}

TEST_F(RulerKinds, InterceptedSigns) {
  // A sign is intercepted when no cusp falls in it. House 1 runs from 350 to 40 and swallows
  // Aries, 0 to 30; house 12 runs from 290 to 350 and swallows Aquarius, 300 to 330. Libra, 180 to
  // 210, likewise lies wholly in house 7, so do not use that house as a negative case.
  Charts(kInterceptedCusps, {{0, 15.0}, {1, 35.0}, {2, 310.0}, {3, 355.0}, {4, 45.0}});
  struct Case {
    const char* what;
    uint8_t mode;
    TObjectSet houses;
    int obj;
    bool occurs;
  };
  const Case cases[] = {
      {"Sun in Aries inside house 1", 0, {}, 0, true},
      {"Moon in Taurus, the sign of cusp 2", 0, {}, 1, false},
      {"Mercury in Aquarius inside house 12: cusps 12 and 1", 0, {}, 2, true},
      {"Venus in Pisces, the sign of cusp 1", 0, {}, 3, false},
      {"Mars in house 2, Taurus, the sign of cusp 2", 0, {}, 4, false},
      {"a missing object", 0, {}, 5, false},
      {"house 1 holds a sign", 1, {1}, 0, true},
      {"house 12 holds a sign", 1, {12}, 0, true},
      {"house 2 holds none", 1, {2, 3}, 0, false},
      {"no house asked", 1, {}, 0, false},
      {"another mode", 2, {1}, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Run(EvaluateInterceptedSign, Intercepted(c.mode, c.houses, c.obj)), c.occurs) << c.what;

  // Point from the charts, houses from the compact samples.
  Compacts(kEqualCusps, {});
  // The Sun still stands in Aries in the charts, but the equal compact houses put a cusp in every
  // sign, so both modes turn false through the house family alone.
  EXPECT_FALSE(Run(EvaluateInterceptedSign, Intercepted(0, {}, 0, 0, 1)));
  EXPECT_FALSE(Run(EvaluateInterceptedSign, Intercepted(1, {1}, 0, 0, 1)));
  Compacts(kInterceptedCusps, {});
  EXPECT_TRUE(Run(EvaluateInterceptedSign, Intercepted(0, {}, 0, 0, 1)));
  // A missing cusp: no occurrence.
  charts[1].Lon[25] = NoValue;
  // Object 25 is cusp 8, which bounds neither house 1 nor the Sun's sign. One unknown cusp is
  // enough to deny both modes, since the full circle of cusps is needed.
  EXPECT_FALSE(Run(EvaluateInterceptedSign, Intercepted(0, {}, 0)));
  EXPECT_FALSE(Run(EvaluateInterceptedSign, Intercepted(1, {1}, 0)));
}

// --- Kinds 19 and 20 ---

TEST_F(RulerKinds, MutualReceptionBySign) {
  // Positions is an initializer_list, which only refers to its array. Brace-initialising the table
  // keeps those arrays alive as long as the table itself; a Case copied out to outlive it would be
  // left pointing at nothing.
  struct Case {
    const char* what;
    Positions bodies;
    int a, b;
    bool occurs;
  };
  // Each body must stand in a sign ruled by the other. The Sun at 10 is in Aries, ruled by Mars,
  // and Mars at 130 is in Leo, ruled by the Sun. With Mars at 100 it is in Cancer, which the Moon
  // rules, so only one half holds.
  const Case cases[] = {
      {"Sun in Aries, Mars in Leo", {{0, 10.0}, {4, 130.0}}, 0, 4, true},
      {"either order", {{0, 10.0}, {4, 130.0}}, 4, 0, true},
      {"Venus in Aries, Mars in Taurus", {{3, 5.0}, {4, 40.0}}, 3, 4, true},
      {"Venus in Gemini, Mars in Taurus", {{3, 65.0}, {4, 40.0}}, 3, 4, false},
      {"only one way", {{0, 10.0}, {4, 100.0}}, 0, 4, false},
      {"a missing body", {{0, 10.0}}, 0, 4, false},
  };
  for (const Case& c : cases) {
    Charts(kEqualCusps, c.bodies);
    TSingleEvent e = TSingleEvent::OfKind(19);
    e.As<19>().ZR2 = static_cast<uint8_t>(c.a);
    e.As<19>().ZR3 = static_cast<uint8_t>(c.b);
    EXPECT_EQ(Run(EvaluateSignReception, e), c.occurs) << c.what;
  }
}

TEST_F(RulerKinds, MutualReceptionOfHouses) {
  struct Case {
    const char* what;
    Positions bodies;
    int h2, h3;
    bool occurs;
  };
  // Equal houses: house 1 Aries (ruler Mars), house 5 Leo (ruler the Sun).
  const Case cases[] = {
      {"Mars in house 5, the Sun in house 1", {{0, 10.0}, {4, 130.0}}, 1, 5, true},
      {"Mars in house 5, the Sun in house 2", {{0, 40.0}, {4, 130.0}}, 1, 5, false},
      {"one house: its ruler in it", {{4, 10.0}}, 1, 1, true},
      {"one house: its ruler elsewhere", {{4, 130.0}, {0, 10.0}}, 1, 1, false},
      {"a house number outside 1..12", {{0, 10.0}, {4, 130.0}}, 0, 5, false},
      {"a house number outside 1..12", {{0, 10.0}, {4, 130.0}}, 1, 13, false},
  };
  for (const Case& c : cases) {
    Charts(kEqualCusps, c.bodies);
    TSingleEvent e = TSingleEvent::OfKind(20);
    e.As<20>().HR2 = static_cast<uint8_t>(c.h2);
    e.As<20>().HR3 = static_cast<uint8_t>(c.h3);
    EXPECT_EQ(Run(EvaluateHouseReception, e), c.occurs) << c.what;
  }
}

// --- Kind 21 ---

TSingleEvent Rulers(int house, uint8_t test) {
  // Only the house and the test number are set here; each test reads its own fields from RS4 to
  // RS10, which the caller fills in.
  TSingleEvent e = TSingleEvent::OfKind(21);
  auto& f = e.As<21>();
  f.RS2 = static_cast<uint8_t>(house);
  f.RS3 = test;
  return e;
}

TEST_F(RulerKinds, RulersOfAHouseInSevenTests) {
  // Equal houses; house 1 Aries is ruled by Mars, house 2 Taurus by Venus, house 5 Leo by the Sun.
  Charts(kEqualCusps, {{0, 100.0}, {3, 10.0}, {4, 130.0}});
  // Motion is judged from ChartAt to ChartNext, so changing sample 2 alone sets the direction.
  // These lines must follow Charts, which would overwrite them.
  charts[2].Lon[4] = 130.1;  // Mars direct into ChartNext
  // The Sun falls from 100 to 99, so a plain comparison would call it retrograde. The case for
  // house 5 asks for exactly that and still expects false, which proves that the Sun is excluded
  // and not merely direct.
  charts[2].Lon[0] = 99.0;   // the Sun "retrograde"
  const auto with = [](int house, uint8_t test, auto fill) {
    TSingleEvent e = Rulers(house, test);
    fill(e.As<21>());
    return e;
  };
  struct Case {
    const char* what;
    TSingleEvent event;
    bool occurs;
  };
  // Test 3 measures between the rulers of two houses: Mars at 130 and Venus at 10 are 120 apart, a
  // trine, which is number 4 in RS8; the square is number 3.
  const Case cases[] = {
      {"0: Mars in Leo", with(1, 0, [](auto& f) { f.RS4 = {5}; }), true},
      {"0: Mars not in Virgo", with(1, 0, [](auto& f) { f.RS4 = {6}; }), false},
      {"1: Mars in house 5", with(1, 1, [](auto& f) { f.RS5 = {5, 6}; }), true},
      {"1: Mars not in house 6", with(1, 1, [](auto& f) { f.RS5 = {6}; }), false},
      {"2: Mars direct", with(1, 2, [](auto& f) { f.RS6 = 0; }), true},
      {"2: Mars not retrograde", with(1, 2, [](auto& f) { f.RS6 = 1; }), false},
      {"2: the Sun is never tried", with(5, 2, [](auto& f) { f.RS6 = 1; }), false},
      {"3: Mars trine Venus, ruler of house 2",
       with(1, 3, [](auto& f) { f.RS7 = 2; f.RS8 = {4}; f.RS9 = 5.0; }), true},
      {"3: no square between them", with(1, 3, [](auto& f) { f.RS7 = 2; f.RS8 = {3}; f.RS9 = 5.0; }), false},
      {"3: the same house twice", with(1, 3, [](auto& f) { f.RS7 = 1; f.RS8 = {1, 4}; f.RS9 = 5.0; }), false},
      {"4: Mars in Leo has no essential dignity", with(1, 4, [](auto& f) { f.RS10 = 0; }), false},
      {"5: nor an accidental one", with(1, 5, [](auto& f) { f.RS10 = 0; }), false},
      {"6: equal houses intercept nothing", with(1, 6, [](auto&) {}), false},
      {"another test", with(1, 7, [](auto&) {}), false},
      {"a house outside 1..12", with(13, 0, [](auto& f) { f.RS4 = {5}; }), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(EvaluateHouseRulers, c.event), c.occurs) << c.what;

  // Test 1 reports the house found.
  ASSERT_TRUE(Run(EvaluateHouseRulers, with(1, 1, [](auto& f) { f.RS5 = {5, 6}; })));
  // The output narrows the set asked for, {5, 6}, to the house where the ruler was found. It
  // belongs to the latest Run, so no other Run may come between.
  EXPECT_EQ(out.Output.As<21>().RS5, TObjectSet({5}));

  // Dignities: Mars exalted in Capricorn, in house 10 of equal houses.
  Charts(kEqualCusps, {{4, 280.0}});
  // Value 1 stands for exaltation and 0 for domicile, as in kind 24. Mars at 280 is exalted both
  // by sign, Capricorn, and by house, the tenth, so tests 4 and 5 agree.
  EXPECT_TRUE(Run(EvaluateHouseRulers, with(1, 4, [](auto& f) { f.RS10 = 1; })));
  EXPECT_TRUE(Run(EvaluateHouseRulers, with(1, 5, [](auto& f) { f.RS10 = 1; })));
  EXPECT_FALSE(Run(EvaluateHouseRulers, with(1, 4, [](auto& f) { f.RS10 = 0; })));
  // A ruler without a position is not tried (Neptune, ruler of house 1 from Pisces, missing).
  Charts(kInterceptedCusps, {});
  EXPECT_FALSE(Run(EvaluateHouseRulers, with(1, 6, [](auto&) {})));

  // Interception: house 1 from Pisces (ruled by Neptune); Neptune in the intercepted Aries.
  Charts(kInterceptedCusps, {{8, 15.0}});
  EXPECT_TRUE(Run(EvaluateHouseRulers, with(1, 6, [](auto&) {})));
  Charts(kInterceptedCusps, {{8, 355.0}});
  // At 355 Neptune is still in house 1, which starts at 350, but in Pisces, the sign of the cusp
  // itself. Being in the house is not enough; the sign must be the swallowed one.
  EXPECT_FALSE(Run(EvaluateHouseRulers, with(1, 6, [](auto&) {})));
}

TEST_F(RulerKinds, RulersOfAHouseAcrossFamilies) {
  // Houses of the charts, bodies of the compact samples (Mars direct from CompactAt to Next).
  Charts(kEqualCusps, {});
  Compacts(kEqualCusps, {{4, 130.0}});
  // Mars goes from 130 in sample 1 back to 129 in sample 2, hence retrograde. The charts hold no
  // bodies, so a true result can only come from the compact samples.
  compacts[2].Lon[4] = astro::NarrowReal6(129.0);
  TSingleEvent e = Rulers(1, 2);
  e.As<21>().Mode = 1;
  e.As<21>().RS6 = 1;
  EXPECT_TRUE(Run(EvaluateHouseRulers, e)) << "retrograde in the compact samples";
  // Mode chooses the family of the bodies and RS1A that of the houses. Both families have the same
  // cusps, so Mars rules house 1 either way; 2 names no family and denies the event.
  e.As<21>().RS1A = 1;
  EXPECT_TRUE(Run(EvaluateHouseRulers, e));
  e.As<21>().RS1A = 2;
  EXPECT_FALSE(Run(EvaluateHouseRulers, e));
}

// --- Kind 23 ---

TSingleEvent Cluster(TObjectSet objects, int count, double width, double centre = NoValue, uint8_t harmonic = 1,
                     uint8_t source = 0, uint8_t chart = 0) {
  // A centre of NoValue leaves the event to find a cluster anywhere on the circle, while a given
  // one fixes where it must lie. Source 0 reads the geocentric longitudes and 1 the heliocentric
  // ones.
  TSingleEvent e = TSingleEvent::OfKind(23);
  auto& f = e.As<23>();
  f.Mode = chart;
  f.IS2 = harmonic;
  f.IS3 = objects;
  f.IS4 = static_cast<uint8_t>(count);
  f.IS5 = width;
  f.IS6 = centre;
  f.IS7 = source;
  return e;
}

TEST_F(RulerKinds, ClusterOfObjectsAroundACentre) {
  Charts(kEqualCusps, {{0, 100.0}, {2, 104.0}, {3, 108.0}, {4, 50.0}, {5, 52.0}, {6, 54.0}});
  // The three heliocentric entries span 8 degrees and would form a cluster of three within width
  // 10. The count of 3 therefore fails only because entry 1 is skipped, while 280 and 288 still
  // make two.
  for (auto& c : charts) {
    c.HelioLon[0] = 280.0;
    c.HelioLon[1] = 284.0;
    c.HelioLon[2] = 288.0;
  }
  const TObjectSet three = {0, 2, 3};
  struct Case {
    const char* what;
    TSingleEvent event;
    bool occurs;
  };
  // Objects must lie strictly less than half the width from the centre. Around 104, the bodies at
  // 100 and 108 are 4 away: inside 5 for width 10, not inside 4 for width 8. Harmonic 2 doubles
  // 50, 52, 54 to 100, 104, 108. Count 0 occurs even without positions, but not with chart number
  // 2, so the chart number is checked before the count.
  const Case cases[] = {
      {"100, 104, 108 within width 10", Cluster(three, 3, 10.0), true},
      {"100, 104, 108 not within width 8", Cluster(three, 3, 8.0), false},
      {"two of them within width 8", Cluster(three, 2, 8.0), true},
      {"count 0 occurs at once", Cluster({}, 0, 0.0), true},
      {"given centre 104", Cluster(three, 3, 10.0, 104.0), true},
      {"given centre 105: 100 lies 5 away (strict)", Cluster(three, 3, 10.0, 105.0), false},
      {"harmonic 2 of 50, 52, 54", Cluster({4, 5, 6}, 3, 10.0, NoValue, 2), true},
      {"harmonic 1 of 50, 52, 54 with the others", Cluster({0, 4, 5, 6}, 4, 10.0), false},
      {"cusps count as objects", Cluster({18, 19, 20}, 3, 61.0), true},
      {"heliocentric: the Moon's entry is left out", Cluster({0, 1, 2}, 3, 10.0, NoValue, 1, 1), false},
      {"heliocentric: the other two", Cluster({0, 1, 2}, 2, 10.0, NoValue, 1, 1), true},
      {"another source has no positions", Cluster(three, 1, 10.0, NoValue, 1, 2), false},
      {"another source, count 0", Cluster(three, 0, 10.0, NoValue, 1, 2), true},
      {"cleared compact samples", Cluster(three, 1, 360.0, NoValue, 1, 0, 1), false},
      {"chart number 2", Cluster(three, 0, 10.0, NoValue, 1, 0, 2), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(EvaluateCluster, c.event), c.occurs) << c.what;
}

// --- Kind 24 ---

TSingleEvent Dignity(int obj, uint8_t mode, uint8_t value, uint8_t chart = 0) {
  TSingleEvent e = TSingleEvent::OfKind(24);
  auto& f = e.As<24>();
  f.Mode = chart;
  f.PD2 = mode;
  f.PD3 = value;
  f.Obj = static_cast<uint8_t>(obj);
  return e;
}

TEST_F(RulerKinds, EssentialAndAccidentalDignity) {
  // Equal houses: Mars in Capricorn and house 10, the Sun in Leo and house 5.
  Charts(kEqualCusps, {{4, 280.0}, {0, 130.0}});
  struct Case {
    const char* what;
    int obj;
    uint8_t mode, value;
    bool occurs;
  };
  const Case cases[] = {
      {"Mars exalted in Capricorn", 4, 0, 1, true},
      {"Mars not in its domicile", 4, 0, 0, false},
      {"Mars in house 10, exalted by house", 4, 1, 1, true},
      {"the Sun in its domicile", 0, 0, 0, true},
      {"Jupiter has no position", 5, 0, 255, false},
      {"another mode", 4, 2, 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(EvaluateDignity, Dignity(c.obj, c.mode, c.value)), c.occurs) << c.what;
  // No dignity (-1) never matches a Byte value.
  Charts(kEqualCusps, {{4, 130.0}});
  // The range includes 255, the byte that -1 would become if narrowed, so a comparison made after
  // narrowing would show up here. The counter is an int because a uint8_t would wrap before
  // reaching 256 and never end the loop.
  for (int v = 0; v < 256; ++v) EXPECT_FALSE(Run(EvaluateDignity, Dignity(4, 0, static_cast<uint8_t>(v)))) << v;
}

// --- Kind 27 ---

TSingleEvent Distance(int obj, int obj2, uint8_t measure, int distance, uint8_t chart = 0, uint8_t chart2 = 0,
                      uint8_t houseChart = 0) {
  TSingleEvent e = TSingleEvent::OfKind(27);
  auto& f = e.As<27>();
  f.Mode = chart;
  f.Obj = static_cast<uint8_t>(obj);
  f.ZA4 = chart2;
  f.Obj2 = static_cast<uint8_t>(obj2);
  f.ZA7 = measure;
  f.ZA8 = houseChart;
  f.House = static_cast<uint8_t>(distance);
  return e;
}

TEST_F(RulerKinds, SignHouseAndSiderealSignDistance) {
  // The ayanamsa near 2000 is about 24 degrees: 50 (Taurus) is sidereal Aries, 295 (Capricorn 25)
  // stays sidereal Capricorn.
  const double ayanamsa = astro::Ayanamsa(kT);
  // These bounds are what the sidereal cases rest on: 50 falls below 30, into Aries, only if more
  // than 20 is taken off, and 295 stays at or above 270, in Capricorn, only if no more than 25 is.
  ASSERT_GT(ayanamsa, 20.0);
  ASSERT_LT(ayanamsa, 25.0);
  Charts(kInterceptedCusps, {{0, 10.0}, {1, 280.0}, {2, 50.0}, {3, 295.0}});
  struct Case {
    const char* what;
    int obj, obj2;
    uint8_t measure;
    int distance;
    bool occurs;
  };
  // The distance is the first minus the second, modulo 12, so order matters: Aries 0 minus
  // Capricorn 9 gives 3, the reverse gives 9. By houses, 1 minus 9 gives 4; the Moon at 280 stands
  // exactly on cusp 10 and counts in house 9.
  const Case cases[] = {
      {"Aries to Capricorn: d = 3", 0, 1, 0, 3, true},
      {"Capricorn to Aries: d = 9", 1, 0, 0, 9, true},
      {"not d = 4", 0, 1, 0, 4, false},
      {"same object: d = 0", 0, 0, 0, 0, true},
      {"houses 1 and 9: d = 4", 0, 1, 1, 4, true},
      {"tropical Taurus to Capricorn: d = 4", 2, 3, 0, 4, true},
      {"sidereal Aries to Capricorn: d = 3", 2, 3, 2, 3, true},
      {"sidereal not d = 4", 2, 3, 2, 4, false},
      {"another measure", 0, 1, 3, 3, false},
      {"a missing object", 0, 5, 0, 3, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Run(EvaluateSignDistance, Distance(c.obj, c.obj2, c.measure, c.distance)), c.occurs) << c.what;
  // Houses of the cleared compact samples are not known.
  EXPECT_FALSE(Run(EvaluateSignDistance, Distance(0, 1, 1, 4, 0, 0, 1)));
  // Here the second object, not the house, is taken from the cleared compact samples, so a sign
  // distance that held above has no second position.
  EXPECT_FALSE(Run(EvaluateSignDistance, Distance(0, 1, 0, 3, 0, 1)));
}

TEST_F(RulerKinds, SignDistanceAfterConditions) {
  Charts(kEqualCusps, {{0, 10.0}, {1, 280.0}});
  TSingleEvent e = Distance(0, 1, 0, 3);
  EXPECT_TRUE(Run(EvaluateSignDistance, e));
  // ZA3 restricts the first object and ZA6 the second. The numbers are signs counted from Aries as
  // 1, and a list is met by any one of its signs.
  e.As<27>().ZA3 = ParseCondition("*1,");  // the Sun in Aries: holds
  EXPECT_TRUE(Run(EvaluateSignDistance, e));
  e.As<27>().ZA6 = ParseCondition("*5,");  // the Moon in Leo: fails
  EXPECT_FALSE(Run(EvaluateSignDistance, e));
  e.As<27>().ZA6 = ParseCondition("*10,*11,");  // the Moon in Capricorn or Aquarius: holds
  EXPECT_TRUE(Run(EvaluateSignDistance, e));
  // ZA6 still holds from the step before and the distance is unchanged, so the failure comes from
  // ZA3 alone.
  e.As<27>().ZA3 = ParseCondition("*2,");
  EXPECT_FALSE(Run(EvaluateSignDistance, e));
}

// --- Kind 42 ---

TSingleEvent PointRuler(int a, int b, uint8_t table, TObjectSet rulers, uint8_t coord, uint8_t chart = 0) {
  // Equal a and b mean the object's own position; different ones mean the difference a minus b.
  // Coordinate 0 is longitude, 2 heliocentric longitude and 8 the mundane angle.
  TSingleEvent e = TSingleEvent::OfKind(42);
  auto& f = e.As<42>();
  f.Mode = chart;
  f.U_R_2 = static_cast<uint8_t>(a);
  f.U_R_3 = static_cast<uint8_t>(b);
  f.U_R_4 = table;
  f.U_R_5 = rulers;
  f.U_R_6 = coord;
  return e;
}

TEST_F(RulerKinds, RulerOfAPointReadsThePreviousSample) {
  Charts(kEqualCusps, {{0, 10.0}, {1, 50.0}});
  // Heliocentric Mars in Aries at ChartPrev, in Taurus at ChartAt; mundane the same.
  for (std::size_t k = 0; k < 4; ++k) {
    // Aries in sample 0 and Taurus in the others give different rulers, Mars and Venus, so the
    // ruler returned reveals which sample was read.
    charts[k].HelioLon[4] = k == 0 ? 10.0 : 40.0;
    charts[k].Mundane[4] = k == 0 ? 10.0 : 40.0;
    charts[k].HelioLon[30] = 40.0;
  }
  charts[0].Lon[0] = 40.0;  // longitudes of chart number 0 come from ChartAt only
  struct Case {
    const char* what;
    TSingleEvent event;
    bool occurs;
  };
  // Differences wrap around the circle: Moon minus Sun is 50 - 10 = 40, in Taurus, while Sun minus
  // Moon is -40, read as 320, in Aquarius. Mars ruling the Sun's sign also shows that the 40 put
  // into sample 0 was not used.
  const Case cases[] = {
      {"Sun in Aries, domicile Mars", PointRuler(0, 0, 0, {4}, 0), true},
      {"Sun in Aries, not Venus", PointRuler(0, 0, 0, {3}, 0), false},
      {"Sun in Aries, detriment Venus", PointRuler(0, 0, 1, {3}, 0), true},
      {"Moon - Sun = 40: Taurus, Venus", PointRuler(1, 0, 0, {3}, 0), true},
      {"Sun - Moon = 320: Aquarius, Saturn", PointRuler(0, 1, 0, {6}, 0), true},
      {"heliocentric Mars from ChartPrev: Aries", PointRuler(4, 4, 0, {4}, 2), true},
      {"heliocentric Mars not from ChartAt", PointRuler(4, 4, 0, {3}, 2), false},
      {"mundane Mars from ChartPrev", PointRuler(4, 4, 0, {4}, 8), true},
      {"heliocentric barycentre direction (object 30)", PointRuler(30, 30, 0, {3}, 2), true},
      {"mundane angle of an object above 9", PointRuler(30, 30, 0, {3}, 8), false},
      {"another coordinate", PointRuler(0, 0, 0, {4}, 1), false},
      {"a table above 4 rules nothing", PointRuler(0, 0, 5, {4}, 0), false},
      {"chart number 2", PointRuler(0, 0, 0, {4}, 0, 2), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(EvaluatePointRuler, c.event), c.occurs) << c.what;
    // Strength and Value must be written on failure too, or a case expecting false would still
    // show the 1 of the case before it.
    EXPECT_EQ(out.Strength, c.occurs ? 1.0L : 0.0L) << c.what;
    EXPECT_EQ(out.Value, c.occurs ? 1.0L : 0.0L) << c.what;
  }
}

TEST_F(RulerKinds, RulerOfAPointInTheCompactSamplesReadsCompactPrev) {
  Charts(kEqualCusps, {});
  Compacts(kEqualCusps, {{0, 40.0}});
  // This must come after Compacts, which fills every sample with 40. Mars, ruler of Aries, can
  // then be found only through sample 0, and Venus through the others.
  compacts[0].Lon[0] = astro::NarrowReal6(10.0);  // CompactPrev: Aries
  EXPECT_TRUE(Run(EvaluatePointRuler, PointRuler(0, 0, 0, {4}, 0, 1)));
  EXPECT_FALSE(Run(EvaluatePointRuler, PointRuler(0, 0, 0, {3}, 0, 1)));
  // The positions stay in place and the event is the one that just occurred, so the flag alone
  // makes the family unavailable.
  params.NoCompact = 1;
  EXPECT_FALSE(Run(EvaluatePointRuler, PointRuler(0, 0, 0, {4}, 0, 1)));
}

}  // namespace
}  // namespace events
