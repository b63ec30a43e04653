#include "neural/single_neuro.h"

#include <swephexp.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "astro/calculation_lock.h"
#include "astro/real6.h"
#include "astro/settings.h"
#include "astro/time_scales.h"
#include "events/model_evaluate.h"
#include "neural/natal_person.h"
#include "neural/network_file.h"
#include "neural/network_file_writer.h"
#include "neural/network_settings.h"
#include "neural/random.h"
#include "tests/support/temp_dir.h"
#include "tests/support/chart_slots.h"

namespace neural {
namespace {

using astro::NoValue;

const std::string kFixture = std::string(NATAL_TEST_DATA) + "/road/road";

// The fixed birth: 15 June 1975, 10:30 local time, zone 2 h east, 48 deg 51 min N, 2 deg 21 min E.
astro::TBirthData Birth() {
  astro::TBirthData b;
  b.Year = 1975;
  b.Month = 6;
  b.Day = 15;
  b.Time = 10.30;
  b.Zone = 2.0;
  b.Latitude = 48.51;
  b.Longitude = 2.21;
  b.Place = "Fixture";
  return b;
}
constexpr double kLatitude = 48.0 + 51.0 / 60.0;
constexpr double kLongitude = 2.0 + 21.0 / 60.0;
constexpr double kUtHour = 8.5;

astro::TPackedPerson Stored(const std::string& text) {
  astro::TPackedPerson p;
  astro::PackPerson(p, Birth());
  p.Text = text;
  return p;
}

// The charts as the web form computes them: topocentric houses, geocentric positions.
class Road : public ::testing::Test {
 protected:
  void SetUp() override { swe_set_ephe_path(const_cast<char*>("/usr/share/libswe/ephe/")); }

