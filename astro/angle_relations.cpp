/*
 * Decides whether two chart positions form an aspect, whether the Sun makes a day chart, and which
 * body rules a degree. The aspect tests meet in Matches, where the size of the angle picks the
 * kind of comparison; the two public variants differ only in the antiscia orb they pass. HasAspect
 * and FindAspect walk the table rows in use, and TAspectScreen reduces a separation once to spare
 * such walks. Rulers come from constant tables searched by interval.
 */
#include "astro/angle_relations.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/no_value.h"
#include "astro/settings.h"
#include "astro/tables.h"

namespace astro {
namespace {

// Separation a - b within orb of angle (degrees below 500), strictly.
bool SeparationMatches(double angle, double orb, double a, double b) {
  // The reduction can give 360 for an exact negative multiple, which the test still counts as 0. A
  // separation of 270 fits angle 90 as well, since 270 - 360 + 90 = 0.
  return SeparationWithinOrb(FloatMod(360, a - b), angle, orb);
}

bool Matches(double angle, double orb, double antisciaOrb, double a, double b) {
  // NoValue is tested first because the parallel rows do no reduction and would compare it like
  // any number.
  if (a == NoValue || b == NoValue) return false;
  try {
    if (angle < 500.0) return SeparationMatches(angle, orb, a, b);
    // Reflects a, then asks for a conjunction: a = 100 becomes 80, and b = 80.5 leaves a
    // separation of 359.5, which is 0.5 from 0 and within an orb of 1.
    if (angle == AntiscionAngle) return SeparationMatches(0.0, antisciaOrb, FloatMod(360, 180.0 - a), b);
    if (angle == ContraAntiscionAngle) return SeparationMatches(0.0, antisciaOrb, FloatMod(360, -a), b);
    if (angle == ParallelAngle) return std::fabs(a - b) < ParallelOrb;
    if (angle == ContraParallelAngle) return std::fabs(a + b) < ParallelOrb;
    return false;
  } catch (const TArithmeticFault&) {
    return false;
  }
}

// Rows of the aspect table in use.
int RowsInUse() { return std::clamp<int>(AspectCount, 0, decltype(AspectTable)::kLast); }

// One term: the ruler up to its end degree within the sign.
struct Term {
  uint8_t ruler;
  uint8_t end;
};
using SignTerms = std::array<Term, 5>;

constexpr uint8_t Su = RulerSun, Mo = RulerMoon, Me = RulerMercury, Ve = RulerVenus,
                  Ma = RulerMars, Ju = RulerJupiter, Sa = RulerSaturn;

constexpr std::array<uint8_t, 12> kDomicile = {Ma, Ve, Me, Mo, Su, Me, Ve, Ma, Ju, Sa, Sa, Ju};
// Each entry equals the kDomicile entry six signs away, so a change to one table needs the
// matching change in the other.
constexpr std::array<uint8_t, 12> kDetriment = {Ve, Ma, Ju, Sa, Sa, Ju, Ma, Ve, Me, Mo, Su, Me};

// TermRuler relies on the end degrees rising within a sign and closing at 30; otherwise some
// degrees would get no ruler or the wrong one.
constexpr std::array<SignTerms, 12> kEgyptianTerms = {{
    {{{Ju, 6}, {Ve, 12}, {Me, 20}, {Ma, 25}, {Sa, 30}}},  // Aries
    {{{Ve, 8}, {Me, 14}, {Ju, 22}, {Sa, 27}, {Ma, 30}}},  // Taurus
    {{{Me, 6}, {Ju, 12}, {Ve, 17}, {Ma, 24}, {Sa, 30}}},  // Gemini
    {{{Ma, 7}, {Ve, 13}, {Me, 19}, {Ju, 26}, {Sa, 30}}},  // Cancer
    {{{Ju, 6}, {Ve, 11}, {Sa, 18}, {Me, 24}, {Ma, 30}}},  // Leo
    {{{Me, 7}, {Ve, 17}, {Ju, 21}, {Ma, 28}, {Sa, 30}}},  // Virgo
    {{{Sa, 6}, {Me, 14}, {Ju, 21}, {Ve, 28}, {Ma, 30}}},  // Libra
    {{{Ma, 7}, {Ve, 11}, {Me, 19}, {Ju, 24}, {Sa, 30}}},  // Scorpio
    {{{Ju, 12}, {Ve, 17}, {Me, 21}, {Sa, 26}, {Ma, 30}}},  // Sagittarius
    {{{Me, 7}, {Ju, 14}, {Ve, 22}, {Sa, 26}, {Ma, 30}}},  // Capricorn
    {{{Me, 7}, {Ve, 13}, {Ju, 20}, {Ma, 25}, {Sa, 30}}},  // Aquarius
    {{{Ve, 12}, {Ju, 16}, {Me, 19}, {Ma, 28}, {Sa, 30}}},  // Pisces
}};

constexpr std::array<SignTerms, 12> kPtolemaicTerms = {{
    {{{Ju, 6}, {Ve, 14}, {Me, 21}, {Ma, 26}, {Sa, 30}}},  // Aries
    {{{Ve, 8}, {Me, 15}, {Ju, 22}, {Sa, 26}, {Ma, 30}}},  // Taurus
    {{{Me, 7}, {Ju, 14}, {Ve, 21}, {Sa, 25}, {Ma, 30}}},  // Gemini
    {{{Ma, 6}, {Ju, 13}, {Me, 20}, {Ve, 27}, {Sa, 30}}},  // Cancer
    {{{Sa, 6}, {Me, 13}, {Ve, 19}, {Ju, 25}, {Ma, 30}}},  // Leo
    {{{Me, 7}, {Ve, 13}, {Ju, 18}, {Sa, 24}, {Ma, 30}}},  // Virgo
    {{{Sa, 6}, {Ve, 11}, {Ju, 19}, {Me, 24}, {Ma, 30}}},  // Libra
    {{{Ma, 6}, {Ju, 14}, {Ve, 21}, {Me, 27}, {Sa, 30}}},  // Scorpio
    {{{Ju, 8}, {Ve, 14}, {Me, 19}, {Sa, 25}, {Ma, 30}}},  // Sagittarius
    {{{Ve, 6}, {Me, 12}, {Ju, 19}, {Ma, 25}, {Sa, 30}}},  // Capricorn
    {{{Sa, 6}, {Me, 12}, {Ve, 20}, {Ju, 25}, {Ma, 30}}},  // Aquarius
    {{{Ve, 8}, {Ju, 14}, {Me, 20}, {Ma, 26}, {Sa, 30}}},  // Pisces
}};

// Rulers of the faces in their repeating order from 0 degrees Aries.
constexpr std::array<uint8_t, 7> kFaceOrder = {Ma, Su, Ve, Me, Mo, Sa, Ju};

uint8_t SignRuler(const std::array<uint8_t, 12>& rulers, double lon) {
  for (int s = 0; s < 12; ++s)
    if (30.0 * s <= lon && lon < 30.0 * s + 30.0) return rulers[static_cast<std::size_t>(s)];
  return RulerNone;
}

// Each term starts where the one before it ended. For 47 degrees in the Egyptian table, Taurus
// starts at 30 and its terms end at 38, 44 and 52, so the third, Jupiter, is returned.
uint8_t TermRuler(const std::array<SignTerms, 12>& terms, double lon) {
  for (int s = 0; s < 12; ++s) {
    double lower = 30.0 * s;
    for (const Term& term : terms[static_cast<std::size_t>(s)]) {
      const double upper = 30.0 * s + term.end;
      if (lower <= lon && lon < upper) return term.ruler;
      lower = upper;
    }
  }
  return RulerNone;
}

// The seven rulers repeat over 36 faces: 95 degrees falls in face i = 9, and 9 % 7 = 2 gives
// Venus. Mars gets both the first and the last face, as 35 % 7 = 0.
uint8_t FaceRuler(double lon) {
  for (int i = 0; i < 36; ++i)
    if (10.0 * i <= lon && lon < 10.0 * i + 10.0) return kFaceOrder[static_cast<std::size_t>(i % 7)];
  return RulerNone;
}

}  // namespace

bool IsDayChart(const TChartData& chart) {
  const int house = HouseOfPoint(chart, chart.Lon[ObjSun]);
  return house >= 7 && house <= 12;
}

double FloatMod(uint16_t n, double x) { return NormalizeAngle(n, x); }

double FloatMod2(uint16_t n, double x) { return NormalizeAngle(n, x); }

bool AspectMatches(double angle, double orb, double a, double b) {
  return Matches(angle, orb, 1.0, a, b);
}

bool AspectMatches2(double angle, double orb, double a, double b) {
  return Matches(angle, orb, orb, a, b);
}

bool HasAspect(const TObjectSet& enabled, double orb, double a, double b) {
  const int rows = RowsInUse();
  for (int row = 1; row <= rows; ++row)
    if (enabled.Contains(row) && AspectMatches(AspectTable[row].Angle, orb, a, b)) return true;
  return false;
}

uint8_t FindAspect(const TObjectSet& enabled, double orb, double a, double b) {
  const int rows = RowsInUse();
  for (int row = 1; row <= rows; ++row) {
    // TAspectScreen::MayMatch excludes the same two parallel rows; the two must stay in step, or
    // the screen would refuse a row that this loop reports.
    if (row == AspectParallel || row == AspectContraParallel || !enabled.Contains(row)) continue;
    if (AspectMatches2(AspectTable[row].Angle, orb, a, b)) return static_cast<uint8_t>(row);
  }
  return 0;
}

TAspectScreen::TAspectScreen(double orb, double a, double b) : orb_(orb) {
  if (a == NoValue || b == NoValue) return;
  // Set before the reduction, so that a fault leaves this state: separation rows are then refused,
  // as Matches would refuse them, while antiscia rows still go to FindAspect.
  state_ = kAntisciaOnly;
  try {
    separation_ = FloatMod(360, a - b);
    state_ = kEveryRow;
  } catch (const TArithmeticFault&) {
  }
}

uint8_t DignityRuler(int table, double lon) {
  switch (table) {
    case 0: return SignRuler(kDomicile, lon);
    case 1: return SignRuler(kDetriment, lon);
    case 2: return TermRuler(kEgyptianTerms, lon);
    case 3: return TermRuler(kPtolemaicTerms, lon);
    case 4: return FaceRuler(lon);
    default: return RulerNone;
  }
}

}  // namespace astro
