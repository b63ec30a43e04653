/*
 * Reports a missing lock on stderr and aborts, so no caller can catch it and continue.
 */
#include "astro/calculation_lock.h"

#include <cstdio>
#include <cstdlib>

namespace astro {

void RequireCalculationLock(const char* routine) {
  if (CalculationLockHeld()) return;
  std::fprintf(stderr, "%s runs without the calculation lock\n", routine);
  std::abort();
}

}  // namespace astro
