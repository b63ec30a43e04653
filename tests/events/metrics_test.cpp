#include "events/metrics.h"

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "astro/no_value.h"
#include "astro/settings.h"
#include "tests/support/temp_dir.h"

namespace events {
namespace {

using astro::NoValue;
using astro::OneDay;

using TempDir = testkit::TTempDir;

void PutLittleEndian(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  // Shifting fixes the byte order whatever the host uses: 0x0102 written in 4 bytes gives 02 01 00
  // 00.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One file record of pair (a, b) whose value i is base + i.
std::vector<uint8_t> Record(int32_t a, int32_t b, double base) {
  std::vector<uint8_t> out;
  out.reserve(MetricsRecordBytes);
  // The cast keeps the bit pattern of a negative planet, so -1 goes out as four FF bytes for the
  // refusal cases.
  PutLittleEndian(out, static_cast<uint32_t>(a), 4);
  PutLittleEndian(out, static_cast<uint32_t>(b), 4);
  // Values rise by exactly 1 per day, so linear interpolation at day d must give base + d; base
  // 5000 at day 10.25 gives 5010.25.
  for (int i = 0; i < MetricsDays; ++i) PutLittleEndian(out, std::bit_cast<uint64_t>(base + i), 8);
  return out;
}

void Write(const std::string& file, const std::vector<std::vector<uint8_t>>& records, std::size_t cut = 0) {
  std::vector<uint8_t> bytes;
  for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  // The cut must not exceed the bytes collected, since the unsigned subtraction would wrap to a
  // huge size.
  bytes.resize(bytes.size() - cut);
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // caller opens it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

double Day(double d) { return MetricsEpoch + d * OneDay; }

TEST(PlanetaryMetrics, InterpolatesDailyValuesOfEitherPairOrder) {
  TempDir dir;
  const std::string file = dir.File("Metrics.dat");
  // Pair 2 and 4 appears twice, in opposite orders and with bases 4000 apart, so the result tells
  // which record answered.
  Write(file, {Record(3, 5, 0.0), Record(2, 4, 1000.0), Record(4, 2, 5000.0)});
  const TPlanetary_T metrics(file);
  ASSERT_EQ(metrics.Records.size(), 3u);

  // The day index is (t - epoch) / OneDay: a step of OneDay carries rounding of about 1e-16
  // centuries, far below the 1e-9 tolerance on values that change by 1 per day.
  struct Case {
    int a, b;
    double day;
    double expected;
  } cases[] = {
      {3, 5, 0.5, NoValue},           // day 0 is not used
      {3, 5, 1.5, 1.5},               // mean of values 1 and 2
      {5, 3, 1.5, 1.5},               // either order
      {3, 5, 2.0, 2.0},               // on a sample
      {3, 5, 119998.5, 119998.5},     // mean of the last two values
      {3, 5, 119999.5, NoValue},      // past the last sample
      {3, 5, -10.0, NoValue},
      {2, 4, 10.25, 5010.25},         // a later record of a pair replaces the earlier one
      {4, 2, 10.25, 5010.25},
      {0, 1, 10.0, NoValue},          // no record of the pair
      {10, 3, 10.0, NoValue},         // planets outside 0..9
      {-1, 3, 10.0, NoValue},
  };
  for (const Case& c : cases) {
    const double v = metrics.PairValue(c.a, c.b, Day(c.day));
    if (c.expected == NoValue)
      EXPECT_EQ(v, NoValue) << c.a << "," << c.b << " day " << c.day;
    else
      EXPECT_NEAR(v, c.expected, 1e-9) << c.a << "," << c.b << " day " << c.day;
  }
  // Both orders of the pair lead to the third record, index 2 counted from 0.
  EXPECT_EQ(metrics.Index[2][4], 2);
  EXPECT_EQ(metrics.Index[4][2], 2);
}

TEST(PlanetaryMetrics, MissingMomentGivesNoValue) {
  TempDir dir;
  const std::string file = dir.File("Metrics.dat");
  Write(file, {Record(0, 1, 0.0)});
  const TPlanetary_T metrics(file);
  for (double t : {NoValue, -NoValue, std::nan(""), 1e300})
    EXPECT_EQ(metrics.PairValue(0, 1, t), NoValue) << t;
}

TEST(PlanetaryMetrics, ADailySampleHoldingTheMarkerGivesNoValue) {
  TempDir dir;
  const std::string file = dir.File("Metrics.dat");
  std::vector<uint8_t> record = Record(3, 5, 0.0);
  const std::size_t day10 = 8 + 8 * 10;
  for (int i = 0; i < 8; ++i) record[day10 + i] = static_cast<uint8_t>(std::bit_cast<uint64_t>(NoValue) >> (8 * i));
  Write(file, {record});
  const TPlanetary_T metrics(file);
  for (const double day : {9.5, 10.0, 10.5}) EXPECT_EQ(metrics.PairValue(3, 5, Day(day)), NoValue) << day;
  EXPECT_NEAR(metrics.PairValue(3, 5, Day(9.0)), 9.0, 1e-9);
  EXPECT_NEAR(metrics.PairValue(3, 5, Day(11.5)), 11.5, 1e-9);
}

TEST(PlanetaryMetrics, NoFileGivesNoRecords) {
  TempDir dir;
  const TPlanetary_T metrics(dir.File("absent.dat"));
  EXPECT_TRUE(metrics.Records.empty());
  EXPECT_EQ(metrics.PairValue(3, 5, Day(10)), NoValue);
}

TEST(PlanetaryMetrics, UnusableFilesAreRefusedAndStartUpGoesOnWithoutMetrics) {
  TempDir dir;
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> records;
    std::size_t cut;
  } cases[] = {
      {"empty", {}, 0},
      {"short", {std::vector<uint8_t>(100, 0)}, 0},
      {"truncated", {Record(0, 1, 0.0), Record(2, 3, 0.0)}, 8},
      {"planet 10", {Record(0, 1, 0.0), Record(10, 1, 0.0)}, 0},
      {"planet -1", {Record(-1, 1, 0.0)}, 0},
  };
  for (const Case& c : cases) {
    const std::string file = dir.File(std::string(c.what) + ".dat");
    Write(file, c.records, c.cut);
    // The constructor throws on a bad file, whereas the start-up call below turns the same problem
    // into a returned message and leaves an empty table in place.
    EXPECT_THROW(TPlanetary_T{file}, TMetricsFileError) << c.what;

    const auto problem = StartPlanetaryMetrics(file);
    ASSERT_TRUE(problem.has_value()) << c.what;
    EXPECT_NE(problem->find(file), std::string::npos) << *problem;
    ASSERT_NE(PlanetaryMetrics, nullptr);
    EXPECT_TRUE(PlanetaryMetrics->Records.empty());
    EXPECT_EQ(PlanetaryMetrics->PairValue(0, 1, Day(10)), NoValue);
    // Releasing inside the loop makes the next case start from a null pointer, so its check after
    // start-up cannot pass on an old table.
    ReleasePlanetaryMetrics();
    EXPECT_EQ(PlanetaryMetrics, nullptr);
  }
}

TEST(PlanetaryMetrics, StartUpReadsAUsableFile) {
  TempDir dir;
  const std::string file = dir.File("Metrics.dat");
  Write(file, {Record(6, 6, 7.0)});
  EXPECT_FALSE(StartPlanetaryMetrics(file).has_value());
  ASSERT_NE(PlanetaryMetrics, nullptr);
  EXPECT_NEAR(PlanetaryMetrics->PairValue(6, 6, Day(3.0)), 10.0, 1e-9);
  ReleasePlanetaryMetrics();
}

}  // namespace
}  // namespace events