  astro::CalculationLock lock_;
  testkit::TChartSlots slots_;
  astro::SettingGuard<uint8_t> houses_{astro::HouseSystem, 0};
  astro::SettingGuard<uint8_t> topocentric_{astro::Topocentric, 0};
  TNetworkSettingsGuard networkSettings_;
  TRandomStateGuard random_;
};

// --- Reference values from the ephemeris library ---

double JulianDayUt(double hoursAfterBirth = 0.0) { return swe_julday(1975, 6, 15, kUtHour + hoursAfterBirth, SE_GREG_CAL); }

double LibraryLongitude(int body, double jdUt) {
  double xx[6];
  char message[AS_MAXCH];
  const int32_t flags = swe_calc_ut(jdUt, body, SEFLG_SWIEPH, xx, message);
  EXPECT_TRUE(flags >= 0 && (flags & SEFLG_SWIEPH)) << message;  // the library's files, not a fallback
  return xx[0];
}

int SignOf(double lon) { return static_cast<int>(lon / 30.0) + 1; }

// Distance of a longitude from the nearest sign boundary, degrees.
double SignMargin(double lon) { return std::min(std::fmod(lon, 30.0), 30.0 - std::fmod(lon, 30.0)); }

struct THouses {
  std::array<double, 13> cusps{};
  // House 1..12 whose arc from its cusp to the next holds lon, and the distance to the nearer cusp.
  std::pair<int, double> Of(double lon) const {
    for (int h = 1; h <= 12; ++h) {
      const double from = cusps[static_cast<std::size_t>(h)];
      const double to = cusps[static_cast<std::size_t>(h % 12 + 1)];
      const double width = std::fmod(to - from + 360.0, 360.0);
      const double into = std::fmod(lon - from + 360.0, 360.0);
      if (into < width) return {h, std::min(into, width - into)};
    }
    return {0, 0.0};
  }
};

THouses LibraryHouses() {
  THouses h;
  double ascmc[10];
  swe_houses(JulianDayUt(), kLatitude, kLongitude, 'T', h.cusps.data(), ascmc);
  return h;
}

// The flags of the fixture model, decided from the library: the Sun's and the Moon's signs and
// topocentric houses, Mercury's sign, the Moon's sign 15 minutes later. Positions closer to a
// boundary than the margins could fall either way between two ephemerides; the fixture birth is
// chosen clear of them (0.05 deg of sign, 0.2 deg of cusp).
std::vector<uint8_t> ExpectedFlags(bool secondDate) {
  const double jd = JulianDayUt();
  const double sun = LibraryLongitude(SE_SUN, jd), moon = LibraryLongitude(SE_MOON, jd);
  const double mercury = LibraryLongitude(SE_MERCURY, jd);
  const double moonLater = LibraryLongitude(SE_MOON, JulianDayUt(0.25));
  for (double lon : {sun, moon, mercury, moonLater}) EXPECT_GT(SignMargin(lon), 0.05) << lon;
  const THouses houses = LibraryHouses();
  const auto [sunHouse, sunMargin] = houses.Of(sun);
  const auto [moonHouse, moonMargin] = houses.Of(moon);
  EXPECT_GT(sunMargin, 0.2);
  EXPECT_GT(moonMargin, 0.2);

  std::vector<uint8_t> flags;
  for (double lon : {sun, moon})
    for (int quarter = 0; quarter < 4; ++quarter) flags.push_back((SignOf(lon) - 1) / 3 == quarter);
  for (int house : {sunHouse, moonHouse}) {
    flags.push_back(house >= 1 && house <= 6);
    flags.push_back(house >= 7 && house <= 12);
  }
  flags.push_back(1);                                 // the Sun or the Moon anywhere
  flags.push_back(SignOf(moon) != SignOf(moonLater));  // the Moon enters a sign
  flags.push_back(secondDate);                        // the Sun at the second date
  flags.push_back(SignOf(mercury) <= 6);
  return flags;
}

// --- An independent reading of the fixture network and its forward pass ---

struct TLink {
  double weight;
  bool active;
  int layer, index;
};
struct TNeuronRecord {
  std::vector<TLink> links;
};
struct TFixtureNet {
  std::array<uint8_t, 4> kinds{};
  int inputs = 0, hidden = 0;
  std::vector<TNeuronRecord> hiddenLayer;
  TNeuronRecord output;
};

TFixtureNet ReadFixtureNet(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t at = 0;
  const auto take = [&](std::size_t n) {
    EXPECT_LE(at + n, b.size());
    const std::size_t from = at;
    at += n;
    return from;
  };
  const auto i32 = [&]() {
    const std::size_t p = take(4);
    return static_cast<int32_t>(b[p] | b[p + 1] << 8 | b[p + 2] << 16 | static_cast<uint32_t>(b[p + 3]) << 24);
  };
  const auto f64 = [&]() {
    const std::size_t p = take(8);
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | b[p + static_cast<std::size_t>(i)];
    return std::bit_cast<double>(v);
  };
  const auto u16 = [&]() {
    const std::size_t p = take(2);
    return b[p] | b[p + 1] << 8;
  };
  TFixtureNet net;
  take(73);
  for (uint8_t& k : net.kinds) k = b[take(1)];
  i32();  // layer count
  net.inputs = i32();
  net.hidden = i32();
  const auto neuron = [&]() {
    TNeuronRecord r;
    const int32_t linkCount = i32(), capacity = i32();
    take(8 + 8 + 20);
    for (int32_t l = 0; l < capacity; ++l) {
      TLink link;
      link.weight = f64();
      take(8);
      link.active = b[take(1)] != 0;
      link.layer = u16();
      link.index = u16();
      if (l < linkCount) r.links.push_back(link);
    }
    return r;
  };
  for (int i = 0; i < net.inputs; ++i) neuron();
  for (int i = 0; i < net.hidden; ++i) net.hiddenLayer.push_back(neuron());
  net.output = neuron();
  EXPECT_EQ(at, b.size());
  return net;
}

double Activation(uint8_t kind, double x) {
  if (kind == 0) return 1.0 / (1.0 + std::exp(-x));
  if (kind == 1) return 0.25 * x + 0.5;
  return x;
}

// 100 x the output for the flags, drawing one random number per input as a pass does, from the
// generator seeded with seed and advanced by skip draws.
double ExpectedScore(const TFixtureNet& net, const std::vector<uint8_t>& flags, uint64_t seed, uint64_t skip = 0) {
  SeedRandom(seed);
  for (uint64_t i = 0; i < skip; ++i) Random();
  std::vector<double> inputs;
  for (uint8_t f : flags) {
    const double r = Random();
    inputs.push_back(f == 0 ? r * 0.01 : f + r * 0.0);
  }
  std::vector<double> hidden;
  for (const TNeuronRecord& n : net.hiddenLayer) {
    double x = 0.0;
    for (const TLink& l : n.links)
      if (l.active) x += inputs.at(static_cast<std::size_t>(l.index - 1)) * l.weight;
    hidden.push_back(Activation(net.kinds[0], x));
  }
  double x = 0.0;
  for (const TLink& l : net.output.links)
    if (l.active) x += hidden.at(static_cast<std::size_t>(l.index - 1)) * l.weight;
  return 100.0 * Activation(net.kinds[1], x);
}

TEST_F(Road, FlagsAreTheEventsThatOccurInTheChart) {
  const TSingleNeuro scorer(kFixture + ".NN1");
  ASSERT_EQ(scorer.Events().Count(), 16);
  for (const char* text : {"", "Fixture person|24.12.1990"}) {
    const astro::TPackedPerson stored = Stored(text);
    const astro::TBirthDates dates = astro::ParseBirthDateField(stored.Text.view());
    TNatalPerson person(stored, dates.D1, dates.D2, dates.D3);
    person.ComputeEvents(scorer.Events());
    EXPECT_EQ(person.Flags, ExpectedFlags(text[0] != '\0')) << "text \"" << text << "\"";
    EXPECT_EQ(person.Person.Name, std::string_view(text));
    const TNatalPersonInput input(person);
    EXPECT_EQ(input.GetCount(), 16);
    EXPECT_EQ(input.GetValue(1), person.Flags[0]);
    EXPECT_EQ(input.GetValue(17), NoValue);
    EXPECT_EQ(input.GetName().view(), "Test");
  }
}

TEST_F(Road, ScoreIsOneHundredTimesTheNetworkOutput) {
  TSingleNeuro scorer(kFixture + ".NN1");
  EXPECT_EQ(scorer.Name(), "road.NN1");
  const TFixtureNet net = ReadFixtureNet(kFixture + ".NN1");
  ASSERT_EQ(net.inputs, 16);

  SeedRandom(20240601);
  scorer.Compute({Stored("")});
  ASSERT_EQ(scorer.Scores().Count(), 1);
  // The same operations in the same order: equal up to the rounding of the sums (1e-9 of 100).
  EXPECT_NEAR(scorer.Scores().Get(0), ExpectedScore(net, ExpectedFlags(false), 20240601), 1e-9);

  SeedRandom(7);
  scorer.Compute({Stored("a|24.12.1990"), Stored("")});
  ASSERT_EQ(scorer.Scores().Count(), 2);  // this call's scores only
  EXPECT_NEAR(scorer.Scores().Get(0), ExpectedScore(net, ExpectedFlags(true), 7), 1e-9);
  EXPECT_NEAR(scorer.Scores().Get(1), ExpectedScore(net, ExpectedFlags(false), 7, 16), 1e-9);
}

TEST_F(Road, SamplesOfTheSecondDate) {
  const TSingleNeuro scorer(kFixture + ".NN1");
  const events::TEventObjects used = events::UsedObjects(scorer.Events());

  TNatalPerson without(Stored(""), NoValue, 0.0, 0.0);
  const auto cleared = without.ComputeSamples(used);
  EXPECT_TRUE(cleared->NoCompact);
  for (const events::TCompactChart& c : cleared->Compact) {
    for (const astro::Real6& v : c.Lon) EXPECT_EQ(v, astro::Real6NoValue);
    for (const astro::Real6& v : c.HelioDist) EXPECT_EQ(v, astro::Real6NoValue);
  }
  EXPECT_NE(cleared->ChartAt.Lon[0], NoValue);
  EXPECT_NEAR(cleared->ChartNext.T - cleared->ChartAt.T, astro::OneDay / 96.0, 1e-15);

  const astro::TBirthDates dates = astro::ParseBirthDateField("x|24.12.1990");
  ASSERT_EQ(dates.D1, astro::DateToCenturies(1990, 12, 24, 12.0));
  TNatalPerson with(Stored("x|24.12.1990"), dates.D1, dates.D2, dates.D3);
  const auto filled = with.ComputeSamples(used);
  EXPECT_FALSE(filled->NoCompact);
  const std::array<int, 4> days = {23, 24, 25, 26};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(filled->CompactMoments[k], astro::DateToCenturies(1990, 12, days[k], 12.0), 1e-12) << k;
    // The Sun of each sample against the library at 12:00 UT of that day; the analytic
    // ephemeris agrees to better than 0.01 degree.
    const double jd = swe_julday(1990, 12, days[k], 12.0, SE_GREG_CAL);
    EXPECT_NEAR(astro::WidenReal6(filled->Compact[k].Lon[0]), LibraryLongitude(SE_SUN, jd), 0.01) << days[k];
  }
  // The last sample computed is the one of 26 December, at latitude and longitude 0, zone 0.
  ASSERT_NE(astro::Charts[4], nullptr);
  EXPECT_EQ(astro::Charts[4]->Birth.Day, 26);
  EXPECT_EQ(astro::Charts[4]->Birth.Latitude, 0.0);
  EXPECT_EQ(astro::Charts[4]->Birth.Zone, 0.0);
  // Only the objects the model reads in the samples are computed there (the Sun, and the Moon
  // that every chart computes): not Mars.
  EXPECT_EQ(astro::WidenReal6(filled->Compact[1].Lon[4]), NoValue);
}

TEST_F(Road, ModelWithoutEventsGivesNoFlags) {
  const events::TEvList empty;
  TNatalPerson person(Stored(""), NoValue, 0.0, 0.0);
  person.ComputeEvents(empty);
  EXPECT_TRUE(person.Flags.empty());
  EXPECT_EQ(TNatalPersonInput(person).GetCount(), 0);
  EXPECT_EQ(TNatalPersonInput(TNatalPerson(Stored(""), NoValue, 0.0, 0.0)).GetCount(), 0);
}

TEST_F(Road, ProgressRunsFromOneToOneHundred) {
  TSingleNeuro scorer(kFixture + ".NN1");
  std::vector<int32_t> seen;
  scorer.Compute({Stored(""), Stored(""), Stored("")}, [&](int32_t p) { seen.push_back(p); });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen.front(), 1);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_EQ(scorer.Scores().Count(), 3);
  seen.clear();
  scorer.Compute({Stored("")}, [&](int32_t p) { seen.push_back(p); });
  EXPECT_TRUE(seen.empty());  // one person: no progress
}

