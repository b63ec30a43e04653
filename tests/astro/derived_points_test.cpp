/*
 * Checks points and ratings worked out from chart positions: aspect points, dignities, accepted
 * object pairs and the user's formula point. A formula is a byte string in which small codes name
 * objects, 250 adds, 251 subtracts, and a pair of 254 or 253 encloses the text of a constant or a
 * yearly rate. Codes and WithNumber build such strings for the tests of the object list, the value
 * and the period. Some functions also read global settings, which the tests put in place through
 * SettingGuard before the call.
 */
#include "astro/derived_points.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "astro/no_value.h"
#include "astro/settings.h"
#include "astro/tables.h"
#include "astro/time_scales.h"

namespace astro {
namespace {

// Appends code by code because 0 is a valid code, the first object, and would end a C string.
// Codes above 127 may turn negative as char, so a reader has to go through an unsigned type.
std::string Codes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

// A formula with a number of the given characters between two codes `mark`.
std::string WithNumber(std::string before, int mark, const std::string& number, std::string after = {}) {
  return before + static_cast<char>(mark) + number + static_cast<char>(mark) + after;
}

TEST(AspectPoints, ExactPointAndSignedDeviation) {
  struct Case {
    int row;
    double ref, lon, point;
  };
  // Of the two candidates, lon + angle and lon - angle, the one nearer to ref wins. Row 3 is 90
  // degrees: from 10 these are 100 and 280, and ref 300 picks 280. Rows 19 and 20 mirror the
  // longitude instead: 10 becomes 180 - 10 = 170 and 360 - 10 = 350.
  const Case points[] = {
      {3, 100, 10, 100}, {3, 300, 10, 280},
      {3, 10, 10, 280},  // tie: the second candidate, lon - angle
      {1, 250, 33, 33},  {5, 0, 200, 20},   {19, 0, 10, 170}, {20, 0, 10, 350},
      {2, 0, 350, 50},   {24, 0, 350, 12.5},
      {0, 0, 10, NoValue}, {85, 0, 10, NoValue},  // no such row
  };
  for (const Case& c : points) EXPECT_EQ(AspectPoint(c.row, c.ref, c.lon), c.point) << "row " << c.row;

  struct Deviation {
    int row;
    double a, b, expected;
  };
  // On the circle the deviation is the exact point minus a, by the short way round: in row 3 the
  // point for b = 10 is 100, so a = 95 gives 5 and a = 105 gives -5, and in row 1 the step from
  // 359 to 1 is 2. For rows 22 and 23 the expected 0.5 is the plain difference 12.5 - 12.0 and the
  // sum 12.5 + (-12.0).
  const Deviation deviations[] = {
      {3, 95, 10, 5},  {3, 105, 10, -5}, {22, 12.5, 12.0, 0.5}, {23, 12.5, -12.0, 0.5},
      {1, 359, 1, 2},  {1, 1, 359, -2},  {5, 170, 355, 5},      {19, 175, 10, -5},
      {-1, 0, 0, NoValue},
  };
  for (const Deviation& d : deviations)
    EXPECT_NEAR(AspectDeviation(d.row, d.a, d.b), d.expected, 1e-12) << "row " << d.row << " " << d.a;
}

TEST(AspectPoints, AnglePointAndDeviation) {
  struct Case {
    double ref, lon, angle, point, deviation;
  };
  // Here the angle is given directly and no table row is needed. In the tie the point 280 lies 270
  // ahead of ref 10, which folds to -90.
  const Case cases[] = {
      {95, 10, 90, 100, 5},  {105, 10, 90, 100, -5}, {40, 33, 0, 33, -7},
      {180, 10, 180, 190, 10}, {10, 10, 90, 280, -90},  // tie: the minus one
      {355, 5, 10, 355, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(AnglePoint(c.ref, c.lon, c.angle), c.point, 1e-12) << c.ref << " " << c.lon << " " << c.angle;
    EXPECT_NEAR(AngleDeviation(c.ref, c.lon, c.angle), c.deviation, 1e-12) << c.ref << " " << c.lon << " " << c.angle;
  }
}

TEST(Dignity, EssentialBySignAccidentalByHouse) {
  struct Case {
    int planet;
    double x;
    int expected;
  };
  // Results are 0 domicile, 1 exaltation, 2 detriment, 3 fall and -1 none. The longitude is not
  // reduced: 400 would be 40 after reduction, where Mars rates 3, but it gives -1.
  const Case essential[] = {
      {ObjMars, 10, 0},      {ObjSaturn, 10, 3}, {ObjSun, 10, 1},   {ObjMercury, 160, 1},  // exaltation before domicile
      {ObjVenus, 10, 2},     {ObjMoon, 10, -1},  {ObjMars, 40, 3},  // Taurus: fall before detriment
      {ObjNeptune, 100, 1},  {ObjMars, 400, -1},  // sign 14
      {12, 10, -1},
  };
  for (const Case& c : essential) EXPECT_EQ(EssentialDignity(c.planet, c.x), c.expected) << c.planet << " at " << c.x;

  // Houses 1..12 from cusps 15 degrees into each sign: house h covers the last half of sign h and
  // the first half of sign h + 1.
  TObjectArray positions = NoValues<ObjectCount>();
  for (int h = 1; h <= 12; ++h) positions[HouseCuspIndex[h]] = 30.0 * (h - 1) + 15.0;
  // The house number takes the place of the sign. Mars at 40 stands in Taurus but in house 1 (15
  // to 45), so it rates 0 as in Aries; at 50 it is in house 2 and rates 3. Neptune at 5 tests
  // house 12, which runs from 345 across 0 to 15.
  const Case accidental[] = {{ObjMars, 20, 0}, {ObjMars, 40, 0}, {ObjMars, 50, 3}, {ObjNeptune, 5, 0}, {ObjSun, 5, -1}, {ObjMoon, 20, -1}};
  for (const Case& c : accidental)
    EXPECT_EQ(AccidentalDignity(c.planet, positions, c.x), c.expected) << c.planet << " at " << c.x;

  // By the sign of the cusps, a sign without a cusp has no house.
  SettingGuard mode(HouseOfPointMode, uint8_t{1});
  // Cusp 12 moves to 300.5, into the sign that cusp 11 at 300 already holds, so the sign from 330
  // to 360 is left without a cusp and Neptune at 340 gets -1.
  for (int h = 1; h <= 12; ++h) positions[HouseCuspIndex[h]] = h == 12 ? 300.5 : 30.0 * (h - 1);
  EXPECT_EQ(AccidentalDignity(ObjNeptune, positions, 340.0), -1);
  EXPECT_EQ(AccidentalDignity(ObjMars, positions, 10.0), 0);
}

TEST(ObjectPairs, EachUnorderedPairIsAcceptedOnce) {
  const TObjectSet both{3, 5};
  struct Case {
    int i;
    TObjectSet a;
    int j;
    TObjectSet b;
    int mode;
    bool expected;
  };
  // With both objects in both sets a pair could turn up twice, as (3, 5) and (5, 3); mode 0 keeps
  // the ascending one. Mode 1 also takes an object with itself, and mode 2 refuses (3, 5). An
  // object outside its own set, such as 4, is refused.
  const Case cases[] = {
      {3, both, 5, both, 0, true}, {5, both, 3, both, 0, false}, {3, both, 3, both, 0, false},
      {3, both, 3, both, 1, true}, {5, both, 3, both, 1, false}, {3, both, 5, both, 2, false},
      {5, {5}, 3, {3}, 0, true},  // not readable the other way: accepted in any order and mode
      {5, {5}, 3, {3}, 7, true},  {4, both, 5, both, 0, false},  {3, both, 4, both, 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AcceptObjectPair(c.i, c.a, c.j, c.b, c.mode), c.expected) << c.i << ", " << c.j << " mode " << c.mode;

  EXPECT_EQ(CountObjectSet({0, 39, 200, 201, 207}), 3);
  EXPECT_EQ(CountObjectSet({}), 0);
}

TEST(FormulaPoint, NamedObjectsSkipConstantsAndRates) {
  struct Case {
    std::string formula;
    TObjectSet expected;
  };
  // Digits inside a number are bytes too: the '1' of "15.30" is code 49 and must not be listed as
  // an object. Codes up to 207 can be listed, even those like 100 that name no chart object.
  const Case cases[] = {
      {Codes({0, 250, 1, 251, 2}), {0, 1, 2}},
      {WithNumber(Codes({0, 250}), 254, "15.30"), {0}},
      {WithNumber(Codes({4}), 253, "0.01", Codes({6})), {4, 6}},
      {Codes({0, 254, 49, 253, 9}), {0, 9}},  // one switch: 253 closes what 254 opened
      {Codes({100, 207, 208, 255}), {100, 207}},
  };
  for (const Case& c : cases) EXPECT_EQ(FormulaObjects(c.formula), c.expected);
}

TEST(FormulaPoint, Evaluates) {
  TObjectArray values = NoValues<ObjectCount>();
  values[ObjSun] = 10.0;
  values[ObjMoon] = 50.0;
  values[ObjMercury] = 20.0;
  TObjectArray noMoon = values;
  noMoon[ObjMoon] = NoValue;
  const double t2000 = DateToCenturies(2000, 1, 1, 0.0);
  // A yearly rate counts from the start of 2000. "1.30" is 1 degree 30 minutes, so two tropical
  // years add 3 degrees to the Sun's 10 and give 13, while at t2000 itself it adds nothing.
  const double twoYearsLater = t2000 + 2.0 * TropicalYear * OneDay;
  struct Case {
    std::string formula;
    const TObjectArray* values;
    double t, expected;
  };
  const Case cases[] = {
      {Codes({0, 250, 1, 251, 2}), &values, 1.0, 40.0},
      {Codes({0, 250, 1, 251, 2}), &noMoon, 1.0, NoValue},
      {Codes({0, 251, 1}), &values, 1.0, 320.0},                          // reduced
      {WithNumber(Codes({0, 250}), 254, "15.30"), &values, 1.0, 25.5},     // D.MMSS constant
      {WithNumber(Codes({0, 250}), 254, "15,30"), &values, 1.0, 25.5},     // comma as the point
      {WithNumber(Codes({0, 251}), 254, "1.30"), &values, 1.0, 8.5},       // with the sign
      {WithNumber(Codes({0, 250}), 254, "1x"), &values, 1.0, 10.0},        // unreadable: nothing
      {WithNumber(Codes({0}), 253, "1.30"), &values, twoYearsLater, 13.0},  // 1.5 deg a year
      {WithNumber(Codes({0}), 253, "1.30"), &values, t2000, 10.0},
      {Codes({0, 40}), &values, 1.0, NoValue},   // no chart object 40
      {Codes({0, 249}), &values, 1.0, NoValue},
      {Codes({0, 252}), &values, 1.0, NoValue},  // codes without a meaning
      {Codes({0, 255}), &values, 1.0, NoValue},
      {Codes({0, 254, 49}), &values, 1.0, 10.0},  // a number never closed adds nothing
      {std::string(), &values, 1.0, 0.0},
  };
  for (const Case& c : cases) {
    const double result = EvaluateFormula(c.formula, *c.values, c.t);
    if (c.expected == NoValue)
      EXPECT_EQ(result, NoValue) << c.formula.size() << " codes";
    else
      EXPECT_NEAR(result, c.expected, 1e-9) << c.formula.size() << " codes";
  }
}

TEST(FormulaPoint, PeriodIsTheShortestAmongItsObjects) {
  struct Case {
    std::string formula;
    double days;
    uint8_t flag;
  };
  // The shortest period wins, but the flag is set if one of the objects has it, so period and flag
  // may come from different objects. With no chart object named, the period falls back to 365000
  // days.
  const Case cases[] = {
      {Codes({0, 250, 1, 251, 2}), 27.3217, 1},  // the Moon's period, Mercury's flag
      {Codes({0, 250, 1}), 27.3217, 0},
      {Codes({4, 9}), 686.98, 1},
      {WithNumber({}, 254, "10.00"), 365000.0, 0},  // names no object
      {Codes({100}), 365000.0, 0},
  };
  for (const Case& c : cases) {
    // ObjectPeriod takes just an index and reads the formula from this global, so it must be set
    // before the call.
    SettingGuard formula(FormulaText, TShortString<51>(c.formula));
    const TObjectPeriod period = ObjectPeriod(ObjFormulaPoint);
    EXPECT_NEAR(period.Period, c.days * OneDay, 1e-12);
    EXPECT_EQ(period.Flag, c.flag);
    EXPECT_EQ(period.Kind, ObjectPeriods[ObjFormulaPoint].Kind);
  }
  for (int i : {0, 4, 33, 35, 39}) {
    const TObjectPeriod period = ObjectPeriod(i);
    EXPECT_EQ(period.Period, ObjectPeriods[static_cast<std::size_t>(i)].Period);
    EXPECT_EQ(period.Flag, ObjectPeriods[static_cast<std::size_t>(i)].Flag);
  }
  // An index outside the table gives an unset period instead of a fault; 40 is the first one past
  // the end.
  for (int i : {-1, 40, 255}) EXPECT_EQ(ObjectPeriod(i).Period, NoValue) << i;
}

}  // namespace
}  // namespace astro
