/*
 * Pins the constant tables and the initial settings to known values, so that an accidental edit of
 * a number shows up as a failure. Most checks compare exactly, because the tables hold literals or
 * simple products that the test can repeat; a tolerance appears where a rounded constant is
 * multiplied or divided. The settings are shared globals, so the tests rely on changes being
 * undone by a guard when its scope ends. Index bases differ between tables: aspects, cusps and
 * signs count from 1, bodies and house systems from 0.
 */
#include "astro/tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "astro/chart_record.h"
#include "astro/settings.h"

namespace astro {
namespace {

// Valid rows run from 1 to 84: the first 24 carry aspects and the other 60 hold identical filler.
TEST(AspectTable, HoldsTwentyFourRowsInUseAndFillerBeyond) {
  EXPECT_EQ(AspectCount, 24);
  EXPECT_EQ(AspectTable.size(), 84);
  struct Row {
    int row;
    std::string_view name;
    double angle;
    uint8_t group;
    double orb;
  };
  // The degree sign is the single byte B0, so the name lengths checked below count bytes;
  // "ContrAntis" just reaches the limit of 10. Angles of 1000 and above cannot coincide with a
  // real angle within the circle.
  const Row rows[] = {
      {1, "  0\xB0", 0, 1, 1.0},         {5, "180\xB0", 180, 5, 1.0},      {6, " 30\xB0", 30, 2, 0.3},
      {14, " 51\xB0", 51.428571, 1, 0.1}, {19, "Antis", 1000, 1, 0.2},      {20, "ContrAntis", 2000, 1, 0.2},
      {21, " 18\xB0", 18, 7, 0.3},        {22, "Parallel", 3000, 1, 0.2},  {23, "ContrParal", 4000, 1, 0.2},
      {24, "22.5\xB0", 22.5, 3, 0.3},
  };
  for (const auto& r : rows) {
    const TAspectDef& a = AspectTable[r.row];
    EXPECT_EQ(a.Name, r.name) << r.row;
    EXPECT_EQ(a.Angle, r.angle) << r.row;
    EXPECT_EQ(a.Group, r.group) << r.row;
    EXPECT_EQ(a.OrbFactor, r.orb) << r.row;
    EXPECT_LE(a.Name.size(), 10u);
  }
  // Every row in use has its own angle; the filler would repeat row 1's angle 0.
  for (int i = 2; i <= AspectCount; ++i) EXPECT_NE(AspectTable[i].Angle, 0.0) << i;
  // Starts right after the rows in use and includes row 84, the last valid index.
  for (int i = AspectCount + 1; i <= 84; ++i) {
    const TAspectDef& a = AspectTable[i];
    EXPECT_EQ(a.Name, "  \xB0") << i;
    EXPECT_EQ(a.Angle, 0.0);
    EXPECT_EQ(a.Group, 1);
    EXPECT_EQ(a.OrbFactor, 1.0);
  }
  // Index 0 is out of range because rows count from 1, and 85 is one past the end. Access is
  // checked at both ends.
  EXPECT_THROW(AspectTable[0], std::out_of_range);
  EXPECT_THROW(AspectTable[85], std::out_of_range);
}

// Cusps 1 to 12 map to objects 18 to 29, so the Ascendant is object 18 and the Midheaven, cusp 10,
// is object 27.
TEST(HouseTables, NamesAndCuspIndexes) {
  EXPECT_EQ(HouseSystemNames[0], "TOPOCENTR");
  EXPECT_EQ(HouseSystemNames[5], "EQUAL HOUSES ASC");
  EXPECT_EQ(HouseSystemNames[9], "1 DAY - 12 EP");
  EXPECT_EQ(HouseSystemNames[11], "WHOLE HOUSE");
  for (int cusp = 1; cusp <= 12; ++cusp) EXPECT_EQ(HouseCuspIndex[cusp], 17 + cusp);
  EXPECT_EQ(HouseCuspIndex[1], ObjAscendant);
  EXPECT_EQ(HouseCuspIndex[10], ObjMidheaven);
}

TEST(Dignities, TelltaleSigns) {
  struct Case {
    TDignity table;
    int sign;
    TObjectSet bodies;
  };
  const Case cases[] = {
      {DignityDomicile, 1, {ObjMars}},        {DignityDomicile, 5, {ObjSun}},
      {DignityDomicile, 8, {ObjPluto}},       {DignityDomicile, 12, {ObjNeptune}},
      {DignityExaltation, 3, {}},             {DignityExaltation, 4, {ObjJupiter, ObjNeptune}},
      {DignityExaltation, 9, {}},             {DignityExaltation, 11, {ObjMercury, ObjNeptune}},
      {DignityDetriment, 4, {ObjSaturn}},     {DignityDetriment, 10, {ObjMoon}},
      {DignityFall, 2, {ObjMars}},            {DignityFall, 7, {ObjSun}},
      {DignityFall, 12, {ObjMercury}},
  };
  // Compares whole sets, so an extra body fails as well as a missing one. An empty set means that
  // no body has that dignity in the sign.
  for (const auto& c : cases) EXPECT_EQ(Dignities[c.table][c.sign], c.bodies) << c.table << "/" << c.sign;
  // Every body rules at least one sign, and each sign has exactly one ruler.
  TObjectSet rulers;
  // Twelve signs with one ruler each and ten bodies mean that some bodies rule more than one sign.
  // The count catches a doubled or missing ruler, the union a body that rules nothing.
  for (int sign = 1; sign <= 12; ++sign) {
    int count = 0;
    for (int b = 0; b < BodyCount; ++b) count += Dignities[DignityDomicile][sign].Contains(b);
    EXPECT_EQ(count, 1) << sign;
    rulers = rulers | Dignities[DignityDomicile][sign];
  }
  TObjectSet bodies;
  bodies.IncludeRange(0, 9);
  EXPECT_EQ(rulers, bodies);
}

TEST(BodyTables, MassesDistancesAndMotions) {
  // The L suffixes matter: the quotient is compared exactly, and one computed in double would
  // differ in the last digits where long double is wider.
  EXPECT_EQ(PlanetMasses[1], 1.0L / 329390.0L);
  EXPECT_EQ(PlanetMasses[5], 1.0L / 1047.346L);
  EXPECT_EQ(PlanetMasses[9], 1.0L / 3000000.0L);
  EXPECT_EQ(MeanDistances[1], 0.002573);
  EXPECT_EQ(MeanDistances[9], 37.935927);
  EXPECT_EQ(SemiMajorAxes[3], 0.723262);
  EXPECT_EQ(SemiMajorAxes[9], 39.53);
  const double motion[10] = {1, 12, 2, 1.5, 0.5, 0.3, 0.2, 0.1, 0.07, 0.05};
  // The table may be longer than the ten bodies listed; entries from 10 on must be 0, and the
  // condition keeps motion from being read past its end.
  for (std::size_t i = 0; i < MeanDailyMotion.size(); ++i)
    EXPECT_EQ(MeanDailyMotion[i], i < 10 ? motion[i] : 0.0) << i;
  EXPECT_EQ(BodyNames[0], "Sun");
  EXPECT_EQ(BodyNames[9], "Pluto");
}

// Periods are stored in centuries, and the test forms the same product of days and OneDay, so
// equality can be exact. The Sun's 365.2564 days come to about 0.0100002 centuries.
TEST(ObjectPeriods, PeriodsInCenturiesWithFlagsAndKinds) {
  struct Case {
    int object;
    double days;
    uint8_t flag;
    uint8_t kind;
  };
  const Case cases[] = {
      {0, 365.2564, 0, 0},  {1, 27.3217, 0, 0},   {2, 365.2564, 1, 0}, {9, 90554.27, 1, 0},
      {10, 18518.17, 1, 1}, {14, 1325.86, 1, 1},  {15, 365, 0, 1},     {16, 365, 0, 3},
      {17, 365, 0, 3},      {18, 1, 0, 2},        {29, 1, 0, 2},       {30, 6570, 1, 3},
      {31, 6570, 1, 3},     {32, 3285, 0, 3},     {34, 3285, 1, 3},    {35, 1, 0, 5},
      {36, 1, 0, 5},        {37, 182500, 1, 4},   {38, 1, 0, 3},       {39, 1, 0, 3},
  };
  for (const auto& c : cases) {
    const TObjectPeriod& p = ObjectPeriods[static_cast<std::size_t>(c.object)];
    EXPECT_EQ(p.Period, c.days * OneDay) << c.object;
    EXPECT_EQ(p.Flag, c.flag) << c.object;
    EXPECT_EQ(p.Kind, c.kind) << c.object;
  }
  // Days are turned into centuries with OneDay: 365000 days are 9.99315537255 centuries.
  EXPECT_NEAR(365000 * OneDay, 9.99315537255, 1e-12);
}

// Letters move in two runs: 128 to 175 go up by 64 and 224 to 239 by 16, so 175 becomes 239 and
// 224 becomes 240. The samples from 176 to 223 between them become a blank, 32.
TEST(DosToWin, ConvertsCodePage866To1251) {
  struct Case {
    uint8_t dos;
    uint8_t win;
  };
  const Case cases[] = {
      {'A', 'A'},   {0, 0},       {127, 127},   {128, 192},   {159, 223},   {160, 224},  {175, 239},
      {176, 32},    {200, 32},    {223, 32},    {224, 240},   {239, 255},   {240, 0xA8}, {241, 0xB8},
      {242, 0xAA},  {243, 0xBA},  {244, 0xAF},  {245, 0xBF},  {246, 0xA1},  {247, 0xA2}, {248, 176},
      {249, 0xB7},  {250, 0xB7},  {251, 32},    {252, 0xB9},  {253, 0xA4},  {254, 0xB7}, {255, 32},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DosToWinTable[c.dos], c.win) << int{c.dos};
    // Builds one-character strings by count, so that byte 0 stays a character instead of ending
    // the text.
    EXPECT_EQ(DosToWinText(std::string(1, static_cast<char>(c.dos))), std::string(1, static_cast<char>(c.win)))
        << int{c.dos};
  }
  // "Москва" in code page 866 becomes the same word in code page 1251.
  EXPECT_EQ(DosToWinText("\x8C\xAE\xE1\xAA\xA2\xA0, \xF0"), "\xCC\xEE\xF1\xEA\xE2\xE0, \xA8");
  // The result is a short text: 300 characters are cut to 255.
  EXPECT_EQ(DosToWinText(std::string(300, 'z')).size(), 255u);
}

// Reads the globals as they stand, so it also fails when an earlier test in the same process
// changes one of them without restoring it.
TEST(Settings, InitialValues) {
  EXPECT_EQ(HouseSystem, 1);
  EXPECT_EQ(PolarPolicy, 0);
  EXPECT_EQ(DeltaTMode, 1);
  EXPECT_EQ(ApparentPositions, 1);
  EXPECT_EQ(Topocentric, 0);
  EXPECT_EQ(MeanNode, 0);
  EXPECT_EQ(FortuneMode, 1);
  EXPECT_EQ(LinearPointMode, 0);
  EXPECT_EQ(CuspHelioMode, 1);
  EXPECT_EQ(HouseOfPointMode, 0);
  EXPECT_EQ(AyanamsaIndex, 1);
  EXPECT_EQ(ParallelOrb, 1.0 / 6.0);
  EXPECT_EQ(EclipseMode, 1);
  EXPECT_EQ(EclipseMinPercent, 50);
  EXPECT_EQ(EphemerisMode, 0);
  EXPECT_EQ(SwissLoaded, 0);
  // The length 5 is explicit because the text starts with a zero byte; without it the view would
  // be empty.
  EXPECT_EQ(FormulaText.view(), std::string_view("\x00\xFA\x01\xFB\x02", 5));
  EXPECT_EQ(OrbCurveShape, 1);
  EXPECT_EQ(OrbCurveParam, 2.7);
  EXPECT_EQ(OrbCurveRenormalise, 1);
  EXPECT_EQ(ApproachStrengthMode, 1);
  EXPECT_EQ(MidpointHarmonicMode, 1);
  EXPECT_EQ(AsteroidOffset, 10000);
  EXPECT_EQ(HitStamp, 1);
  EXPECT_EQ(WaveTimeOrigin, 0);
  EXPECT_TRUE(TwelveForZeroHour);
  EXPECT_EQ(EclipseSearchLunations, 35);
}

TEST(Settings, ConstantsAgreeWithTheirMeaning) {
  EXPECT_NEAR(OneDay * 36525.0, 1.0, 1e-9);  // ten significant digits
  // The step is 40 seconds, expressed in centuries.
  EXPECT_NEAR(SpeedStep / SecondToCenturies, 40.0, 1e-9);
  EXPECT_NEAR(SecondToCenturies * 86400.0, OneDay, 1e-15);
  EXPECT_EQ(DegToRad, M_PI / 180.0);
  EXPECT_EQ(RadToDeg, 180.0 / M_PI);
  EXPECT_EQ(PolarLatitudeLimit, 66.0);
  EXPECT_EQ(TropicalYear, 365.24219879);
}

// Leaving the inner block destroys the guards, which put the old values back. The settings differ
// in type (number, short text and bool), so the restoring is shown for each kind.
TEST(Settings, GuardRestoresTheSetting) {
  {
    SettingGuard g(HouseSystem, 5);
    SettingGuard f(FormulaText, TShortString<51>{3, 250, 4});
    SettingGuard t(TwelveForZeroHour, false);
    EXPECT_EQ(HouseSystem, 5);
    EXPECT_EQ(FormulaText.size(), 3u);
    EXPECT_FALSE(TwelveForZeroHour);
  }
  EXPECT_EQ(HouseSystem, 1);
  EXPECT_EQ(FormulaText.size(), 5u);
  EXPECT_TRUE(TwelveForZeroHour);
}

}  // namespace
}  // namespace astro
