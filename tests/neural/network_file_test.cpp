/*
 * Checks how a network gets its shape, weights and activation kinds from a file, and what is left
 * of it when the file is bad. The tests build a small perceptron, take its image, alter single
 * fields or encoded bytes, and load the result into another network. Neurons lie in the image
 * layer by layer: indices 0 to 2 are the inputs, 3 and 4 the hidden layer, 5 the output. A load
 * also draws from the shared random generator and, on success, replaces the global
 * ActivationKinds.
 */
#include "neural/network_file.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "neural/network_file_writer.h"
#include "neural/network_settings.h"
#include "neural/neuro_net.h"
#include "neural/random.h"
#include "tests/support/temp_dir.h"
#include "tests/neural/vector_input.h"
#include "tests/support/held_calculation_lock.h"

namespace neural {
namespace {

constexpr int32_t kInputs = 3;
constexpr int32_t kHidden = 2;

std::vector<uint8_t> ReadBytes(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The image of a freshly built kInputs-kHidden-1 perceptron.
TNetworkFileImage PerceptronImage(std::array<uint8_t, 4> kinds, uint64_t seed = 1) {
  TRandomStateGuard keep;
  // BuildPerceptron is told only the hidden and output sizes; the input count comes from this
  // source, which must stay alive while the network uses it.
  TInputSimple source(kInputs);
  TNeuroNet net(3, &source);
  SeedRandom(seed);
  net.BuildPerceptron(kHidden, 1);
  return ImageOfNetwork(net, kinds);
}

// Expects the state a refused load leaves: no neurons, no links and no input source. All five
// possible layers are asked, since a leftover could sit in any of them.
void ExpectEmpty(const TNeuroNet& net) {
  for (int32_t L = 1; L <= 5; ++L) {
    EXPECT_EQ(net.LayerSize(L), 0) << L;
    EXPECT_EQ(net.LayerLinks(L), 0) << L;
  }
  EXPECT_EQ(net.Neuron(1, 1), nullptr);
  EXPECT_EQ(net.Neuron(3, 1), nullptr);
  EXPECT_EQ(net.Input(), nullptr);
}

class NetworkFileTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const TNetworkFileImage& image) {
    const std::string fileName = dir.File(name);
    WriteNetworkFile(fileName, image);
    return fileName;
  }

