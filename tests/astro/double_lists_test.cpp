/*
 * Checks two growable lists, one of plain doubles and one of doubles with an integer tag. The
 * first must keep its order through inserts and deletes and refuse bad indexes. For the second,
 * ListOf tags the values with their original positions and Tags reads them back after a sort,
 * which shows where equal values went.
 */
#include "astro/double_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

namespace astro {
namespace {

TEST(DoubleList, InsertAddDeleteKeepOrder) {
  TDoubleList list;
  list.Add(1.5);
  list.Add(2.5);
  list.Delete(0);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0), 2.5);

  list.Insert(0, 0.5);            // before the first
  // Count() is a valid place to insert, though not to read or delete; one further throws.
  list.Insert(list.Count(), 9.0);  // appends
  list.Insert(1, 1.0);
  const std::vector<double> expected = {0.5, 1.0, 2.5, 9.0};
  ASSERT_EQ(list.Count(), 4);
  for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Get(i), expected[i]) << i;

  // The copy owns its values, so clearing the original must leave its four in place.
  TDoubleList copy = list;
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(copy.Count(), 4);
}

TEST(DoubleList, IndexesOutsideTheListThrow) {
  TDoubleList list;
  list.Add(1.0);
  EXPECT_THROW(list.Get(-1), std::out_of_range);
  EXPECT_THROW(list.Get(1), std::out_of_range);
  EXPECT_THROW(list.Insert(2, 0.0), std::out_of_range);
  EXPECT_THROW(list.Insert(-1, 0.0), std::out_of_range);
  EXPECT_THROW(list.Delete(1), std::out_of_range);
  // The refused calls must not have changed the list.
  EXPECT_EQ(list.Count(), 1);
}

std::vector<int32_t> Tags(const TDoubleAndIntList& list) {
  std::vector<int32_t> tags;
  for (int i = 0; i < list.Count(); ++i) tags.push_back(list.Items(i).Tag);
  return tags;
}

TDoubleAndIntList ListOf(const std::vector<double>& values) {
  TDoubleAndIntList list;
  for (std::size_t i = 0; i < values.size(); ++i) list.Add(static_cast<int32_t>(i + 1), values[i]);
  return list;
}

TEST(DoubleAndIntList, SortIsStableInBothDirectionsAndIgnoresOtherDirections) {
  struct Case {
    std::vector<double> values;  // tagged 1, 2, 3, ...
    uint8_t direction;
    std::vector<int32_t> tags;
  };
  // Direction 255 sorts ascending, 1 descending, and 0 and 2 leave the order alone. Equal values
  // keep their order both ways: the two 5.0 carry tags 1 and 3, and 1 comes first in {4, 2, 1, 3}
  // as in {1, 3, 2, 4}. A descending sort made by reversing the ascending one would swap them.
  const Case cases[] = {
      {{5.0, 3.0, 5.0, 1.0}, 255, {4, 2, 1, 3}},
      {{5.0, 3.0, 5.0, 1.0}, 1, {1, 3, 2, 4}},
      {{5.0, 3.0, 5.0, 1.0}, 0, {1, 2, 3, 4}},
      {{5.0, 3.0, 5.0, 1.0}, 2, {1, 2, 3, 4}},
      {{2, 1, 2, 1, 2, 1}, 255, {2, 4, 6, 1, 3, 5}},
      {{2, 1, 2, 1, 2, 1}, 1, {1, 3, 5, 2, 4, 6}},
      {{9, 8, 7, 6, 5, 4, 3, 2}, 255, {8, 7, 6, 5, 4, 3, 2, 1}},  // needs every pass
      {{}, 255, {}},
      {{4.0}, 1, {1}},
  };
  for (const auto& c : cases) {
    TDoubleAndIntList list = ListOf(c.values);
    list.Sort(c.direction);
    // The unary plus widens the uint8_t to int; without it the stream would print a character.
    EXPECT_EQ(Tags(list), c.tags) << "direction " << +c.direction << ", " << c.values.size() << " items";
  }
}

TEST(DoubleAndIntList, AscendingSortWithANaNKeepsEveryItem) {
  TDoubleAndIntList list = ListOf({1.0, std::numeric_limits<double>::quiet_NaN(), 0.5, 2.0});
  list.Sort(255);
  std::vector<int32_t> tags = Tags(list);
  // A NaN compares false with every number, so no final order is promised. Sorting the tags leaves
  // the check that no item was lost or doubled.
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(tags, (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST(DoubleAndIntList, ItemsAreCheckedAndWritable) {
  TDoubleAndIntList list;
  list.Add(7, 0.25);
  // Items gives access to the stored element itself, so the assignment must show in the next read
  // and leave the tag untouched.
  list.Items(0).Value = 0.75;
  EXPECT_EQ(list.Items(0).Value, 0.75);
  EXPECT_EQ(list.Items(0).Tag, 7);
  EXPECT_THROW(list.Items(1), std::out_of_range);
  EXPECT_THROW(list.Items(-1), std::out_of_range);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace astro
