/*
 * Decides the age test during expansion: Expand scales TST2 and TST3 from tropical years to the
 * unit of T and reports to the dispatcher itself; limits 30 and 40 under TST1 2 accept age 35.
 */
#include "events/kind_age_test.h"

#include "astro/no_value.h"
#include "astro/settings.h"
#include "events/dispatcher.h"

namespace events {

void TKind<29>::Expand(TDispatch& d, TSingleEvent& e) {
  const double d1 = d.Params().D1, t = d.Params().T;
  if (d1 == astro::NoValue || t == astro::NoValue) return;
  const auto& f = e.As<29>();
  const double year = astro::TropicalYear * astro::OneDay;
  bool holds = false;
  switch (f.TST1) {
    case 0: holds = t + f.TST2 * year >= d1; break;
    case 1: holds = t + f.TST2 * year < d1; break;
    case 2: holds = t + f.TST2 * year < d1 && d1 <= t + f.TST3 * year; break;
    default: break;
  }
  if (holds) d.Occurred(e, e, 1.0L, 1.0L);
}

}  // namespace events
