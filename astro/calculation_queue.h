#pragma once
// Calculations run one at a time, and while they queue, on one thread. A click's score spends
// most of its time reading the model and the network; run on whichever thread asked, each one
// starts with cold caches and takes about twice as long. So a thread that finds a calculation
// running leaves its own to the running thread and waits: that thread takes the queued ones in
// order before it returns, and after kBatch of them passes the turn to the next waiting thread,
// so that its own caller is not kept waiting behind a long queue.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

namespace astro {

class TCalculationQueue {
 public:
  static constexpr int kBatch = 16;

  // Runs job on this thread or on the thread running calculations, after those queued before it,
  // and returns when it has run; an exception it throws is rethrown here. Jobs take the
  // calculation lock themselves.
  void Run(const std::function<void()>& job);
  // How many jobs wait behind the running one.
  std::size_t Waiting();

 private:
  struct TEntry {
    enum class TState { Waiting, Done, Turn };
    const std::function<void()>* Job;
    std::exception_ptr Error;
    TState State = TState::Waiting;
    std::condition_variable Woken;
  };
  static void Execute(TEntry& entry);

  std::mutex mutex_;
  std::deque<TEntry*> queue_;  // waiting, oldest first
  bool running_ = false;       // a thread is taking jobs
};

// The process's queue of "Calculate!" clicks.
TCalculationQueue& CalculationQueue();

}  // namespace astro
