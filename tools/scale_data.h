#pragma once
// Model and network files of a chosen size, for benchmarks at the size of a trained model:
// a model of N events (kind-0 sign and house sections, one in twenty each of aspect, motion and
// crossing sections) and a network of N inputs and 32 hidden neurons, fully linked, with seeded random
// weights. The same arguments always give the same files.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tools {

inline constexpr int32_t kScaleHidden = 32;

// The model text of events sections.
std::string ScaleModelText(int32_t events);

// Writes folder/baseName.NN2 and folder/baseName.NN1 (the folder must exist); throws
// std::runtime_error when a file cannot be written.
void WriteScaleData(const std::filesystem::path& folder, const std::string& baseName, int32_t events,
                    uint64_t seed = 1);

}  // namespace tools
