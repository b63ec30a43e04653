#pragma once
// POSTs ("Calculate!" and the list changes) handed to the workers in turn by client. At most
// `running` of them are in the module at once, and one client's at most `running - 1` (at least
// one), so that with two or more places a client without POSTs in progress finds room at once;
// the others wait here, without a worker,
// taken in turn by client (astro/fair_order.h). A client with `waiting` POSTs waiting has its
// next one refused. Pages (GET and HEAD) do not pass through here.

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "astro/fair_order.h"

namespace host {

class PostTurns {
 public:
  using Start = std::function<void()>;

  PostTurns(std::size_t running, std::size_t waiting);

  // Calls start now or in the client's turn (on the thread of the Done that frees its room);
  // false, and start is dropped, when the client has `waiting` POSTs waiting already.
  bool Submit(const std::string& client, Start start);
  // A POST that Submit started has left the module.
  void Done(const std::string& client);

 private:
  std::mutex mutex_;
  astro::TFairOrder<Start> waiting_;
  std::unordered_map<std::string, std::size_t> running_;  // per client, those in the module
  std::size_t total_ = 0;
  const std::size_t maxRunning_, maxPerClient_, maxWaiting_;
};

}  // namespace host
