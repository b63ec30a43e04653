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
    uint8_t any = 0;  // no early exit: the loop folds into a few wide operations
    for (uint8_t b : bytes) any |= b;
    return any == 0;
  }
  // The members first..last that the set contains, member first + k as bit k; 0 <= first <= last,
  // last - first < 57.
  constexpr uint64_t Window(int first, int last) const {
    const int lo = first / 8;
    const int hi = last / 8 < static_cast<int>(Bytes) ? last / 8 : static_cast<int>(Bytes) - 1;
    uint64_t w = 0;
    for (int b = hi; b >= lo; --b) w = (w << 8) | bytes[static_cast<std::size_t>(b)];
    w >>= first % 8;
    return w & ((uint64_t{1} << (last - first + 1)) - 1);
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
