/*
 * Tests two INI readers, one for sections, strings, integers and booleans, the other for integer
 * lists, object sets and decimal numbers. Two sample texts hold the edge cases, and tables pair
 * each key with the value it must give. The first text goes through one shared checker three
 * times: from memory, from an LF file and from a CR LF file, so the source cannot change a result.
 * A change to a sample line therefore has to be matched in the tables that read it. Tests that
 * touch the disk use a fixture that owns a temporary directory.
 */
#include "astro/ini_file.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

#include "astro/ini_values.h"

namespace astro {
namespace {

// LF line ends; the CR LF copy is made from it.
const std::string kText =
    "orphan=before any section\n"
    "[Options]\n"
    "Alpha =1\n"
    "Beta=2\n"
    "beta=3\n"
    "Name= two words  \n"
    ";Gamma=4\n"
    "\n"
    "no equals sign\n"
    "Expr=a=b\n"
    "Empty=\n"
    "[Numbers]\n"
    "Hex=0x1F\n"
    "HexUpper=0X1f\n"
    "HexMax=0x7FFFFFFF\n"
    "HexTooBig=0x80000000\n"
    "HexEmpty=0x\n"
    "HexBad=0xG1\n"
    "Dec=-12\n"
    "LeadingBlank= 12\n"
    "TrailingBlank=12 \n"
    "Mixed=12abc\n"
    "Big=2147483648\n"
    "Blank=\n"
    "Yes=1\n"
    "No=0\n"
    "Two=2\n"
    "Word=yes\n"
    "[ Spaced ]\n"
    "k=v\n"
    "[options]\n"
    "Late=9\n"
    "Beta=late\n"
    "[Last]\n"
    "NoNewline=end";

// Expects LF-only input: a CR is put before every LF, so text that already has CR LF would end up
// with two CRs.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Each test gets its directory before it runs and loses it with all its contents afterwards, so no
// file carries over from one test to the next.
class IniFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time from deleting each other's
    // files.
    dir = std::filesystem::temp_directory_path() / ("ini_file_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path Write(const std::string& name, const std::string& text) const {
    const auto path = dir / name;
    // Binary mode keeps line ends exactly as given, which the LF and CR LF comparison relies on.
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::filesystem::path dir;
};

// Checks the reader against kText, whichever way it was read.
void ExpectReadsTheSampleText(const TBigIniFile& ini) {
  // Sections come in order of first appearance. The later "[options]" differs only in case, so it
  // adds no entry of its own.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Options", "Numbers", " Spaced ", "Last"}));

  struct StringCase {
    const char* section;
    const char* key;
    std::string expected;
  };
  const StringCase strings[] = {
      {"Options", "Alpha", "default"},   // a blank before "=" belongs to the key
      {"Options", "Alpha ", "1"},
      {"Options", "Beta", "2"},          // first matching line wins, without regard to case
      {"OPTIONS", "BETA", "2"},
      {"Options", "Name", " two words  "},  // the value is unchanged
      {"Options", ";Gamma", "default"},  // comment line
      {"Options", "Gamma", "default"},
      {"Options", "no equals sign", "default"},
      {"Options", "Expr", "a=b"},        // split at the first "="
      {"Options", "Empty", ""},
      {"Options", "Late", "9"},          // a repeated section continues the first
      {"Options", "orphan", "default"},  // lines before the first section belong to none
      {"", "orphan", "default"},
      {"Spaced", "k", "default"},        // section names are not trimmed
      {" spaced ", "k", "v"},
      {"Last", "NoNewline", "end"},
      {"Missing", "Beta", "default"},
  };
  // No sample value is the word "default", so a key that is present but empty, giving "", can be
  // told from one that is not found.
  for (const auto& c : strings)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;

  struct IntCase {
    const char* key;
    int32_t expected;
  };
  // The default -1 marks rejected text. 0x7FFFFFFF is the largest 32-bit signed value; 0x80000000
  // and 2147483648 are one more and must give the default instead of wrapping to a negative
  // number.
  const IntCase integers[] = {
      {"Hex", 31},           {"HexUpper", 31},     {"HexMax", 2147483647}, {"HexTooBig", -1},
      {"HexEmpty", -1},      {"HexBad", -1},       {"Dec", -12},           {"LeadingBlank", 12},
      {"TrailingBlank", -1}, {"Mixed", -1},        {"Big", -1},            {"Blank", -1},
      {"Missing", -1},
  };
  for (const auto& c : integers) EXPECT_EQ(ini.ReadInteger("Numbers", c.key, -1), c.expected) << c.key;

  struct BoolCase {
    const char* key;
    bool def;
    bool expected;
  };
  // "Word" is read with both defaults: only a reader that falls back to the default can give true
  // once and false once.
  const BoolCase bools[] = {{"Yes", false, true}, {"No", true, false}, {"Two", false, true},
                            {"Word", true, true}, {"Word", false, false}, {"Missing", true, true}};
  for (const auto& c : bools) EXPECT_EQ(ini.ReadBool("Numbers", c.key, c.def), c.expected) << c.key;
}

TEST_F(IniFixture, ReadsTextFromMemory) { ExpectReadsTheSampleText(TBigIniFile(TIniText{kText})); }

// A CR left on the line would show up in the values, for instance "2\r" for Beta.
TEST_F(IniFixture, ReadsLfAndCrLfFilesAlike) {
  ExpectReadsTheSampleText(TBigIniFile(Write("lf.ini", kText)));
  ExpectReadsTheSampleText(TBigIniFile(Write("crlf.ini", WithCrLf(kText))));
}

TEST_F(IniFixture, MissingFileGivesNoSectionsAndDefaults) {
  const TBigIniFile ini(dir / "absent.ini");
  EXPECT_TRUE(ini.ReadSections().empty());
  EXPECT_EQ(ini.ReadString("Options", "Beta", "d"), "d");
  EXPECT_EQ(ini.ReadInteger("Options", "Beta", 5), 5);
  EXPECT_TRUE(ini.ReadBool("Options", "Beta", true));
  EXPECT_TRUE(TBigIniFile(TIniText{""}).ReadSections().empty());
}

// The path exists but is a directory. Unlike an absent file, which reads as empty, this must raise
// an error.
TEST_F(IniFixture, UnreadablePathThrows) { EXPECT_THROW(TBigIniFile ini(dir), TIniFileError); }

// The lambda writes the numbers 1 to 75, each followed by a blank. The literal after \x01 is split
// because a hex escape takes in every hex digit that follows, so an adjoining 9 would become part
// of it.
const std::string kValues =
    "[Event]\n"
    "List=5, 7,x\n"
    "Many=" + [] {
      std::string s;
      for (int i = 1; i <= 75; ++i) s += std::to_string(i) + " ";
      return s;
    }() + "\n"
    "Gaps=1,,2\n"
    "Controls=4\t8\x01" "9\n"
    "Objects=0,1,300,208,-1\n"
    "Words=5 abc 6\n"
    "Empty=\n"
    "Comma=,\n"
    "Float=0,25\n"
    "FloatPoint= -1.5e2  \n"
    "FloatBad=abc\n"
    "FloatTwoCommas=1,2,3\n";

TEST(SpecIniFile, ReadIntArrayFillsFromWordsAndDefaults) {
  const TSpecIniFile ini(TIniText{kValues});
  struct Case {
    const char* key;
    std::vector<int32_t> head;  // the first elements; the rest keep the defaults
  };
  const Case cases[] = {
      {"List", {5, 7, -3}},      // "x" gives its element's default
      {"Gaps", {1, 2, -3}},      // empty words do not count
      {"Controls", {4, 8, 9}},   // control characters separate words
      {"Empty", {-1, -2, -3}},
      {"Missing", {-1, -2, -3}},
  };
  for (const auto& c : cases) {
    // The defaults become -1 to -70, different for each element, so a default taken from the wrong
    // index is noticed. The 99 in dest reveals an element that was never written.
    std::array<int32_t, 70> defaults{};
    std::iota(defaults.begin(), defaults.end(), 1);
    for (auto& d : defaults) d = -d;
    std::array<int32_t, 70> dest{};
    dest.fill(99);
    ini.ReadIntArray("Event", c.key, defaults, dest);
    for (std::size_t i = 0; i < dest.size(); ++i)
      EXPECT_EQ(dest[i], i < c.head.size() ? c.head[i] : defaults[i]) << c.key << " element " << i;
  }

  // Element i must hold i + 1, up to 70 in the last one; the words 71 to 75 are dropped.
  std::array<int32_t, 70> zeros{};
  std::array<int32_t, 70> dest{};
  ini.ReadIntArray("Event", "Many", zeros, dest);  // 75 numbers fill the 70 elements
  for (std::size_t i = 0; i < dest.size(); ++i) EXPECT_EQ(dest[i], static_cast<int32_t>(i + 1));

  // The third word "x" is no number and the fourth is absent; neither index has a default here, so
  // both become 0.
  std::array<int32_t, 2> fewDefaults{10, 20};
  std::array<int32_t, 4> wider{};
  ini.ReadIntArray("Event", "List", fewDefaults, wider);  // elements without a default get 0
  EXPECT_EQ(wider, (std::array<int32_t, 4>{5, 7, 0, 0}));
}

TEST(SpecIniFile, ReadObjectSetKeepsMembersInRange) {
  const TSpecIniFile ini(TIniText{kValues});
  const TObjectSet def{3};
  struct Case {
    const char* key;
    TObjectSet expected;
  };
  // From "0,1,300,208,-1" only 0 and 1 remain. An empty value gives the default {3}, but a lone
  // comma is a value without words and gives the empty set.
  const Case cases[] = {
      {"Objects", {0, 1}}, {"Words", {5, 6}}, {"Gaps", {1, 2}}, {"Empty", {3}},
      {"Missing", {3}},    {"Comma", {}},     {"Controls", {4, 8, 9}},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.ReadObjectSet("Event", c.key, def), c.expected) << c.key;
}

TEST(SpecIniFile, ReadFloatAcceptsEitherSeparatorAndStoresTheResult) {
  const TSpecIniFile ini(TIniText{kValues});
  struct Case {
    const char* key;
    double expected;
  };
  const Case cases[] = {{"Float", 0.25},         {"FloatPoint", -150.0}, {"FloatBad", 7.5},
                        {"FloatTwoCommas", 7.5}, {"Empty", 7.5},        {"Missing", 7.5}};
  for (const auto& c : cases) {
    // Starts at 0, which no case expects, so the second check proves that the result is stored
    // even when it is the default.
    double value = 0;
    EXPECT_EQ(ini.ReadFloat("Event", c.key, 7.5, value), c.expected) << c.key;
    EXPECT_EQ(value, c.expected) << c.key;
  }
}

TEST_F(IniFixture, SpecIniFileReadsFromAFile) {
  const TSpecIniFile ini(Write("values.ini", WithCrLf(kValues)));
  double value = 0;
  EXPECT_EQ(ini.ReadFloat("Event", "Float", 0, value), 0.25);
  EXPECT_EQ(ini.ReadObjectSet("Event", "Objects", {}), (TObjectSet{0, 1}));
  EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"Event"});
}

}  // namespace
}  // namespace astro
