#pragma once
// The stored person record: birth data with year, month and day narrowed to 16 bits, followed by
// a free text of "|"-separated fields (the second, when present, a second date DD.MM.YYYY) that
// is also the person's name.

#include <array>
#include <cstdint>

#include "astro/chart_record.h"
#include "astro/short_string.h"

namespace astro {

struct TPackedPerson {
  int16_t Year = 0;
  int16_t Month = 0;
  int16_t Day = 0;
  double Time = 0.0;
  double Zone = 0.0;
  TShortString<78> Place;
  double Latitude = 0.0;
  double Longitude = 0.0;
  std::array<uint8_t, 8> Reserved{};
  TShortString<243> Text;
};

// Packs birth into dest: year, month and day keep their low 16 bits, the place is cut to 78
// characters, Reserved is zeroed; Text is left as it is.
void PackPerson(TPackedPerson& dest, const TBirthData& birth);
// Unpacks source into dest, year, month and day sign-extended; Reserved and Text are not read.
void UnpackPerson(const TPackedPerson& source, TBirthData& dest);

}  // namespace astro
