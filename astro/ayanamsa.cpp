#include "astro/ayanamsa.h"

#include <cstddef>

#include "astro/no_value.h"
#include "astro/settings.h"

namespace astro {

double Ayanamsa(double t) {
  if (AyanamsaIndex < 0 || AyanamsaIndex >= AyanamsaColumns) return NoValue;
  const auto column = static_cast<std::size_t>(AyanamsaIndex);
  for (std::size_t i = 0; i + 1 < AyanamsaTable.size(); ++i) {
    const TAyanamsaRow& lo = AyanamsaTable[i];
    const TAyanamsaRow& hi = AyanamsaTable[i + 1];
    if ((t - lo.T) * (t - hi.T) <= 0.0) {
      if (lo.T == hi.T) return lo.Values[column];
      return lo.Values[column] + (t - lo.T) * (static_cast<double>(hi.Values[column]) - lo.Values[column]) / (hi.T - lo.T);
    }
  }
  if (t < AyanamsaTable.front().T) return AyanamsaTable.front().Values[column];
  return AyanamsaTable.back().Values[column];
}

}  // namespace astro
