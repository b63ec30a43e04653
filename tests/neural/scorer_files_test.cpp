#include "neural/scorer_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "astro/calculation_lock.h"
#include "astro/packed_person.h"
#include "astro/settings.h"
#include "neural/input_source.h"
#include "neural/network_file_writer.h"
#include "neural/network_settings.h"
#include "neural/random.h"
#include "neural/single_neuro.h"
#include "tests/support/temp_dir.h"

namespace neural {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Four events, the Sun in Aries to Cancer; the header names the variant (all variants have the
// same length).
std::string ModelText(char variant, int events = 4) {
  std::string text = std::string("[OPTIONS]\nHEADER=model ") + variant + "\nNObjMod=0\n";
  for (int i = 1; i <= events; ++i)
    text += "\n[Sun" + std::to_string(i) + "]\n_H=Sun in sign " + std::to_string(i) +
            "\n_T=0\nP0=0\nP1=0\nP2=,\nP3=" + std::to_string(i) + "\nP4=0\nP5=0\nP6=0\n";
  return text;
}

// A perceptron of `inputs` inputs with weights from the seed; same seed count and shape, same size.
std::string NetworkBytes(uint64_t seed, int32_t hidden = 3, std::array<uint8_t, 4> kinds = {0, 1, 0, 0},
                         int32_t inputs = 4) {
  const TRandomStateGuard random;
  TInputSimple source(inputs);
  TNeuroNet net(3, &source);
  SeedRandom(seed);
  net.BuildPerceptron(hidden, 1);
  const std::vector<uint8_t> bytes = EncodeNetworkFile(ImageOfNetwork(net, kinds));
  return {bytes.begin(), bytes.end()};
}

void WriteInPlace(const std::string& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << file;
}

void WriteByRename(const std::string& file, const std::string& bytes) {
  WriteInPlace(file + ".new", bytes);
  fs::rename(file + ".new", file);
}

std::string Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct timespec Modified(const std::string& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return st.st_mtim;
}

// Sets the modification time, as cp -p and rsync -t do after copying.
void SetModified(const std::string& file, const struct timespec& mtime) {
  const std::array<struct timespec, 2> times = {mtime, mtime};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times.data(), 0), 0) << file;
}

// Returns once a write gets a later change time than the file has now, so that a test's
// rewrite is not hidden by one tick of the kernel's clock (the cache itself copes with that by
// not keeping recent files, which the tests' advanced clock would otherwise defeat).
void WaitForNewChangeTime(const std::string& file) {
  const auto changed = IdentityOf(file);
  if (!changed) return;
  const std::string probe = file + ".tick";
  for (int i = 0; i < 5000; ++i) {
    WriteInPlace(probe, "x");
    const auto now = IdentityOf(probe);
    if (now && std::pair(now->ChangedSeconds, now->ChangedNanoseconds) >
                   std::pair(changed->ChangedSeconds, changed->ChangedNanoseconds))
      break;
    std::this_thread::sleep_for(1ms);
  }
  fs::remove(probe);
}

astro::TPackedPerson Person(int32_t year, int32_t month, int32_t day) {
  astro::TBirthData b;
  b.Year = year;
  b.Month = month;
  b.Day = day;
  b.Time = 10.30;
  b.Zone = 2.0;
  b.Latitude = 48.51;
  b.Longitude = 2.21;
  astro::TPackedPerson p;
  astro::PackPerson(p, b);
  return p;
}

// The wall clock moved on by a test's offset: files written by the test count as settled once
// the offset exceeds the settle time.
struct TTestClock {
  std::chrono::nanoseconds Offset{0};
  TScorerFileCache::Clock Clock() {
    return [this] { return TScorerFileCache::WallClock() + Offset; };
  }
};

class ScorerFilesTest : public ::testing::Test {
 protected:
  ScorerFilesTest() {
    WriteInPlace(network_, NetworkBytes(1));
    WriteInPlace(model_, ModelText('A'));
  }

  // A click's outcome: the model's header, the network's first output weight and the score, or
  // the error with its message.
  static std::string Outcome(const std::function<TSingleNeuro()>& make, bool compute = false) {
    try {
      TSingleNeuro scorer = make();
      char text[160];
      std::snprintf(text, sizeof text, "%s %.17g", scorer.Events().Header.c_str(),
                    scorer.Net().Neuron(3, 1)->Links()[0].Weight);
      std::string outcome = text;
      if (compute) {
        scorer.Compute({Person(1975, 6, 15)});
        std::snprintf(text, sizeof text, " score %.17g", scorer.Scores().Get(0));
        outcome += text;
      }
      return outcome;
    } catch (const std::exception& e) {
      return std::string("error ") + typeid(e).name() + ": " + e.what();
    }
  }
  std::string Cached(TScorerFileCache& files, bool compute = false) const {
    return Outcome([&] { return TSingleNeuro(base_, files); }, compute);
  }
  std::string Uncached(bool compute = false) const {
    return Outcome([&] { return TSingleNeuro(base_); }, compute);
  }

