#pragma once
// The ayanamsa: the offset of the tropical from the sidereal zodiac, in 18 reference frames.

#include <array>

namespace astro {

inline constexpr int AyanamsaColumns = 18;
inline constexpr int AyanamsaRows = 201;

// One table row: the moment T (Julian centuries from 1900 January 0.5, UT) and the ayanamsa of
// every frame in degrees.
struct TAyanamsaRow {
  double T;
  std::array<float, AyanamsaColumns> Values;
};
// One row every 25 years from -1500 to 3500, T ascending.
extern const std::array<TAyanamsaRow, AyanamsaRows> AyanamsaTable;

// Ayanamsa in degrees at T of the frame AyanamsaIndex, interpolated linearly between rows and
// held at the first and last rows outside the table; NoValue when AyanamsaIndex names no column.
double Ayanamsa(double t);

}  // namespace astro
