#pragma once
// Exact aspect points and signed deviations, essential and accidental dignity, the pair test
// over two object sets, and the formula point (chart object 34).

#include <cstdint>
#include <string_view>

#include "astro/chart_record.h"
#include "astro/object_set.h"
#include "astro/tables.h"

namespace astro {

// Formula codes: 0..39 a chart object; 250 sign +; 251 sign -; 254 opens or closes a constant
// (D.MMSS degrees); 253 opens or closes a rate (D.MMSS degrees per tropical year since 2000
// January 1, 0h).
inline constexpr uint8_t FormulaPlus = 250;
inline constexpr uint8_t FormulaMinus = 251;
inline constexpr uint8_t FormulaRate = 253;
inline constexpr uint8_t FormulaConstant = 254;

// The exact point of aspect row `row` taken from lon, on the side nearer to ref (rows 1, 5, 19
// and 20 have one point). NoValue for a row outside the aspect table.
double AspectPoint(int row, double ref, double lon);
// Signed deviation in degrees of a from the exact point of row `row` taken from b: positive when
// the point lies up to 180 degrees ahead of a. Rows 22 and 23 (parallels, a and b declinations)
// give a - b and a + b. NoValue for a row outside the aspect table.
double AspectDeviation(int row, double a, double b);
// The point at `angle` degrees from lon on the side nearer to ref.
double AnglePoint(double ref, double lon, double angle);
// Signed deviation of ref from AnglePoint(ref, lon, angle), positive when the point lies ahead.
double AngleDeviation(double ref, double lon, double angle);

// Dignity of a planet at longitude x: 3 fall, 2 detriment, 1 exaltation, 0 domicile, -1 none;
// by the zodiac sign of x.
int EssentialDignity(int planet, double x);
// The same by the house of x among the cusps of positions (40 chart values); -1 when x has no
// house.
int AccidentalDignity(int planet, const TObjectArray& positions, double x);

// Whether the pair (i, j) is drawn from (setA, setB); a pair readable in both orders is
// accepted only once: mode 0 when i < j, mode 1 when i <= j, any other mode never.
bool AcceptObjectPair(int i, const TObjectSet& setA, int j, const TObjectSet& setB, int mode);
// Number of members 0..200 of set.
int CountObjectSet(const TObjectSet& set);

// The object codes (0..207) that formula names outside its constants and rates.
TObjectSet FormulaObjects(std::string_view formula);
// The formula point over 40 chart values at moment t, reduced to [0, 360); NoValue when a named
// object has no value or a code names no chart object.
double EvaluateFormula(std::string_view formula, const TObjectArray& values, double t);

// The period row of chart object i (0..39); for the formula point (34) the shortest period among
// the objects of FormulaText and flag 1 when any of them has flag 1. Outside 0..39: period
// NoValue, flag 0, kind 0.
TObjectPeriod ObjectPeriod(int i);

}  // namespace astro
