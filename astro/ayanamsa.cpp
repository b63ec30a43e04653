#include "astro/ayanamsa.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "astro/no_value.h"
#include "astro/settings.h"

namespace astro {

double Ayanamsa(double t) {
  if (AyanamsaIndex < 0 || AyanamsaIndex >= AyanamsaColumns) return NoValue;
  const auto column = static_cast<std::size_t>(AyanamsaIndex);
  const TAyanamsaRow& first = AyanamsaTable.front();
  const TAyanamsaRow& last = AyanamsaTable.back();
  if (std::isnan(t) || t > last.T) return last.Values[column];
  if (t < first.T) return first.Values[column];
  // The first pair of rows with lo.T <= t <= hi.T: hi is the first row from the second on whose
  // T is not below t.
  const auto hiRow = std::lower_bound(AyanamsaTable.begin() + 1, AyanamsaTable.end(), t,
                                      [](const TAyanamsaRow& row, double x) { return row.T < x; });
  const TAyanamsaRow& hi = *hiRow;
  const TAyanamsaRow& lo = *(hiRow - 1);
  if (lo.T == hi.T) return lo.Values[column];
  return lo.Values[column] + (t - lo.T) * (static_cast<double>(hi.Values[column]) - lo.Values[column]) / (hi.T - lo.T);
}

}  // namespace astro
