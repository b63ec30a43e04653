#pragma once
// For test programs whose every test calls routines that need the calculation lock: including
// this header makes the program hold the lock for its whole run, on the thread that runs the
// tests, as a request holds it while it calculates.

#include <gtest/gtest.h>

#include <optional>

#include "astro/calculation_lock.h"

namespace testkit {

class THeldCalculationLock : public ::testing::Environment {
 public:
  void SetUp() override { lock_.emplace(); }
  void TearDown() override { lock_.reset(); }

 private:
  std::optional<astro::CalculationLock> lock_;
};

inline ::testing::Environment* const HeldCalculationLock =
    ::testing::AddGlobalTestEnvironment(new THeldCalculationLock);

}  // namespace testkit
