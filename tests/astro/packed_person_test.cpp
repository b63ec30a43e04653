/*
 * Checks the conversion between TBirthData and the fixed-size TPackedPerson. Birth builds the
 * input, PackPerson writes it into a record and UnpackPerson reads it back. Years narrow to
 * sixteen bits and long places are cut, so only data within those limits returns unchanged.
 */
#include "astro/packed_person.h"

#include <gtest/gtest.h>

#include <string>

namespace astro {
namespace {

TBirthData Birth(int32_t year, int32_t month, int32_t day, std::string_view place) {
  TBirthData b;
  b.Year = year;
  b.Month = month;
  b.Day = day;
  // These fractions have no exact binary form, so the exact comparisons below would expose a loss
  // of precision.
  b.Time = 14.3;
  b.Zone = -5.3;
  b.Place = place;
  b.Latitude = 55.4512;
  b.Longitude = -37.3703;
  return b;
}

TEST(PackedPerson, RoundTripKeepsBirthDataThatFitsSixteenBits) {
  // The years include both ends of int16_t, and 78 characters is the longest place kept whole.
  const TBirthData cases[] = {
      Birth(-500, 3, 15, "Athens"),
      Birth(1990, 12, 31, "Moscow"),
      Birth(32767, 1, 1, ""),
      Birth(-32768, 6, 30, std::string(78, 'x')),
  };
  for (const auto& birth : cases) {
    TPackedPerson packed;
    PackPerson(packed, birth);
    TBirthData back;
    UnpackPerson(packed, back);
    EXPECT_EQ(back, birth) << birth.Year;
  }
}

struct NarrowCase {
  int32_t year;
  int32_t month;
  int32_t day;
  int16_t packedYear;
  int32_t unpackedYear;
};

TEST(PackedPerson, KeepsOnlyTheLowSixteenBitsAndSignExtends) {
  // Years wrap modulo 65536: 40000 - 65536 = -25536, and -32769 + 65536 = 32767.
  const NarrowCase cases[] = {
      {40000, 1, 2, -25536, -25536},
      {65536 + 7, 1, 2, 7, 7},
      {-32769, 1, 2, 32767, 32767},
      {-1, 1, 2, -1, -1},
  };
  for (const auto& c : cases) {
    TPackedPerson packed;
    PackPerson(packed, Birth(c.year, c.month, c.day, "x"));
    EXPECT_EQ(packed.Year, c.packedYear) << c.year;
    TBirthData back;
    UnpackPerson(packed, back);
    EXPECT_EQ(back.Year, c.unpackedYear) << c.year;
    EXPECT_EQ(back.Month, c.month);
    EXPECT_EQ(back.Day, c.day);
  }
}

TEST(PackedPerson, CutsThePlaceZeroesReservedAndLeavesText) {
  const std::string place90(90, 'p');
  TPackedPerson packed;
  // Nonzero filler proves that PackPerson itself clears these bytes.
  packed.Reserved.fill(0xEE);
  packed.Text = "|01.02.2003|Name";
  PackPerson(packed, Birth(1970, 5, 6, place90));
  EXPECT_EQ(packed.Place.view(), place90.substr(0, 78));
  EXPECT_EQ(packed.Reserved, (std::array<uint8_t, 8>{}));
  EXPECT_EQ(packed.Text.view(), "|01.02.2003|Name");
  EXPECT_EQ(packed.Time, 14.3);
  EXPECT_EQ(packed.Zone, -5.3);
  EXPECT_EQ(packed.Latitude, 55.4512);
  EXPECT_EQ(packed.Longitude, -37.3703);
}

}  // namespace
}  // namespace astro
