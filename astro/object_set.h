#pragma once
// Bit sets of small members stored as bytes: member m is bit m mod 8 of byte m div 8.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace astro {

template <std::size_t Bytes>
struct TBitSet {
  static constexpr int kMembers = static_cast<int>(Bytes * 8);
  std::array<uint8_t, Bytes> bytes{};

  constexpr TBitSet() = default;
  constexpr TBitSet(std::initializer_list<int> members) {
    for (int m : members) Include(m);
  }
  // Members outside [0, kMembers) are never contained and are ignored by Include and Exclude.
  constexpr bool Contains(int m) const {
    return m >= 0 && m < kMembers && (bytes[static_cast<std::size_t>(m) / 8] >> (m % 8)) & 1;
  }
  constexpr void Include(int m) {
    if (m >= 0 && m < kMembers) bytes[static_cast<std::size_t>(m) / 8] |= static_cast<uint8_t>(1u << (m % 8));
  }
  constexpr void Exclude(int m) {
    if (m >= 0 && m < kMembers) bytes[static_cast<std::size_t>(m) / 8] &= static_cast<uint8_t>(~(1u << (m % 8)));
  }
  constexpr void IncludeRange(int first, int last) {
    for (int m = first; m <= last; ++m) Include(m);
  }
  constexpr bool Empty() const {
    for (uint8_t b : bytes)
      if (b) return false;
    return true;
  }
  constexpr void Clear() { bytes.fill(0); }
  constexpr bool operator==(const TBitSet&) const = default;
  constexpr TBitSet operator|(const TBitSet& o) const {
    TBitSet r;
    for (std::size_t i = 0; i < Bytes; ++i) r.bytes[i] = bytes[i] | o.bytes[i];
    return r;
  }
  constexpr TBitSet operator&(const TBitSet& o) const {
    TBitSet r;
    for (std::size_t i = 0; i < Bytes; ++i) r.bytes[i] = bytes[i] & o.bytes[i];
    return r;
  }
};

// A set of chart objects (members 0..207), by index or by code depending on where it is used.
using TObjectSet = TBitSet<26>;
// A set of members 0..255.
using TByteSet = TBitSet<32>;

}  // namespace astro
