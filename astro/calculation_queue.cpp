#include "astro/calculation_queue.h"

namespace astro {

void TCalculationQueue::Execute(TEntry& entry) {
  try {
    (*entry.Job)();
  } catch (...) {
    entry.Error = std::current_exception();
  }
}

void TCalculationQueue::Run(const std::function<void()>& job) {
  TEntry mine{&job};
  std::unique_lock lock(mutex_);
  if (running_) {
    queue_.push_back(&mine);
    mine.Woken.wait(lock, [&] { return mine.State != TEntry::TState::Waiting; });
    if (mine.State == TEntry::TState::Done) {
      if (mine.Error) std::rethrow_exception(mine.Error);
      return;
    }
    // The turn passed to this thread: running_ is still set, the queue is this thread's now.
  }
  running_ = true;
  lock.unlock();
  Execute(mine);
  lock.lock();
  for (int taken = 1; !queue_.empty(); ++taken) {
    TEntry& next = *queue_.front();
    queue_.pop_front();
    if (taken == kBatch) {
      next.State = TEntry::TState::Turn;
      next.Woken.notify_one();
      lock.unlock();
      if (mine.Error) std::rethrow_exception(mine.Error);
      return;
    }
    lock.unlock();
    Execute(next);
    lock.lock();
    // The waiter returns only after it holds the mutex again; next is not touched after this.
    next.State = TEntry::TState::Done;
    next.Woken.notify_one();
  }
  running_ = false;
  lock.unlock();
  if (mine.Error) std::rethrow_exception(mine.Error);
}

std::size_t TCalculationQueue::Waiting() {
  const std::lock_guard lock(mutex_);
  return queue_.size();
}

TCalculationQueue& CalculationQueue() {
  static TCalculationQueue queue;
  return queue;
}

}  // namespace astro
