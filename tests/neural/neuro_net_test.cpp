#include "neural/neuro_net.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "astro/checked_math.h"
#include "astro/no_value.h"
#include "neural/network_settings.h"
#include "neural/random.h"
#include "tests/neural/vector_input.h"
#include "tests/support/held_calculation_lock.h"

namespace neural {
namespace {

using astro::NoValue;

// The activations as the network's documentation states them.
double Expected(uint8_t kind, double x) {
  const double logistic = 1.0 / (1.0 + std::exp(-SigmoidGain * x));
  switch (kind) {
    case 0: return logistic;
    case 1: return 0.25 * x + 0.5;
    // Both branches give 0.5 at 0, and at gain 1 the logistic's slope there is 0.25 too, so the
    // line is its tangent. Another gain changes only the negative side.
    case 2: return x >= 0 ? 0.25 * x + 0.5 : logistic;
    default: return x;
  }
}

class NeuroNetTest : public ::testing::Test {
 protected:
  // As fixture members the guards span the whole test body, even when an ASSERT returns early.
  TNetworkSettingsGuard settings;
  TRandomStateGuard random;
};

// A 3-2-1 network built link by link: x[j] feeds hidden i with W[j][i]; hidden j feeds the
// output with V[j]. The hidden sums of the inputs below are −1.56 and 1.66.
class HandBuilt321 : public NeuroNetTest {
 protected:
  static constexpr std::array<double, 3> x = {0.3, -1.2, 2.5};
  static constexpr double W[3][2] = {{0.5, -0.2}, {0.8, -0.6}, {-0.3, 0.4}};
  static constexpr std::array<double, 2> V = {1.7, -0.9};

  void SetUp() override {
    // Capacity is the room for incoming links per neuron: one input link, three from the inputs,
    // two from the hidden layer.
    const std::array<int32_t, 3> sizes = {3, 2, 1}, capacities = {1, 3, 2};
    net.CreateLayers(sizes, capacities);
    for (int32_t j = 1; j <= 3; ++j) ASSERT_TRUE(net.AddLink(1, j, 1, j, 0.25));
    for (int32_t j = 1; j <= 3; ++j)
      for (int32_t i = 1; i <= 2; ++i) ASSERT_TRUE(net.AddLink(1, j, 2, i, W[j - 1][i - 1]));
    for (int32_t j = 1; j <= 2; ++j) ASSERT_TRUE(net.AddLink(2, j, 3, 1, V[j - 1]));
  }

  // The output computed from the weights, with hidden link (from input `skipJ` to hidden
  // `skipI`) left out when given.
  double ExpectedOutput(uint8_t hiddenKind, uint8_t outputKind, int skipJ = 0, int skipI = 0) const {
    // With identity in both layers this gives −1.56 · 1.7 + 1.66 · −0.9 = −4.146. No x is zero, so
    // the zero-input jitter stays out of the sums.
    double out = 0;
    for (int i = 1; i <= 2; ++i) {
      double sum = 0;
      for (int j = 1; j <= 3; ++j)
        if (!(j == skipJ && i == skipI)) sum += x[j - 1] * W[j - 1][i - 1];
      out += Expected(hiddenKind, sum) * V[i - 1];
    }
    return Expected(outputKind, out);
  }

