/*
 * Runs the word, text, number, degree-minute and 12-hour clock helpers mostly over tables of
 * inputs with expected results, next to a few checks on memory and files. The number parsers
 * return a flag and reuse one output for the number or, on failure, for a 1-based error position
 * or a default, so the tests check flag and output together. Output variables usually start with a
 * value no case expects, which exposes a helper that leaves them unwritten. The clock test changes
 * a shared setting and must put it back; the file tests need a writable temporary folder and the
 * Linux /proc file system.
 */
#include "astro/text_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>

#include "astro/checked_math.h"
#include "astro/no_value.h"
#include "astro/settings.h"

namespace astro {
namespace {

const TCharSet kBlankComma = CharSetOf(" ,");

TEST(Words, CountExtractAndPositionAgreeOnDelimitedText) {
  const std::string text = "  a,b  c";
  struct Case {
    int n;
    std::string word;
    int position;
  };
  // Words and positions count from 1. In the text above, "a" is character 3, "b" 5 and "c" 8. An
  // index of 0, below 0 or past the last word gives an empty word and position 0, not an error.
  const Case cases[] = {{1, "a", 3}, {2, "b", 5}, {3, "c", 8}, {4, "", 0}, {0, "", 0}, {-1, "", 0}};
  EXPECT_EQ(WordCount(text, kBlankComma), 3);
  EXPECT_EQ(WordCountShort(text, kBlankComma), 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(ExtractWord(c.n, text, kBlankComma), c.word);
    EXPECT_EQ(ExtractWord2(c.n, text, kBlankComma), c.word);
    // The old content must be replaced even when there is no such word; for n = 4 the result is
    // length 0 and an empty string, not "stale".
    std::string word = "stale";
    EXPECT_EQ(ExtractWordShort(c.n, text, kBlankComma, word), c.word.size());
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(WordPosition(c.n, text, kBlankComma), c.position);
  }
}

TEST(Words, EdgeTextsHaveNoOrOneWord) {
  struct Case {
    std::string text;
    int count;
  };
  // A run of delimiters counts as one gap and delimiters at either end add no empty words, so " ,
  // ," has 0 words and ",abc," has 1.
  const Case cases[] = {{"", 0}, {" , ,", 0}, {"abc", 1}, {",abc,", 1}, {"a b", 2}};
  for (const auto& c : cases) EXPECT_EQ(WordCount(c.text, kBlankComma), c.count) << '"' << c.text << '"';
  // Only blanks delimit here, so the comma belongs to the word.
  EXPECT_EQ(ExtractWord(1, "x,y z", CharSetOf(" ")), "x,y");
}

TEST(Words, ShortVariantsSeeOnlyTheFirst255Characters) {
  // The cut comes before the split: the short variants find only "a" and never reach "cd", while
  // WordCount sees both "ab" and "cd". WordPosition has the same limit, so word 2 is reported as
  // absent.
  const std::string text = std::string(254, ' ') + "ab cd";  // "a" at 255, "b" cut off
  EXPECT_EQ(WordCount(text, kBlankComma), 2);
  EXPECT_EQ(WordCountShort(text, kBlankComma), 1);
  std::string word;
  EXPECT_EQ(ExtractWordShort(1, text, kBlankComma, word), 1);
  EXPECT_EQ(word, "a");
  EXPECT_EQ(WordPosition(1, text, kBlankComma), 255);
  EXPECT_EQ(WordPosition(2, text, kBlankComma), 0);
}

TEST(Texts, RemoveReplaceShortenDropAndBackslash) {
  EXPECT_EQ(RemoveChar("a b  c ", ' '), "abc");
  // No 'z' occurs in the text, so the drop from 301 to 255 characters comes from the length limit
  // alone.
  EXPECT_EQ(RemoveCharShort(std::string(300, 'x') + "y", 'z').size(), 255u);
  EXPECT_EQ(RemoveChars("1,2;3 4", CharSetOf(",; ")), "1234");
  EXPECT_EQ(RemoveCharsShort("a-b", CharSetOf("-")), "ab");

  EXPECT_EQ(ReplaceFirst(":", ".", "9:30:15"), "9.30:15");
  // Removing the first "xy" leaves the second in place; the replacement is not repeated.
  EXPECT_EQ(ReplaceFirst("xy", "", "axyxyb"), "axyb");
  EXPECT_EQ(ReplaceFirst("q", "r", "abc"), "abc");

  const std::string country = "Bosnia and Herzegovina";  // 22 characters
  ASSERT_EQ(country.size(), 22u);
  struct Shorten {
    int n;
    std::string expected;
  };
  // The two dots count towards n: for 18, 16 characters of the name are kept. A text that fits
  // exactly, as at 22, stays whole, and n = 2 leaves room for the dots only.
  const Shorten shortenCases[] = {{18, "Bosnia and Herze.."}, {22, country}, {30, country}, {2, ".."}};
  for (const auto& c : shortenCases) EXPECT_EQ(ShortenWithDots(country, c.n), c.expected) << c.n;
  EXPECT_EQ(ShortenWithDots(country, 18).size(), 18u);

  struct Drop {
    std::string text;
    int n;
    std::string expected;
  };
  // The result has at most n characters and at least one fewer than the text: "abcd" gives 3 for n
  // = 10 but 2 for n = 2. Empty text stays empty.
  const Drop dropCases[] = {{"abcd", 10, "abc"}, {"abcd", 2, "ab"}, {"a", 5, ""}, {"", 5, ""}};
  for (const auto& c : dropCases) EXPECT_EQ(DropLastChar(c.text, c.n), c.expected) << c.text;

  struct Backslash {
    std::string path;
    std::string expected;
  };
  const Backslash backslashCases[] = {{"C:", "C:"}, {"C:\\data", "C:\\data\\"}, {"C:\\data\\", "C:\\data\\"}, {"", ""}};
  for (const auto& c : backslashCases) EXPECT_EQ(AddBackslash(c.path), c.expected) << c.path;
}

TEST(Memory, SwapBytesExchangesBlocks) {
  char a[] = "abcd";
  char b[] = "wxyz";
  // Three of the four letters are exchanged, so the untouched 'd' and 'z' show that the count is
  // respected.
  SwapBytes(a, b, 3);
  EXPECT_STREQ(a, "wxyd");
  EXPECT_STREQ(b, "abcz");
  // Both arguments may be the same block, which must come out unchanged.
  SwapBytes(a, a, 4);
  EXPECT_STREQ(a, "wxyd");
}

TEST(Files, DeleteFileIfExistsDeletesAndIgnoresMissingFiles) {
  // The process id keeps test runs going on at the same time from deleting each other's file.
  const auto path = std::filesystem::temp_directory_path() / ("text_utils_test_" + std::to_string(getpid()));
  // The unnamed stream is closed at the end of this statement, so the file is written and closed
  // before it is deleted.
  std::ofstream(path) << "x";
  ASSERT_TRUE(std::filesystem::exists(path));
  DeleteFileIfExists(path.string());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_NO_THROW(DeleteFileIfExists(path.string()));
}

TEST(Files, ProgramSubdirIsBesideTheRunningProgram) {
  // The expected folder comes from the link to the running executable, so the test does not depend
  // on the working directory.
  const std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_EQ(ProgramSubdir(""), folder + "/");
  EXPECT_EQ(ProgramSubdir("data"), folder + "/data/");
}

TEST(Numbers, StrToIntCheckedReadsDecimalIntegersAndReportsTheBadPosition) {
  struct Case {
    std::string text;
    bool ok;
    int32_t value;  // the number, or the position of the first bad character
  };
  // Blanks are allowed before and after the number, not inside it. When the text ends too early
  // the position is one past its end, as 2 for "-". On overflow it is the digit that no longer
  // fits: the tenth in "2147483648".
  const Case cases[] = {
      {"12", true, 12},           {"12   ", true, 12},          {"  -7", true, -7},
      {"+8", true, 8},            {"2147483647", true, 2147483647},
      {"-2147483648", true, std::numeric_limits<int32_t>::min()},
      {"12abc", false, 3},        {"2147483648", false, 10},    {"", false, 1},
      {"-", false, 2},            {"1 2", false, 2},            {"0x1F", false, 2},
      {"1.0", false, 2},          {"   ", false, 1},
  };
  for (const auto& c : cases) {
    int32_t value = -999;
    EXPECT_EQ(StrToIntChecked(c.text, value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

TEST(Numbers, StrToDoubleCheckedAcceptsEitherSeparatorAndRejectsNonNumbers) {
  struct Case {
    std::string text;
    bool ok;
    double value;  // the number, or the position of the first bad character
  };
  // Underflow and overflow differ: "1e-400" is accepted as 0, while "1e400" is refused with
  // position 1. In "1,2,3" the first comma is the decimal separator, so the second one, at
  // position 4, is the error.
  const Case cases[] = {
      {"0,25", true, 0.25},  {"12.5  ", true, 12.5}, {" -3.75", true, -3.75}, {"1.5e3", true, 1500.0},
      {"2E-2", true, 0.02},  {".5", true, 0.5},      {"5.", true, 5.0},       {"1e-400", true, 0.0},
      {"abc", false, 1},     {"inf", false, 1},      {"nan", false, 1},       {"1,2,3", false, 4},
      {"1.5x", false, 4},    {"1e", false, 3},       {"", false, 1},          {"1e400", false, 1},
      {"4O.5", false, 2},    {"1 .5", false, 2},
  };
  for (const auto& c : cases) {
    double value = -999;
    EXPECT_EQ(StrToDoubleChecked(c.text, value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

TEST(Numbers, StrToFloatCheckedReadsInExtendedPrecision) {
  long double value = 0;
  ASSERT_TRUE(StrToFloatChecked("0,1", value));
  // The long double literal matters: where long double is wider than double, a value parsed as
  // double and then widened would not equal 0.1L.
  EXPECT_EQ(value, 0.1L);
  ASSERT_TRUE(StrToFloatChecked("1e400", value));  // beyond Double, within extended range
  EXPECT_GT(value, 1e300L);
  EXPECT_FALSE(StrToFloatChecked("x1", value));
  EXPECT_EQ(value, 1.0L);
}

TEST(Numbers, StrToFloatAnySepFallsBackToTheOtherSeparatorThenTheDefault) {
  struct Case {
    std::string text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"40.43", true, 40.43}, {"40,43", true, 40.43}, {"4O.43", false, -1.0},
      {"1,2,3", false, -1.0}, {"", false, -1.0},      {"7", true, 7.0},
  };
  for (const auto& c : cases) {
    double value = 123;
    EXPECT_EQ(StrToFloatAnySep(c.text, value, -1.0), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(Numbers, FloatToStrAutoChoosesDecimalsByMagnitude) {
  struct Case {
    double x;
    std::string expected;
  };
  // The magnitude without its sign picks the decimals: 10 for 0.00005, 6 for 0.0001 and 0.5, 5
  // from 1.0 up. Zero is a case of its own, with one decimal.
  const Case autoCases[] = {
      {0.0, "0.0"},           {0.00005, "0.0000500000"}, {-0.00005, "-0.0000500000"}, {0.5, "0.500000"},
      {1.0, "1.00000"},       {999.5, "999.50000"},      {1234.5, "1234.50000"},      {-12.25, "-12.25000"},
      {0.0001, "0.000100"},
  };
  for (const auto& c : autoCases) EXPECT_EQ(FloatToStrAuto(c.x), c.expected) << c.x;
  // The width is a minimum: 3.14 is padded to 8 characters, but -2.5 is not cut to 1. Only the
  // 255-character limit shortens a result, as for 1e300.
  EXPECT_EQ(FloatToStrFixed(3.14159, 8, 2), "    3.14");
  EXPECT_EQ(FloatToStrFixed(-2.5, 1, 1), "-2.5");
  EXPECT_EQ(FloatToStrFixed(1e300, 1, 5).size(), 255u);  // a short text
}

TEST(Numbers, ClampValueTreatsNaNAsBelowRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double x, expected;
  };
  // NaN compares false with both bounds, so a clamp that tested only for x below 0 or above 100
  // would let it through.
  const Case cases[] = {{-5, 0}, {0, 0}, {42.5, 42.5}, {100, 100}, {101, 100}, {nan, 0}};
  for (const auto& c : cases) EXPECT_EQ(ClampValue(0, 100, c.x), c.expected) << c.x;
}

TEST(Numbers, ScaleToIntRangeRoundsHalfToEvenAndGivesLoOnFault) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int32_t lo, hi;
    double vmin, vmax, x;
    int32_t expected;
  };
  // The result is lo + (hi - lo) * (x - vmin) / (vmax - vmin), rounded: for x = 4 in the first
  // group, 1 + 99 * 4 / 9 = 45. The faults are an empty value range, NaN and a result too large
  // for the integer type.
  const Case cases[] = {
      {1, 100, 0, 9, 0, 1},   {1, 100, 0, 9, 9, 100}, {1, 100, 0, 9, 4, 45},  // 1 + 44
      {0, 10, 0, 4, 1, 2},    {0, 10, 0, 4, 3, 8},                             // 2.5 -> 2, 7.5 -> 8
      {0, 10, 0, 1, 2, 20},                                                    // no clamping
      {5, 10, 3, 3, 3, 5},    {5, 10, 0, 1, nan, 5},  {5, 10, 0, 1, 1e300, 5}, // faults give lo
  };
  for (const auto& c : cases) EXPECT_EQ(ScaleToIntRange(c.lo, c.hi, c.vmin, c.vmax, c.x), c.expected) << c.x;
}

TEST(DegreesMinutes, DmsToDegIsExactOnExactInputs) {
  struct Case {
    double dms, deg;
  };
  // The digits after the point are MMSS: 14.3015 is 14 degrees 30 minutes 15 seconds, or 52215
  // seconds. Minutes of 75 and seconds of 60 are accepted and carried, the sign covers the whole
  // value, and NoValue passes through unchanged.
  const Case cases[] = {
      {14.3015, 52215.0 / 3600.0}, {-74.00, -74.0},  {0.29, 29.0 / 60.0},   {1.15, 1.25},
      {14.75, 15.25},              {-0.3, -0.5},     {10.0060, 36060.0 / 3600.0},
      {12.000049, 12.0},           {NoValue, NoValue},
  };
  for (const auto& c : cases) EXPECT_EQ(DmsToDeg(c.dms), c.deg) << c.dms;  // exact: integer digits
}

TEST(DegreesMinutes, DegToDmsIsExactOnExactInputs) {
  struct Case {
    double deg, dms;
  };
  // Degrees are first rounded to four decimals: 14.5041666 becomes 14.5042, which is 30.252
  // minutes, then 15.12 seconds, giving 14.3015.
  const Case cases[] = {
      {1.15, 1.09},          {14.5041666, 14.3015}, {10.0166, 10.0060}, {0.4833, 0.2860},
      {-74.0, -74.0},        {-0.5, -0.3},          {0.0, 0.0},         {15.25, 15.15},
      // 0.4833 deg is 28 min 59.88 s and 2/60 deg rounds to 0.0333 deg, 1 min 59.88 s: the
      // seconds round to 60 and do not carry into the minutes.
      {29.0 / 60.0, 0.2860}, {2.0 / 60.0, 0.0160},
  };
  for (const auto& c : cases) EXPECT_EQ(DegToDms(c.deg), c.dms) << c.deg;  // exact: integer digits
}

TEST(DegreesMinutes, RoundTripStaysWithinTheSecondsRounding) {
  // Four decimals of a degree are 0.18 s and the seconds round to the nearest: 0.7 s in all.
  const double tolerance = 0.7 / 3600.0;
  // Results with 60 in the seconds place do not break the round trip, because DmsToDeg reads them
  // as a full minute.
  for (double deg = -180.0; deg <= 180.0; deg += 0.0137) EXPECT_NEAR(DmsToDeg(DegToDms(deg)), deg, tolerance) << deg;
}

TEST(DegreesMinutes, NonFiniteAndHugeValuesFault) {
  // 1e20 is finite but too large for a 64-bit integer, so it must fault like NaN and infinity.
  const double cases[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e20};
  for (double x : cases) {
    EXPECT_THROW(DmsToDeg(x), TArithmeticFault) << x;
    EXPECT_THROW(DegToDms(x), TArithmeticFault) << x;
  }
}

TEST(Clock, HourTo12AndHourFrom12FollowTwelveForZeroHour) {
  // D.MMSS hours shifted by 12 in binary floating point: 1e-12 covers the representation error.
  const double tolerance = 1e-12;
  struct To12 {
    bool zeroAsTwelve;
    double hour;
    bool pm;
    double hour12;
  };
  // Hours are H.MMSS, so 0.5 is 50 minutes past midnight and becomes 12.5 am. With the setting
  // off, the hour after noon is written as 0: 12.30 becomes 0.30 pm.
  const To12 toCases[] = {
      {true, 0.5, false, 12.5},  {true, 0.0, false, 12.0}, {true, 11.59, false, 11.59}, {true, 12.30, true, 12.30},
      {true, 13.45, true, 1.45}, {true, 23.59, true, 11.59}, {false, 0.5, false, 0.5},   {false, 12.30, true, 0.30},
  };
  for (const auto& c : toCases) {
    SettingGuard guard(TwelveForZeroHour, c.zeroAsTwelve);
    // Starting from the opposite flag makes the check fail if HourTo12 does not set it.
    bool pm = !c.pm;
    double hour12 = -1;
    HourTo12(c.hour, pm, hour12);
    EXPECT_EQ(pm, c.pm) << c.hour;
    EXPECT_NEAR(hour12, c.hour12, tolerance) << c.hour;
  }
  struct From12 {
    bool zeroAsTwelve;
    bool pm;
    double hour12;
    double hour;
  };
  // With the setting on, 12 am maps to hour 0 and 12 pm stays 12. With it off, pm simply adds 12,
  // so 12.30 pm gives 24.30.
  const From12 fromCases[] = {
      {true, false, 12.30, 0.30}, {true, true, 12.30, 12.30}, {true, true, 9.30, 21.30},
      {true, false, 9.30, 9.30},  {false, false, 12.30, 12.30}, {false, true, 12.30, 24.30},
  };
  for (const auto& c : fromCases) {
    SettingGuard guard(TwelveForZeroHour, c.zeroAsTwelve);
    EXPECT_NEAR(HourFrom12(c.pm, c.hour12), c.hour, tolerance) << c.hour12 << (c.pm ? " pm" : " am");
  }
  EXPECT_TRUE(TwelveForZeroHour);  // restored
}

}  // namespace
}  // namespace astro
