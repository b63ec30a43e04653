#pragma once
// Model and network files of a chosen size, for benchmarks at the size of a trained model: a
// model of N events and a network of N inputs and 32 hidden neurons, fully linked, with seeded
// random weights. The same arguments always give the same files.
//
// Two models: kind 0 (kind-0 sign and house sections, one in twenty each of aspect, motion and
// crossing sections) and mixed (every kind the evaluator has an arm for in turn, each with wide
// definitions: object sets of the bodies Sun..Pluto in every object loop, the ascendant and cusps
// where the kind tests them, aspect rows 1..5 in every aspect loop, and in turn both "_CM" modes,
// both sample families and the kind's variants).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace tools {

inline constexpr int32_t kScaleHidden = 32;

enum class TScaleModel { KindZero, Mixed };

// The kinds with an evaluator arm, in the order the mixed model takes them.
std::span<const int> WideKinds();

// The model text of events sections.
std::string ScaleModelText(int32_t events, TScaleModel model = TScaleModel::KindZero);

// The model text of events sections all of one kind's wide definitions (its variants in turn).
std::string KindModelText(int kind, int32_t events);

// Writes folder/baseName.NN2 and folder/baseName.NN1 (the folder must exist); throws
// std::runtime_error when a file cannot be written.
void WriteScaleData(const std::filesystem::path& folder, const std::string& baseName, int32_t events,
                    uint64_t seed = 1, TScaleModel model = TScaleModel::KindZero);

// Writes folder/baseName.NN2 holding modelText and a network of events inputs into
// folder/baseName.NN1.
void WriteModelAndNetwork(const std::filesystem::path& folder, const std::string& baseName,
                          const std::string& modelText, int32_t events, uint64_t seed = 1);

}  // namespace tools
