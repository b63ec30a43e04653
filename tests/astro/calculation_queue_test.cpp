#include "astro/calculation_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace astro {
namespace {

// Many threads, many jobs each: every job runs once, never beside another, and its caller gets
// back its own result or its own exception.
TEST(CalculationQueue, JobsRunOneAtATimeAndAnswerTheirOwnCaller) {
  TCalculationQueue queue;
  std::atomic<int> inside{0}, overlaps{0};
  constexpr int kThreads = 12, kJobs = 300;
  std::vector<std::vector<int>> results(kThreads);
  std::vector<int> errors(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int j = 0; j < kJobs; ++j) {
        int value = -1;
        try {
          queue.Run([&] {
            if (inside.fetch_add(1) != 0) ++overlaps;
            std::this_thread::yield();
            value = t * 1000 + j;
            inside.fetch_sub(1);
            if (j % 7 == 0) throw std::runtime_error(std::to_string(t * 1000 + j));
          });
        } catch (const std::runtime_error& e) {
          if (std::stoi(e.what()) == t * 1000 + j) ++errors[static_cast<std::size_t>(t)];
        }
        results[static_cast<std::size_t>(t)].push_back(value);
      }
    });
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(overlaps.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(results[static_cast<std::size_t>(t)].size(), static_cast<std::size_t>(kJobs));
    for (int j = 0; j < kJobs; ++j) EXPECT_EQ(results[static_cast<std::size_t>(t)][static_cast<std::size_t>(j)], t * 1000 + j);
    EXPECT_EQ(errors[static_cast<std::size_t>(t)], (kJobs + 6) / 7) << t;
  }
}

// Jobs that queue behind a running one run on its thread, at most a batch of them, and the turn
// then passes on, so that every caller returns.
TEST(CalculationQueue, QueuedJobsRunOnTheRunningThreadInBatches) {
  TCalculationQueue queue;
  constexpr int kWaiting = 2 * TCalculationQueue::kBatch + 3;
  std::atomic<bool> started{false}, release{false};
  std::map<std::thread::id, int> jobsByThread;  // touched only by jobs, which never overlap
  const auto record = [&] { ++jobsByThread[std::this_thread::get_id()]; };
  std::thread first([&] {
    queue.Run([&] {
      record();
      started = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  });
  while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::vector<std::thread> waiting;
  for (int i = 0; i < kWaiting; ++i)
    waiting.emplace_back([&] { queue.Run(record); });
  while (queue.Waiting() < static_cast<std::size_t>(kWaiting)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  release = true;
  first.join();
  for (std::thread& th : waiting) th.join();
  int total = 0, largest = 0;
  for (const auto& [id, count] : jobsByThread) {
    total += count;
    largest = std::max(largest, count);
  }
  EXPECT_EQ(total, kWaiting + 1);
  EXPECT_EQ(largest, TCalculationQueue::kBatch);
  EXPECT_LE(jobsByThread.size(), 4u);  // the first thread and at most three that took the turn
}

}  // namespace
}  // namespace astro
