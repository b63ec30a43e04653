/*
 * Checks aspect matching, the dignity rulers and the day chart test against expected values
 * written out here. Most tests run a loop over a local table of cases and attach the inputs to a
 * failure, because the rows have no names. The term tables write rulers as letters, which a helper
 * turns into ruler codes before comparing. The boundaries get special attention: orbs exactly
 * reached, the ends of terms and signs, and positions that are missing or out of range.
 */
#include "astro/angle_relations.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "astro/settings.h"
#include "astro/tables.h"

namespace astro {
namespace {

// Aspect rows of the table as delivered.
constexpr int kConjunction = 1, kSextile = 2, kSquare = 3, kAntiscion = 19, kContraAntiscion = 20,
              kParallel = 22, kContraParallel = 23;

// Both functions get the same set, orb and positions, but has and found are separate expectations
// because the two treat antiscia and parallels differently. A found of 0 means that no row is
// reported.
TEST(AspectMatching, EnabledRowsMatchStrictlyWithinOrb) {
  struct Case {
    std::initializer_list<int> enabled;
    double orb, a, b;
    bool has;
    uint8_t found;
  };
  // Some rows worked out: 359 and 1 are 2 degrees apart across the zero point, so orb 3 matches
  // and orb 2 does not. 95 and 0 miss the square's 90 by 5, within orb 8. For the antiscion of 10
  // the mirror is 180 - 10 = 170, so 170.7 deviates by 0.7: inside the fixed 1 degree of HasAspect
  // but outside the orb 0.5 given to FindAspect.
  const Case cases[] = {
      // Separation rows: the deviation must lie strictly below the orb, either way round.
      {{kSextile}, 5.0, 10.0, 68.0, true, kSextile},   // d = 302, deviation 2
      {{kSextile}, 5.0, 10.0, 315.0, false, 0},        // deviation exactly 5
      {{kSextile}, 5.0, 10.0, 314.0, true, kSextile},  // deviation 4
      {{kConjunction}, 3.0, 359.0, 1.0, true, kConjunction},
      {{kConjunction}, 3.0, 1.0, 359.0, true, kConjunction},
      {{kConjunction}, 2.0, 359.0, 1.0, false, 0},
      {{kSquare}, 5.0, 10.0, 68.0, false, 0},  // a row not enabled never matches
      {{kConjunction, kSquare}, 8.0, 95.0, 0.0, true, kSquare},
      {{kConjunction, kSextile}, 8.0, 4.0, 0.0, true, kConjunction},  // first row in table order
      // Antiscia: HasAspect keeps 1 degree whatever the orb, FindAspect the caller's orb.
      {{kAntiscion}, 5.0, 10.0, 172.0, false, kAntiscion},  // mirror 170, deviation 2
      {{kAntiscion}, 5.0, 10.0, 170.5, true, kAntiscion},
      {{kAntiscion}, 0.5, 10.0, 170.7, true, 0},
      {{kContraAntiscion}, 5.0, 10.0, 352.0, false, kContraAntiscion},  // mirror 350
      {{kContraAntiscion}, 5.0, 10.0, 350.5, true, kContraAntiscion},
      // Parallels on declinations within ParallelOrb whatever the orb; FindAspect never reports them.
      {{kParallel}, 0.0, 12.0, 12.1, true, 0},
      {{kParallel}, 50.0, 12.0, 12.2, false, 0},
      {{kContraParallel}, 0.0, 12.0, -12.1, true, 0},
      {{kParallel, kContraParallel}, 5.0, 12.0, 12.0, true, 0},
      {{kParallel, kContraParallel, kConjunction}, 5.0, 12.0, 12.0, true, kConjunction},
      // Missing positions never match.
      {{kConjunction}, 5.0, NoValue, 0.0, false, 0},
      {{kParallel}, 5.0, 0.0, NoValue, false, 0},
      // Positions that cannot be reduced fault inside the test: no match.
      {{kConjunction}, 5.0, 5e9, 0.0, false, 0},
  };
  for (const Case& c : cases) {
    // Names the inputs of the failing row; the enabled set is not part of the message.
    SCOPED_TRACE(testing::Message() << "orb " << c.orb << " a " << c.a << " b " << c.b);
    const TObjectSet enabled(c.enabled);
    EXPECT_EQ(HasAspect(enabled, c.orb, c.a, c.b), c.has);
    EXPECT_EQ(FindAspect(enabled, c.orb, c.a, c.b), c.found);
  }
}

TEST(AspectMatching, RowsBeyondCountAreNeverReached) {
  // Rows past AspectCount hold the filler row of angle 0, which would match equal positions.
  TObjectSet enabled;
  // No row below 25 is enabled, so a match here could come only from the filler rows.
  enabled.IncludeRange(25, 84);
  EXPECT_FALSE(HasAspect(enabled, 5.0, 10.0, 10.0));
  EXPECT_EQ(FindAspect(enabled, 5.0, 10.0, 10.0), 0);
}

TEST(AspectMatching, UnknownAngleMatchesNothing) {
  // Equal positions under an orb of 360 would satisfy any separation angle from 0 to 180, so the
  // refusal must come from the angle value.
  for (double angle : {500.0, 999.0, 1500.0, 5000.0})
    EXPECT_FALSE(AspectMatches2(angle, 360.0, 10.0, 10.0)) << angle;
}

// Rulers by letter: S Sun, L Moon, M Mercury, V Venus, A Mars, J Jupiter, T Saturn.
uint8_t Ruler(char c) {
  // A letter outside the list gives RulerNone, so a typing slip in the tables shows up as a
  // mismatch wherever the tested function returns a ruler.
  switch (c) {
    case 'S': return RulerSun;
    case 'L': return RulerMoon;
    case 'M': return RulerMercury;
    case 'V': return RulerVenus;
    case 'A': return RulerMars;
    case 'J': return RulerJupiter;
    case 'T': return RulerSaturn;
    default: return RulerNone;
  }
}

// One term of a sign. It starts where the previous one ends, the first at 0, and end itself is
// excluded: {'J', 6} followed by {'V', 12} means J from 0 up to 6 and V from 6 up to 12.
struct Term {
  char ruler;
  int end;
};
using SignTerms = std::array<Term, 5>;

// Terms as ruler up to end degree within each sign, Aries to Pisces.
constexpr std::array<SignTerms, 12> kEgyptian = {{
    {{{'J', 6}, {'V', 12}, {'M', 20}, {'A', 25}, {'T', 30}}},
    {{{'V', 8}, {'M', 14}, {'J', 22}, {'T', 27}, {'A', 30}}},
    {{{'M', 6}, {'J', 12}, {'V', 17}, {'A', 24}, {'T', 30}}},
    {{{'A', 7}, {'V', 13}, {'M', 19}, {'J', 26}, {'T', 30}}},
    {{{'J', 6}, {'V', 11}, {'T', 18}, {'M', 24}, {'A', 30}}},
    {{{'M', 7}, {'V', 17}, {'J', 21}, {'A', 28}, {'T', 30}}},
    {{{'T', 6}, {'M', 14}, {'J', 21}, {'V', 28}, {'A', 30}}},
    {{{'A', 7}, {'V', 11}, {'M', 19}, {'J', 24}, {'T', 30}}},
    {{{'J', 12}, {'V', 17}, {'M', 21}, {'T', 26}, {'A', 30}}},
    {{{'M', 7}, {'J', 14}, {'V', 22}, {'T', 26}, {'A', 30}}},
    {{{'M', 7}, {'V', 13}, {'J', 20}, {'A', 25}, {'T', 30}}},
    {{{'V', 12}, {'J', 16}, {'M', 19}, {'A', 28}, {'T', 30}}},
}};
// Laid out as the table above, with the last end of every sign at 30 so that its terms cover it
// without a gap. The tables differ in bounds and order: at 13 degrees of the first sign this one
// gives V, the other M.
constexpr std::array<SignTerms, 12> kPtolemaic = {{
    {{{'J', 6}, {'V', 14}, {'M', 21}, {'A', 26}, {'T', 30}}},
    {{{'V', 8}, {'M', 15}, {'J', 22}, {'T', 26}, {'A', 30}}},
    {{{'M', 7}, {'J', 14}, {'V', 21}, {'T', 25}, {'A', 30}}},
    {{{'A', 6}, {'J', 13}, {'M', 20}, {'V', 27}, {'T', 30}}},
    {{{'T', 6}, {'M', 13}, {'V', 19}, {'J', 25}, {'A', 30}}},
    {{{'M', 7}, {'V', 13}, {'J', 18}, {'T', 24}, {'A', 30}}},
    {{{'T', 6}, {'V', 11}, {'J', 19}, {'M', 24}, {'A', 30}}},
    {{{'A', 6}, {'J', 14}, {'V', 21}, {'M', 27}, {'T', 30}}},
    {{{'J', 8}, {'V', 14}, {'M', 19}, {'T', 25}, {'A', 30}}},
    {{{'V', 6}, {'M', 12}, {'J', 19}, {'A', 25}, {'T', 30}}},
    {{{'T', 6}, {'M', 12}, {'V', 20}, {'J', 25}, {'A', 30}}},
    {{{'V', 8}, {'J', 14}, {'M', 20}, {'A', 26}, {'T', 30}}},
}};

TEST(DignityRuler, GivesKnownRulers) {
  struct Case {
    int table;
    double lon;
    uint8_t ruler;
  };
  // Table 3 at 200 shows the lookup: 200 is 20 degrees into the seventh sign, past the term ending
  // at 19 and before the one ending at 24, hence Mercury. The pair 69.9 and 70.0 in table 4 sits
  // on either side of a change of ruler, and 360.0 shows that the upper end of the circle is
  // already outside.
  const Case cases[] = {
      {0, 359.9, RulerJupiter}, {1, 150.0, RulerJupiter}, {3, 200.0, RulerMercury},
      {2, 30.0, RulerVenus},    {4, 355.0, RulerMars},    {4, 0.0, RulerMars},
      {4, 10.0, RulerSun},      {4, 69.9, RulerJupiter},  {4, 70.0, RulerMars},
      {0, 0.0, RulerMars},      {1, 300.0, RulerSun},     {0, 120.0, RulerSun},
      // Outside the domain: no ruler code.
      {0, 360.0, RulerNone},    {2, -0.1, RulerNone},     {4, NoValue, RulerNone},
      {5, 10.0, RulerNone},     {-1, 10.0, RulerNone},    {3, std::nan(""), RulerNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DignityRuler(c.table, c.lon), c.ruler) << "table " << c.table << " lon " << c.lon;
}

TEST(DignityRuler, EachTermBoundBelongsToTheFollowingTerm) {
  // The order matters: position t is tested as table t + 2, so the first entry stands for table 2
  // and the second for table 3.
  const std::array<const std::array<SignTerms, 12>*, 2> tables = {&kEgyptian, &kPtolemaic};
  for (int t = 0; t < 2; ++t) {
    for (int sign = 0; sign < 12; ++sign) {
      int lower = 0;
      for (const Term& term : (*tables[static_cast<std::size_t>(t)])[static_cast<std::size_t>(sign)]) {
        // Three points are probed per term: its first degree, its middle and a point just short of
        // its end. For the second sign's term {'M', 14} after {'V', 8} these are 38, about 41 and
        // just under 44.
        const double start = 30.0 * sign + lower;
        // The small step back is needed because the bound itself already belongs to the next term.
        const double last = 30.0 * sign + term.end - 1e-9;
        SCOPED_TRACE(testing::Message() << "table " << t + 2 << " sign " << sign + 1 << " term to "
                                        << term.end);
        EXPECT_EQ(DignityRuler(t + 2, start), Ruler(term.ruler));
        EXPECT_EQ(DignityRuler(t + 2, (start + last) / 2.0), Ruler(term.ruler));
        EXPECT_EQ(DignityRuler(t + 2, last), Ruler(term.ruler));
        // Carries the bound over as the start of the next term; the reset to 0 happens once per
        // sign.
        lower = term.end;
      }
    }
  }
}

TEST(DignityRuler, SignRulersFollowDomicileAndDetriment) {
  // The letter at position k is the ruler expected for sign k, counted from 0. The second string
  // is the first one rotated by six places, which pairs a sign with the one opposite.
  const std::string domicile = "AVMLSMVAJTTJ";
  const std::string detriment = "VAJTTJAVMLSM";
  for (int sign = 0; sign < 12; ++sign) {
    // Start, middle and a point just before the end of the sign, so a bound assigned to the wrong
    // sign would be noticed.
    for (double within : {0.0, 15.0, 29.999999}) {
      const double lon = 30.0 * sign + within;
      EXPECT_EQ(DignityRuler(0, lon), Ruler(domicile[static_cast<std::size_t>(sign)])) << lon;
      EXPECT_EQ(DignityRuler(1, lon), Ruler(detriment[static_cast<std::size_t>(sign)])) << lon;
    }
  }
}

TEST(IsDayChart, SunAboveHorizonIsDay) {
  // The cusp loop below fills Lon[18] to Lon[29]: k = 1 puts 0 at index 18, k = 7 puts 180 at
  // index 24, and k = 12 puts 330 at index 29.
  TChartData chart;
  // Equal cusps from an ascendant at 0: houses 7..12 cover 180..360.
  for (int k = 1; k <= 12; ++k) chart.Lon[static_cast<std::size_t>(17 + k)] = 30.0 * (k - 1);
  struct Case {
    double sun;
    bool day;
  };
  // 179 lies one degree before the seventh cusp at 180 and is still night, while 359 is day just
  // before the ascendant.
  const Case cases[] = {{200.0, true}, {359.0, true}, {10.0, false}, {179.0, false}};
  for (const Case& c : cases) {
    chart.Lon[ObjSun] = c.sun;
    EXPECT_EQ(IsDayChart(chart), c.day) << c.sun;
  }
  // Removes the sixth cusp. A Sun at 200 was day in the first case above, so the false expected
  // below is due to the missing cusp alone.
  chart.Lon[ObjCusp1 + 5] = NoValue;  // without all cusps: night
  chart.Lon[ObjSun] = 200.0;
  EXPECT_FALSE(IsDayChart(chart));
}

}  // namespace
}  // namespace astro
