#pragma once
// Items of many clients taken in turn (start-time fair queuing, one unit per item): a client's
// items keep their order, and a client that becomes active takes its turn in the round that is
// running, so an item waits for at most one item of every other client before it. Not
// synchronised: the owner holds its own mutex.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace astro {

template <typename T>
class TFairOrder {
 public:
  void Push(const std::string& client, T item) {
    const auto [it, fresh] = clients_.try_emplace(client);
    TClient& c = it->second;
    const std::uint64_t tag = fresh ? round_ : std::max(c.LastTag + 1, round_);
    c.LastTag = tag;
    ++c.Waiting;
    items_.push_back({client, tag, next_++, std::move(item)});
  }

  bool Empty() const { return items_.empty(); }
  std::size_t Size() const { return items_.size(); }
  std::size_t Waiting(const std::string& client) const {
    const auto it = clients_.find(client);
    return it == clients_.end() ? 0 : it->second.Waiting;
  }

  // Takes the first item in turn among the clients that `eligible` accepts, and tells its client;
  // false when there is none.
  template <typename Eligible>
  bool PopIf(Eligible eligible, T& out, std::string* client = nullptr) {
    std::size_t best = items_.size();
    for (std::size_t i = 0; i < items_.size(); ++i)
      if ((best == items_.size() || Before(items_[i], items_[best])) && eligible(items_[i].Client)) best = i;
    if (best == items_.size()) return false;
    TItem taken = std::move(items_[best]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(best));
    round_ = taken.Tag;
    --clients_[taken.Client].Waiting;
    // A client with nothing waiting is remembered only while its last turn is in this round.
    for (auto it = clients_.begin(); it != clients_.end();)
      it = it->second.Waiting == 0 && it->second.LastTag < round_ ? clients_.erase(it) : std::next(it);
    out = std::move(taken.Item);
    if (client) *client = std::move(taken.Client);
    return true;
  }
  T Pop() {
    T out{};
    PopIf([](const std::string&) { return true; }, out);
    return out;
  }

  // Among the first `window` items in turn, the last one of the client with the most items
  // waiting (on a tie, the client whose last item there comes later). Precondition: !Empty().
  const T& LastOfBusiest(std::size_t window) const {
    std::vector<const TItem*> order;
    order.reserve(items_.size());
    for (const TItem& i : items_) order.push_back(&i);
    std::sort(order.begin(), order.end(), [](const TItem* a, const TItem* b) { return Before(*a, *b); });
    order.resize(std::min(std::max<std::size_t>(window, 1), order.size()));
    const TItem* last = order.front();
    for (const TItem* i : order)
      if (Waiting(i->Client) >= Waiting(last->Client)) last = i;
    return last->Item;
  }

 private:
  struct TItem {
    std::string Client;
    std::uint64_t Tag;  // the round the item is taken in
    std::uint64_t Seq;  // arrival order within a round
    T Item;
  };
  struct TClient {
    std::uint64_t LastTag = 0;
    std::size_t Waiting = 0;
  };
  static bool Before(const TItem& a, const TItem& b) { return a.Tag != b.Tag ? a.Tag < b.Tag : a.Seq < b.Seq; }

  std::vector<TItem> items_;
  std::unordered_map<std::string, TClient> clients_;
  std::uint64_t round_ = 0;  // the round of the item taken last
  std::uint64_t next_ = 0;
};

}  // namespace astro
