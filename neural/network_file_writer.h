#pragma once
// Writing of network files, byte for byte as TNeuroNet::LoadFromFile reads them. The image
// holds every field as it will stand in the file, so a test can also spell out broken files.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "neural/network_file.h"
#include "neural/neuro_net.h"

namespace neural {

// One neuron record. Links holds the link records written after it, whatever Capacity says.
struct TNeuronRecord {
  int32_t LinkCount = 0;
  int32_t Capacity = 0;
  double Output = 0.0;
  double Net = 0.0;
  std::array<uint8_t, 20> Reserved{};
  std::vector<TNeuroLink> Links;

  bool operator==(const TNeuronRecord&) const = default;
};

// The fields of a network file in file order; Neurons are those of layer 1, layer 2 and layer 3.
struct TNetworkFileImage {
  std::array<uint8_t, kNetworkHeaderBytes> Header{};
  std::array<uint8_t, 4> ActivationKinds{};
  int32_t LayerCount = 3;
  int32_t InputCount = 0;
  int32_t HiddenCount = 0;
  std::vector<TNeuronRecord> Neurons;

  bool operator==(const TNetworkFileImage&) const = default;
};

// The image of a three-layer network with one output neuron (std::invalid_argument for any
// other shape), with the given activation kinds and a zero header.
TNetworkFileImage ImageOfNetwork(const TNeuroNet& net, const std::array<uint8_t, 4>& kinds);

// The bytes of the file.
std::vector<uint8_t> EncodeNetworkFile(const TNetworkFileImage& image);

// Writes the bytes to a file; TNetworkFileError when it cannot be written.
void WriteNetworkFile(const std::string& fileName, const std::vector<uint8_t>& bytes);
void WriteNetworkFile(const std::string& fileName, const TNetworkFileImage& image);

}  // namespace neural