  TNetworkSettingsGuard settings;
  TRandomStateGuard random;
  testkit::TTempDir dir;
};

TEST_F(NetworkFileTest, WrittenFileReadsBackByteForByte) {
  TNetworkFileImage image = PerceptronImage({2, 0, 7, 9});
  image.Header[0] = 'N';
  image.Header[72] = 0xff;
  image.Neurons[0].Reserved[19] = 0x5a;
  image.Neurons[3].Output = 0.125;
  image.Neurons[3].Net = -3.5;
  image.Neurons[4].Links[1].Reserved = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::string fileName = Write("net.NN1", image);
  const std::vector<uint8_t> bytes = ReadBytes(fileName);
  ASSERT_EQ(bytes, EncodeNetworkFile(image));
  // 6 neurons of 44 bytes and 11 link records of 21 (3 for the inputs, 6 for the hidden layer, 2
  // for the output) plus 89 other bytes: 264 + 231 + 89 = 584.
  ASSERT_EQ(bytes.size(), 89 + 44 * 6 + 21 * (kInputs * 1 + kHidden * kInputs + kHidden));

  TVectorInput input({1.0, 2.0, 3.0});
  TNeuroNet net(3, &input);
  net.LoadFromFile(fileName);
  // The network was given a source when it was built; loading drops it, so SetInput has to follow
  // a load before Compute.
  EXPECT_EQ(net.Input(), nullptr);
  EXPECT_EQ(net.LayerCount(), 3);
  EXPECT_EQ(ActivationKinds, (std::array<uint8_t, 4>{2, 0, 7, 9}));
  TNetworkFileImage back = ImageOfNetwork(net, ActivationKinds);
  // The raw header bytes are not part of what the network holds, so they are copied over before
  // the whole images are compared.
  back.Header = image.Header;
  EXPECT_EQ(back, image);
  EXPECT_EQ(EncodeNetworkFile(back), bytes);
}

TEST_F(NetworkFileTest, ReadingDrawsAsManyRandomsAsBuildPerceptronAndKeepsItsCounts) {
  const std::string fileName = Write("net.NN1", PerceptronImage({0, 1, 0, 0}));
  TInputSimple source(kInputs);
  TNeuroNet built(3, &source);
  SeedRandom(77);
  built.BuildPerceptron(kHidden, 1);
  // The next draw stands for the generator's position: after the same seed it agrees when the load
  // has used up as many numbers as the build, one per link, 3 + 6 + 2 = 11.
  const double afterBuild = Random();

  TNeuroNet net(3, nullptr);
  SeedRandom(77);
  net.LoadFromFile(fileName);
  EXPECT_EQ(Random(), afterBuild);
  for (int32_t L = 1; L <= 5; ++L) {
    EXPECT_EQ(net.LayerSize(L), built.LayerSize(L)) << L;
    EXPECT_EQ(net.LayerCapacity(L), built.LayerCapacity(L)) << L;
    EXPECT_EQ(net.LayerLinks(L), built.LayerLinks(L)) << L;
  }
}

TEST_F(NetworkFileTest, LayerCountFieldDoesNotShapeTheNetwork) {
  for (int32_t field : {1, 3, 5}) {
    TNetworkFileImage image = PerceptronImage({0, 1, 0, 0});
    // The field is range-checked but otherwise without effect: with 1 or 5 in it the network still
    // gets three layers, and the 1 passed to the constructor does not limit them either.
    image.LayerCount = field;
    TNeuroNet net(1, nullptr);
    net.LoadFromFile(Write("net.NN1", image));
    EXPECT_EQ(net.LayerCount(), 3) << field;
    EXPECT_EQ(net.LayerSize(1), kInputs);
    EXPECT_EQ(net.LayerSize(2), kHidden);
    EXPECT_EQ(net.LayerSize(3), 1);
    EXPECT_NE(net.Neuron(3, 1), nullptr);
  }
}

TEST_F(NetworkFileTest, SecondFileReplacesActivationKindsOfEveryNetwork) {
  // No input is 0, as a zero input is replaced by a fresh random value on each pass and the two
  // Compute calls need the same sum.
  TVectorInput input({0.5, -0.25, 2.0});
  TNeuroNet first(3, nullptr);
  first.LoadFromFile(Write("a.NN1", PerceptronImage({3, 3, 0, 0}, 1)));
  first.SetInput(&input);
  // With kind 3 for both the hidden and the output layer, Compute returns the bare sum. Kind 1 at
  // the output later turns a sum of 2 into 0.25 * 2 + 0.5 = 1.
  const double identity = first.Compute()[0];
  EXPECT_NE(identity, 0.0);

  TNeuroNet second(3, nullptr);
  second.LoadFromFile(Write("b.NN1", PerceptronImage({3, 1, 4, 5}, 2)));
  EXPECT_EQ(ActivationKinds, (std::array<uint8_t, 4>{3, 1, 4, 5}));
  // The first network's output layer now applies 0.25 x + 0.5 to the same sum.
  EXPECT_DOUBLE_EQ(first.Compute()[0], 0.25 * identity + 0.5);
}

TEST_F(NetworkFileTest, MalformedFilesAreRefusedAndLeaveTheNetworkEmpty) {
  using Bytes = std::vector<uint8_t>;
  // A case edits either the image before encoding or the encoded bytes after it, the latter for
  // files cut short. The problem text is a fragment to be found in the error, not the whole
  // message.
  struct Case {
    const char* name;
    std::function<void(TNetworkFileImage&)> image;
    std::function<void(Bytes&)> bytes;
    const char* problem;
  };
  const auto none = [](auto&) {};
  // Errors name a neuron as layer/number, both counted from 1, so Neurons[4] is neuron 2/2.
  // Removing the output neuron takes 44 + 21 * 2 = 86 bytes off the end.
  const Case cases[] = {
      {"short header", none, [](Bytes& b) { b.resize(50); }, "ends inside the header"},
      {"no HiddenCount", none, [](Bytes& b) { b.resize(87); }, "ends inside HiddenCount"},
      {"short last link", none, [](Bytes& b) { b.pop_back(); }, "neuron 3/1: the file ends inside the 2 link records"},
      {"InputCount 12001", [](auto& i) { i.InputCount = 12001; }, none, "InputCount 12001 is outside 1..12000"},
      {"InputCount 0", [](auto& i) { i.InputCount = 0; }, none, "InputCount 0"},
      {"HiddenCount 12001", [](auto& i) { i.HiddenCount = 12001; }, none, "HiddenCount 12001"},
      {"HiddenCount negative", [](auto& i) { i.HiddenCount = -1; }, none, "HiddenCount -1"},
      {"LayerCount 9", [](auto& i) { i.LayerCount = 9; }, none, "LayerCount 9 is outside 1..5"},
      {"LayerCount 0", [](auto& i) { i.LayerCount = 0; }, none, "LayerCount 0"},
      {"missing input neuron", [](auto& i) { i.Neurons[3].Links[1].SrcIndex = kInputs + 1; }, none,
       "neuron 2/1: link 2 comes from neuron 1/4, which does not exist"},
      {"missing hidden neuron", [](auto& i) { i.Neurons[5].Links[0].SrcIndex = kHidden + 1; }, none,
       "neuron 3/1: link 1 comes from neuron 2/3, which does not exist"},
      {"source index 0", [](auto& i) { i.Neurons[4].Links[0].SrcIndex = 0; }, none, "neuron 2/2: link 1"},
      {"source in the same layer", [](auto& i) { i.Neurons[5].Links[0].SrcLayer = 3; }, none,
       "neuron 3/1: link 1 comes from neuron 3/1, not of a lower layer"},
      {"source layer 0", [](auto& i) { i.Neurons[3].Links[0].SrcLayer = 0; }, none, "not of a lower layer"},
      {"used link of an input neuron",
       [](auto& i) { i.Neurons[0].Links[0] = {0.1, {}, 1, 1, 1}; }, none, "neuron 1/1: link 1"},
      {"LinkCount above Capacity", [](auto& i) { i.Neurons[5].LinkCount = 3; }, none,
       "neuron 3/1: LinkCount 3 is outside 0..Capacity 2"},
      {"negative LinkCount", [](auto& i) { i.Neurons[1].LinkCount = -1; }, none, "LinkCount -1"},
      {"negative Capacity", [](auto& i) { i.Neurons[2].Capacity = -5; i.Neurons[2].LinkCount = -5; }, none,
       "Capacity -5 is negative"},
      {"huge Capacity", [](auto& i) { i.Neurons[4].Capacity = INT32_MAX; }, none,
       "neuron 2/2: the file ends inside the 2147483647 link records"},
      {"output neuron missing", none, [](Bytes& b) { b.erase(b.end() - (44 + 21 * kHidden), b.end()); },
       "neuron 3/1: the file ends inside LinkCount"},
  };
  const std::string good = Write("good.NN1", PerceptronImage({0, 1, 0, 0}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Kinds of 5 differ from the 0, 1, 0, 0 of the good file, so the last check of the loop shows
    // that a refused file does not set ActivationKinds.
    TNetworkFileImage image = PerceptronImage({5, 5, 5, 5});
    c.image(image);
    Bytes bytes = EncodeNetworkFile(image);
    c.bytes(bytes);
    const std::string fileName = dir.File("bad.NN1");
    WriteNetworkFile(fileName, bytes);

    TVectorInput input({1.0, 1.0, 1.0});
    TNeuroNet net(3, nullptr);
    // Start from a loaded network with an input source; on a new one the check for emptiness would
    // pass even if nothing were cleared.
    net.LoadFromFile(good);
    net.SetInput(&input);
    try {
      net.LoadFromFile(fileName);
      ADD_FAILURE() << "accepted";
    } catch (const TNetworkFileError& e) {
      EXPECT_EQ(e.FileName(), fileName);
      EXPECT_NE(e.Problem().find(c.problem), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind(fileName + ": ", 0), 0u) << e.what();
    }
    ExpectEmpty(net);
    EXPECT_EQ(ActivationKinds, (std::array<uint8_t, 4>{0, 1, 0, 0}));
  }
}

TEST_F(NetworkFileTest, EveryTruncatedFileIsRefused) {
  const std::vector<uint8_t> bytes = EncodeNetworkFile(PerceptronImage({0, 1, 0, 0}));
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::istringstream stream(std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
    TNeuroNet net(3, nullptr);
    EXPECT_THROW(net.LoadFromStream(stream, "cut.NN1"), TNetworkFileError) << n;
    ExpectEmpty(net);
  }
}

TEST_F(NetworkFileTest, LinksOutsideUseAreNotChecked) {
  TNetworkFileImage image = PerceptronImage({0, 1, 0, 0});
  // This record lies within LinkCount, and only Active 0 exempts it: layer 9 in an active link
  // would be refused as not lower.
  image.Neurons[3].Links[2] = {0.9, {}, 0, 9, 999};  // inactive
  // Capacity tells the reader how many link records follow, so raising it to 4 needs the two extra
  // records pushed below. LinkCount stays 2, which puts them out of use although they are active.
  image.Neurons[5].Capacity = 4;                     // records beyond LinkCount
  image.Neurons[5].Links.push_back({0.9, {}, 1, 7, 7});
  image.Neurons[5].Links.push_back({0.9, {}, 1, 0, 0});
  std::vector<uint8_t> bytes = EncodeNetworkFile(image);
  bytes.insert(bytes.end(), {1, 2, 3});  // trailing bytes are not read
  std::istringstream stream(std::string(bytes.begin(), bytes.end()));
  TNeuroNet net(3, nullptr);
  net.LoadFromStream(stream, "lax.NN1");
  EXPECT_EQ(net.Neuron(3, 1)->Capacity(), 4);
  EXPECT_EQ(net.Neuron(3, 1)->LinkCount(), 2);
  TVectorInput input({1.0, 1.0, 1.0});
  net.SetInput(&input);
  EXPECT_EQ(net.Compute().size(), 1u);
}

TEST_F(NetworkFileTest, MissingFileChangesNothing) {
  TNeuroNet net(3, nullptr);
  net.LoadFromFile(Write("good.NN1", PerceptronImage({3, 1, 0, 0})));
  ActivationKinds = {0, 0, 0, 0};
  const std::string missing = dir.File("missing.NN1");
  try {
    net.LoadFromFile(missing);
    ADD_FAILURE() << "opened";
  } catch (const TNetworkFileError& e) {
    EXPECT_EQ(e.FileName(), missing);
    EXPECT_NE(e.Problem().find("cannot open"), std::string::npos) << e.what();
  }
  // Unlike a malformed file, one that cannot be opened leaves the earlier network in place.
  EXPECT_EQ(net.LayerSize(1), kInputs);
  EXPECT_NE(net.Neuron(3, 1), nullptr);
  EXPECT_EQ(ActivationKinds, (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace neural
