#pragma once
// Aspect routines the aspect kinds of the evaluator share: the orb curve, multi-planet aspect
// configurations, whether a moving body completes an aspect before it leaves its sign, the time
// until an aspect is exact, and the Moon's next aspect before its sign change. Angles are
// ecliptic degrees; positions come as 40 values indexed by chart object, NoValue marking a
// missing one. No routine keeps state between calls.

#include <array>
#include <cstdint>
#include <string_view>

#include "astro/chart_record.h"
#include "astro/object_set.h"
#include "astro/settings.h"
#include "astro/tables.h"
#include "events/compact_chart.h"
#include "events/conditions.h"

namespace events {

using astro::TObjectSet;

// Coarse orb in degrees with which the aspect kinds look for the same aspect row at two samples
// before testing for exactness between them (harmonic 1; other harmonics use 120.0). 17.0;
// nothing changes it.
extern double WideAspectOrb;

// One aspect configuration: a base vertex and Count further vertices at Angles[0..Count-1]
// degrees from it (entries beyond Count are 0). Method 0 tests the pattern and its mirror image,
// 1 the pattern as given.
struct TConfigurationDef {
  std::string_view Name;       // upper case
  std::string_view Caption;    // display name
  std::string_view ShortName;  // short label
  uint8_t Count;
  uint8_t Method;
  std::array<double, 5> Angles;
};

// The ten configurations, rows 1..10 (the row an event definition names).
extern const astro::TRangeArray<TConfigurationDef, 1, 10> ConfigurationTable;

// Influence in [0, 1] of a deviation x within an orb: x is |X - center| (|X| when center is
// NoValue); 0 beyond the orb. Shape 0 linear, 1 raised cosine, 2 Gaussian of width param
// (rescaled to reach 0 at the orb when OrbCurveRenormalise is on), 3 raised square-rooted
// cosine, 4 Mexican hat of width param (negative near the orb), 5 always 1, any other shape 0.
// Faults (orb 0 at x 0, shape 2 with param 0) raise astro::TArithmeticFault.
double OrbInfluence(uint8_t shape, double orb, double center, double param, double x);

// OrbInfluence of a deviation x from exactness with the settings' orb curve (OrbCurveShape,
// OrbCurveParam).
inline long double SettingsOrbInfluence(double orb, double x) {
  return OrbInfluence(astro::OrbCurveShape, orb, 0.0, astro::OrbCurveParam, x);
}

// What a configuration search reads: the 40 positions, the objects that may take a vertex and
// the orb of every vertex and aspect.
struct TConfigurationScan {
  const astro::TObjectArray& Positions;
  const TObjectSet& Objects;
  double Orb;
};

// The objects of the scan whose position lies within the orb of lon (orb edge included).
TObjectSet ObjectsNearLongitude(const TConfigurationScan& scan, double lon);

// Adds to sum the orb-curve influence of every ordered pair (i in setA, j in setB, i != j, both of
// the scan's objects and present) whose arc distance lies within the orb of angle (edge
// included; angle is not folded, so one above 180 never matches). A pair whose influence faults
// adds 1.
void AspectSumBetweenSets(const TConfigurationScan& scan, const TObjectSet& setA, const TObjectSet& setB,
                          double angle, long double& sum);

// Whether configuration def stands on baseLon, its further vertices taken by objects of the set
// (two consecutive vertices always by two different objects). sum receives the orb-influence sum
// of the last step that ran (with method 0 and two vertices: forward plus mirror).
bool ConfigurationPresent(const TConfigurationDef& def, const astro::TObjectArray& positions, const TObjectSet& objects,
                          double baseLon, double orb, long double& sum);

// Whether a moving body at moving1, moving2 (two successive samples) meets the aspect point at
// point1, point2 (the other body's longitude plus or minus the aspect angle) before it leaves
// its zodiac sign, the point lying at or ahead of the body's degree in the sign.
bool AspectPerfectsInSign(double moving1, double moving2, double point1, double point2);

// Whether the moving body (moving1, moving2) completes one of the aspect rows of aspects with
// the other body (other1, other2) before it leaves its sign; always true when it moves more
// than 30 degrees per step. Antiscia and parallels (rows 19, 20, 22, 23) never take part.
bool MakesAspectBeforeSignChange(const TObjectSet& aspects, double moving1, double moving2, double other1,
                                 double other2);

// Time, in steps between the two samples, until the moving body meets the aspect point; an
// aspect already past is met one relative cycle later. 0 when the gap does not change; NoValue
// when it cannot be computed.
double TimeToExactAspect(double point1, double point2, double moving1, double moving2);

// The Moon's (object 1's) aspects before it enters the next sign: every object of scanObjects
// (the Moon excepted, present now) in every row of aspects (rows 22 and 23 left out) whose
// exactness falls before the sign change, earliest first (equal times in the order object,
// row, +angle, -angle). selectMode 0 tests the earliest, 1 the latest, 2 the earliest that
// passes; the test: the object in targetObjects, the row in targetAspects and, when cond is not
// empty, CheckCondition for the object with condMode. foundObject and foundAspect name the
// entry last tested; they mean something only when the result is true. False when the Moon is
// missing, nothing is found or selectMode is above 2.
bool FindNextAspect(const astro::TObjectArray& posNow, const astro::TObjectArray& posNext, uint8_t selectMode,
                    const TObjectSet& scanObjects, const TObjectSet& aspects, const TObjectSet& targetObjects,
                    const TObjectSet& targetAspects, uint8_t condMode, const TCondition& cond,
                    const astro::TChartData& chartNow, const astro::TChartData& chartNext,
                    const TCompactChart& compactNow, const TCompactChart& compactNext, uint8_t& foundObject,
                    uint8_t& foundAspect);

// The exactness test of the aspect kinds between two samples: AspectDeviation(row, a2, b2) times
// AspectDeviation(row, a3, b3) below 0; false when that faults.
bool DeviationChangesSign(int row, double a2, double b2, double a3, double b3);

// Whether an exactness of aspect row aspectRow found between two samples belongs to one aspect:
// always for the conjunction (1) and the opposition (5); otherwise body B lies on the same side
// of body A at both samples (a1, b1 at the first, a2, b2 at the second).
bool SameSeparationSide(int aspectRow, double a1, double b1, double a2, double b2);

}  // namespace events
