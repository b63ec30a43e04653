/*
 * Makes a count-only source throw on a request for a value or name, whatever the index.
 */
#include "neural/input_source.h"

#include <stdexcept>

namespace neural {

double TInputSimple::GetValue(int32_t) const {
  throw std::logic_error("TInputSimple has no input values");
}

astro::TShortString<255> TInputSimple::GetName() const {
  throw std::logic_error("TInputSimple has no name");
}

}  // namespace neural
