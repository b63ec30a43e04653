#pragma once
// A feed-forward network of up to five layers of neurons, each neuron holding weighted links to
// neurons of lower layers; built as a three-layer perceptron or read from a network file, and
// run forward over the values of an input source.

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "neural/input_source.h"

namespace neural {

inline constexpr int32_t kMaxLayers = 5;
inline constexpr int32_t kMaxLayerSize = 12000;  // neurons per layer, input neurons included
inline constexpr int32_t kMaxInputs = 48000;     // input values of one forward pass

// One link of a neuron: the weight given to the output of a source neuron.
struct TNeuroLink {
  double Weight = 0.0;
  std::array<uint8_t, 8> Reserved{};
  uint8_t Active = 0;     // 0: the link is ignored
  uint16_t SrcLayer = 0;  // layer of the source neuron, 1-based
  uint16_t SrcIndex = 0;  // index of the source neuron in its layer, 1-based

  bool operator==(const TNeuroLink&) const = default;
};

class TNetworkFileReader;

// The random draws of BuildPerceptron (one per link) for a network of these layer sizes; a
// network file read advances the generator by as many.
uint64_t PerceptronDraws(int32_t inputs, int32_t hidden, int32_t outputs);

// The values of one forward pass, held by its caller, so that a pass can leave the network
// unchanged; reused from pass to pass.
struct TForwardPass {
  std::vector<double> Inputs;                             // input values 1..N at index i − 1
  std::array<std::vector<double>, kMaxLayers> Output;     // per layer, neuron i at index i − 1
  std::array<std::vector<double>, kMaxLayers> Net;
};

// One neuron: a fixed array of Capacity link records, of which the first LinkCount are in use.
class TNeuro {
 public:
  // LinkCount 0 and Capacity zero-filled link records.
  explicit TNeuro(int32_t Capacity);

  int32_t LinkCount() const { return linkCount_; }
  int32_t Capacity() const { return static_cast<int32_t>(links_.size()); }
  // All Capacity link records.
  std::span<TNeuroLink> Links() { return links_; }
  std::span<const TNeuroLink> Links() const { return links_; }

  // Replaces everything the neuron holds by the next neuron record of a network file.
  void LoadFromStream(TNetworkFileReader& Stream);

  double Output = 0.0;  // the neuron's value
  double Net = 0.0;     // its weighted input sum before activation
  std::array<uint8_t, 20> Reserved{};

 private:
  friend class TNeuroNet;
  int32_t linkCount_ = 0;
  std::vector<TNeuroLink> links_;
};

// The activation of the given kind (see ActivationKinds) applied to a weighted sum x.
double Activate(uint8_t kind, double x);

class TNeuroNet {
 public:
  // An empty network of LayerCount layers (1..5) over an input source that it does not own.
  TNeuroNet(int32_t LayerCount, TInputAbstract* Input);

  TNeuroNet(const TNeuroNet&) = delete;
  TNeuroNet& operator=(const TNeuroNet&) = delete;
  TNeuroNet(TNeuroNet&&) = default;
  TNeuroNet& operator=(TNeuroNet&&) = default;

  // Reads a network file: a three-layer network with the file's weights, and the file's
  // activation kinds in ActivationKinds; afterwards the network has no input source.
  // A file that cannot be opened throws TNetworkFileError and changes nothing. A file that
  // breaks the format throws TNetworkFileError naming the file and the fault; the network is
  // then left empty (no neurons, no input source) and ActivationKinds keep their values.
  void LoadFromFile(const std::string& FileName);
  // The same, from a stream holding the file's bytes; FileName names it in errors.
  void LoadFromStream(std::istream& Stream, const std::string& FileName);

  // Three fully linked layers (the input source's count, Hidden, Outputs) with weights drawn
  // from RandomBetween(−0.4, 0.4), one draw per link.
  void BuildPerceptron(int32_t Hidden, int32_t Outputs);
  // Creates layers 1..LayerCount afresh: Sizes[L − 1] neurons (0..12000) in layer L, each with
  // room for Capacities[L − 1] links.
  void CreateLayers(std::span<const int32_t> Sizes, std::span<const int32_t> Capacities);
  // Links neuron (LayerB, IndexB) to source neuron (LayerA, IndexA), the pairs exchanged when
  // LayerA > LayerB. False, changing nothing, when the target is full or a neuron is missing.
  // (1, j, 1, j): counts the input link of input neuron j, whose first record gets Weight.
  bool AddLink(int32_t LayerA, int32_t IndexA, int32_t LayerB, int32_t IndexB, double Weight);
  // Frees every neuron; all layer sizes become 0.
  void Clear();
  // LayerLinks(L) := the total LinkCount of layer L, for L = 1..LayerCount (the others 0).
  void CountLinks();

  // One forward pass; Outputs receives the last layer's values (room for LayerSize(LayerCount)),
  // each NoValue when its magnitude exceeds 100.
  void Compute(std::span<double> Outputs);
  std::vector<double> Compute();
  // The same pass over input, with the same random draws and results, that writes the input
  // values and the neurons' outputs and sums into pass instead of the network.
  void ComputeInto(const TInputAbstract& input, TForwardPass& pass, std::span<double> Outputs) const;

  int32_t LayerCount() const { return layerCount_; }
  // Per layer 1..5; 0 for any other layer.
  int32_t LayerSize(int32_t layer) const { return InLayers(layer) ? layerSize_[layer - 1] : 0; }
  int32_t LayerCapacity(int32_t layer) const { return InLayers(layer) ? layerCapacity_[layer - 1] : 0; }
  int32_t LayerLinks(int32_t layer) const { return InLayers(layer) ? layerLinks_[layer - 1] : 0; }

  TInputAbstract* Input() const { return input_; }
  void SetInput(TInputAbstract* Input) { input_ = Input; }

  // Input value i (1..48000) of the last forward pass that had an input i; 0 before any.
  // Throws std::out_of_range for any other i.
  double Inputs(int32_t i) const;

  // Neuron index (1-based) of layer (1..5); nullptr when there is none.
  TNeuro* Neuron(int32_t layer, int32_t index);
  const TNeuro* Neuron(int32_t layer, int32_t index) const;

 private:
  static bool InLayers(int32_t layer) { return layer >= 1 && layer <= kMaxLayers; }
  // The neuron slots of layer (1..5).
  std::vector<std::unique_ptr<TNeuro>>& Slots(int32_t layer) { return neurons_[static_cast<std::size_t>(layer - 1)]; }
  void LoadNeurons(TNetworkFileReader& reader);

  int32_t layerCount_;
  TInputAbstract* input_;
  // Per layer, slot i - 1 holds neuron i; a layer has no slot beyond its size. The tables grow
  // to what the network holds, not to the largest network there could be: a network is built
  // for each scoring, and the largest shape would cost most of a megabyte every time.
  std::array<std::vector<std::unique_ptr<TNeuro>>, kMaxLayers> neurons_;
  std::array<int32_t, kMaxLayers> layerSize_{};
  std::array<int32_t, kMaxLayers> layerCapacity_{};
  std::array<int32_t, kMaxLayers> layerLinks_{};
  std::vector<double> inputs_;  // as many values as the largest forward pass had
};

}  // namespace neural
