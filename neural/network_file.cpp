/*
 * Reads a network file into a three-layer network and checks sizes and link sources before a
 * forward pass can rely on them. The reader measures the stream once and then counts bytes, so a
 * field that does not fit is refused before it is read. The network's LoadFromStream takes the
 * shape first, then LoadNeurons lets each neuron read its own record and checks where its links
 * come from. A failure while fields are being read leaves the network empty and passes the
 * exception on. Loading needs the calculation lock because it moves the random sequence on and
 * sets the shared ActivationKinds.
 */
#include "neural/network_file.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

#include "astro/calculation_lock.h"
#include "astro/checked_math.h"
#include "neural/little_endian.h"
#include "neural/network_settings.h"
#include "neural/neuro_net.h"
#include "neural/random.h"

namespace neural {

// The base class is built first, so the message is joined before the two strings are moved into
// the members.
TNetworkFileError::TNetworkFileError(std::string fileName, std::string problem)
    : std::runtime_error(fileName + ": " + problem), fileName_(std::move(fileName)), problem_(std::move(problem)) {}

TNetworkFileReader::TNetworkFileReader(std::istream& stream, std::string fileName)
    : stream_(stream), fileName_(std::move(fileName)) {
  // The size runs from the stream's current position to its end, so reading may begin in the
  // middle of a stream.
  const auto start = stream_.tellg();
  stream_.seekg(0, std::ios::end);
  const auto end = stream_.tellg();
  stream_.seekg(start);
  if (start < 0 || end < start || !stream_) Fail("cannot determine the size of the file");
  size_ = static_cast<uint64_t>(end - start);
}

// With the context "neuron 2/5" the message reads "file: neuron 2/5: Capacity -1 is negative";
// without a context the middle part is left out.
void TNetworkFileReader::Fail(std::string_view problem) const {
  std::string text = context_.empty() ? std::string() : context_ + ": ";
  text += problem;
  throw TNetworkFileError(fileName_, std::move(text));
}

void TNetworkFileReader::Read(std::span<uint8_t> bytes, std::string_view what) {
  // Keeps position_ from passing size_, so the unsigned subtraction in Remaining cannot wrap
  // around.
  if (bytes.size() > Remaining()) Fail("the file ends inside " + std::string(what));
  stream_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (static_cast<std::size_t>(stream_.gcount()) != bytes.size()) Fail("cannot read " + std::string(what));
  position_ += bytes.size();
}

int32_t TNetworkFileReader::ReadInt32(std::string_view what) {
  std::array<uint8_t, 4> b;
  Read(b, what);
  return le::GetI32(b.data());
}

double TNetworkFileReader::ReadDouble(std::string_view what) {
  std::array<uint8_t, 8> b;
  Read(b, what);
  return le::GetF64(b.data());
}

// The old links go first and linkCount_ is set last, so a record that fails halfway leaves a
// neuron without links.
void TNeuro::LoadFromStream(TNetworkFileReader& Stream) {
  links_ = {};
  linkCount_ = 0;
  const int32_t linkCount = Stream.ReadInt32("LinkCount");
  const int32_t capacity = Stream.ReadInt32("Capacity");
  Output = Stream.ReadDouble("Output");
  Net = Stream.ReadDouble("Net");
  Stream.Read(Reserved, "the reserved bytes of a neuron");
  if (capacity < 0) Stream.Fail("Capacity " + std::to_string(capacity) + " is negative");
  if (linkCount < 0 || linkCount > capacity)
    Stream.Fail("LinkCount " + std::to_string(linkCount) + " is outside 0..Capacity " + std::to_string(capacity));
  // Computed in 64 bits, since a large Capacity times 21 exceeds 32 bits. Comparing with the bytes
  // left before allocating keeps a false Capacity from claiming gigabytes; a Capacity of 3 needs
  // 63 bytes.
  const uint64_t bytes = static_cast<uint64_t>(capacity) * kLinkRecordBytes;
  if (bytes > Stream.Remaining())
    Stream.Fail("the file ends inside the " + std::to_string(capacity) + " link records (" + std::to_string(bytes) +
                " bytes needed, " + std::to_string(Stream.Remaining()) + " left)");
  std::vector<uint8_t> buffer(static_cast<std::size_t>(bytes));
  Stream.Read(buffer, "the link records");
  links_.resize(static_cast<std::size_t>(capacity));
  const uint8_t* p = buffer.data();
  for (TNeuroLink& link : links_) {
    link.Weight = le::GetF64(p);
    std::copy(p + 8, p + 16, link.Reserved.begin());
    link.Active = p[16];
    link.SrcLayer = le::GetU16(p + 17);
    link.SrcIndex = le::GetU16(p + 19);
    p += kLinkRecordBytes;
  }
  linkCount_ = linkCount;
}

void TNeuroNet::LoadFromFile(const std::string& FileName) {
  std::ifstream stream(FileName, std::ios::binary);
  if (!stream) {
    // errno is taken at once, before building the message can change it.
    const std::error_code error(errno, std::generic_category());
    throw TNetworkFileError(FileName, "cannot open the file (" + error.message() + ")");
  }
  LoadFromStream(stream, FileName);
}

namespace {

void CheckCount(TNetworkFileReader& reader, std::string_view name, int32_t value, int32_t lo, int32_t hi) {
  if (value < lo || value > hi)
    reader.Fail(std::string(name) + " " + std::to_string(value) + " is outside " + std::to_string(lo) + ".." +
                std::to_string(hi));
}

}  // namespace

void TNeuroNet::LoadFromStream(std::istream& Stream, const std::string& FileName) {
  astro::RequireCalculationLock("TNeuroNet::LoadFromStream");  // draws and ActivationKinds
  TNetworkFileReader reader(Stream, FileName);
  try {
    std::array<uint8_t, kNetworkHeaderBytes> header;
    reader.Read(header, "the header");
    std::array<uint8_t, 4> kinds;
    reader.Read(kinds, "the activation kinds");
    const int32_t layerCount = reader.ReadInt32("LayerCount");
    CheckCount(reader, "LayerCount", layerCount, 1, kMaxLayers);
    const int32_t inputCount = reader.ReadInt32("InputCount");
    CheckCount(reader, "InputCount", inputCount, 1, kMaxLayerSize);
    // A loaded network has no input source; Compute and BuildPerceptron throw while there is none.
    input_ = nullptr;
    Clear();
    const int32_t hiddenCount = reader.ReadInt32("HiddenCount");
    CheckCount(reader, "HiddenCount", hiddenCount, 1, kMaxLayerSize);

    // The shape and the random draws of BuildPerceptron(HiddenCount, 1) over InputCount
    // inputs, whose neurons the file's records replace at once.
    SkipRandom(PerceptronDraws(inputCount, hiddenCount, 1));
    // The sizes must stand before LoadNeurons runs, which takes from them both the number of
    // records and the valid link sources.
    layerSize_ = {inputCount, hiddenCount, 1, 0, 0};
    layerCapacity_[0] = 1;
    layerCapacity_[1] = inputCount;
    layerCapacity_[2] = hiddenCount;
    // These totals come from the shape, not from the records: 10 inputs and 4 hidden neurons give
    // 10, 40 and 4.
    layerLinks_ = {inputCount, astro::checked::Narrow<int32_t>(int64_t{inputCount} * hiddenCount), hiddenCount, 0, 0};

    // The kinds are stored only after the last neuron has been read, so a broken file leaves the
    // shared ActivationKinds as they were.
    LoadNeurons(reader);
    layerCount_ = 3;
    ActivationKinds = kinds;
  } catch (...) {
    input_ = nullptr;
    Clear();
    // Clear does not touch the link totals, so they are reset here.
    layerLinks_.fill(0);
    throw;
  }
}

void TNeuroNet::LoadNeurons(TNetworkFileReader& reader) {
  for (int32_t L = 1; L <= 3; ++L) {
    Slots(L).resize(static_cast<std::size_t>(LayerSize(L)));
    for (int32_t i = 1; i <= LayerSize(L); ++i) {
      reader.SetContext("neuron " + std::to_string(L) + "/" + std::to_string(i));
      auto neuron = std::make_unique<TNeuro>(0);
      neuron->LoadFromStream(reader);
      // Checks just the links a pass would use: inactive ones and those beyond LinkCount may name
      // a neuron that does not exist. A neuron of layer 2 may draw only on layer 1, and one of
      // layer 3 on layers 1 and 2.
      for (int32_t k = 0; k < neuron->LinkCount(); ++k) {
        const TNeuroLink& link = neuron->Links()[static_cast<std::size_t>(k)];
        if (link.Active == 0) continue;
        const std::string source = std::to_string(link.SrcLayer) + "/" + std::to_string(link.SrcIndex);
        if (link.SrcLayer < 1 || link.SrcLayer >= L)
          reader.Fail("link " + std::to_string(k + 1) + " comes from neuron " + source + ", not of a lower layer");
        if (link.SrcIndex < 1 || link.SrcIndex > LayerSize(link.SrcLayer))
          reader.Fail("link " + std::to_string(k + 1) + " comes from neuron " + source + ", which does not exist");
      }
      Slots(L)[static_cast<std::size_t>(i - 1)] = std::move(neuron);
    }
  }
  reader.SetContext({});
}

}  // namespace neural
