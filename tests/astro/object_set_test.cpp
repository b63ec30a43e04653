/*
 * Checks that TObjectSet packs members 0 to 207 into 26 bytes and drops numbers outside that
 * range.
 */
#include "astro/object_set.h"

#include <gtest/gtest.h>

namespace astro {
namespace {

TEST(ObjectSet, StoresMemberAsBitOfItsByteAndIgnoresOutOfRange) {
  TObjectSet s{0, 9, 207, 208, -1};
  EXPECT_EQ(s.bytes[0], 0x01);
  EXPECT_EQ(s.bytes[1], 0x02);
  // 207 = 25 * 8 + 7, the last byte's top bit.
  EXPECT_EQ(s.bytes[25], 0x80);
  EXPECT_TRUE(s.Contains(207));
  EXPECT_FALSE(s.Contains(208));
  EXPECT_FALSE(s.Contains(-1));
  s.Exclude(9);
  EXPECT_FALSE(s.Contains(9));
  EXPECT_EQ(sizeof(TObjectSet), 26u);
  EXPECT_EQ(sizeof(TByteSet), 32u);
}

}  // namespace
}  // namespace astro
