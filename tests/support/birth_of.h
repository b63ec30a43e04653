#pragma once
// The birth data of one row of a test's or benchmark's birth table: any row type with the fields
// Year, Month, Day, Time, Zone, Latitude and Longitude of astro::TBirthData; no place name.

#include "astro/chart_record.h"

namespace testkit {

template <typename Row>
astro::TBirthData BirthOf(const Row& row) {
  astro::TBirthData birth;
  birth.Year = row.Year;
  birth.Month = row.Month;
  birth.Day = row.Day;
  birth.Time = row.Time;
  birth.Zone = row.Zone;
  birth.Latitude = row.Latitude;
  birth.Longitude = row.Longitude;
  return birth;
}

}  // namespace testkit
