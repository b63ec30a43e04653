#pragma once
// Tests on chart positions: day chart, aspects of the aspect table within an orb, and the
// rulers of a degree of the zodiac in five rulership schemes. Longitudes in ecliptic degrees.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "astro/chart_record.h"
#include "astro/object_set.h"
#include "astro/tables.h"

namespace astro {

// True when the Sun lies in houses 7..12 (above the horizon); a chart without cusps is a night
// chart.
bool IsDayChart(const TChartData& chart);

// True when some aspect row in `enabled` (row numbers 1..84) matches a and b (AspectMatches).
bool HasAspect(const TObjectSet& enabled, double orb, double a, double b);
// The first row in `enabled`, in table order, that matches a and b (AspectMatches2); the parallel
// and contra-parallel rows 22 and 23 are never reported; 0 when none matches.
uint8_t FindAspect(const TObjectSet& enabled, double orb, double a, double b);

// Whether a and b form the aspect of angle `angle` within orb (strictly below it). Angles below
// 500 are separations in degrees; 1000 and 2000 match the mirror of a in the solstitial or the
// equinoctial axis with b within 1 degree whatever orb is; 3000 and 4000 match declinations a and
// b that are parallel or contra-parallel within ParallelOrb. NoValue positions, other angles and
// arithmetic faults never match.
bool AspectMatches(double angle, double orb, double a, double b);
// AspectMatches with the caller's orb for the antiscia as well.
bool AspectMatches2(double angle, double orb, double a, double b);

// Whether a separation (FloatMod(360, a - b)) lies strictly within orb of angle (degrees below
// 500) on either side of the circle: the test AspectMatches makes for a separation row.
inline bool SeparationWithinOrb(double separation, double angle, double orb) {
  return std::min(std::fabs(separation - angle), std::fabs(separation - 360.0 + angle)) < orb;
}

// FindAspect({row}, orb, a, b) screened row by row for one pair of values, the separation
// reduced once: MayMatch(row) is false only when FindAspect would give 0. Rows of separations
// are decided here, the antiscia rows are left to FindAspect. For expansions that try many rows
// on the same values.
class TAspectScreen {
 public:
  TAspectScreen(double orb, double a, double b);
  bool MayMatch(int row) const {
    if (state_ == kNone || row < 1 || row > std::clamp<int>(AspectCount, 0, AspectTable.kLast) ||
        row == kParallelRow || row == kContraParallelRow)
      return false;
    const double angle = AspectTable[row].Angle;
    if (!(angle < 500.0)) return true;
    return state_ == kEveryRow && SeparationWithinOrb(separation_, angle, orb_);
  }

 private:
  static constexpr int kParallelRow = 22, kContraParallelRow = 23;  // never reported by FindAspect
  enum TState : uint8_t { kNone, kAntisciaOnly, kEveryRow };  // NoValue; separation faulted; usable
  double orb_;
  double separation_ = 0.0;
  TState state_ = kNone;
};

// x reduced into [0, n) (NormalizeAngle).
double FloatMod(uint16_t n, double x);
double FloatMod2(uint16_t n, double x);

// Ruler codes of DignityRuler: the chart object numbers of the seven classical bodies.
enum TRuler : uint8_t {
  RulerSun = 0,
  RulerMoon = 1,
  RulerMercury = 2,
  RulerVenus = 3,
  RulerMars = 4,
  RulerJupiter = 5,
  RulerSaturn = 6,
  RulerNone = 255,  // longitude outside [0, 360) or table above 4
};

// The ruler of longitude lon in [0, 360) in table 0 (domicile), 1 (detriment), 2 (Egyptian
// terms), 3 (Ptolemaic terms) or 4 (faces); each bound belongs to the following interval.
// RulerNone outside that domain.
uint8_t DignityRuler(int table, double lon);

}  // namespace astro
