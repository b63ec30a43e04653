#pragma once
// The process-wide calculation lock: re-entrant, so a request that holds it may compute charts,
// which take it again. Chart slots and settings are written only while it is held.

#include <mutex>

namespace astro {

inline std::recursive_mutex& CalculationMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// Holds the calculation lock for its lifetime.
class CalculationLock {
 public:
  CalculationLock() : lock_(CalculationMutex()) {}
  CalculationLock(const CalculationLock&) = delete;
  CalculationLock& operator=(const CalculationLock&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> lock_;
};

}  // namespace astro
