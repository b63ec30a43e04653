/*
 * Checks how chart records are indexed, read, copied and cleared, and how access to the shared
 * chart slots is guarded. Object codes are first translated to array indexes, and those indexes
 * then address the per-object arrays, marks and sets of a chart. The fixture tests work on a
 * private chart with recognisable numbers, while the slot and lock tests touch process-wide state:
 * the Charts array and one calculation mutex. A slot can be reached after AllocateCharts and
 * before ReleaseCharts, and the calling thread must hold the calculation lock at that moment.
 */
#include "astro/chart_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "astro/calculation_lock.h"
#include "astro/chart_driver.h"

namespace astro {
namespace {

TEST(ObjectCodes, MapCodesToIndexes) {
  struct Case {
    int mode;
    int code;
    uint8_t index;
  };
  // Mode 1 keeps codes 0 to 14, shifts 35 to 59 down by 20 (59 becomes 39) and answers 255 for a
  // code without an index. Mode 0 returns the code unchanged, so 200 stays 200 although no object
  // has that index. Other modes give 0, which can't be told apart from the real index 0.
  const Case cases[] = {
      {1, 0, 0},    {1, 14, 14},  {1, 15, 255}, {1, 34, 255}, {1, 35, 15}, {1, 59, 39},
      {1, 60, 255}, {1, 255, 255}, {1, -1, 255}, {0, 0, 0},    {0, 77, 77}, {0, 200, 200},
      {2, 5, 0},    {-1, 5, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ObjectCodeToIndex(c.mode, c.code), c.index) << c.mode << "/" << c.code;
}

TEST(ObjectCodes, IndexToCodeTableIsTheInverse) {
  for (int i = 0; i < ObjectCount; ++i) {
    // Going index to code to index must return to the start: index 15 gives code 35, and 35 - 20
    // is 15 again. A change to the table or to the mode 1 mapping therefore needs the matching
    // change in the other.
    const uint8_t code = IndexToCodeTable[static_cast<std::size_t>(i)];
    EXPECT_EQ(ObjectCodeToIndex(1, code), i) << i;
  }
  EXPECT_EQ(IndexToCodeTable[14], 14);
  EXPECT_EQ(IndexToCodeTable[15], 35);
  EXPECT_EQ(IndexToCodeTable[39], 59);
}

TEST(ObjectCodes, MapObjectSet) {
  struct Case {
    const char* name;
    int mode;
    TObjectSet source;
    TObjectSet expected;
  };
  // In the first case 15, 34 and 60 have no index and drop out instead of adding 255, while 35
  // becomes 15 and 59 becomes 39. In mode 3 both members map to index 0, so two sources collapse
  // into one.
  const Case cases[] = {
      {"codes to indexes", 1, {0, 14, 15, 34, 35, 59, 60}, {0, 14, 15, 39}},
      {"copy stops at 200", 0, {0, 39, 200, 201, 207}, {0, 39, 200}},
      {"other mode gives index 0", 3, {5, 6}, {0}},
      {"empty", 1, {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(MapObjectSet(c.mode, c.source), c.expected) << c.name;
}

TEST(ObjectCodes, DefaultObjectSetHoldsEveryComputedIndex) {
  const TObjectSet set = DefaultObjectSet();
  // Indexes 10 to 14 are valid objects but lie outside the default set. The loop runs over every
  // possible member, so a stray one above 39 fails too.
  for (int i = 0; i < TObjectSet::kMembers; ++i)
    EXPECT_EQ(set.Contains(i), (i <= 9) || (i >= 15 && i <= 39)) << i;
}

// A chart whose every array entry is distinct and names its array: value = 1000 * array + index.
class ChartFixture : public ::testing::Test {
 protected:
  // The array numbers 0 to 10 equal the kind numbers GetChartValue takes, so HelioLon[30] holds
  // 4030 and kind 4 with index 30 must return it. Renumbering a line here breaks that match. Marks
  // start at 100 and up, values SetObjectMarks doesn't write in these cases, so an untouched mark
  // shows.
  void SetUp() override {
    Fill(chart.Lon, 0);
    Fill(chart.Lat, 1);
    Fill(chart.RA, 2);
    Fill(chart.Decl, 3);
    Fill(chart.HelioLon, 4);
    Fill(chart.SiderealLon, 5);
    Fill(chart.NodeLon, 6);
    Fill(chart.Mundane, 7);
    Fill(chart.DeclLon, 8);
    Fill(chart.Phase, 9);
    Fill(chart.HelioLat, 10);
    Fill(chart.Dist, 11);
    for (std::size_t i = 0; i < chart.ObjectMarks.size(); ++i) chart.ObjectMarks[i] = static_cast<int16_t>(i + 100);
  }
  template <std::size_t N>
  static void Fill(std::array<double, N>& a, int array) {
    for (std::size_t i = 0; i < N; ++i) a[i] = 1000.0 * array + static_cast<double>(i);
  }
  TChartData chart;
};

TEST_F(ChartFixture, GetChartValueReadsOnlyTheValidRangeOfEachKind) {
  struct Kind {
    int kind;
    std::vector<int> valid;
  };
  auto range = [](int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
  };
  // Kind 4 has gaps: index 1 and most indexes above 9 give NoValue although the array has entries
  // there.
  std::vector<int> helio = {0, 30, 34};
  for (int i = 2; i <= 9; ++i) helio.push_back(i);
  const Kind kinds[] = {
      {0, range(0, 39)}, {1, range(0, 9)}, {2, range(0, 9)},  {3, range(0, 9)},
      {4, helio},        {5, range(0, 39)}, {6, range(0, 39)}, {7, range(0, 9)},
      {8, range(0, 39)}, {9, range(0, 9)},  {10, range(2, 9)},
  };
  for (const auto& k : kinds) {
    // The range goes well past a byte on both sides, so an index such as 256 that wrapped round to
    // 0 would be caught.
    for (int index = -300; index <= 300; ++index) {
      const bool valid = std::find(k.valid.begin(), k.valid.end(), index) != k.valid.end();
      const double expected = valid ? 1000.0 * k.kind + index : NoValue;
      // EXPECT_EQ compares with ==, so this works only while NoValue is an ordinary number; a NaN
      // would never equal itself.
      EXPECT_EQ(GetChartValue(chart, k.kind, index), expected) << "kind " << k.kind << " index " << index;
    }
  }
  // The edge cases called out for this accessor, and kinds outside 0..10.
  struct Case {
    int kind;
    int index;
    double expected;
  };
  // Dist is filled as array 11, yet kind 11 must answer NoValue: this accessor doesn't reach it.
  const Case cases[] = {
      {4, 1, NoValue}, {10, 0, NoValue}, {11, 0, NoValue}, {-1, 0, NoValue}, {255, 0, NoValue},
      {0, -1, NoValue}, {0, 40, NoValue}, {0, 255, NoValue}, {0, 39, 39.0},   {3, 10, NoValue},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetChartValue(chart, c.kind, c.index), c.expected) << c.kind << "/" << c.index;
}

TEST_F(ChartFixture, SetObjectMarksPrefersPrimaryAndOnlyMarksDefaultObjects) {
  struct Case {
    const char* name;
    TObjectSet primary;
    TObjectSet secondary;
    int index;
    int16_t mark;
  };
  // Mark 1 stands for primary, 9 for secondary and 0 for neither. Primary wins when both sets hold
  // an object, and an object outside the default set, such as 12, gets 0 even if both name it.
  const Case cases[] = {
      {"12 in both is outside the default set", {12}, {12}, 12, 0},
      {"5 in both is primary", {5}, {5}, 5, 1},
      {"secondary only", {}, {5}, 5, 9},
      {"in neither", {1}, {2}, 5, 0},
      {"last object", {39}, {}, 39, 1},
      {"first after the gap", {}, {15}, 15, 9},
      {"member beyond the objects ignored", {40, 200}, {}, 39, 0},
  };
  for (const auto& c : cases) {
    // Refills the marks before each case; otherwise a 0 left by the previous case could pass for
    // one written by this call.
    SetUp();
    SetObjectMarks(chart, c.primary, c.secondary);
    EXPECT_EQ(chart.ObjectMarks[static_cast<std::size_t>(c.index)], c.mark) << c.name;
    for (int i = 0; i < ObjectCount; ++i) {
      if (!c.primary.Contains(i) && !c.secondary.Contains(i)) {
        EXPECT_EQ(chart.ObjectMarks[static_cast<std::size_t>(i)], 0) << c.name << " " << i;
      }
    }
  }
}

TEST_F(ChartFixture, SetChartPersonCopiesBirthAndNameButNotT) {
  // T is set beforehand because the call must leave it alone while replacing the birth data and
  // name around it.
  chart.T = 0.75;
  TPersonRecord person;
  person.Year = -1;
  person.Month = 2;
  person.Day = 29;
  person.Time = 23.5959;
  person.Zone = 3.0;
  person.Place = "Kyiv";
  person.Latitude = 50.27;
  person.Longitude = 30.31;
  person.Name = "Someone";
  SetChartPerson(chart, person);
  EXPECT_EQ(chart.T, 0.75);
  EXPECT_EQ(chart.Birth, static_cast<const TBirthData&>(person));
  EXPECT_EQ(chart.Name.view(), "Someone");
}

TEST(ChartRecord, TextsKeepTheirCapacity) {
  TChartData chart;
  // Text that is too long is cut to its capacity without an error: 90 characters become 78 here,
  // and 300 become 255 for the name.
  chart.Birth.Place = std::string(90, 'a');
  chart.Name = std::string(300, 'n');
  EXPECT_EQ(chart.Birth.Place.view(), std::string(78, 'a'));
  EXPECT_EQ(chart.Name.view(), std::string(255, 'n'));
}

TEST_F(ChartFixture, CopyChartValuesCopiesMarksAndTheTwelveArrays) {
  TChartValues values;
  // Since the fixture arrays differ by thousands, two swapped arrays of equal size would show: Lat
  // starts at 1000, RA at 2000.
  CopyChartValues(values, chart);
  EXPECT_EQ(values.ObjectMarks, chart.ObjectMarks);
  EXPECT_EQ(values.Lon, chart.Lon);
  EXPECT_EQ(values.HelioLon, chart.HelioLon);
  EXPECT_EQ(values.DeclLon, chart.DeclLon);
  EXPECT_EQ(values.Decl, chart.Decl);
  EXPECT_EQ(values.Lat, chart.Lat);
  EXPECT_EQ(values.RA, chart.RA);
  EXPECT_EQ(values.HelioLat, chart.HelioLat);
  EXPECT_EQ(values.Mundane, chart.Mundane);
  EXPECT_EQ(values.Dist, chart.Dist);
  EXPECT_EQ(values.Phase, chart.Phase);
  EXPECT_EQ(values.SiderealLon, chart.SiderealLon);
  EXPECT_EQ(values.NodeLon, chart.NodeLon);
}

TEST_F(ChartFixture, ClearChartValuesSetsEveryValueToNoValueAndKeepsMarks) {
  TChartValues values;
  CopyChartValues(values, chart);
  ClearChartValues(values);
  const auto all40 = NoValues<40>();
  const auto all10 = NoValues<10>();
  // Arrays of 40 and of 10 entries are different types, so their pointers can't share one list and
  // need two loops.
  for (const auto* a : {&values.Lon, &values.HelioLon, &values.DeclLon, &values.Decl, &values.SiderealLon,
                        &values.NodeLon})
    EXPECT_EQ(*a, all40);
  for (const auto* a : {&values.Lat, &values.RA, &values.HelioLat, &values.Mundane, &values.Dist, &values.Phase})
    EXPECT_EQ(*a, all10);
  EXPECT_EQ(values.ObjectMarks, chart.ObjectMarks);
}

TEST(ChartRecord, ClearObjectSetsEmptiesAllSixteen) {
  std::array<TByteSet, 16> sets;
  for (int i = 0; i < 16; ++i) sets[static_cast<std::size_t>(i)] = {0, i, 255};
  ClearObjectSets(sets);
  for (const auto& s : sets) EXPECT_TRUE(s.Empty());
}

TEST(ChartRecord, ChartsAreAllocatedOnceAndReleased) {
  AllocateCharts();
  std::array<TChartData*, 6> first{};
  for (std::size_t i = 0; i < Charts.size(); ++i) {
    // ASSERT ends the test on a null slot, before the dereference of Charts[4] below.
    ASSERT_NE(Charts[i], nullptr);
    first[i] = Charts[i].get();
  }
  Charts[4]->T = 1.5;
  // A second call must keep the existing charts: the pointers stay the same and the 1.5 written to
  // slot 4 survives.
  AllocateCharts();
  for (std::size_t i = 0; i < Charts.size(); ++i) EXPECT_EQ(Charts[i].get(), first[i]);
  EXPECT_EQ(Charts[4]->T, 1.5);
  ReleaseCharts();
  for (const auto& c : Charts) EXPECT_EQ(c, nullptr);
}

TEST(CalculationLock, IsReentrantAndExcludesOtherThreads) {
  auto otherThreadAcquires = [] {
    bool acquired = false;
    // The attempt needs its own thread, because the owner could take this re-entrant mutex again.
    // A successful attempt is unlocked on the same thread, and the join makes the result safe to
    // read.
    std::thread other([&] {
      acquired = CalculationMutex().try_lock();
      if (acquired) CalculationMutex().unlock();
    });
    other.join();
    return acquired;
  };
  {
    CalculationLock outer;
    {
      CalculationLock inner;  // the same thread takes it again without waiting
      EXPECT_FALSE(otherThreadAcquires());
    }
    EXPECT_FALSE(otherThreadAcquires());  // still held by the outer holder
  }
  EXPECT_TRUE(otherThreadAcquires());
}

TEST(CalculationLock, KnowsItsOwnerThroughNestedHolders) {
  auto otherThreadHolds = [] {
    // Starts as true, so a thread that failed to store its answer would fail the checks that
    // expect false. CalculationLockHeld answers for the calling thread, not for whether anyone
    // holds the mutex.
    bool held = true;
    std::thread([&] { held = CalculationLockHeld(); }).join();
    return held;
  };
  EXPECT_FALSE(CalculationLockHeld());
  {
    CalculationLock outer;
    {
      CalculationLock inner;
      EXPECT_TRUE(CalculationLockHeld());
      EXPECT_FALSE(otherThreadHolds());
    }
    EXPECT_TRUE(CalculationLockHeld());  // the outer holder still owns it
  }
  EXPECT_FALSE(CalculationLockHeld());
}

TEST(CalculationLockDeathTest, ARoutineThatNeedsTheLockStopsTheProcessWithoutIt) {
  // The threadsafe style starts the test program afresh for each death check instead of continuing
  // from a plain fork, which matters when threads are involved.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(SunMoonDistance(0, 1.0), "SunMoonDistance runs without the calculation lock");
  EXPECT_DEATH(ChartSlot(0), "ChartSlot runs without the calculation lock");
  // Held by this thread, the lock does not cover another one.
  EXPECT_DEATH(
      {
        CalculationLock held;
        std::thread([] { SunMoonDistance(1, 1.0); }).join();
      },
      "SunMoonDistance runs without the calculation lock");
}

TEST(ChartSlot, SlotsExistFromStartUpToUnload) {
  // Must come first: ChartSlot stops the process without the lock, so the exceptions expected
  // below could never be seen.
  const CalculationLock held;
  // Empties the slots whatever earlier tests left behind, so the first lookup really meets a
  // missing chart.
  ReleaseCharts();
  EXPECT_THROW(ChartSlot(0), std::logic_error);
  AllocateCharts();
  ChartSlot(4).T = 1.25;
  EXPECT_EQ(Charts[4]->T, 1.25);
  // Slots run from 0 to 5, so 6 throws even while all charts are allocated.
  EXPECT_THROW(ChartSlot(6), std::logic_error);
  ReleaseCharts();
  EXPECT_THROW(ChartSlot(4), std::logic_error);
}

}  // namespace
}  // namespace astro
