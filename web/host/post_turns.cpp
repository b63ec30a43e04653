/*
 * Limits how many starts run at once, in total and per client. Submit runs a start on the calling
 * thread, queues it or refuses it. Each started one needs one Done with the same client, which
 * passes the freed turn on.
 */
#include "web/host/post_turns.h"

#include <algorithm>
#include <utility>

namespace host {

// With running 4, one client gets at most 3 turns, leaving one for others; with 1, it gets 1.
PostTurns::PostTurns(std::size_t running, std::size_t waiting)
    : maxRunning_(std::max<std::size_t>(running, 1)),
      maxPerClient_(std::max<std::size_t>(running, 2) - 1),
      maxWaiting_(waiting) {}

bool PostTurns::Submit(const std::string& client, Start start) {
  {
    std::lock_guard lock(mutex_);
    std::size_t& mine = running_[client];
    if (total_ >= maxRunning_ || mine >= maxPerClient_) {
      // The lookup above inserted a zero entry; running_ keeps only clients holding turns.
      if (mine == 0) running_.erase(client);
      if (waiting_.Waiting(client) >= maxWaiting_) return false;
      waiting_.Push(client, std::move(start));
      return true;
    }
    ++mine;
    ++total_;
  }
  // Called after mutex_ is released, so a start may itself call Done.
  start();
  return true;
}

void PostTurns::Done(const std::string& client) {
  Start next;
  {
    std::lock_guard lock(mutex_);
    const auto it = running_.find(client);
    if (it != running_.end() && --it->second == 0) running_.erase(it);
    --total_;
    if (total_ >= maxRunning_) return;
    std::string chosen;
    const auto hasRoom = [this](const std::string& c) {
      const auto r = running_.find(c);
      return r == running_.end() || r->second < maxPerClient_;
    };
    // When no waiting client is below its own limit, the turn stays free.
    if (!waiting_.PopIf(hasRoom, next, &chosen)) return;
    ++running_[chosen];
    ++total_;
  }
  next();
}

}  // namespace host
