#pragma once
// The packed person of one row of a test's birth table (any row type with the fields of
// astro::TBirthData), with an empty text.

#include "astro/chart_record.h"
#include "astro/packed_person.h"

namespace web::testing {

template <typename Row>
astro::TPackedPerson PackedBirth(const Row& b) {
  astro::TBirthData birth;
  birth.Year = b.Year;
  birth.Month = b.Month;
  birth.Day = b.Day;
  birth.Time = b.Time;
  birth.Zone = b.Zone;
  birth.Latitude = b.Latitude;
  birth.Longitude = b.Longitude;
  astro::TPackedPerson p;
  astro::PackPerson(p, birth);
  p.Text = "";
  return p;
}

}  // namespace web::testing
