/*
 * Weighs how close chart objects stand to aspects and patterns, and works out when a moving body
 * reaches an aspect by carrying its motion between two samples forward in a straight line.
 * ConfigurationPresent gathers the objects near each vertex and passes neighbouring vertices to
 * AspectSumBetweenSets, where a sum of 0 stands for no match. MakesAspectBeforeSignChange puts its
 * aspect points through AspectPerfectsInSign, while FindNextAspect sorts the times
 * TimeToExactAspect returns. Some routines catch arithmetic faults and turn them into a result;
 * OrbInfluence and AspectPerfectsInSign let them through to the caller.
 */
#include "events/orb_routines.h"

#include <algorithm>
#include <cmath>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/derived_points.h"
#include "astro/double_lists.h"
#include "astro/settings.h"

namespace events {

namespace {

using astro::NoValue;
using astro::NormalizeAngle;
using astro::SignedArc;

constexpr long double kPi = 3.14159265358979324L;

constexpr int kMoon = astro::ObjMoon;

// Aspect rows in use, never beyond the table.
int RowsInUse() { return std::clamp<int>(astro::AspectCount, 0, astro::AspectTable.kLast); }

double Reduce(double x) { return NormalizeAngle(360, x); }

}  // namespace

double WideAspectOrb = 17.0;

// Angles are measured from the base, not from the previous vertex, so the search subtracts
// neighbours: 150 and 210 in row 6 put those two vertices 60 apart. Event definitions name rows by
// number, so the order must stay.
const astro::TRangeArray<TConfigurationDef, 1, 10> ConfigurationTable = {{{
    {"GRAND TRINE", "Grand Trine", "gr trine", 2, 1, {120, 240, 0, 0, 0}},
    {"GRAND SQUARE", "Grand Square", "gr sqr", 3, 1, {90, 180, 270, 0, 0}},
    {"MYSTIC RECTANGLE", "Mystic Rectangle", "mystic r", 3, 0, {60, 180, 240, 0, 0}},
    {"KITE", "Kite", "Kite", 3, 1, {120, 180, 240, 0, 0}},
    {"T SQUARE", "T Square", "T Square", 2, 1, {90, 270, 0, 0, 0}},
    {"THE FINGER OF GOD", "Finger of God", "Finger of God 150-150-6", 2, 1, {150, 210, 0, 0, 0}},
    {"120-60-180", "120-60-180", "120-60-180", 2, 0, {60, 240, 0, 0, 0}},
    {"60-60-120", "60-60-120", "", 2, 1, {60, 300, 0, 0, 0}},
    {"GRAND QUINTILE", "Grand Quintile", "gr quintile", 4, 1, {72, 144, 216, 288, 0}},
    {"GRAND SEXTILE", "Grand Sextile", "gr sextile", 5, 1, {60, 120, 180, 240, 300}},
}}};

double OrbInfluence(uint8_t shape, double orb, double center, double param, double x) {
  const long double dev = std::fabs(static_cast<long double>(center != NoValue ? x - center : x));
  if (dev > orb) return 0.0;
  // Divides only when a shape asks for it, so shape 5 still gives 1 for an orb of 0 with no
  // deviation, where the other curves fault.
  const auto ratio = [&] { return astro::checked::Div(dev, static_cast<long double>(orb)); };
  switch (shape) {
    case 0: return static_cast<double>(1.0L - ratio());
    case 1: return static_cast<double>((std::cos(kPi * ratio()) + 1.0L) * 0.5L);
    case 2: {
      const long double l = param * ratio();
      const long double g = std::exp(-l * l);
      if (astro::OrbCurveRenormalise == 0) return static_cast<double>(g);
      // The curve's own height at the orb edge is subtracted so that it ends at 0 there. With
      // param 2, e is about 0.018, and halfway out g falls from 0.368 to about 0.356.
      const long double e = std::exp(-static_cast<long double>(param) * param);
      return static_cast<double>(astro::checked::Div(g - e, 1.0L - e));
    }
    case 3: {
      const long double c = std::cos(kPi * ratio());
      // The sign is taken out before the root, which needs a non-negative value, and put back
      // after it. A third of the orb gives about 0.854, two thirds about 0.146.
      const long double sign = c >= 0.0L ? 1.0L : -1.0L;
      return static_cast<double>((sign * std::sqrt(std::fabs(c)) + 1.0L) * 0.5L);
    }
    case 4: {
      const long double l = param * ratio();
      // Crosses zero where l is 1: with param 2 that is half the orb, and at the edge the value is
      // about -0.055.
      return static_cast<double>(std::exp(-l * l) * (1.0L - l * l));
    }
    case 5: return 1.0;
    default: return 0.0;
  }
}

TObjectSet ObjectsNearLongitude(const TConfigurationScan& scan, double lon) {
  TObjectSet near;
  for (int i = 0; i < astro::ObjectCount; ++i) {
    const double p = scan.Positions[static_cast<std::size_t>(i)];
    if (scan.Objects.Contains(i) && p != NoValue && astro::ArcDistance(p - lon) <= scan.Orb) near.Include(i);
  }
  return near;
}

void AspectSumBetweenSets(const TConfigurationScan& scan, const TObjectSet& setA, const TObjectSet& setB,
                          double angle, long double& sum) {
  const TObjectSet first = scan.Objects & setA;
  const TObjectSet second = scan.Objects & setB;
  // Pairs are ordered, so two objects that both belong to both sets are counted twice, once each
  // way round.
  for (int i = 0; i < astro::ObjectCount; ++i) {
    const double pi = scan.Positions[static_cast<std::size_t>(i)];
    if (!first.Contains(i) || pi == NoValue) continue;
    for (int j = 0; j < astro::ObjectCount; ++j) {
      const double pj = scan.Positions[static_cast<std::size_t>(j)];
      if (j == i || !second.Contains(j) || pj == NoValue) continue;
      const double d = astro::ArcDistance(pi - pj);
      if (std::fabs(d - angle) > scan.Orb) continue;
      try {
        sum += SettingsOrbInfluence(scan.Orb, d - angle);
      } catch (const astro::TArithmeticFault&) {
        // An exact hit with orb 0 makes the linear curve divide 0 by 0; adding 1 keeps such a pair
        // from reading as no match.
        sum += 1.0L;
      }
    }
  }
}

bool ConfigurationPresent(const TConfigurationDef& def, const astro::TObjectArray& positions, const TObjectSet& objects,
                          double baseLon, double orb, long double& sum) {
  sum = 0.0L;
  const TConfigurationScan scan{positions, objects, orb};
  const auto& a = def.Angles;
  // The objects at the vertex `angle` degrees from the base, forward (+1) or mirrored (-1).
  const auto near = [&](double angle, int direction) {
    return ObjectsNearLongitude(scan, Reduce(baseLon + direction * angle));
  };

  if (def.Method == 1) {
    TObjectSet previous = near(a[0], 1);
    TObjectSet next = near(a[1], 1);
    AspectSumBetweenSets(scan, previous, next, a[1] - a[0], sum);
    if (sum == 0.0L) return false;
    // The bounds also keep v inside the five entries of Angles. Each round clears sum first, so
    // one failing gap rejects the whole pattern.
    if (def.Count >= 3 && def.Count <= 5) {
      for (std::size_t v = 2; v < def.Count; ++v) {
        sum = 0.0L;
        previous = next;
        next = near(a[v], 1);
        AspectSumBetweenSets(scan, previous, next, a[v] - a[v - 1], sum);
        if (sum == 0.0L) return false;
      }
    }
    return true;
  }

  if (def.Method == 0) {
    // Forward, then the mirror image, whose first step adds to what the forward one left.
    for (const int direction : {1, -1}) {
      const TObjectSet s1 = near(a[0], direction);
      const TObjectSet s2 = near(a[1], direction);
      AspectSumBetweenSets(scan, s1, s2, a[1] - a[0], sum);
      // With three further vertices the second gap replaces the first one's sum, and a failed
      // forward pass leaves 0 for the mirror. With two, either direction is enough: row 7 on base
      // 10 looks at 70 and 250, then at 310 and 130.
      if (sum != 0.0L && def.Count == 3) {
        sum = 0.0L;
        AspectSumBetweenSets(scan, s2, near(a[2], direction), a[2] - a[1], sum);
        if (direction == 1 && sum != 0.0L) return true;
      }
    }
    return sum != 0.0L;
  }

  return false;
}

bool AspectPerfectsInSign(double moving1, double moving2, double point1, double point2) {
  const double gap1 = SignedArc(moving1, point1);
  if (std::fabs(gap1) > 30.0) return false;
  const double gap2 = SignedArc(moving2, point2);
  // f is the number of steps until the gap closes and may exceed 1. A body going from 10 to 11
  // towards a fixed point at 15 has gaps of 5 and 4, so f is 5 and the meeting is at 15. A
  // negative f means the gap closed earlier.
  const long double f = astro::Interpolate(0.0L, 1.0L, gap1, gap2, 0.0L);
  if (f < 0.0L) return false;
  const double atExact = Reduce(static_cast<double>(moving1 + f * SignedArc(moving1, moving2)));
  if (astro::ZodiacSign(atExact) != astro::ZodiacSign(moving1)) return false;
  // Rejects a body moving backwards onto a point behind it, such as 20 to 19 with the point at 15,
  // which passes the tests above.
  return NormalizeAngle(30, point1) >= NormalizeAngle(30, moving1);
}

bool MakesAspectBeforeSignChange(const TObjectSet& aspects, double moving1, double moving2, double other1,
                                 double other2) {
  if (std::fabs(SignedArc(moving1, moving2)) > 30.0) return true;
  // Conjunction and opposition have a single aspect point each, so they are tested once here,
  // whatever number of rows is in use; the loop below tries both sides of the other body.
  if (aspects.Contains(1) && AspectPerfectsInSign(moving1, moving2, other1, other2)) return true;
  if (aspects.Contains(5) &&
      AspectPerfectsInSign(moving1, moving2, Reduce(other1 + 180.0), Reduce(other2 + 180.0)))
    return true;
  const int rows = RowsInUse();
  for (int row = 2; row <= rows; ++row) {
    if (!aspects.Contains(row) || row == astro::AspectOpposition || row == astro::AspectAntiscion ||
        row == astro::AspectContraAntiscion || row == astro::AspectParallel || row == astro::AspectContraParallel)
      continue;
    const double angle = astro::AspectTable[row].Angle;
    if (AspectPerfectsInSign(moving1, moving2, Reduce(other1 + angle), Reduce(other2 + angle)) ||
        AspectPerfectsInSign(moving1, moving2, Reduce(other1 - angle), Reduce(other2 - angle)))
      return true;
  }
  return false;
}

double TimeToExactAspect(double point1, double point2, double moving1, double moving2) {
  try {
    const long double f =
        astro::InterpolateByArc(0.0L, 1.0L, SignedArc(point1, moving1), SignedArc(point2, moving2), 0.0L);
    if (f >= 0.0L) return static_cast<double>(f);
    // Relative motion per step, used to add a full cycle to a meeting already past. For a fixed
    // point at 4 and a body going from 10 to 23, f is about -0.46, the motion 13, and the result
    // 360 / 13 - 0.46, about 27.23.
    const double relative = std::fabs(SignedArc(Reduce(point1 - moving1), Reduce(point2 - moving2)));
    return static_cast<double>(astro::checked::Finite(f + astro::checked::Div(360.0L, static_cast<long double>(relative))));
  } catch (const astro::TArithmeticFault&) {
    return NoValue;
  }
}

bool FindNextAspect(const astro::TObjectArray& posNow, const astro::TObjectArray& posNext, uint8_t selectMode,
                    const TObjectSet& scanObjects, const TObjectSet& aspects, const TObjectSet& targetObjects,
                    const TObjectSet& targetAspects, uint8_t condMode, const TCondition& cond,
                    const astro::TChartData& chartNow, const astro::TChartData& chartNext,
                    const TCompactChart& compactNow, const TCompactChart& compactNext, uint8_t& foundObject,
                    uint8_t& foundAspect) {
  const double moonNow = posNow[kMoon];
  const double moonNext = posNext[kMoon];
  if (moonNow == NoValue) return false;
  TObjectSet rows = aspects;
  rows.Exclude(astro::AspectParallel);
  rows.Exclude(astro::AspectContraParallel);

  // Steps until the Moon enters the next sign.
  const int sign = astro::ZodiacSign(moonNow);
  const int nextSign = sign + 1 == 13 ? 1 : sign + 1;
  const long double limit = astro::InterpolateByArc(0.0L, 1.0L, moonNow, moonNext, (nextSign - 1) * 30.0L);

  astro::TDoubleAndIntList candidates;
  const int rowCount = RowsInUse();
  for (int j = 0; j < astro::ObjectCount; ++j) {
    const double now = posNow[static_cast<std::size_t>(j)];
    const double next = posNext[static_cast<std::size_t>(j)];
    if (!scanObjects.Contains(j) || j == kMoon || now == NoValue || next == NoValue) continue;
    for (int i = 1; i <= rowCount; ++i) {
      if (!rows.Contains(i)) continue;
      const double angle = astro::AspectTable[i].Angle;
      // Plus and minus the angle are the same point for rows 1 and 5; two sides would enter those
      // candidates twice.
      const int sides = i == 1 || i == 5 ? 1 : 2;
      for (int side = 0; side < sides; ++side) {
        const double a = side == 0 ? angle : -angle;
        const double t = TimeToExactAspect(Reduce(now + a), Reduce(next + a), moonNow, moonNext);
        // The tag packs both numbers, object 7 in row 3 becoming 775, and passes splits it again
        // with 256, so object numbers must stay below 256. An exactness at the very moment of the
        // sign change is left out.
        if (t != NoValue && t < limit) candidates.Add(j + 256 * i, t);
      }
    }
  }
  candidates.Sort(255);
  if (candidates.Count() == 0) return false;

  const auto passes = [&](int index) {
    const int32_t tag = candidates.Items(index).Tag;
    foundObject = static_cast<uint8_t>(tag % 256);
    foundAspect = static_cast<uint8_t>(tag / 256);
    if (!targetObjects.Contains(foundObject) || !targetAspects.Contains(foundAspect)) return false;
    return !ConditionNotEmpty(cond) ||
           CheckCondition(foundObject, condMode, cond, chartNow, chartNext, compactNow, compactNext, 0);
  };
  switch (selectMode) {
    // Only the first entry counts here: if it is not a target the answer is false, even when a
    // later one would pass, which mode 2 would find.
    case 0: return passes(0);
    case 1: return passes(candidates.Count() - 1);
    case 2:
      for (int index = 0; index < candidates.Count(); ++index)
        if (passes(index)) return true;
      return false;
    default: return false;
  }
}

bool DeviationChangesSign(int row, double a2, double b2, double a3, double b3) {
  try {
    // Deviations of 0.5 and -0.3 give true. A sample exactly on the aspect makes the product 0 and
    // gives false.
    return astro::AspectDeviation(row, a2, b2) * astro::AspectDeviation(row, a3, b3) < 0.0;
  } catch (const astro::TArithmeticFault&) {
    return false;
  }
}

bool SameSeparationSide(int aspectRow, double a1, double b1, double a2, double b2) {
  // The signed arc changes sign naturally at these two: bodies pass each other at 0, and near 180
  // it jumps, as from 179 to -179. For other rows a change of sign means the body has switched to
  // the opposite side's aspect point.
  if (aspectRow == astro::AspectConjunction || aspectRow == astro::AspectOpposition) return true;
  return SignedArc(a1, b1) * SignedArc(a2, b2) >= 0.0;
}

}  // namespace events
