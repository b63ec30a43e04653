#include "events/conditions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "astro/real6.h"

namespace events {
namespace {

std::vector<int> Members(const TSet128& set) {
  std::vector<int> m;
  for (int i = 0; i < TSet128::kMembers; ++i)
    if (set.Contains(i)) m.push_back(i);
  return m;
}

TEST(ParseCondition, ReadsTokensByCode) {
  struct Case {
    std::string text;
    std::vector<int> signs, houses, rulers;
    int houseChart, rulerChart, motion, combineAll;
  };
  const Case cases[] = {
      {"", {}, {}, {}, 0, 0, 0, 0},
      {"3, 15, no tokens here", {}, {}, {}, 0, 0, 0, 0},
      {"*1,*14,*101,*210,", {1}, {2}, {}, 1, 0, 0, 1},
      {"*11,", {11}, {}, {}, 0, 0, 0, 0},  // the token for 1 is not inside the one for 11
      {"*101,*102,", {}, {}, {}, 1, 0, 0, 0},  // the first code in ascending order wins
      {"*102,*101,", {}, {}, {}, 1, 0, 0, 0},
      {"*149,", {}, {}, {}, 49, 0, 0, 0},
      {"*25,*36,*151,", {}, {}, {1, 12}, 0, 1, 0, 0},
      {"*202,", {}, {}, {}, 0, 0, 2, 0},
      {"*201,*200,", {}, {}, {}, 0, 0, 0, 0},  // 200 is found first: any motion
      {"junk*12,x*24,y*13,", {12}, {1, 12}, {}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TCondition cond = ParseCondition(c.text);
    EXPECT_EQ(Members(cond.SignSet), c.signs);
    EXPECT_EQ(Members(cond.HouseSet), c.houses);
    EXPECT_EQ(Members(cond.RulerSet), c.rulers);
    EXPECT_EQ(cond.HouseChart, c.houseChart);
    EXPECT_EQ(cond.RulerChart, c.rulerChart);
    EXPECT_EQ(cond.Motion, c.motion);
    EXPECT_EQ(cond.CombineAll, c.combineAll);
  }
}

TEST(ParseCondition, ReadsOnlyTheFirst255Characters) {
  EXPECT_EQ(Members(ParseCondition(std::string(253, ' ') + "*3,").SignSet), (std::vector<int>{}));
  EXPECT_EQ(Members(ParseCondition(std::string(250, ' ') + "*3,*4,").SignSet), (std::vector<int>{3}));
}

TEST(SameCondition, EmptyConditionsAreTheSameWhateverTheirOtherBytes) {
  struct Case {
    std::string a, b;
    bool aNotEmpty, same;
  };
  const Case cases[] = {
      {"*210,", "*101,", false, true},
      {"*210,*150,", "", false, true},
      {"*1,", "", true, false},
      {"", "*1,", false, false},
      {"*1,*210,", "*1,", true, false},
      {"*1,*13,", "*13,*1,", true, true},
      {"*201,", "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(ConditionNotEmpty(ParseCondition(c.a)), c.aNotEmpty);
    EXPECT_EQ(SameCondition(ParseCondition(c.a), ParseCondition(c.b)), c.same);
  }
}

TEST(ConditionCuspNeeds, NamesTheFamilyOfTheCuspsRead) {
  struct Case {
    std::string text;
    bool chart, sample;
  };
  const Case cases[] = {
      {"*1,*201,", false, false}, {"*13,", true, false},        {"*13,*101,", false, true},
      {"*13,*102,", false, false}, {"*25,*151,", false, true},  {"*13,*25,*151,", true, true},
      {"*101,", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TCuspNeeds needs = ConditionCuspNeeds(ParseCondition(c.text));
    EXPECT_EQ(needs.NeedChart, c.chart);
    EXPECT_EQ(needs.NeedSample, c.sample);
  }
}

// Cusps 15 + 30 (k - 1) for houses k = 1..12, so signs and houses are offset by half a sign:
// 65 lies in sign 3 and house 2, 80 in sign 3 and house 3, 95 in sign 4 and house 3.
class CheckConditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int k = 0; k < 12; ++k) chart.Lon[18 + k] = 15.0 + 30.0 * k;
    chart2 = chart;
    astro::TObjectArray lon = astro::NoValues<40>();
    for (int k = 0; k < 12; ++k) lon[18 + k] = 45.0 + 30.0 * k;  // sample cusps shifted by a sign
    lon[2] = 65.0;
    sample.Lon = astro::DoublesToReal6(lon);
    lon[2] = 64.0;
    sample2.Lon = astro::DoublesToReal6(lon);
  }
  bool Check(int obj, double lon, const std::string& text, int chartNo = 0, int coord = 0) {
    if (obj < astro::ObjectCount) {
      chart.Lon[obj] = lon;
      chart2.Lon[obj] = lon + 0.5;
    }
    return CheckCondition(static_cast<uint8_t>(obj), static_cast<uint8_t>(chartNo), ParseCondition(text), chart,
                          chart2, sample, sample2, static_cast<uint8_t>(coord));
  }
  astro::TChartData chart, chart2;
  TCompactChart sample, sample2;
};

TEST_F(CheckConditionTest, CombinesSignHouseRulerAndMotionParts) {
  struct Case {
    int obj;
    double lon;
    std::string text;
    bool holds;
  };
  const Case cases[] = {
      {2, 200.0, "", true},
      {2, 200.0, "*210,", true},  // only CombineAll: the condition is empty
      {2, 65.0, "*3,*210,", true},
      {2, 95.0, "*3,*210,", false},
      {2, 65.0, "*3,*15,", true},   // sign 3, house 2
      {2, 95.0, "*3,*15,", true},   // sign 4, house 3
      {2, 110.0, "*3,*15,", false},  // sign 4, house 4
      {2, 80.0, "*3,*15,*210,", true},
      {2, 65.0, "*3,*15,*210,", false},
      {4, 200.0, "*25,", true},   // cusp 1 at 15 (Aries): Mars rules house 1
      {0, 200.0, "*25,", false},
      {0, 200.0, "*29,", true},   // cusp 5 at 135 (Leo): the Sun rules house 5
      {2, 200.0, "*201,", true},  // chart2 lies 0.5 further: direct
      {2, 200.0, "*202,", false},
      {2, 200.0, "*3,*201,*210,", false},
      {45, 200.0, "*1,", false},  // no such object
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " obj " + std::to_string(c.obj) + " at " + std::to_string(c.lon));
    EXPECT_EQ(Check(c.obj, c.lon, c.text), c.holds);
  }
}

TEST_F(CheckConditionTest, UnsetCuspsFallBackToTheDefaultPart) {
  chart.Lon[20] = astro::NoValue;
  EXPECT_FALSE(Check(2, 80.0, "*15,"));
  EXPECT_TRUE(Check(2, 80.0, "*15,*210,"));
  EXPECT_FALSE(Check(2, 80.0, "*25,"));
  EXPECT_TRUE(Check(2, 80.0, "*3,*25,*210,"));
}

TEST_F(CheckConditionTest, SamplesSuppliePositionsCuspsAndMotion) {
  // Sample: object 2 at 65 (sign 3), cusps 45 + 30 (k - 1), so 65 is in house 1; sample2 has it
  // at 64 (retrograde).
  EXPECT_TRUE(Check(2, 300.0, "*3,*210,", 1));
  EXPECT_TRUE(Check(2, 300.0, "*13,*101,", 1));   // house 1 of the sample cusps
  EXPECT_FALSE(Check(2, 300.0, "*14,*101,", 1));
  EXPECT_TRUE(Check(2, 300.0, "*202,", 1));
  EXPECT_FALSE(Check(2, 300.0, "*201,", 1));
  // Chart number 0 with HouseChart 1 takes the cusps of sample2 for the chart's position.
  EXPECT_TRUE(Check(2, 50.0, "*13,*101,", 0));
  EXPECT_FALSE(Check(2, 50.0, "*13,*101,", 2));  // no third family
}

TEST_F(CheckConditionTest, CoordinatesOtherThanLongitudeTestTheSignOnly) {
  chart.RA[2] = 130.0;        // Leo
  chart.HelioLon[2] = 10.0;   // Aries
  // Longitude 140 is in Leo and house 5; only the right ascension decides for coord 1.
  EXPECT_TRUE(Check(2, 10.0, "*5,*17,", 0, 1));
  chart.RA[2] = 100.0;
  EXPECT_FALSE(Check(2, 140.0, "*5,*17,", 0, 1));
  EXPECT_TRUE(Check(2, 140.0, "*5,*17,", 0, 0));
  EXPECT_TRUE(Check(2, 140.0, "*1,", 0, 2));
  EXPECT_TRUE(Check(2, 140.0, "*17,*210,", 0, 2));  // no sign part: the default of CombineAll
  EXPECT_FALSE(Check(2, 140.0, "*17,", 0, 2));
  EXPECT_FALSE(Check(20, 140.0, "*5,", 0, 1));  // no right ascension beyond the bodies
}

}  // namespace
}  // namespace events
