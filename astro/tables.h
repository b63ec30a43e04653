#pragma once
// Constant tables of the astronomical engine: house-system names, cusp indexes, the aspect table,
// dignities, masses, distances, mean motions, object periods, body names and the code-page table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "astro/object_set.h"

namespace astro {

// A table whose rows are numbered First..Last; reading a row outside them throws std::out_of_range.
template <typename T, int First, int Last>
struct TRangeArray {
  static_assert(First <= Last);
  static constexpr int kFirst = First;
  static constexpr int kLast = Last;
  std::array<T, static_cast<std::size_t>(Last - First + 1)> rows;

  static constexpr bool InRange(int i) { return i >= First && i <= Last; }
  constexpr const T& operator[](int i) const {
    if (!InRange(i)) throw std::out_of_range("table row out of range");
    return rows[static_cast<std::size_t>(i - First)];
  }
  static constexpr int size() { return Last - First + 1; }
};

// Names of the house systems 0..11.
extern const std::array<std::string_view, 12> HouseSystemNames;

// Chart object of house cusp 1..12 (18..29).
extern const TRangeArray<uint8_t, 1, 12> HouseCuspIndex;

// The angles that mark the rows standing for mirror points and declinations, not separations.
constexpr double AntiscionAngle = 1000.0;
constexpr double ContraAntiscionAngle = 2000.0;
constexpr double ParallelAngle = 3000.0;
constexpr double ContraParallelAngle = 4000.0;

// One aspect: name (up to 10 characters, code page 1252), angle in degrees (a separation, or one
// of the four marking angles above), group and orb factor.
struct TAspectDef {
  std::string_view Name;
  double Angle;
  uint8_t Group;
  double OrbFactor;
};

// Aspect table, rows 1..84; rows 1..AspectCount are in use, the others hold a filler row.
extern const TRangeArray<TAspectDef, 1, 84> AspectTable;
// Number of aspect rows in use (24).
extern int32_t AspectCount;

// The aspect rows that the computations name.
enum TAspectRow : int {
  AspectConjunction = 1,
  AspectOpposition = 5,
  AspectAntiscion = 19,        // angle AntiscionAngle
  AspectContraAntiscion = 20,  // angle ContraAntiscionAngle
  AspectParallel = 22,         // angle ParallelAngle
  AspectContraParallel = 23    // angle ContraParallelAngle
};

// Dignity tables: Dignities[table][sign], table 0 domicile, 1 exaltation, 2 detriment, 3 fall,
// sign 1..12; each a set of bodies by index.
enum TDignity : int { DignityDomicile = 0, DignityExaltation = 1, DignityDetriment = 2, DignityFall = 3 };
extern const std::array<TRangeArray<TObjectSet, 1, 12>, 4> Dignities;

// Masses in solar masses: entry 1 the Earth with the Moon, entries 2..9 Mercury..Pluto (the
// body indexes).
extern const TRangeArray<long double, 1, 9> PlanetMasses;

// Geocentric mean distance of bodies 0..9 in AU.
extern const std::array<double, 10> MeanDistances;
// Heliocentric mean distance of bodies 0..9 in AU (entry 0 the Earth).
extern const std::array<double, 10> SemiMajorAxes;
// Mean daily motion of the chart objects in degrees per day (0 beyond the bodies).
extern const std::array<double, 40> MeanDailyMotion;

// Period of a chart object in Julian centuries with its flag and kind.
struct TObjectPeriod {
  double Period;
  uint8_t Flag;
  uint8_t Kind;
};
extern const std::array<TObjectPeriod, 40> ObjectPeriods;

// Names of bodies 0..9.
extern const std::array<std::string_view, 10> BodyNames;

// Code page 866 to code page 1251.
extern const std::array<uint8_t, 256> DosToWinTable;
// Each character of text (its first 255) through DosToWinTable.
std::string DosToWinText(std::string_view text);

}  // namespace astro
