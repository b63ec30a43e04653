#include "atlas/multi_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "atlas/atlas_error.h"
#include "atlas/text_file.h"
#include "tests/support/temp_dir.h"

namespace {

using atlas::TMultiFile;
using atlas::TTextFile;

// The bytes of a multi-part file of the given plain lines, each scrambled and ended by eol.
std::string Scrambled(const std::vector<std::string>& plain, const std::string& eol = "\n") {
  std::string bytes;
  // Unscrambling twice gives the line back, so the same function serves to scramble. The line end
  // is added afterwards and stays plain.
  for (const std::string& line : plain) bytes += TMultiFile::UnscrambleLine(line) + eol;
  return bytes;
}

std::shared_ptr<const TTextFile> InMemory(const std::vector<std::string>& plain) {
  return std::make_shared<const TTextFile>(TTextFile::FromBytes("test.nd", Scrambled(plain)));
}

std::vector<std::string> ReadPart(TMultiFile& file, const std::string& name) {
  std::vector<std::string> lines;
  // OpenPart sets the position, and the end is tested before the first read; otherwise an empty
  // part would yield a line.
  file.OpenPart(name);
  while (!file.EndOfPart()) lines.push_back(file.ReadLine());
  return lines;
}

// Sixteen lines: an index of parts, its end line, then numbered lines "line N" (N = file line).
std::vector<std::string> SampleFile() {
  std::vector<std::string> plain = {"P@10@12", "EMPTY@12@12", "AB@6@7", "ABC@7@9", "A[$B@1@3", "[$END"};
  for (int n = 7; n <= 16; ++n) plain.push_back("line " + std::to_string(n));
  return plain;
}

TEST(AtlasMultiFile, PartsGiveTheirFileLines) {
  TMultiFile file(InMemory(SampleFile()));
  const struct {
    const char* name;
    std::vector<std::string> lines;
  } cases[] = {
      {"P", {"line 11", "line 12"}},          // First 10, End 12: file lines 11 and 12
      {"EMPTY", {}},                          // First 12, End 12: nothing
      {"AB", {"line 7"}},                     // not the entry of ABC
      {"ABC", {"line 8", "line 9"}},
      {"A", {}},                              // no entry: an empty part, not the first entry's
      {"A[$B", {}},                           // its index line was left out
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadPart(file, c.name), c.lines) << c.name;
}

TEST(AtlasMultiFile, EmptyPartEndsRightAfterOpening) {
  TMultiFile file(InMemory(SampleFile()));
  file.OpenPart("EMPTY");
  EXPECT_TRUE(file.EndOfPart());
  file.OpenPart("P");
  EXPECT_FALSE(file.EndOfPart());
  // CurrentLine counts the lines before the next one to be read; with 10 against an end of 12, two
  // lines are left.
  EXPECT_EQ(file.CurrentLine(), 10);
  EXPECT_EQ(file.EndLine(), 12);
}

TEST(AtlasMultiFile, PartsReadInAnyOrderAndAgain) {
  TMultiFile file(InMemory(SampleFile()));
  const auto first = ReadPart(file, "ABC");
  // Another part is read in between, so ABC must be found from its entry again and not from where
  // the last read stopped.
  EXPECT_EQ(ReadPart(file, "P"), (std::vector<std::string>{"line 11", "line 12"}));
  EXPECT_EQ(ReadPart(file, "ABC"), first);
  EXPECT_EQ(ReadPart(file, "ABC"), first);
}

TEST(AtlasMultiFile, IndexLeavesOutLinesWithALaterMarkAndStopsAtTheEndLine) {
  TMultiFile file(InMemory(SampleFile()));
  // Five entries precede the end line, and "A[$B" is not counted. Entries are kept scrambled, so
  // the next check has to unscramble the one it gets.
  ASSERT_EQ(file.IndexCount(), 4u);
  EXPECT_EQ(TMultiFile::UnscrambleLine(file.IndexEntry(3)), "ABC@7@9");
  // No part has been opened yet, which the position shows as -1.
  EXPECT_EQ(file.CurrentLine(), -1);
  // Without an end line the whole file is index.
  TMultiFile noEnd(InMemory({"A@0@1", "B@1@2"}));
  EXPECT_EQ(noEnd.IndexCount(), 2u);
}

TEST(AtlasMultiFile, BadLineNumbersInAnEntryAreAnError) {
  TMultiFile file(InMemory({"X@1@two", "Y@one@2", "Z@5@6", "[$", "a", "b"}));
  EXPECT_THROW(file.OpenPart("X"), atlas::TAtlasError);
  EXPECT_THROW(file.OpenPart("Y"), atlas::TAtlasError);
  EXPECT_EQ(ReadPart(file, "Z"), (std::vector<std::string>{"b"}));
}

TEST(AtlasMultiFile, PartRunningPastTheEndOfTheFileEndsWithTheFile) {
  // End far beyond the file (up to the largest Integer) must not hand out billions of lines.
  TMultiFile file(InMemory({"BIG@4@2147483647", "NEG@-2147483648@2147483647", "[$", "a", "b"}));
  EXPECT_EQ(ReadPart(file, "BIG"), (std::vector<std::string>{"b"}));
  // A negative First counts as the start of the file. End minus First does not fit in 32 bits
  // here, so a length worked out that way would overflow.
  EXPECT_EQ(ReadPart(file, "NEG").size(), 5u);  // the whole file from its first line
  EXPECT_EQ(file.ReadLine(), "");               // past the end: empty lines
}

TEST(AtlasMultiFile, CrLfAndLfFilesGiveTheSameLines) {
  testkit::TTempDir dir;
  const std::vector<std::string> plain = SampleFile();
  const std::string lf = dir.Write("lf.nd", Scrambled(plain, "\n"));
  const std::string crlf = dir.Write("crlf.nd", Scrambled(plain, "\r\n"));
  const std::string noFinalEol = dir.Write("last.nd", Scrambled(plain, "\r\n").substr(0, Scrambled(plain, "\r\n").size() - 2));
  for (const char* name : {"P", "AB", "ABC"}) {
    TMultiFile a(lf), b(crlf), c(noFinalEol);
    const auto lines = ReadPart(a, name);
    EXPECT_EQ(ReadPart(b, name), lines) << name;
    EXPECT_EQ(ReadPart(c, name), lines) << name;
  }
}

TEST(AtlasMultiFile, TextLinesEndAtLfWithOrWithoutCr) {
  // LF ends a line rather than separating two: "\n" is one empty line, not two, and no bytes give
  // no lines. Text after the last LF still counts as a line.
  const struct {
    const char* bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\r\r\n", {"a\rb\r"}},  // one CR before the LF goes, others stay
      {"a\n\nb\n", {"a", "", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(TTextFile::FromBytes("x", c.bytes).Lines, c.lines) << c.bytes;
}

TEST(AtlasMultiFile, LongLinesAreReadWhole) {
  const std::string longLine(100000, 'x');
  TMultiFile file(InMemory({"L@2@4", "[$", longLine, longLine + "y"}));
  const auto lines = ReadPart(file, "L");
  ASSERT_EQ(lines.size(), 2u);
  // A plain comparison in EXPECT_TRUE keeps a failure from printing 100,000 characters, as
  // EXPECT_EQ would.
  EXPECT_TRUE(lines[0] == longLine);
  EXPECT_TRUE(lines[1] == longLine + "y");
}

TEST(AtlasMultiFile, MissingFileIsAnError) {
  testkit::TTempDir dir;
  EXPECT_THROW(TMultiFile(dir.Write("x", "") + ".missing"), atlas::TAtlasError);
}

TEST(AtlasMultiFile, ReadersOfOneFileShareItsContents) {
  testkit::TTempDir dir;
  const std::string name = dir.Write("shared.nd", Scrambled(SampleFile()));
  const auto a = atlas::SharedTextFile(name);
  const auto b = atlas::SharedTextFile(name);
  EXPECT_EQ(a.get(), b.get());
  TMultiFile one(name), two(name);
  EXPECT_EQ(ReadPart(one, "P"), ReadPart(two, "P"));
}

// The index is parsed once per contents and shared; contents of the same name made later, or a
// file rewritten on disk, get their own, and readers made before keep theirs.
TEST(AtlasMultiFile, ReadersOfOtherContentsOfTheSameNameKeepTheirOwnIndex) {
  std::vector<std::string> other = {"P@2@3", "[$END", "other 3"};
  TMultiFile first(InMemory(SampleFile()));
  TMultiFile second(InMemory(other));
  TMultiFile third(InMemory(SampleFile()));
  EXPECT_EQ(first.IndexCount(), 4u);
  EXPECT_EQ(second.IndexCount(), 1u);
  EXPECT_EQ(ReadPart(first, "P"), (std::vector<std::string>{"line 11", "line 12"}));
  EXPECT_EQ(ReadPart(second, "P"), (std::vector<std::string>{"other 3"}));
  EXPECT_EQ(ReadPart(third, "ABC"), (std::vector<std::string>{"line 8", "line 9"}));

  testkit::TTempDir dir;
  const std::string name = dir.Write("rewritten.nd", Scrambled(SampleFile()));
  TMultiFile before(name);
  other.push_back("other 4");
  dir.Write("rewritten.nd", Scrambled(other));
  TMultiFile after(name);
  EXPECT_EQ(before.IndexCount(), 4u);
  EXPECT_EQ(after.IndexCount(), 1u);
  EXPECT_EQ(ReadPart(before, "P"), (std::vector<std::string>{"line 11", "line 12"}));
  EXPECT_EQ(ReadPart(after, "P"), (std::vector<std::string>{"other 3"}));
}

TEST(AtlasScrambler, IsSelfInverseKeepsLengthAndNeverMakesLineBreaks) {
  // Every byte value at every position of a key period and beyond.
  for (std::size_t position = 1; position <= 70; ++position) {
    for (int code = 0; code < 256; ++code) {
      // The byte under test comes last, after position - 1 fillers, so it meets the key of that
      // position, counted from 1.
      std::string line(position - 1, 'a');
      line.push_back(static_cast<char>(code));
      const std::string stored = TMultiFile::UnscrambleLine(line);
      ASSERT_EQ(stored.size(), line.size());
      ASSERT_EQ(TMultiFile::UnscrambleLine(stored), line);
      const auto out = static_cast<unsigned char>(stored.back());
      // A scrambled CR or LF would break the stored line in two, and 0x1A is the old DOS
      // end-of-file mark. Lines never hold these three as plain text, so what becomes of them is
      // left open.
      if (code != '\r' && code != '\n' && code != 0x1A) {
        ASSERT_NE(out, '\r') << code << " at " << position;
        ASSERT_NE(out, '\n') << code << " at " << position;
        ASSERT_NE(out, 0x1A) << code << " at " << position;
      }
    }
    const uint8_t key = TMultiFile::ScrambleKey(position);
    EXPECT_GE(key, 1);
    EXPECT_LE(key, 31);
  }
  // A function that changed nothing would pass the round trip and the length check, so one real
  // change is asked for.
  EXPECT_NE(TMultiFile::UnscrambleLine("Moscow"), "Moscow");
}

TEST(AtlasScrambler, FixtureFileUnscramblesToItsPlainText) {
  const std::string dir = NATAL_TEST_DATA "/atlas/";
  const auto stored = atlas::SharedTextFile(dir + "towns.nd");
  const auto plain = atlas::SharedTextFile(dir + "towns.nd.plain");
  // Equal line counts are required first, because the loop uses one index for both files.
  ASSERT_EQ(stored->Lines.size(), plain->Lines.size());
  for (std::size_t i = 0; i < plain->Lines.size(); ++i)
    EXPECT_EQ(TMultiFile::UnscrambleLine(stored->Lines[i]), plain->Lines[i]) << "line " << i + 1;
}

}  // namespace
