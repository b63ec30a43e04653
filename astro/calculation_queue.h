#pragma once
// Calculations run one at a time, and while they queue, on one thread. A click's score spends
// most of its time reading the model and the network; run on whichever thread asked, each one
// starts with cold caches and takes about twice as long. So a thread that finds a calculation
// running leaves its own to the running thread and waits. Queued jobs are taken in turn by
// client (astro/fair_order.h), so that a client with many jobs waiting gets one turn per round.
// The running thread keeps taking jobs while its own client has jobs waiting, at most kBatch,
// and then passes the turn to the thread of the busiest client's last job among the next kBatch,
// so that the thread whose answer waits for the batch is one whose client is waiting anyway.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>

#include "astro/fair_order.h"

namespace astro {

class TCalculationQueue {
 public:
  static constexpr int kBatch = 16;

  // Runs job on this thread or on the thread running calculations, in client's turn, and returns
  // when it has run; an exception it throws is rethrown here. Jobs take the calculation lock
  // themselves. Called from a job, or by a thread that holds the calculation lock, it runs the
  // job at once on this thread (queued, it would wait for ever for the running job or the lock).
  void Run(const std::string& client, const std::function<void()>& job);
  void Run(const std::function<void()>& job) { Run(std::string(), job); }
  // How many jobs wait behind the running one.
  std::size_t Waiting();

 private:
  struct TEntry {
    enum class TState { Waiting, Done, Turn };
    explicit TEntry(const std::function<void()>* job) : Job(job) {}
    const std::function<void()>* Job;
    std::exception_ptr Error;
    TState State = TState::Waiting;
    std::condition_variable Woken;
  };
  static void Execute(TEntry& entry);

  std::mutex mutex_;
  TFairOrder<TEntry*> queue_;  // waiting jobs
  bool running_ = false;       // a thread is taking jobs
};

// The process's queue of "Calculate!" clicks.
TCalculationQueue& CalculationQueue();

}  // namespace astro
