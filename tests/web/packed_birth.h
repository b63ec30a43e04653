#pragma once
// The packed person of one row of a test's birth table (any row type with the fields of
// astro::TBirthData), with an empty text.

#include "astro/packed_person.h"
#include "tests/support/birth_of.h"

namespace web::testing {

template <typename Row>
astro::TPackedPerson PackedBirth(const Row& b) {
  astro::TPackedPerson p;
  astro::PackPerson(p, testkit::BirthOf(b));
  p.Text = "";
  return p;
}

}  // namespace web::testing
