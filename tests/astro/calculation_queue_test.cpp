#include "astro/calculation_queue.h"

#include "astro/calculation_lock.h"
#include "astro/fair_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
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

// Items are taken one per client per round, each client's in its order; a client that becomes
// active takes its turn in the round that runs.
TEST(FairOrder, TakesOneItemPerClientPerRound) {
  TFairOrder<std::string> order;
  for (const char* item : {"a1", "a2", "a3"}) order.Push("a", item);
  order.Push("b", "b1");
  std::string taken;
  const auto pop = [&] { taken += order.Pop() + " "; };
  pop();  // a1: round 0
  order.Push("c", "c1");
  order.Push("b", "b2");
  pop(), pop(), pop();
  order.Push("c", "c2");
  while (!order.Empty()) pop();
  EXPECT_EQ(taken, "a1 b1 c1 a2 b2 c2 a3 ");
  // Only clients that `eligible` accepts are taken.
  order.Push("a", "a4");
  order.Push("b", "b3");
  std::string out;
  EXPECT_TRUE(order.PopIf([](const std::string& client) { return client == "b"; }, out));
  EXPECT_EQ(out, "b3");
  EXPECT_FALSE(order.PopIf([](const std::string& client) { return client == "b"; }, out));
  EXPECT_EQ(order.Waiting("a"), 1u);
}

// One client with many jobs queued and a visitor's one: the visitor's job runs next after the
// running one, its caller returns while the busy client's jobs still run, and the busy client's
// jobs run in the order they were queued.
TEST(CalculationQueue, AVisitorWaitsForOneJobOfABusyClientNotForItsQueue) {
  TCalculationQueue queue;
  constexpr int kBusy = 20;
  std::atomic<bool> started{false}, release{false}, visitorReturned{false};
  std::atomic<std::chrono::steady_clock::time_point> giveUp{std::chrono::steady_clock::time_point::max()};
  std::mutex orderMutex;
  std::vector<std::string> order;
  const auto note = [&](const std::string& what) {
    const std::lock_guard lock(orderMutex);
    order.push_back(what);
  };
  std::thread first([&] {
    queue.Run("busy", [&] {
      note("busy-first");
      started = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  });
  while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::vector<std::thread> busy;
  for (int i = 0; i < kBusy; ++i) {
    busy.emplace_back([&, i] {
      queue.Run("busy", [&, i] {
        // A job that runs after the visitor's waits for its caller's return (never for ever).
        while (!visitorReturned && std::chrono::steady_clock::now() < giveUp.load())
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        note("busy-" + std::to_string(i));
      });
    });
    while (queue.Waiting() < static_cast<std::size_t>(i + 1)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::thread visitor([&] {
    queue.Run("visitor", [&] { note("visitor"); });
    visitorReturned = true;
  });
  while (queue.Waiting() < static_cast<std::size_t>(kBusy + 1)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  release = true;
  visitor.join();
  EXPECT_LT(std::chrono::steady_clock::now(), giveUp.load()) << "the visitor's answer waited for the busy queue";
  first.join();
  for (std::thread& th : busy) th.join();
  ASSERT_EQ(order.size(), static_cast<std::size_t>(kBusy + 2));
  EXPECT_EQ(order[0], "busy-first");
  EXPECT_EQ(order[1], "visitor");
  for (int i = 0; i < kBusy; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i + 2)], "busy-" + std::to_string(i));
}

// A job that calls Run again, and a thread that holds the calculation lock while another runs
// the queue: both run their job in place and return.
TEST(CalculationQueue, NestedRunAndRunUnderTheLockRunInPlace) {
  TCalculationQueue queue;
  int inner = 0;
  queue.Run("a", [&] { queue.Run("b", [&] { ++inner; }); });
  EXPECT_EQ(inner, 1);

  std::atomic<bool> holding{false}, queued{false}, done{false};
  std::thread holder([&] {
    CalculationLock lock;
    holding = true;
    while (!queued) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    queue.Run("c", [&] { ++inner; });
    done = true;
  });
  while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The runner's job needs the lock that the holder has.
  std::thread runner([&] {
    queue.Run("d", [&] {
      queued = true;
      CalculationLock lock;
      ++inner;
    });
  });
  holder.join();
  runner.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(inner, 3);
}

}  // namespace
}  // namespace astro