  astro::CalculationLock lock_;
  astro::SettingGuard<uint8_t> houses_{astro::HouseSystem, 0};
  astro::SettingGuard<uint8_t> topocentric_{astro::Topocentric, 0};
  TNetworkSettingsGuard settings_;
  TRandomStateGuard random_;
  testkit::TTempDir dir_;
  std::string base_ = dir_.File("Natal");
  std::string network_ = base_ + ".NN1";
  std::string model_ = base_ + ".NN2";
  TTestClock clock_;
};

// Every usual way of changing, replacing or breaking either file is seen by the next click,
// with the result or the error of a fresh read; an unchanged file is not read again.
TEST_F(ScorerFilesTest, AChangedFileIsSeenByTheNextClick) {
  struct Way {
    const char* name;
    std::function<void(const std::string& file, const std::string& other)> change;
  };
  const std::vector<Way> ways = {
      {"in-place rewrite", [](const std::string& f, const std::string& other) { WriteInPlace(f, other); }},
      {"rename over", [](const std::string& f, const std::string& other) { WriteByRename(f, other); }},
      {"copy keeping the modification time",
       [](const std::string& f, const std::string& other) {
         const struct timespec old = Modified(f);
         WriteInPlace(f, other);
         SetModified(f, old);
       }},
      {"cut", [](const std::string& f, const std::string&) { fs::resize_file(f, fs::file_size(f) / 2); }},
      {"emptied", [](const std::string& f, const std::string&) { fs::resize_file(f, 0); }},
      {"damaged in place, same size and modification time",
       [](const std::string& f, const std::string&) {
         const struct timespec old = Modified(f);
         std::string bytes = Bytes(f);
         if (const auto name = bytes.find("_H="); name != std::string::npos) bytes[name + 1] = 'X';  // a nameless section
         else bytes[81] = '\xff';  // InputCount 255
         WriteInPlace(f, bytes);
         SetModified(f, old);
       }},
      {"removed", [](const std::string& f, const std::string&) { fs::remove(f); }},
  };
  for (const bool networkFile : {true, false})
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(networkFile ? "network: " : "model: ") + way.name);
      WriteInPlace(network_, NetworkBytes(1));
      WriteInPlace(model_, ModelText('A'));
      clock_.Offset = TScorerFileCache::kSettleTime + 1s;
      TScorerFileCache files(clock_.Clock());
      const std::string a = Cached(files);
      ASSERT_EQ(a, Uncached());
      EXPECT_EQ(Cached(files), a);
      EXPECT_EQ(files.NetworkReads(), 1u);
      EXPECT_EQ(files.ModelReads(), 1u);

      const std::string& file = networkFile ? network_ : model_;
      WaitForNewChangeTime(file);
      way.change(file, networkFile ? NetworkBytes(2) : ModelText('B'));
      const std::string next = Cached(files);
      EXPECT_NE(next, a);
      EXPECT_EQ(next, Uncached());
      EXPECT_EQ(Cached(files), next);
      EXPECT_LE(files.KeptNetworks(), 1u);
      EXPECT_LE(files.KeptModels(), 1u);
    }
}

// A file changed just now is read on every click until it has settled, so that a second write
// within the same tick of the kernel's clock (same size, same modification time, possibly the
// same change time) is still seen.
TEST_F(ScorerFilesTest, ARecentFileIsReadAgainUntilItHasSettled) {
  TScorerFileCache files(clock_.Clock());
  const std::string a = Cached(files);
  const struct timespec old = Modified(model_);
  WriteInPlace(model_, ModelText('B'));
  SetModified(model_, old);
  const std::string b = Cached(files);
  EXPECT_NE(b, a);
  EXPECT_EQ(b, Uncached());
  EXPECT_EQ(files.ModelReads(), 2u);
  EXPECT_EQ(files.KeptModels(), 0u);

  clock_.Offset = TScorerFileCache::kSettleTime + 1s;
  EXPECT_EQ(Cached(files), b);
  EXPECT_EQ(Cached(files), b);
  EXPECT_EQ(files.ModelReads(), 3u);
  EXPECT_EQ(files.NetworkReads(), 3u);
  EXPECT_EQ(files.KeptModels(), 1u);
  files.Clear();
  EXPECT_EQ(files.KeptModels(), 0u);
  EXPECT_EQ(files.KeptNetworks(), 0u);
  EXPECT_EQ(Cached(files), b);
  EXPECT_EQ(files.ModelReads(), 4u);
}

