#pragma once
// Hands the free memory of the process heap back to the system.

namespace web {

// Returns to the system the pages of the heap that hold no allocation, in every arena of the C
// library's allocator; does nothing under an allocator that offers no such call.
void ReleaseFreeMemory();

}  // namespace web
