/*
 * Checks that ParseValueSpec turns a semicolon-separated text into a kind, a value and two
 * parameters, and that SameValueSpec compares two parsed specs only by the fields their kind uses.
 */
#include "events/series_values.h"

#include <gtest/gtest.h>

#include <string>

namespace events {
namespace {

TEST(ParseValueSpec, ReadsFieldsSeparatedBySemicolons) {
  struct Case {
    std::string text;
    int kind;
    double value;
    int p1, p2;
  };
  // Kind keeps only its low byte: 300 becomes 300 - 256 = 44, and -1 becomes 255. A field that
  // does not parse leaves its default, and a comma works as the decimal mark.
  const Case cases[] = {
      {"", 0, 1.0, 1, 2},
      {"2;3.5;7;9", 2, 3.5, 7, 9},
      {"2;;7", 2, 7.0, 1, 2},  // the empty field is skipped
      {"1;2,5", 1, 2.5, 1, 2},
      {"300;x;y;z", 44, 1.0, 1, 2},
      {"k;4", 0, 4.0, 1, 2},
      {"-1;-0.5;-3;-4", 255, -0.5, -3, -4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TValueSpec spec = ParseValueSpec(c.text);
    EXPECT_EQ(spec.Kind, c.kind);
    EXPECT_EQ(spec.Value, c.value);
    EXPECT_EQ(spec.P1, c.p1);
    EXPECT_EQ(spec.P2, c.p2);
  }
}

TEST(SameValueSpec, ComparesWhatTheKindUses) {
  struct Case {
    std::string a, b;
    bool same;
  };
  // Kind 0 ignores P1 and P2, and kind 2 ignores the value. Kind 3 differs even from an identical
  // spec, so this equality is not reflexive.
  const Case cases[] = {
      {"0;1.5;1;1", "0;1.5;8;9", true},
      {"1;1.5", "1;2.5", false},
      {"2;3;7;9", "2;4;7;9", true},
      {"2;3;7;9", "2;3;7;8", false},
      {"0;1", "1;1", false},
      {"3;1;1;1", "3;1;1;1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(SameValueSpec(ParseValueSpec(c.a), ParseValueSpec(c.b)), c.same);
  }
  EXPECT_FALSE(ValueSpecKindNot3(ParseValueSpec("3")));
  EXPECT_TRUE(ValueSpecKindNot3(ParseValueSpec("4")));
}

}  // namespace
}  // namespace events