TEST_F(Road, FilesThatDoNotFitAreRefused) {
  testkit::TTempDir dir;
  std::filesystem::copy_file(kFixture + ".NN2", dir.File("pair.NN2"));
  {
    TInputSimple fifteen(15);
    TNeuroNet net(3, &fifteen);
    net.BuildPerceptron(3, 1);
    WriteNetworkFile(dir.File("pair.NN1"), ImageOfNetwork(net, {0, 1, 0, 0}));
  }
  try {
    TSingleNeuro scorer(dir.File("pair.NN1"));
    FAIL() << "a network of 15 inputs was taken for a model of 16 events";
  } catch (const TScorerError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("pair.NN2"), std::string::npos) << message;
    EXPECT_NE(message.find("pair.NN1"), std::string::npos) << message;
    EXPECT_NE(message.find("16"), std::string::npos) << message;
    EXPECT_NE(message.find("15"), std::string::npos) << message;
  }
  EXPECT_THROW(TSingleNeuro(dir.File("missing.NN1")), TNetworkFileError);
  std::filesystem::copy_file(kFixture + ".NN1", dir.File("lonely.NN1"));
  EXPECT_THROW(TSingleNeuro(dir.File("lonely.NN1")), events::TModelFileError);
}

}  // namespace
}  // namespace neural
