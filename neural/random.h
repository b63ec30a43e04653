#pragma once
// The process-wide random generator (SplitMix64): uniform values in [0, 1), seedable so runs are
// repeatable, and able to skip ahead over any number of draws at once. Like every process-wide
// state it is used under the calculation lock.

#include <cstdint>

namespace neural {

// The next uniform value in [0, 1), with 53 random bits.
double Random();

// Lo + Random × (Hi − Lo): a value in [Lo, Hi).
double RandomBetween(double Lo, double Hi);

// Restarts the generator from a seed; the same seed gives the same sequence of draws.
void SeedRandom(uint64_t seed);

// Seeds the generator from the clock.
void Randomize();

// Advances the generator as `count` draws of Random would, without drawing them.
void SkipRandom(uint64_t count);

// The generator's whole state, to save and restore it.
uint64_t RandomState();
void SetRandomState(uint64_t state);

// Restores the generator's state of its construction when it goes out of scope.
class TRandomStateGuard {
 public:
  TRandomStateGuard() : saved_(RandomState()) {}
  ~TRandomStateGuard() { SetRandomState(saved_); }
  TRandomStateGuard(const TRandomStateGuard&) = delete;
  TRandomStateGuard& operator=(const TRandomStateGuard&) = delete;

 private:
  uint64_t saved_;
};

}  // namespace neural
