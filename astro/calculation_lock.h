#pragma once
// The process-wide calculation lock: re-entrant, so a request that holds it may compute charts,
// which take it again. Chart slots, settings, LastSun, the network settings and the random
// generator are read and written only while it is held; the routines that need it say so and
// call RequireCalculationLock, which stops the process when the calling thread does not hold it.

#include <atomic>
#include <mutex>
#include <thread>

namespace astro {

inline std::recursive_mutex& CalculationMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

namespace detail {
// The thread that holds the lock through CalculationLock (a default id when none does), and how
// many CalculationLocks it holds; the depth is touched only by the owner.
inline std::atomic<std::thread::id> CalculationOwner{};
inline int CalculationDepth = 0;
}  // namespace detail

// Holds the calculation lock for its lifetime.
class CalculationLock {
 public:
  CalculationLock() {
    CalculationMutex().lock();
    if (detail::CalculationDepth++ == 0)
      detail::CalculationOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
  }
  ~CalculationLock() {
    if (--detail::CalculationDepth == 0) detail::CalculationOwner.store({}, std::memory_order_relaxed);
    CalculationMutex().unlock();
  }
  CalculationLock(const CalculationLock&) = delete;
  CalculationLock& operator=(const CalculationLock&) = delete;
};

// Whether the calling thread holds the calculation lock. Only the owner stores its own id, so a
// relaxed load is exact for the question "is it me".
inline bool CalculationLockHeld() {
  return detail::CalculationOwner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

// Stops the process with a message naming the routine when the calling thread does not hold the
// calculation lock: a caller that breaks the rule is a programming error, found by the tests.
void RequireCalculationLock(const char* routine);

}  // namespace astro
