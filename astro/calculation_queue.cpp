#include "astro/calculation_queue.h"

#include "astro/calculation_lock.h"

namespace astro {
namespace {
// The queues whose jobs this thread is running now (a job that runs one queue's jobs may use
// another).
thread_local int runningDepth = 0;
}  // namespace

void TCalculationQueue::Execute(TEntry& entry) {
  ++runningDepth;
  try {
    (*entry.Job)();
  } catch (...) {
    entry.Error = std::current_exception();
  }
  --runningDepth;
}

void TCalculationQueue::Run(const std::string& client, const std::function<void()>& job) {
  if (runningDepth > 0 || CalculationLockHeld()) return job();
  TEntry mine(&job);
  std::unique_lock lock(mutex_);
  queue_.Push(client, &mine);
  if (running_) {
    mine.Woken.wait(lock, [&] { return mine.State != TEntry::TState::Waiting; });
    if (mine.State == TEntry::TState::Done) {
      if (mine.Error) std::rethrow_exception(mine.Error);
      return;
    }
    // The turn passed to this thread: running_ is still set, the queue is this thread's now.
  }
  running_ = true;
  bool ownDone = false;
  for (int taken = 0;; ++taken) {
    if (ownDone && (taken >= kBatch || queue_.Waiting(client) == 0)) break;
    TEntry& next = *queue_.Pop();
    lock.unlock();
    Execute(next);
    lock.lock();
    if (&next == &mine) {
      ownDone = true;
      continue;
    }
    // The waiter returns only after it holds the mutex again; next is not touched after this.
    next.State = TEntry::TState::Done;
    next.Woken.notify_one();
  }
  if (queue_.Empty()) {
    running_ = false;
  } else {
    TEntry& heir = *queue_.LastOfBusiest(kBatch);
    heir.State = TEntry::TState::Turn;
    heir.Woken.notify_one();
  }
  lock.unlock();
  if (mine.Error) std::rethrow_exception(mine.Error);
}

std::size_t TCalculationQueue::Waiting() {
  const std::lock_guard lock(mutex_);
  return queue_.Size();
}

TCalculationQueue& CalculationQueue() {
  static TCalculationQueue queue;
  return queue;
}

}  // namespace astro
