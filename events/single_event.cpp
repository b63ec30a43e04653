/*
 * Builds a blank single event for a kind known only at run time, through a compile-time table with
 * one maker per kind; kinds beyond the table get TSingleKindNone.
 */
#include "events/single_event.h"

namespace events {

namespace {

template <int... K>
constexpr auto MakeFactories(std::integer_sequence<int, K...>) {
  return std::array<TSingleKindFields (*)(), sizeof...(K)>{
      +[]() -> TSingleKindFields { return TSingleKind<K>{}; }...};
}

constexpr auto kFactories = MakeFactories(std::make_integer_sequence<int, LastEventKind + 1>{});

}  // namespace

TSingleEvent TSingleEvent::OfKind(TEventKind kind) {
  TSingleEvent event;
  event.Kind = kind;
  event.Fields = kind <= LastEventKind ? kFactories[kind]() : TSingleKindFields{TSingleKindNone{}};
  return event;
}

}  // namespace events
