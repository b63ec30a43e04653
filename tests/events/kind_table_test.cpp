// The kind table row by row: what each kind's entry declares reaches the generic code, so that an
// optional member left out or misspelled (which quietly takes the default) fails here.

#include "events/kind_entry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace events {
namespace {

// What a row holds, one bit each.
constexpr unsigned kArm = 1;              // has an evaluator arm
constexpr unsigned kWeighs = 2;           // occurrences add their Strength to the total
constexpr unsigned kSeries = 4;           // the arm is given the data series
constexpr unsigned kSinglePair = 8;       // has a single-pair rule
constexpr unsigned kNoSingleEvents = 16;  // forms no single events
constexpr unsigned kPreFilter = 32;       // has a pre-filter rule
constexpr unsigned kObjects = 64;         // names the objects it needs

struct TRow {
  int Kind;
  unsigned Traits;
};

// The common rows: an arm, a pre-filter rule and the objects, weighed by strength or counted 1.0.
constexpr unsigned kWeighed = kArm | kWeighs | kPreFilter | kObjects;
constexpr unsigned kCounted = kArm | kPreFilter | kObjects;

constexpr std::array<TRow, LastEventKind + 1> kRows = {{
    {0, kCounted},
    {1, kCounted},
    {2, kWeighed | kSinglePair},
    {3, kWeighed | kSinglePair},
    {4, kCounted},
    {5, kCounted},
    {6, kCounted},
    {7, kCounted},
    {8, kWeighed | kSinglePair},
    {9, kCounted},
    {10, kWeighed},
    {11, kCounted},
    {12, kCounted},
    {13, kWeighed},
    {14, kArm},
    {15, kCounted},
    {16, kWeighed | kSinglePair},
    {17, kCounted},
    {18, kCounted},
    {19, kCounted},
    {20, kCounted},
    {21, kCounted},
    {22, kPreFilter | kObjects},
    {23, kArm | kObjects},
    {24, kCounted},
    {25, kCounted},
    {26, kWeighed | kSinglePair},
    {27, kCounted},
    {28, kNoSingleEvents},
    {29, 0},  // decided by the dispatcher
    {30, kWeighed | kSeries},
    {31, kWeighed},
    {32, kArm | kWeighs},
    {33, kArm | kWeighs},
    {34, kArm | kWeighs | kSeries},
    {35, kArm | kWeighs | kSeries},
    {36, kWeighs | kSeries},
    {37, kArm | kWeighs | kSeries},
    {38, kWeighs | kSeries},
    {39, kArm | kWeighs},
    {40, kArm | kWeighs | kSeries | kSinglePair},
    {41, kArm | kWeighs | kSeries | kObjects},
    {42, kArm | kWeighs | kSeries | kObjects},
}};

unsigned TraitsOf(const TKindEntry& e) {
  return (e.Arm != nullptr ? kArm : 0u) | (e.WeighsByStrength ? kWeighs : 0u) | (e.ConsultsDataSeries ? kSeries : 0u) |
         (e.IsSinglePair != nullptr ? kSinglePair : 0u) | (e.Expand == nullptr ? kNoSingleEvents : 0u) |
         (e.PreFilter != nullptr ? kPreFilter : 0u) | (e.AddObjects != nullptr ? kObjects : 0u);
}

std::string Names(unsigned traits) {
  static constexpr std::array<const char*, 7> kNames = {
      "arm", "weighs by strength", "data series", "single pair", "no single events", "pre-filter", "adds objects"};
  std::string s;
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if ((traits & (1u << i)) != 0) s += std::string(s.empty() ? "" : ", ") + kNames[i];
  return s.empty() ? "none" : s;
}

TEST(KindTable, EveryKindHasTheMembersItsEntryDeclares) {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const TRow& row = kRows[i];
    ASSERT_EQ(row.Kind, static_cast<int>(i));
    EXPECT_EQ(Names(TraitsOf(KindEntry(static_cast<TEventKind>(row.Kind)))), Names(row.Traits)) << "kind " << row.Kind;
  }
}

TEST(KindTable, KindsAbove42HaveTheEmptyRow) {
  for (const TEventKind kind : {TEventKind{43}, TEventKind{100}, TEventKind{255}}) {
    EXPECT_EQ(&KindEntry(kind), &KindTable[LastEventKind + 1]) << int(kind);
    EXPECT_EQ(Names(TraitsOf(KindEntry(kind))), "no single events") << int(kind);
  }
}

}  // namespace
}  // namespace events
