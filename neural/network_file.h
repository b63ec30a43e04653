#pragma once
// The network file (".NN1"): fixed-width little-endian fields, no magic and no version.
//
//   offset 0   73 bytes  header, not used
//   offset 73   4 bytes  activation kinds of layers 2, 3, 4, 5
//   offset 77   int32    LayerCount (1..5; the network always has three layers)
//   offset 81   int32    InputCount, neurons of layer 1 (1..12000)
//   offset 85   int32    HiddenCount, neurons of layer 2 (1..12000)
//   offset 89            neuron records of layer 1, layer 2 and the one neuron of layer 3
//
// Neuron record: int32 LinkCount (0..Capacity), int32 Capacity, double Output, double Net,
// 20 reserved bytes, then Capacity link records of 21 bytes: double Weight, 8 reserved bytes,
// byte Active, uint16 SrcLayer, uint16 SrcIndex. A used link (one of the first LinkCount with
// Active ≠ 0) of a neuron of layer L comes from an existing neuron of a layer 1..L − 1.

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace neural {

inline constexpr std::size_t kNetworkHeaderBytes = 73;
inline constexpr std::size_t kNeuronRecordBytes = 44;  // before its link records
inline constexpr std::size_t kLinkRecordBytes = 21;

// A network file that cannot be opened or breaks the format.
class TNetworkFileError : public std::runtime_error {
 public:
  TNetworkFileError(std::string fileName, std::string problem);
  const std::string& FileName() const { return fileName_; }
  const std::string& Problem() const { return problem_; }

 private:
  std::string fileName_;
  std::string problem_;
};

// Reads the fields of a network file in order. Every read first checks that its bytes are in
// the file; a fault throws TNetworkFileError with the file name, the current context (the
// neuron being read) and the problem.
class TNetworkFileReader {
 public:
  TNetworkFileReader(std::istream& stream, std::string fileName);

  const std::string& FileName() const { return fileName_; }
  // Bytes not yet read.
  uint64_t Remaining() const { return size_ - position_; }

  void Read(std::span<uint8_t> bytes, std::string_view what);
  int32_t ReadInt32(std::string_view what);
  double ReadDouble(std::string_view what);

  // Names the part of the file being read in the problems that follow, e.g. "neuron 2/5".
  void SetContext(std::string context) { context_ = std::move(context); }
  [[noreturn]] void Fail(std::string_view problem) const;

 private:
  std::istream& stream_;
  std::string fileName_;
  std::string context_;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
};

}  // namespace neural
