/*
 * Holds the fixed data that other code looks up by number, and the one text conversion that uses a
 * table here. Meaning comes from position alone, so moving an entry silently changes what its
 * number stands for. The TRangeArray tables count from 1 and throw on a bad row, while the plain
 * std::array tables count from 0 and do not check operator[]. The aspect and period tables are
 * built from compact private lists by MakeAspectTable and MakePeriods. Everything exported is
 * const except AspectCount.
 */
#include "astro/tables.h"

#include <algorithm>

#include "astro/chart_record.h"
#include "astro/settings.h"

namespace astro {

// The position in this list is the house system number, so a new system belongs at the end and the
// array size in the header must grow with it.
const std::array<std::string_view, 12> HouseSystemNames = {
    "TOPOCENTR", "PLACIDUS", "REGIMONT", "CAMPANUS", "KOCH", "EQUAL HOUSES ASC", "EQUAL HOUSES MC",
    "SOLAR",     "30-EP",    "1 DAY - 12 EP", "MORINUS", "WHOLE HOUSE"};

// Cusp n is chart object n + 17, so cusp 1 gives 18 and cusp 12 gives 29. The same numbers select
// the cusp rows of kPeriods.
const TRangeArray<uint8_t, 1, 12> HouseCuspIndex = {{18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}};

namespace {

// Aspect names carry the degree sign as byte 176 of code page 1252.
#define DEG "\xB0"

// The filler has the angle 0.0, the same as the conjunction. A loop that runs past AspectCount
// would therefore take each spare row for another conjunction.
constexpr TAspectDef kFiller = {"  " DEG, 0.0, 1, 1.0};

// Row numbers are list positions plus one: the 180 degree entry is fifth here and is
// AspectTable[5].
constexpr std::array<TAspectDef, 24> kAspects = {{
    {"  0" DEG, 0.0, 1, 1.0},
    {" 60" DEG, 60.0, 2, 1.0},
    {" 90" DEG, 90.0, 3, 1.0},
    {"120" DEG, 120.0, 4, 1.0},
    {"180" DEG, 180.0, 5, 1.0},
    {" 30" DEG, 30.0, 2, 0.3},
    {"150" DEG, 150.0, 6, 1.0},
    {" 45" DEG, 45.0, 3, 0.3},
    {"135" DEG, 135.0, 3, 0.5},
    {" 72" DEG, 72.0, 7, 1.0},
    {" 36" DEG, 36.0, 7, 0.5},
    {"144" DEG, 144.0, 7, 0.5},
    {"108" DEG, 108.0, 7, 0.3},
    {" 51" DEG, 51.428571, 1, 0.1},
    {" 40" DEG, 40.0, 1, 0.2},
    {" 80" DEG, 80.0, 1, 0.2},
    {" 20" DEG, 20.0, 1, 0.1},
    {"100" DEG, 100.0, 1, 0.2},
    {"Antis", AntiscionAngle, 1, 0.2},
    {"ContrAntis", ContraAntiscionAngle, 1, 0.2},
    {" 18" DEG, 18.0, 7, 0.3},
    {"Parallel", ParallelAngle, 1, 0.2},
    {"ContrParal", ContraParallelAngle, 1, 0.2},
    {"22.5" DEG, 22.5, 3, 0.3},
}};

#undef DEG

// The named rows hold what their names say.
constexpr double AngleOfRow(int row) { return kAspects[static_cast<std::size_t>(row - 1)].Angle; }
// These checks tie the TAspectRow numbers to the list. Inserting a row above a named one stops the
// build here until the enum is adjusted.
static_assert(AngleOfRow(AspectConjunction) == 0.0 && AngleOfRow(AspectOpposition) == 180.0);
static_assert(AngleOfRow(AspectAntiscion) == AntiscionAngle);
static_assert(AngleOfRow(AspectContraAntiscion) == ContraAntiscionAngle);
static_assert(AngleOfRow(AspectParallel) == ParallelAngle);
static_assert(AngleOfRow(AspectContraParallel) == ContraParallelAngle);

constexpr TRangeArray<TAspectDef, 1, 84> MakeAspectTable() {
  TRangeArray<TAspectDef, 1, 84> table{};
  table.rows.fill(kFiller);
  // The copy must follow the fill: it overwrites rows 1..24 and leaves the filler in rows 25..84.
  std::copy(kAspects.begin(), kAspects.end(), table.rows.begin());
  return table;
}

}  // namespace

const TRangeArray<TAspectDef, 1, 84> AspectTable = MakeAspectTable();
// Written by hand, not taken from kAspects.size(), so a change in the number of aspects has to be
// made here too.
int32_t AspectCount = 24;

// The outer index is a TDignity and the inner one a sign from 1. Dignities[DignityExaltation][4]
// holds Jupiter and Neptune, while an empty set, as for signs 3 and 9 of that table, means that no
// body has the dignity there.
const std::array<TRangeArray<TObjectSet, 1, 12>, 4> Dignities = {{
    // domicile
    {{{{ObjMars}, {ObjVenus}, {ObjMercury}, {ObjMoon}, {ObjSun}, {ObjMercury}, {ObjVenus}, {ObjPluto},
       {ObjJupiter}, {ObjSaturn}, {ObjUranus}, {ObjNeptune}}}},
    // exaltation
    {{{{ObjSun}, {ObjMoon}, {}, {ObjJupiter, ObjNeptune}, {ObjPluto}, {ObjMercury}, {ObjSaturn},
       {ObjUranus}, {}, {ObjMars}, {ObjMercury, ObjNeptune}, {ObjVenus}}}},
    // detriment
    {{{{ObjVenus}, {ObjMars}, {ObjJupiter}, {ObjSaturn}, {ObjSaturn}, {ObjJupiter}, {ObjMars}, {ObjVenus},
       {ObjMercury}, {ObjMoon}, {ObjMoon}, {ObjMercury}}}},
    // fall
    {{{{ObjSaturn}, {ObjMars}, {ObjJupiter}, {ObjMars}, {ObjSaturn}, {ObjVenus}, {ObjSun}, {ObjMoon},
       {ObjMercury}, {ObjJupiter}, {ObjMoon}, {ObjMercury}}}},
}};

// Row 1 is the Earth with the Moon, although body index 1 elsewhere, as in BodyNames, is the Moon
// alone. There is no row 0 for the Sun, and asking for it throws.
const TRangeArray<long double, 1, 9> PlanetMasses = {{
    1.0L / 329390.0L,   // Earth with the Moon
    1.0L / 6023650.0L,  // Mercury
    1.0L / 408523.0L,   // Venus
    1.0L / 3098710.0L,  // Mars
    1.0L / 1047.346L,   // Jupiter
    1.0L / 3498.5L,     // Saturn
    1.0L / 22869.0L,    // Uranus
    1.0L / 19314.0L,    // Neptune
    1.0L / 3000000.0L,  // Pluto
}};

const std::array<double, 10> MeanDistances = {1.0,      0.002573, 1.038639,  1.136083,  1.698214,
                                              5.261008, 9.566216, 19.223347, 30.146152, 37.935927};

// The Moon's entry is 1.0, the Earth's own distance from the Sun, whereas MeanDistances gives its
// distance from the Earth, 0.002573.
const std::array<double, 10> SemiMajorAxes = {1.0, 1.0, 0.39, 0.723262, 1.52, 5.2, 9.54, 19.18, 30.06, 39.53};

// Ten values are given for forty objects; the language sets entries 10..39 to zero, so a caller
// must not divide by them unchecked.
const std::array<double, 40> MeanDailyMotion = {1, 12, 2, 1.5, 0.5, 0.3, 0.2, 0.1, 0.07, 0.05};

namespace {

struct PeriodRow {
  double days;
  uint8_t flag;
  uint8_t kind;
};

// Periods in days, one row per chart object 0..39. Mercury and Venus have the Sun's 365.2564 days
// because, seen from the Earth, they go round the zodiac with it on average. Several others are
// whole years of 365 days: 6570 is 18 years, 3285 is 9 and 182500 is 500.
constexpr std::array<PeriodRow, 40> kPeriods = {{
    {365.2564, 0, 0},  // Sun
    {27.3217, 0, 0},   // Moon
    {365.2564, 1, 0},  // Mercury
    {365.2564, 1, 0},  // Venus
    {686.98, 1, 0},    // Mars
    {4331.94, 1, 0},   // Jupiter
    {10755.69, 1, 0},  // Saturn
    {30686.87, 1, 0},  // Uranus
    {60191.63, 1, 0},  // Neptune
    {90554.27, 1, 0},  // Pluto
    {18518.17, 1, 1},  // minor bodies 10..14
    {1680.15, 1, 1},
    {1592.49, 1, 1},
    {1683.80, 1, 1},
    {1325.86, 1, 1},
    {365, 0, 1},  // previous eclipse
    {365, 0, 3},  // next eclipse
    {365, 0, 3},  // prenatal new moon
    {1, 0, 2},    // cusps 1..12
    {1, 0, 2},
    {1, 0, 2},
    {1, 0, 2},
    {1, 0, 2},
    {1, 0, 2},
    {1, 0, 2},
    {1, 0, 2},
    {1, 0, 2},
    {1, 0, 2},
    {1, 0, 2},
    {1, 0, 2},
    {6570, 1, 3},    // north node
    {6570, 1, 3},    // south node
    {3285, 0, 3},    // perigee
    {3285, 0, 3},    // apogee
    {3285, 1, 3},    // formula point
    {1, 0, 5},       // Part of Fortune
    {1, 0, 5},       // second part
    {182500, 1, 4},  // slow point
    {1, 0, 3},       // East point
    {1, 0, 3},       // Vertex
}};

// Scales days by OneDay and copies flag and kind unchanged. With 36525 days to the century, the
// Sun's 365.2564 days become about 0.01.
constexpr std::array<TObjectPeriod, 40> MakePeriods() {
  std::array<TObjectPeriod, 40> periods{};
  for (std::size_t i = 0; i < periods.size(); ++i)
    periods[i] = {kPeriods[i].days * OneDay, kPeriods[i].flag, kPeriods[i].kind};
  return periods;
}

}  // namespace

const std::array<TObjectPeriod, 40> ObjectPeriods = MakePeriods();

const std::array<std::string_view, 10> BodyNames = {"Sun",     "Moon",   "Mercury", "Venus",   "Mars",
                                                    "Jupiter", "Saturn", "Uranus",  "Neptune", "Pluto"};

// Bytes 240..255 are the letters Ё ё Є є Ї ї Ў ў, the degree sign, two centred dots, a blank,
// the numero sign, the currency sign, a dot and a blank.
const std::array<uint8_t, 256> DosToWinTable = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,  // 0..15
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,  // 16..31
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,  // 32..47
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,  // 48..63
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,  // 64..79
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,  // 80..95
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,  // 96..111
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,  // 112..127
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,  // 128..143
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,  // 144..159
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,  // 160..175
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 176..191
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 192..207
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 208..223
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,  // 224..239
    0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xA1, 0xA2, 0xB0, 0xB7, 0xB7, 0x20, 0xB9, 0xA4, 0xB7, 0x20,  // 240..255
};

std::string DosToWinText(std::string_view text) {
  std::string out(text.substr(0, 255));
  // The cast to uint8_t comes first because char may be signed, and a byte of 128 or more would
  // then give a negative index. Each byte yields one byte, so the length is kept.
  for (char& c : out) c = static_cast<char>(DosToWinTable[static_cast<uint8_t>(c)]);
  return out;
}

}  // namespace astro
