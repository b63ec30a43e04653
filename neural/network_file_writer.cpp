/*
 * Turns a network into the bytes of a network file in steps that can also be used apart: copying
 * its fields into an image, encoding the image and writing the bytes. Only the first step checks
 * the shape; encoding takes the image's counts as they stand, even where they disagree with its
 * neurons or links.
 */
#include "neural/network_file_writer.h"

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "neural/little_endian.h"

namespace neural {

TNetworkFileImage ImageOfNetwork(const TNeuroNet& net, const std::array<uint8_t, 4>& kinds) {
  if (net.LayerCount() != 3 || net.LayerSize(3) != 1 || net.LayerSize(1) < 1 || net.LayerSize(2) < 1)
    throw std::invalid_argument("a network file holds three layers with one output neuron");
  TNetworkFileImage image;
  image.ActivationKinds = kinds;
  image.InputCount = net.LayerSize(1);
  image.HiddenCount = net.LayerSize(2);
  for (int32_t L = 1; L <= 3; ++L) {
    for (int32_t i = 1; i <= net.LayerSize(L); ++i) {
      const TNeuro& neuron = *net.Neuron(L, i);
      // The links are copied into the record, so the image does not change with the network
      // afterwards.
      image.Neurons.push_back({neuron.LinkCount(), neuron.Capacity(), neuron.Output, neuron.Net, neuron.Reserved,
                               std::vector<TNeuroLink>(neuron.Links().begin(), neuron.Links().end())});
    }
  }
  return image;
}

// The length is 89 bytes plus 44 per neuron and 21 per link record. With 2 inputs, 3 hidden
// neurons and link capacities of 1, 2 and 3 that is 89 + 130 + 258 + 107 = 584 bytes.
std::vector<uint8_t> EncodeNetworkFile(const TNetworkFileImage& image) {
  std::vector<uint8_t> out(image.Header.begin(), image.Header.end());
  out.insert(out.end(), image.ActivationKinds.begin(), image.ActivationKinds.end());
  le::PutI32(out, image.LayerCount);
  le::PutI32(out, image.InputCount);
  le::PutI32(out, image.HiddenCount);
  for (const TNeuronRecord& neuron : image.Neurons) {
    le::PutI32(out, neuron.LinkCount);
    le::PutI32(out, neuron.Capacity);
    le::PutF64(out, neuron.Output);
    le::PutF64(out, neuron.Net);
    out.insert(out.end(), neuron.Reserved.begin(), neuron.Reserved.end());
    for (const TNeuroLink& link : neuron.Links) {
      le::PutF64(out, link.Weight);
      out.insert(out.end(), link.Reserved.begin(), link.Reserved.end());
      out.push_back(link.Active);
      le::PutU16(out, link.SrcLayer);
      le::PutU16(out, link.SrcIndex);
    }
  }
  return out;
}

void WriteNetworkFile(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  // An existing file is emptied on opening, so a failed write does not leave the old content
  // behind.
  std::ofstream stream(fileName, std::ios::binary | std::ios::trunc);
  if (!stream) {
    const std::error_code error(errno, std::generic_category());
    throw TNetworkFileError(fileName, "cannot create the file (" + error.message() + ")");
  }
  stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the stream is tested only afterwards; a full disk may not show
  // before that.
  stream.close();
  if (!stream) throw TNetworkFileError(fileName, "cannot write the file");
}

void WriteNetworkFile(const std::string& fileName, const TNetworkFileImage& image) {
  WriteNetworkFile(fileName, EncodeNetworkFile(image));
}

}  // namespace neural
