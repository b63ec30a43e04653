/*
 * Builds layered networks and runs forward passes through them. BuildPerceptron creates the
 * neurons, links them with random weights and totals the links. A pass reads the input source,
 * works upward from layer 2 in a separate TForwardPass and reports the last layer; Compute then
 * copies the pass back into the network, while ComputeInto alone leaves the network unchanged.
 * Layers, neurons and inputs count from 1, the vectors behind them from 0. Passes draw random
 * numbers and read shared settings, so they need the calculation lock.
 */
#include "neural/neuro_net.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "astro/calculation_lock.h"
#include "astro/checked_math.h"
#include "astro/no_value.h"
#include "neural/network_settings.h"
#include "neural/random.h"

namespace neural {

namespace {

constexpr double kOutputLimit = 100.0;
// Beyond this, e^t would overflow a Double.
constexpr double kExpLimit = 700.0;

// Both forms are the same function, the first multiplied above and below by e^-t, so a strongly
// negative x does not overflow. With a gain of 1, x = 0 gives 0.5, while x = -800 takes the branch
// and gives 0 because e^-800 underflows.
double Logistic(double x) {
  const double t = -astro::checked::Mul(SigmoidGain, x);
  if (t > kExpLimit) {
    const double e = std::exp(-t);
    return e / (1.0 + e);
  }
  return 1.0 / (1.0 + std::exp(t));
}

}  // namespace

// Counts one draw for each RandomBetween call in BuildPerceptron, so the two must change together:
// 10 inputs, 4 hidden neurons and 1 output make 10 + 40 + 4 = 54. The file loader skips this many.
uint64_t PerceptronDraws(int32_t inputs, int32_t hidden, int32_t outputs) {
  const auto n = static_cast<uint64_t>(std::max(inputs, 0));
  const auto h = static_cast<uint64_t>(std::max(hidden, 0));
  const auto o = static_cast<uint64_t>(std::max(outputs, 0));
  return n + n * h + h * o;  // at most 12000 each: far from overflow
}

TNeuro::TNeuro(int32_t Capacity) {
  if (Capacity < 0) throw std::invalid_argument("negative link capacity");
  links_.resize(static_cast<std::size_t>(Capacity));
}

double Activate(uint8_t kind, double x) {
  switch (kind) {
    case 0:
      return Logistic(x);
    case 1:
      return 0.25 * x + 0.5;
    case 2:
      return x >= 0.0 ? 0.25 * x + 0.5 : Logistic(x);
    default:
      return x;
  }
}

TNeuroNet::TNeuroNet(int32_t LayerCount, TInputAbstract* Input)
    : layerCount_(LayerCount), input_(Input) {
  if (!InLayers(LayerCount)) throw std::invalid_argument("a network has 1 to 5 layers");
}

TNeuro* TNeuroNet::Neuron(int32_t layer, int32_t index) {
  // Removing const is allowed because this overload is called on a network that is not const.
  return const_cast<TNeuro*>(std::as_const(*this).Neuron(layer, index));
}

// Gives null for a position outside the network. The loops here dereference the result unchecked,
// as they stay within LayerSize.
const TNeuro* TNeuroNet::Neuron(int32_t layer, int32_t index) const {
  if (!InLayers(layer) || index < 1) return nullptr;
  const auto& slots = neurons_[static_cast<std::size_t>(layer - 1)];
  const auto k = static_cast<std::size_t>(index - 1);
  return k < slots.size() ? slots[k].get() : nullptr;
}

double TNeuroNet::Inputs(int32_t i) const {
  if (i < 1 || i > kMaxInputs) throw std::out_of_range("input index " + std::to_string(i) + " is outside 1..48000");
  const auto k = static_cast<std::size_t>(i - 1);
  // An index within the limit but beyond the stored values reads as 0.0 instead of failing.
  return k < inputs_.size() ? inputs_[k] : 0.0;
}

// Leaves the layer count, capacities, link totals and stored inputs alone; callers that need those
// changed do it themselves.
void TNeuroNet::Clear() {
  for (auto& slots : neurons_) slots.clear();
  layerSize_.fill(0);
}

void TNeuroNet::CreateLayers(std::span<const int32_t> Sizes, std::span<const int32_t> Capacities) {
  if (Sizes.size() < static_cast<std::size_t>(layerCount_) || Capacities.size() < static_cast<std::size_t>(layerCount_))
    throw std::invalid_argument("CreateLayers needs a size and a capacity per layer");
  // All layers are checked before the first is changed, so a bad argument leaves the network as it
  // was.
  for (int32_t L = 1; L <= layerCount_; ++L) {
    const int32_t size = Sizes[static_cast<std::size_t>(L - 1)];
    const int32_t capacity = Capacities[static_cast<std::size_t>(L - 1)];
    if (size < 0 || size > kMaxLayerSize) throw std::invalid_argument("a layer holds 0 to 12000 neurons");
    if (capacity < 0) throw std::invalid_argument("negative link capacity");
  }
  for (int32_t L = 1; L <= layerCount_; ++L) {
    const int32_t size = Sizes[static_cast<std::size_t>(L - 1)];
    const int32_t capacity = Capacities[static_cast<std::size_t>(L - 1)];
    auto& slots = Slots(L);
    slots.resize(static_cast<std::size_t>(size));
    // Neurons that survive the resize are replaced too, so no old links or outputs remain.
    for (auto& slot : slots) slot = std::make_unique<TNeuro>(capacity);
    layerSize_[static_cast<std::size_t>(L - 1)] = size;
    layerCapacity_[static_cast<std::size_t>(L - 1)] = capacity;
  }
}

bool TNeuroNet::AddLink(int32_t LayerA, int32_t IndexA, int32_t LayerB, int32_t IndexB, double Weight) {
  const auto exists = [this](int32_t layer, int32_t index) {
    return layer >= 1 && layer <= layerCount_ && index >= 1 && index <= LayerSize(layer);
  };
  // The weight goes into the first slot of neuron IndexA; IndexB plays no part, and the slot's
  // source fields stay as they are. Passes sum from layer 2 on and do not read this weight.
  if (LayerA == 1 && LayerB == 1) {
    if (!exists(1, IndexA)) return false;
    TNeuro& neuron = *Slots(1)[static_cast<std::size_t>(IndexA - 1)];
    if (neuron.links_.empty()) return false;
    ++neuron.linkCount_;
    neuron.links_.front().Weight = Weight;
    return true;
  }
  // A link is stored with the neuron of the higher layer, whatever the order of the arguments:
  // AddLink(3, 1, 2, 5, w) makes neuron 5 of layer 2 a source of neuron 1 of layer 3.
  if (LayerA > LayerB) {
    std::swap(LayerA, LayerB);
    std::swap(IndexA, IndexB);
  }
  if (!exists(LayerA, IndexA) || !exists(LayerB, IndexB)) return false;
  TNeuro& target = *Slots(LayerB)[static_cast<std::size_t>(IndexB - 1)];
  // A full neuron refuses the link; its capacity does not grow.
  if (target.linkCount_ >= target.Capacity()) return false;
  TNeuroLink& link = target.links_[static_cast<std::size_t>(target.linkCount_)];
  ++target.linkCount_;
  link.Weight = Weight;
  // Both values fit 16 bits: there are at most 5 layers of at most 12000 neurons.
  link.SrcLayer = static_cast<uint16_t>(LayerA);
  link.SrcIndex = static_cast<uint16_t>(IndexA);
  link.Active = 1;
  return true;
}

void TNeuroNet::CountLinks() {
  for (int32_t L = 1; L <= kMaxLayers; ++L) {
    // Layers above the network's own count get a total of 0, and the sum is kept in 64 bits until
    // it is narrowed.
    int64_t total = 0;
    if (L <= layerCount_)
      for (int32_t i = 1; i <= LayerSize(L); ++i) total += Neuron(L, i)->LinkCount();
    layerLinks_[static_cast<std::size_t>(L - 1)] = astro::checked::Narrow<int32_t>(total);
  }
}

void TNeuroNet::BuildPerceptron(int32_t Hidden, int32_t Outputs) {
  if (input_ == nullptr) throw std::logic_error("BuildPerceptron needs an input source");
  const int32_t N = input_->GetCount();
  Clear();
  layerCount_ = 3;
  const std::array<int32_t, 3> sizes = {N, Hidden, Outputs};
  // Each capacity equals the number of links the loops below give a neuron of that layer, so none
  // of them is refused for lack of room.
  const std::array<int32_t, 3> capacities = {1, N, Hidden};
  CreateLayers(sizes, capacities);
  // The order of these loops decides which weight gets which draw; changing it gives a different
  // network from the same random sequence.
  for (int32_t j = 1; j <= N; ++j) AddLink(1, j, 1, j, RandomBetween(-0.4, 0.4));
  for (int32_t j = 1; j <= N; ++j)
    for (int32_t i = 1; i <= Hidden; ++i) AddLink(1, j, 2, i, RandomBetween(-0.4, 0.4));
  for (int32_t j = 1; j <= Hidden; ++j)
    for (int32_t i = 1; i <= Outputs; ++i) AddLink(2, j, 3, i, RandomBetween(-0.4, 0.4));
  CountLinks();
}

void TNeuroNet::Compute(std::span<double> Outputs) {
  if (input_ == nullptr) throw std::logic_error("Compute needs an input source");
  // The pass works on its own buffers, so if it throws, the neurons and stored inputs keep their
  // earlier values.
  TForwardPass pass;
  ComputeInto(*input_, pass, Outputs);
  // The stored inputs only grow: after a shorter pass, the values beyond its length are still
  // those of an earlier one.
  if (inputs_.size() < pass.Inputs.size()) inputs_.resize(pass.Inputs.size(), 0.0);
  std::copy(pass.Inputs.begin(), pass.Inputs.end(), inputs_.begin());
  for (int32_t L = 1; L <= layerCount_; ++L) {
    const auto l = static_cast<std::size_t>(L - 1);
    for (int32_t i = 1; i <= LayerSize(L); ++i) {
      TNeuro& neuron = *Neuron(L, i);
      neuron.Output = pass.Output[l][static_cast<std::size_t>(i - 1)];
      // A pass computes no Net for layer 1, so the stored one is left alone.
      if (L >= 2) neuron.Net = pass.Net[l][static_cast<std::size_t>(i - 1)];
    }
  }
}

void TNeuroNet::ComputeInto(const TInputAbstract& input, TForwardPass& pass, std::span<double> Outputs) const {
  astro::RequireCalculationLock("TNeuroNet::ComputeInto");
  const int32_t lastSize = LayerSize(layerCount_);
  if (Outputs.size() < static_cast<std::size_t>(lastSize)) throw std::length_error("no room for the network's outputs");
  const int32_t N = input.GetCount();
  if (N > kMaxInputs) throw std::length_error("an input source holds at most 48000 values");

  pass.Inputs.resize(static_cast<std::size_t>(std::max(N, 0)));
  for (int32_t i = 1; i <= N; ++i) {
    double v = input.GetValue(i);
    // A missing input counts as 0.5 and then gets noise like other nonzero values.
    if (v == astro::NoValue) v = 0.5;
    // Either branch takes one draw, so the random sequence advances by one per input whatever the
    // values. With a draw of 0.5, a ZeroInputJitter of 0.01 turns 0 into 0.005, and an InputNoise
    // of 0.02 turns 1 into 1.01.
    pass.Inputs[static_cast<std::size_t>(i - 1)] = v == 0.0 ? Random() * ZeroInputJitter : v + Random() * InputNoise;
  }
  // Every neuron starts from its stored values: a link within a layer or from a higher one (only
  // AddLink makes them) reads what the network holds, as a pass on the network itself would.
  for (int32_t L = 1; L <= kMaxLayers; ++L) {
    const auto l = static_cast<std::size_t>(L - 1);
    const int32_t size = L <= layerCount_ ? LayerSize(L) : 0;
    pass.Output[l].resize(static_cast<std::size_t>(size));
    pass.Net[l].resize(static_cast<std::size_t>(size));
    for (int32_t i = 1; i <= size; ++i) {
      const TNeuro& neuron = *Neuron(L, i);
      // When layer 1 has more neurons than the source has values, the rest take the network's
      // stored inputs: with 10 neurons and 8 values, neurons 9 and 10 read Inputs(9) and
      // Inputs(10).
      pass.Output[l][static_cast<std::size_t>(i - 1)] =
          L == 1 ? (i <= N ? pass.Inputs[static_cast<std::size_t>(i - 1)] : Inputs(i)) : neuron.Output;
      pass.Net[l][static_cast<std::size_t>(i - 1)] = neuron.Net;
    }
  }

  // The layers' outputs as the pass holds them; no layer changes its size during the pass.
  std::array<const double*, kMaxLayers> sources{};
  std::array<std::size_t, kMaxLayers> sourceSizes{};
  for (std::size_t l = 0; l < kMaxLayers; ++l) {
    sources[l] = pass.Output[l].data();
    sourceSizes[l] = pass.Output[l].size();
  }
  // Layers must run upward, because each one reads the finished outputs of those below it.
  for (int32_t L = 2; L <= layerCount_; ++L) {
    const uint8_t kind = ActivationKinds[static_cast<std::size_t>(L - 2)];
    const auto l = static_cast<std::size_t>(L - 1);
    for (int32_t i = 1; i <= LayerSize(L); ++i) {
      const TNeuro& neuron = *Neuron(L, i);
      // Source outputs of 1.0 and 0.5 with weights 0.4 and -0.2 give x = 0.4 - 0.1 = 0.3, which
      // activation kind 1 turns into 0.575.
      double x = 0.0;
      const int32_t used = std::min(neuron.LinkCount(), neuron.Capacity());
      for (const TNeuroLink& link : neuron.Links().first(static_cast<std::size_t>(used))) {
        if (link.Active == 0) continue;
        // Links are checked when they are made and when they are read: the source exists.
        if (!InLayers(link.SrcLayer) || link.SrcIndex < 1 || link.SrcIndex > sourceSizes[link.SrcLayer - 1u])
          throw std::logic_error("link from a missing neuron");
        x += sources[link.SrcLayer - 1u][link.SrcIndex - 1u] * link.Weight;
      }
      // A product or sum that overflows or is NaN leaves the sum infinite or NaN to its end, so
      // one check of the sum finds the fault that a check of every step would.
      astro::checked::Finite(x);
      pass.Net[l][static_cast<std::size_t>(i - 1)] = x;
      pass.Output[l][static_cast<std::size_t>(i - 1)] = Activate(kind, x);
    }
  }

  const auto& last = pass.Output[static_cast<std::size_t>(layerCount_ - 1)];
  for (int32_t i = 1; i <= lastSize; ++i) {
    const double out = last[static_cast<std::size_t>(i - 1)];
    // An output beyond 100 in size is reported as NoValue, while 100 itself still passes; the pass
    // keeps the real number.
    Outputs[static_cast<std::size_t>(i - 1)] = std::fabs(out) > kOutputLimit ? astro::NoValue : out;
  }
}

std::vector<double> TNeuroNet::Compute() {
  std::vector<double> outputs(static_cast<std::size_t>(LayerSize(layerCount_)));
  Compute(outputs);
  return outputs;
}

}  // namespace neural
