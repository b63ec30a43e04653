// The demo data of data/demo: reproduced by its tool, and a network whose score the zero-input
// jitter of the forward pass cannot move.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "astro/calculation_lock.h"
#include "astro/chart_record.h"
#include "astro/packed_person.h"
#include "astro/settings.h"
#include "events/model.h"
#include "neural/natal_person.h"
#include "neural/network_settings.h"
#include "neural/neuro_net.h"
#include "neural/random.h"
#include "neural/single_neuro.h"
#include "tests/web/packed_birth.h"
#include "tests/web/process_support.h"

namespace web {
namespace {

using namespace web::testing;

constexpr int kBodies = 10, kSigns = 12;
// The sign and house events of the bodies first, then the events of the other kinds.
constexpr int kEvents = 2 * kBodies * kSigns + 41;

TEST(DemoData, TheToolReproducesTheCommittedFiles) {
  ASSERT_FALSE(DemoDataTool().empty()) << "make_demo_data is not built";
  testkit::TTempDir dir;
  const RunResult r = RunProgram(DemoDataTool(), {dir.Path().string()});
  ASSERT_EQ(r.Status, 0) << r.Out;
  for (const char* f : {"Natal.NN1", "Natal.NN2"})
    EXPECT_TRUE(ReadFile(dir / f) == ReadFile(DemoDir() / f)) << "data/demo/" << f << " is not what make_demo_data writes";
  for (const char* f : {"towns.ndx", "towns.nd"})
    EXPECT_TRUE(ReadFile(SourceDir() / "data" / "atlas" / f) == ReadFile(DemoDir() / f))
        << "data/demo/" << f << " is not a copy of data/atlas/" << f;
}

struct Birth {
  int32_t Year, Month, Day;
  double Time, Zone, Latitude, Longitude;
  uint8_t HouseSystem;
};

// Ordinary charts, the ends of the accepted years, the polar fallback (above 66 degrees with
// system 0) and the equal houses of the far north and south.
const Birth kBirths[] = {
    {2000, 1, 1, 12.00, 0.0, 51.30, -0.07, 0},  {1990, 6, 15, 9.30, -5.0, 40.43, -74.00, 0},
    {1975, 12, 31, 23.59, 3.0, 55.45, 37.37, 0}, {1066, 10, 14, 9.00, 0.0, 50.55, 0.29, 0},
    {-9999, 1, 1, 0.00, 0.0, 0.0, 0.0, 0},       {9999, 12, 31, 23.59, 14.0, -45.0, 179.59, 0},
    {2006, 10, 1, 9.00, -5.0, 66.30, -20.0, 0},  {1950, 3, 21, 4.15, 1.0, 78.13, 15.38, 5},
    {1980, 7, 4, 16.45, -3.0, -89.59, -64.0, 5},
};

using web::testing::PackedBirth;

class DemoScorer : public ::testing::Test {
 protected:
  void SetUp() override { astro::AllocateCharts(); }
  void TearDown() override { astro::ReleaseCharts(); }
  std::string NetworkFile() const { return (DemoDir() / "Natal.NN1").string(); }
  astro::CalculationLock lock_;
  neural::TNetworkSettingsGuard settings_;
  neural::TRandomStateGuard random_;
  astro::SettingGuard<uint8_t> houses_{astro::HouseSystem, 0};
  astro::SettingGuard<uint8_t> topocentric_{astro::Topocentric, 0};
};

// The network needs exactly one of the Sun's sign events in every chart; the other bodies have
// one sign and at most one house each.
TEST_F(DemoScorer, EveryChartHasOneSignPerBodyAndAtMostOneHouse) {
  events::TEvList model;
  model.LoadFromFile((DemoDir() / "Natal.NN2").string());
  ASSERT_EQ(model.Count(), kEvents);
  for (const Birth& b : kBirths) {
    astro::HouseSystem = b.HouseSystem;
    neural::TNatalPerson person(PackedBirth(b), astro::NoValue, 0.0, 0.0);
    person.ComputeEvents(model);
    ASSERT_EQ(person.Flags.size(), static_cast<std::size_t>(kEvents));
    int houses = 0;
    for (int body = 0; body < kBodies; ++body) {
      int signs = 0, bodyHouses = 0;
      for (int k = 0; k < kSigns; ++k) {
        signs += person.Flags[static_cast<std::size_t>(body * kSigns + k)];
        bodyHouses += person.Flags[static_cast<std::size_t>((kBodies + body) * kSigns + k)];
      }
      EXPECT_EQ(signs, 1) << "body " << body << " of " << b.Year;
      EXPECT_LE(bodyHouses, 1) << "body " << body << " of " << b.Year;
      houses += bodyHouses;
    }
    if (b.Year > 0 && b.Year < 3000) {
      EXPECT_EQ(houses, kBodies) << b.Year;
    }
  }
  // 1 January 2000: the Sun in Capricorn (sign 10), the Moon in Scorpio (sign 8).
  neural::TNatalPerson person(PackedBirth(kBirths[0]), astro::NoValue, 0.0, 0.0);
  person.ComputeEvents(model);
  EXPECT_EQ(person.Flags[9], 1);
  EXPECT_EQ(person.Flags[kSigns + 7], 1);
}

// Exact equality: the hidden layer turns each jittered input into 0.0 or 1.0 exactly.
TEST_F(DemoScorer, TheZeroInputJitterCannotMoveTheScore) {
  std::vector<double> scores;
  for (const Birth& b : kBirths) {
    astro::HouseSystem = b.HouseSystem;
    neural::TSingleNeuro scorer(NetworkFile());
    double first = 0.0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
      neural::SeedRandom(seed * 7919);
      scorer.Compute({PackedBirth(b)});
      ASSERT_EQ(scorer.Scores().Count(), 1);
      if (seed == 1) first = scorer.Scores().Get(0);
      EXPECT_EQ(scorer.Scores().Get(0), first) << b.Year << " seed " << seed;
    }
    neural::ZeroInputJitter = 0.0;
    scorer.Compute({PackedBirth(b)});
    EXPECT_EQ(scorer.Scores().Get(0), first) << b.Year << " without jitter";
    neural::ZeroInputJitter = 0.01;
    scores.push_back(first);
  }
  // The demo scores spread over the scale; they are not one value.
  double lo = scores[0], hi = scores[0];
  for (double s : scores) lo = std::min(lo, s), hi = std::max(hi, s);
  EXPECT_GT(hi - lo, 10.0);
}

// The same property for any events, straight on the network: one Sun sign on, any others on.
class FlagInput : public neural::TInputAbstract {
 public:
  int32_t GetCount() const override { return kEvents; }
  double GetValue(int32_t i) const override { return flags.at(static_cast<std::size_t>(i - 1)); }
  astro::TShortString<255> GetName() const override { return "flags"; }
  std::array<double, kEvents> flags{};
};

TEST_F(DemoScorer, AnyEventsGiveOneOutputWhateverTheJitter) {
  neural::TNeuroNet net(3, nullptr);
  net.LoadFromFile(NetworkFile());
  FlagInput input;
  net.SetInput(&input);
  std::mt19937 gen(5);
  for (int round = 0; round < 200; ++round) {
    input.flags.fill(0.0);
    input.flags[gen() % kSigns] = 1.0;
    const int extra = static_cast<int>(gen() % 100);
    for (int k = 0; k < extra; ++k) input.flags[kSigns + gen() % (kEvents - kSigns)] = 1.0;
    neural::ZeroInputJitter = 0.0;
    const double clean = net.Compute().at(0);
    neural::ZeroInputJitter = 0.01;
    for (uint64_t seed = 0; seed < 5; ++seed) {
      neural::SeedRandom(seed + static_cast<uint64_t>(round) * 31);
      EXPECT_EQ(net.Compute().at(0), clean) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace web
