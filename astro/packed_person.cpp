/*
 * Copies birth data field by field into the stored record and back. PackPerson narrows the date to
 * 16 bits and UnpackPerson widens it again, so a year outside -32768..32767 does not survive the
 * round trip.
 */
#include "astro/packed_person.h"

namespace astro {

// A year of 40000 is stored as -25536.
void PackPerson(TPackedPerson& dest, const TBirthData& birth) {
  // Low 16 bits, two's complement.
  dest.Year = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(birth.Year) & 0xFFFFu));
  dest.Month = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(birth.Month) & 0xFFFFu));
  dest.Day = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(birth.Day) & 0xFFFFu));
  dest.Time = birth.Time;
  dest.Zone = birth.Zone;
  dest.Place = birth.Place.view();
  dest.Latitude = birth.Latitude;
  dest.Longitude = birth.Longitude;
  dest.Reserved.fill(0);
}

void UnpackPerson(const TPackedPerson& source, TBirthData& dest) {
  dest.Year = source.Year;
  dest.Month = source.Month;
  dest.Day = source.Day;
  dest.Time = source.Time;
  dest.Zone = source.Zone;
  dest.Place = source.Place.view();
  dest.Latitude = source.Latitude;
  dest.Longitude = source.Longitude;
}

}  // namespace astro
