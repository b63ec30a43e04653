/*
 * Feeds short INI texts to ReadEventDefinition and checks its result, its out parameters and the
 * raw bytes of the definition. Parse wraps the call and seeds the numbers it passes in, so an
 * untouched value can be told from a written one. Several tests parse into one definition
 * repeatedly, because what the record already holds serves as the default for absent keys, so the
 * order of those calls matters.
 */
#include "events/definition_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "astro/no_value.h"

namespace events {
namespace {

struct Parsed {
  bool ok;
  double weight, orbProp, orbShift;
  std::string name;
};

Parsed Parse(TEventDefinition& def, const std::string& text, int mode, const std::string& section = "S") {
  const astro::TSpecIniFile ini(astro::TIniText{text});
  Parsed p{false, 42.0, 43.0, 44.0, ""};
  p.ok = ReadEventDefinition(def, p.weight, ini, section, p.name, p.orbProp, p.orbShift, mode);
  return p;
}

TEventDefinition Patterned() {
  TEventDefinition def;
  // The cast wraps at 256: index 0 gives 3, index 37 gives 262 and stores 6. A cleared record
  // would therefore not compare equal to this one.
  for (std::size_t i = 0; i < def.Area.size(); ++i) def.Area[i] = static_cast<uint8_t>(i * 7 + 3);
  def.Kind = 9;
  def.Flag = 4;
  return def;
}

TEST(ReadEventDefinition, ASectionWithoutANameTouchesNothing) {
  for (const std::string text : {"[S]\n_T=2\nWEIGHT=3\n", "[S]\n_H=The string absent\n_T=2\n", "[T]\n_H=x\n"}) {
    SCOPED_TRACE(text);
    TEventDefinition def = Patterned();
    const TEventDefinition before = def;
    const Parsed p = Parse(def, text, 1);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.name, AbsentName);
    EXPECT_EQ(def, before);
    // The first text has WEIGHT=3, yet the seed 42 from Parse survives: without a name the read
    // ends before the weight is written.
    EXPECT_EQ(p.weight, 42.0);
    EXPECT_EQ(p.orbProp, 43.0);
    EXPECT_EQ(p.orbShift, 44.0);
  }
}

TEST(ReadEventDefinition, SectionNamesAreCutTo255Characters) {
  const std::string longName(300, 'S');
  TEventDefinition def;
  // The name looked up is cut but the header in the text is not, so the 300-character header is
  // missed and the 255-character one is found.
  EXPECT_FALSE(Parse(def, "[" + longName + "]\n_H=x\n", 0, longName).ok);
  EXPECT_TRUE(Parse(def, "[" + longName.substr(0, 255) + "]\n_H=x\n", 0, longName).ok);
}

TEST(ReadEventDefinition, ObjectCodesByMode) {
  struct Case {
    int mode;
    std::string d2;
    bool ok;
    int index;
  };
  // Mode 0 keeps the low byte, so 256 becomes 0 and 511 becomes 255, the code for no object. Mode
  // 1 moves 35 to 15 and 59 to 39, and refuses 15 and 60.
  const Case cases[] = {
      {0, "200", true, 200},  // mode 0 keeps any byte
      {0, "39", true, 39},    {0, "255", false, 255}, {0, "511", false, 255}, {0, "256", true, 0},
      {1, "14", true, 14},    {1, "35", true, 15},    {1, "59", true, 39},    {1, "15", false, 255},
      {1, "60", false, 255},  {2, "35", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " D2=" + c.d2);
    TEventDefinition def = Patterned();
    const astro::TObjectSet d3Before = def.Get(kind6::D3);
    const Parsed p = Parse(def, "[S]\n_H=x\n_T=6\nWEIGHT=3\nD1=4\nD2=" + c.d2 + "\nD3=1\n", c.mode);
    EXPECT_EQ(p.ok, c.ok);
    EXPECT_EQ(def.Get(kind6::D1), 4);
    EXPECT_EQ(def.Get(kind6::D2), c.index);
    EXPECT_EQ(p.weight, 3.0);  // written before the failure
    // D3 is read after D2, so a refused D2 leaves the patterned bytes of D3 in place.
    EXPECT_EQ(def.Get(kind6::D3), c.ok ? astro::MapObjectSet(c.mode, astro::TObjectSet{1}) : d3Before);
  }
}

TEST(ReadEventDefinition, PresentDefaultsAreTranslatedAgain) {
  struct Case {
    int mode;
    astro::TObjectSet present, expected;
  };
  // In mode 1, 35 and 39 become 15 and 19, 0 and 15 come from themselves and 35, and 15, 34 and
  // 205 name no object and drop out.
  const Case cases[] = {
      {1, {0, 15, 34, 35, 39, 205}, {0, 15, 19}},
      {0, {0, 200, 201, 207}, {0, 200}},  // mode 0 copies members 0..200
  };
  for (const Case& c : cases) {
    TEventDefinition def;
    def.Set(kind23::IS3, c.present);
    ASSERT_TRUE(Parse(def, "[S]\n_H=x\n_T=23\n", c.mode).ok);
    EXPECT_EQ(def.Get(kind23::IS3), c.expected);
  }
  // A present code byte of 20 names no object in mode 1.
  TEventDefinition def;
  def.Area[0] = 20;
  EXPECT_FALSE(Parse(def, "[S]\n_H=x\n_T=16\nPT8=0\n", 1).ok);
  EXPECT_EQ(def.Get(kind16::PT1), 255);
  // The failed parse above stored 255 in this byte, so the code has to be put back.
  def.Area[0] = 20;
  EXPECT_TRUE(Parse(def, "[S]\n_H=x\n_T=16\nPT8=0\n", 0).ok);
}

TEST(ReadEventDefinition, BitBytesHoldTheFirstMembers) {
  TEventDefinition def;
  ASSERT_TRUE(Parse(def, "[S]\n_H=x\n_T=1\nV2=0,2\nV3=1,2\nV4=2,3\n", 0).ok);
  // Members 0 and 2 give 1 + 4 = 5. V3 loses member 2 and keeps bit 1; V4 loses both of its
  // members.
  EXPECT_EQ(def.Get(kind1::V2), 5);
  EXPECT_EQ(def.Get(kind1::V3), 2);
  EXPECT_EQ(def.Get(kind1::V4), 0);
}

TEST(ReadEventDefinition, Kind16NeedsObjectsInPT8) {
  TEventDefinition def;
  EXPECT_FALSE(Parse(def, "[S]\n_H=x\n_T=16\nPT8=20\nPT9=3\n", 1).ok);  // 20 names no object
  EXPECT_EQ(def.Get(kind16::PT9), 0);
  EXPECT_EQ(def.Get(kind16::PT10), 0.0);
  EXPECT_TRUE(Parse(def, "[S]\n_H=x\n_T=16\nPT8=36\nPT9=3\n", 1).ok);
  EXPECT_EQ(def.Get(kind16::PT8), (astro::TObjectSet{16}));
  EXPECT_EQ(def.Get(kind16::PT9), 3);
  EXPECT_EQ(def.Get(kind16::PT10), 4.0);
}

TEST(ReadEventDefinition, TextKeepsFifteenCharactersAndThePresentText) {
  TEventDefinition def;
  ASSERT_TRUE(Parse(def, "[S]\n_H=x\n_T=22\nMM3=ABCDEFGHIJKLMNOPQRS\n", 0).ok);
  EXPECT_EQ(def.Get(kind22::MM3).view(), "ABCDEFGHIJKLMNO");
  ASSERT_TRUE(Parse(def, "[S]\n_H=x\n_T=22\n", 0).ok);
  EXPECT_EQ(def.Get(kind22::MM3).view(), "ABCDEFGHIJKLMNO");
  // A shorter text writes its length and characters only.
  ASSERT_TRUE(Parse(def, "[S]\n_H=x\n_T=22\nMM3=AB\n", 0).ok);
  EXPECT_EQ(def.Get(kind22::MM3).view(), "AB");
  // The length is in byte 2 and the characters start at byte 3, so AB ends at byte 4 and the C of
  // the longer text remains.
  EXPECT_EQ(def.Area[5], 'C');
  // A length byte above 15 left by another kind reads as 15 characters.
  def.Area[2] = 200;
  ASSERT_TRUE(Parse(def, "[S]\n_H=x\n_T=22\n", 0).ok);
  EXPECT_EQ(def.Get(kind22::MM3).size(), 15u);
  EXPECT_EQ(def.Area[2], 15);
}

TEST(ReadEventDefinition, FieldsFollowTheLayoutOfTheirKind) {
  TEventDefinition def;
  ASSERT_TRUE(Parse(def, "[S]\n_H=x\n_T=34\nPRICE0=-2\nPRICE2=7\nPRICE3=1;2.5\nPRICE5=70000\n", 0).ok);
  EXPECT_EQ(def.Area[4], 7);  // PRICE2 after the Integer PRICE0
  EXPECT_EQ(def.Get(kind34::PRICE5), 70000);
  // 70000 is 0x11170, stored as 0x70, 0x11, 0x01.
  EXPECT_EQ(def.Area[5], 0x70);  // PRICE5 little-endian at 5..8
  EXPECT_EQ(def.Area[6], 0x11);
  EXPECT_EQ(def.Area[7], 0x01);
  EXPECT_EQ(def.Get(kind34::PRICE3), ParseValueSpec("1;2.5"));
  EXPECT_EQ(def.Area[9], 1);  // PRICE3 last
  ASSERT_TRUE(Parse(def, "[S]\n_H=x\n_T=32\nPL_HOURS1=3\n", 0).ok);
  // PRICE0=-2 left nonzero bytes here, so the 0 and the 1 below were written by this parse.
  EXPECT_EQ(def.Area[0], 0);  // PL_HOURS2
  EXPECT_EQ(def.Area[1], 1);  // PL_HOURS3
  EXPECT_EQ(def.Get(kind32::PL_HOURS1), (astro::TObjectSet{3}));
  EXPECT_EQ(def.Area[2], 8);
}

}  // namespace
}  // namespace events
