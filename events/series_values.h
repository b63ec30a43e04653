#pragma once
// Value specifications of the data-series event kinds, written as up to four fields separated
// by ";" (kind; value; P1; P2).

#include <cstdint>
#include <string_view>

namespace events {

struct TValueSpec {
  uint8_t Kind = 0;
  double Value = 1.0;
  int32_t P1 = 1;
  int32_t P2 = 2;
  bool operator==(const TValueSpec&) const = default;  // every field, as stored
};

// The value spec of a text (its first 255 characters); a run of ";" counts as one separator and
// missing or malformed fields keep the defaults Kind 0, Value 1.0, P1 1, P2 2.
TValueSpec ParseValueSpec(std::string_view text);

// Kinds 0 and 1: equal Value; kind 2: equal P1 and P2; different kinds or any other kind: false.
bool SameValueSpec(const TValueSpec& a, const TValueSpec& b);

bool ValueSpecKindNot3(const TValueSpec& spec);

}  // namespace events
