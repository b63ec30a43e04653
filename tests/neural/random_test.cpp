/*
 * Checks that the generator repeats itself after a seed, that skipping equals drawing, and that a
 * range uses up one draw; the draws share one global state, so each comparison seeds again first.
 */
#include "neural/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/held_calculation_lock.h"

namespace neural {
namespace {

std::vector<double> Draws(int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(Random());
  return out;
}

TEST(RandomGenerator, SeedRepeatsTheSequenceOfDrawsInTheUnitInterval) {
  TRandomStateGuard guard;
  SeedRandom(42);
  const std::vector<double> first = Draws(1000);
  SeedRandom(42);
  EXPECT_EQ(Draws(1000), first);
  SeedRandom(43);
  EXPECT_NE(Draws(1000), first);
  for (double r : first) {
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
  }
}

TEST(RandomGenerator, SkipAdvancesAsManyDrawsWould) {
  TRandomStateGuard guard;
  for (uint64_t count : {0ULL, 1ULL, 7ULL, 100000ULL}) {
    SeedRandom(5);
    for (uint64_t i = 0; i < count; ++i) Random();
    // Equal next draws stand for equal generator positions; a count of 0 must leave the position
    // as seeded.
    const double drawn = Random();
    SeedRandom(5);
    SkipRandom(count);
    EXPECT_EQ(Random(), drawn) << count;
  }
}

TEST(RandomGenerator, RandomBetweenScalesOneDrawOntoTheRange) {
  TRandomStateGuard guard;
  struct Case { double lo, hi; };
  const Case cases[] = {{-0.4, 0.4}, {0.0, 1.0}, {10.0, 10.5}, {-3.0, -2.0}};
  for (const Case& c : cases) {
    SeedRandom(9);
    const double r = Random();
    SeedRandom(9);
    const double v = RandomBetween(c.lo, c.hi);
    // Compared exactly, without a tolerance: for 10 to 10.5 a draw of 0.5 would give 10 + 0.5 *
    // 0.5 = 10.25.
    EXPECT_EQ(v, c.lo + r * (c.hi - c.lo)) << c.lo << " " << c.hi;
    EXPECT_GE(v, c.lo);
    EXPECT_LT(v, c.hi);
  }
}

}  // namespace
}  // namespace neural