// A mixed sequence of clicks, file changes and failures gives the same results, the same
// generator state and the same activation kinds through the cache as with every file read.
TEST_F(ScorerFilesTest, ClicksThroughTheCacheHaveTheEffectsOfReading) {
  const std::string networkA = NetworkBytes(1, 3, {0, 1, 0, 0});
  const std::string networkB = NetworkBytes(2, 6, {2, 0, 1, 3});
  const std::vector<std::function<void()>> steps = {
      [] {},
      [&] { WriteByRename(network_, networkB); },
      [&] { WriteInPlace(model_, ModelText('B', 3)); },  // three events for four inputs
      [&] { WriteByRename(model_, ModelText('C')); },
      [&] { fs::resize_file(network_, networkB.size() - 30); },  // cut after the draws
      [&] { WriteInPlace(network_, networkB); },
      [&] { fs::remove(network_); },
      [&] {
        WriteInPlace(network_, networkA);
        SetModified(network_, Modified(model_));
      },
      [&] { fs::remove(model_); },
      [&] { WriteInPlace(model_, ModelText('D')); },
  };
  const auto run = [&](bool cached) {
    WriteInPlace(network_, networkA);
    WriteInPlace(model_, ModelText('A'));
    clock_.Offset = TScorerFileCache::kSettleTime + 1s;
    TScorerFileCache files(clock_.Clock());
    SeedRandom(2026);
    ActivationKinds = {9, 9, 9, 9};
    std::vector<std::string> log;
    for (const auto& step : steps) {
      WaitForNewChangeTime(network_);
      WaitForNewChangeTime(model_);
      step();
      for (int click = 0; click < 3; ++click) {
        std::string entry = cached ? Cached(files, true) : Uncached(true);
        char text[96];
        std::snprintf(text, sizeof text, " | random %016llx kinds %d %d %d %d",
                      static_cast<unsigned long long>(RandomState()), ActivationKinds[0], ActivationKinds[1],
                      ActivationKinds[2], ActivationKinds[3]);
        log.push_back(entry + text);
      }
    }
    if (cached) {
      EXPECT_LT(files.NetworkReads(), 15u);
      EXPECT_LT(files.ModelReads(), 15u);
    }
    return log;
  };
  const std::vector<std::string> cached = run(true);
  const std::vector<std::string> uncached = run(false);
  ASSERT_EQ(cached.size(), uncached.size());
  for (std::size_t i = 0; i < cached.size(); ++i) EXPECT_EQ(cached[i], uncached[i]) << "click " << i;
  EXPECT_NE(cached.front(), cached[3]);  // the changes reach the results
}

// Clicks share the kept network and model without changing them: births in alternation score
// as each alone, and the kept network holds no input source nor any pass's values.
TEST_F(ScorerFilesTest, ClicksDoNotLeakIntoEachOther) {
  const std::vector<astro::TPackedPerson> births = {Person(1975, 6, 15), Person(1990, 4, 10), Person(2001, 5, 5)};
  const auto score = [](TSingleNeuro& scorer, const astro::TPackedPerson& birth) {
    SeedRandom(7);
    scorer.Compute({birth});
    return scorer.Scores().Get(0);
  };
  std::vector<double> alone;
  for (const astro::TPackedPerson& birth : births) {
    TSingleNeuro scorer(base_);
    alone.push_back(score(scorer, birth));
  }
  ASSERT_NE(alone[0], alone[1]);  // the Sun in Gemini, Aries and Taurus
  ASSERT_NE(alone[1], alone[2]);

  clock_.Offset = TScorerFileCache::kSettleTime + 1s;
  TScorerFileCache files(clock_.Clock());
  const std::shared_ptr<const TNeuroNet> net = files.Network(network_);
  const double output = net->Neuron(3, 1)->Output, sum = net->Neuron(2, 1)->Net;
  for (int round = 0; round < 3; ++round)
    for (std::size_t k = 0; k < births.size(); ++k) {
      TSingleNeuro scorer(base_, files);
      EXPECT_EQ(&scorer.Net(), net.get());
      EXPECT_EQ(score(scorer, births[k]), alone[k]) << "round " << round << " birth " << k;
    }
  EXPECT_EQ(files.NetworkReads(), 1u);
  EXPECT_EQ(net->Input(), nullptr);
  EXPECT_EQ(net->Neuron(3, 1)->Output, output);
  EXPECT_EQ(net->Neuron(2, 1)->Net, sum);
  EXPECT_EQ(net->Inputs(1), 0.0);
}

}  // namespace
}  // namespace neural