  // Declared before net, so it exists when net is constructed and outlives it.
  TVectorInput input{{x.begin(), x.end()}};
  TNeuroNet net{3, &input};
};

TEST_F(HandBuilt321, OutputMatchesTheActivationOfEachKind) {
  struct Case { uint8_t kind; double gain; };
  // The hidden sums differ in sign, so kind 2 runs both branches: at gain 0.5 hidden 1 gives 1 /
  // (1 + e^0.78) ≈ 0.314, hidden 2 gives 0.25 · 1.66 + 0.5 = 0.915. Kind 255 must act as identity,
  // like 3.
  const Case cases[] = {{0, 1.0}, {0, 2.5}, {1, 1.0}, {2, 1.0}, {2, 0.5}, {3, 1.0}, {255, 1.0}};
  for (const Case& c : cases) {
    // The first entry serves the hidden layer, the second the output layer.
    ActivationKinds = {c.kind, c.kind, 0, 0};
    SigmoidGain = c.gain;
    const std::vector<double> out = net.Compute();
    ASSERT_EQ(out.size(), 1u);
    // 1e-12: the same sums in the same order; only exp may round differently.
    EXPECT_NEAR(out[0], ExpectedOutput(c.kind, c.kind), 1e-12) << int(c.kind) << " gain " << c.gain;
  }
}

TEST_F(HandBuilt321, InactiveLinkAndInputLinksPlayNoPart) {
  ActivationKinds = {0, 2, 0, 0};
  TNeuroLink& link = net.Neuron(2, 1)->Links()[1];  // from input 2
  ASSERT_EQ(link.SrcLayer, 1);
  ASSERT_EQ(link.SrcIndex, 2);
  // Hidden 1 now sums 0.15 − 0.75 = −0.60. The huge weight would swamp that sum if the flag were
  // ignored.
  link.Active = 0;
  link.Weight = 1e6;
  for (int32_t j = 1; j <= 3; ++j) net.Neuron(1, j)->Links()[0].Weight = -50.0;
  EXPECT_NEAR(net.Compute()[0], ExpectedOutput(0, 2, 2, 1), 1e-12);
}

TEST_F(NeuroNetTest, InputsAreJitteredWhenZeroAndHalfWhenMissing) {
  TVectorInput input({0.0, 1.0, NoValue, 0.0, -2.0});
  TNeuroNet net(1, &input);  // one layer: the outputs are the input values
  const std::array<int32_t, 1> sizes = {5}, capacities = {1};
  net.CreateLayers(sizes, capacities);
  for (double noise : {0.0, 0.5}) {
    InputNoise = noise;
    SeedRandom(11);
    std::array<double, 5> r{};
    for (double& d : r) d = Random();
    // Same seed again, so the pass consumes exactly the draws kept in r.
    SeedRandom(11);
    const std::vector<double> out = net.Compute();
    // One draw per input, in input order, in both branches.
    const std::array<double, 5> expected = {r[0] * 0.01, 1.0 + r[1] * noise, 0.5 + r[2] * noise, r[3] * 0.01,
                                            -2.0 + r[4] * noise};
    for (int32_t i = 1; i <= 5; ++i) {
      EXPECT_EQ(net.Inputs(i), expected[i - 1]) << i << " noise " << noise;
      EXPECT_EQ(out[i - 1], expected[i - 1]) << i;
    }
    // Inputs 1 and 4 are the zeros: their jitter stays below 0.01 even at noise 0.5.
    for (int32_t i : {1, 4}) {
      EXPECT_GE(net.Inputs(i), 0.0);
      EXPECT_LT(net.Inputs(i), 0.01);
    }
  }
}

TEST_F(NeuroNetTest, OutputBeyondMagnitude100BecomesNoValue) {
  ActivationKinds = {3, 1, 0, 0};  // identity in the hidden layer, 0.25 x + 0.5 at the output
  struct Case { double sum, expected; };
  // The limit itself is kept: 0.25 · 398 + 0.5 = 100.0 passes, while 399 gives 100.25 and becomes
  // NoValue. The negative side mirrors this at −402 and −403.
  const Case cases[] = {{398, 100.0}, {399, NoValue}, {-402, -100.0}, {-403, NoValue}, {1.0, 0.75}};
  for (const Case& c : cases) {
    TVectorInput input({c.sum});
    TNeuroNet net(3, &input);
    const std::array<int32_t, 3> sizes = {1, 1, 1}, capacities = {1, 1, 1};
    net.CreateLayers(sizes, capacities);
    ASSERT_TRUE(net.AddLink(1, 1, 2, 1, 1.0));
    ASSERT_TRUE(net.AddLink(2, 1, 3, 1, 1.0));
    EXPECT_EQ(net.Compute()[0], c.expected) << c.sum;
    // Net holds the sum before activation, and keeps it when the output is replaced by NoValue.
    EXPECT_EQ(net.Neuron(3, 1)->Net, c.sum);
  }
}

TEST_F(NeuroNetTest, LogisticOfLargeSumsStaysFiniteAndNonFiniteSumsFault) {
  struct Case { double x, expected; };
  const Case cases[] = {{-1000.0, 0.0}, {-800.0, 0.0}, {1000.0, 1.0}, {0.0, 0.5}};
  for (const Case& c : cases) {
    // 1e-300: e^−800 is below every Double that matters here.
    EXPECT_NEAR(Activate(0, c.x), c.expected, 1e-300) << c.x;
    EXPECT_NEAR(Activate(2, c.x), c.x >= 0 ? 0.25 * c.x + 0.5 : c.expected, 1e-300) << c.x;
  }
  TVectorInput input({1.0});
  TNeuroNet net(2, &input);
  const std::array<int32_t, 2> sizes = {1, 1}, capacities = {1, 1};
  net.CreateLayers(sizes, capacities);
  ASSERT_TRUE(net.AddLink(1, 1, 2, 1, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_THROW(net.Compute(), astro::TArithmeticFault);

  // A sum that overflows on the way faults even where later terms would bring it back in range;
  // a sum whose terms stay finite does not.
  const std::array<std::array<double, 3>, 3> weights = {{{1e308, 1e308, -1e308}, {1e308, 1e308, -1e308 * 10}, {1e308, -1e308, 1e308}}};
  const std::array<bool, 3> faults = {true, true, false};
  for (std::size_t k = 0; k < weights.size(); ++k) {
    TVectorInput three({1.0, 1.0, 1.0});
    TNeuroNet wide(2, &three);
    const std::array<int32_t, 2> wideSizes = {3, 1}, wideCapacities = {1, 3};
    wide.CreateLayers(wideSizes, wideCapacities);
    for (int32_t i = 1; i <= 3; ++i) ASSERT_TRUE(wide.AddLink(1, i, 2, 1, weights[k][static_cast<std::size_t>(i - 1)]));
    if (faults[k]) EXPECT_THROW(wide.Compute(), astro::TArithmeticFault) << k;
    else EXPECT_NO_THROW(wide.Compute()) << k;
  }
}

TEST_F(NeuroNetTest, AddLinkGivesTheHigherLayerNeuronASourceBelow) {
  TNeuroNet net(3, nullptr);
  const std::array<int32_t, 3> sizes = {2, 4, 1}, capacities = {1, 1, 2};
  net.CreateLayers(sizes, capacities);

  // The ends are given higher layer first here and lower first below; both store the link in the
  // layer 3 neuron with the layer 2 neuron as its source.
  ASSERT_TRUE(net.AddLink(3, 1, 2, 4, 0.7));
  const TNeuro& out = *net.Neuron(3, 1);
  EXPECT_EQ(out.LinkCount(), 1);
  EXPECT_EQ(out.Links()[0], (TNeuroLink{0.7, {}, 1, 2, 4}));
  ASSERT_TRUE(net.AddLink(2, 3, 3, 1, -0.1));
  EXPECT_EQ(out.Links()[1], (TNeuroLink{-0.1, {}, 1, 2, 3}));
  EXPECT_FALSE(net.AddLink(2, 1, 3, 1, 9.0));  // full
  EXPECT_EQ(out.LinkCount(), 2);

  // The input link of an input neuron: counted, weight in the first record, nothing else.
  ASSERT_TRUE(net.AddLink(1, 2, 1, 2, 0.3));
  EXPECT_EQ(net.Neuron(1, 2)->LinkCount(), 1);
  EXPECT_EQ(net.Neuron(1, 2)->Links()[0], (TNeuroLink{0.3, {}, 0, 0, 0}));

  struct Case { int32_t la, ia, lb, ib; };
  const Case missing[] = {{2, 5, 3, 1}, {1, 3, 2, 1}, {2, 1, 4, 1}, {0, 1, 2, 1}, {1, 0, 1, 0}, {1, 9, 1, 9}};
  for (const Case& c : missing) EXPECT_FALSE(net.AddLink(c.la, c.ia, c.lb, c.ib, 1.0)) << c.la << "/" << c.ia;

  net.CountLinks();
  // Totals per receiving layer: refused links add nothing, and layer 2 received none.
  EXPECT_EQ(net.LayerLinks(1), 1);
  EXPECT_EQ(net.LayerLinks(2), 0);
  EXPECT_EQ(net.LayerLinks(3), 2);

  const std::array<int32_t, 3> noRoom = {1, 1, 1}, zero = {0, 0, 0};
  net.CreateLayers(noRoom, zero);
  EXPECT_FALSE(net.AddLink(1, 1, 1, 1, 0.3));  // an input neuron without a link record
  EXPECT_EQ(net.Neuron(1, 1)->LinkCount(), 0);
}

TEST_F(NeuroNetTest, BuildPerceptronDrawsOneWeightPerLinkInOrder) {
  constexpr int32_t N = 2, H = 3, O = 2;
  TInputSimple source(N);
  TNeuroNet net(5, &source);
  SeedRandom(3);
  net.BuildPerceptron(H, O);

  SeedRandom(3);
  // Each call takes the next draw, so the loops below must keep the builder's order: input links,
  // then each source neuron in turn across all its targets. That makes 2 + 6 + 6 = 14 draws.
  auto draw = [] { return RandomBetween(-0.4, 0.4); };
  for (int32_t j = 1; j <= N; ++j) EXPECT_EQ(net.Neuron(1, j)->Links()[0].Weight, draw());
  for (int32_t j = 1; j <= N; ++j)
    for (int32_t i = 1; i <= H; ++i)
      EXPECT_EQ(net.Neuron(2, i)->Links()[j - 1], (TNeuroLink{draw(), {}, 1, 1, uint16_t(j)})) << j << " " << i;
  for (int32_t j = 1; j <= H; ++j)
    for (int32_t i = 1; i <= O; ++i)
      EXPECT_EQ(net.Neuron(3, i)->Links()[j - 1], (TNeuroLink{draw(), {}, 1, 2, uint16_t(j)}));

  EXPECT_EQ(net.LayerCount(), 3);
  // Layers 4 and 5 are within the constructed five but unused by the perceptron, so they report 0.
  const std::array<int32_t, 5> size = {N, H, O, 0, 0}, capacity = {1, N, H, 0, 0}, links = {N, N * H, H * O, 0, 0};
  for (int32_t L = 1; L <= 5; ++L) {
    EXPECT_EQ(net.LayerSize(L), size[L - 1]) << L;
    EXPECT_EQ(net.LayerCapacity(L), capacity[L - 1]) << L;
    EXPECT_EQ(net.LayerLinks(L), links[L - 1]) << L;
  }

  net.Clear();
  for (int32_t L = 1; L <= 5; ++L) EXPECT_EQ(net.LayerSize(L), 0);
  EXPECT_EQ(net.Neuron(1, 1), nullptr);
  EXPECT_EQ(net.Neuron(3, 1), nullptr);
}

// A pass into a caller's values draws and gives what a pass on the network gives, and leaves the
// network as it was: inputs of 0 (jittered), missing and plain with input noise, and a link within
// the hidden layer that reads the output the network holds (the previous pass's).
TEST_F(NeuroNetTest, ComputeIntoMatchesComputeAndLeavesTheNetworkUnchanged) {
  TVectorInput input({0.0, NoValue, 0.7, 1.0});
  InputNoise = 0.05;
  TNeuroNet net(3, &input);
  const std::array<int32_t, 3> sizes = {4, 3, 1}, capacities = {1, 5, 3};
  net.CreateLayers(sizes, capacities);
  SeedRandom(11);
  for (int32_t j = 1; j <= 4; ++j)
    for (int32_t i = 1; i <= 3; ++i) ASSERT_TRUE(net.AddLink(1, j, 2, i, RandomBetween(-2.0, 2.0)));
  for (int32_t j = 1; j <= 3; ++j) ASSERT_TRUE(net.AddLink(2, j, 3, 1, RandomBetween(-2.0, 2.0)));
  ASSERT_TRUE(net.AddLink(2, 3, 2, 1, 0.5));  // hidden 1 reads hidden 3, computed after it
  net.Neuron(2, 3)->Output = 0.3;
  const auto values = [&net] {
    std::vector<double> v;
    for (int32_t L = 1; L <= 3; ++L)
      for (int32_t i = 1; i <= net.LayerSize(L); ++i) v.insert(v.end(), {net.Neuron(L, i)->Output, net.Neuron(L, i)->Net});
    for (int32_t i = 1; i <= 4; ++i) v.push_back(net.Inputs(i));
    return v;
  };

  TForwardPass pass;
  for (uint64_t seed = 1; seed <= 3; ++seed) {
    const std::vector<double> before = values();
    std::array<double, 1> into{};
    SeedRandom(seed);
    net.ComputeInto(input, pass, into);
    const uint64_t after = RandomState();
    EXPECT_EQ(values(), before) << seed;

    SeedRandom(seed);
    EXPECT_EQ(net.Compute()[0], into[0]) << seed;
    EXPECT_EQ(RandomState(), after) << seed;
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(net.Inputs(i), pass.Inputs[static_cast<std::size_t>(i - 1)]) << i;
    EXPECT_EQ(net.Neuron(2, 1)->Net, pass.Net[1][0]) << seed;
  }
}

TEST_F(NeuroNetTest, ComputeRefusesAMissingOrOversizedInputSource) {
  TNeuroNet net(3, nullptr);
  EXPECT_THROW(net.Compute(), std::logic_error);
  // One value past the limit. length_error derives from logic_error, so this check is narrower
  // than the one above.
  TVectorInput tooMany(std::vector<double>(kMaxInputs + 1, 1.0));
  net.SetInput(&tooMany);
  EXPECT_THROW(net.Compute(), std::length_error);
}

}  // namespace
}  // namespace neural
