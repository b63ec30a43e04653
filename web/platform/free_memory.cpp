/*
 * Trims the glibc heap, keeping no spare padding at its top.
 */
#include "web/platform/free_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace web {

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace web
