/*
 * Steps a 64-bit counter by a fixed odd constant for each draw and hashes the counter into the
 * value, so that skipping draws takes one multiplication and saving the counter saves the whole
 * sequence.
 */
#include "neural/random.h"

#include <chrono>

#include "astro/calculation_lock.h"

namespace neural {

namespace {

constexpr uint64_t kGamma = 0x9e3779b97f4a7c15ULL;

uint64_t state = 0;

uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

double Random() {
  astro::RequireCalculationLock("Random");
  state += kGamma;
  // The top 53 bits fit a double exactly, so the result is a multiple of 2^-53 and at most 1 -
  // 2^-53, never 1.
  return static_cast<double>(Mix(state) >> 11) * 0x1.0p-53;
}

double RandomBetween(double Lo, double Hi) { return Lo + Random() * (Hi - Lo); }

void SeedRandom(uint64_t seed) {
  astro::RequireCalculationLock("SeedRandom");
  state = seed;
}

void Randomize() {
  astro::RequireCalculationLock("Randomize");
  const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  state = Mix(static_cast<uint64_t>(ticks));
}

// Unsigned arithmetic wraps modulo 2^64, as the draws themselves do.
void SkipRandom(uint64_t count) {
  astro::RequireCalculationLock("SkipRandom");
  state += count * kGamma;
}

uint64_t RandomState() { return state; }

void SetRandomState(uint64_t s) { state = s; }

}  // namespace neural
