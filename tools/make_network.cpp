// Writes a network file (".NN1") holding a freshly built three-layer perceptron with random
// weights: make_network OUTPUT --inputs N --hidden H [--seed S] [--kinds K2,K3,K4,K5]
// N and H are 1..12000; S (default 1) seeds the random weights, so the same arguments always
// give the same file; the activation kinds of layers 2 to 5 default to 0,1,0,0.

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>

#include "astro/calculation_lock.h"
#include "neural/input_source.h"
#include "neural/network_file_writer.h"
#include "neural/neuro_net.h"
#include "neural/random.h"

namespace {

template <typename T>
bool ParseInteger(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseKinds(std::string_view text, std::array<uint8_t, 4>& kinds) {
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const std::size_t comma = text.find(',');
    if ((comma == std::string_view::npos) != (k == kinds.size() - 1)) return false;
    if (!ParseInteger(text.substr(0, comma), kinds[k])) return false;
    text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
  }
  return true;
}

int Usage() {
  std::fputs("usage: make_network OUTPUT --inputs N --hidden H [--seed S] [--kinds K2,K3,K4,K5]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const astro::CalculationLock lock;  // the generator and the network settings
  std::string output;
  int32_t inputs = 0, hidden = 0;
  uint64_t seed = 1;
  std::array<uint8_t, 4> kinds = {0, 1, 0, 0};
  for (int a = 1; a < argc; ++a) {
    const std::string_view arg = argv[a];
    const bool hasValue = a + 1 < argc;
    bool ok = true;
    if (arg == "--inputs" && hasValue) ok = ParseInteger(argv[++a], inputs);
    else if (arg == "--hidden" && hasValue) ok = ParseInteger(argv[++a], hidden);
    else if (arg == "--seed" && hasValue) ok = ParseInteger(argv[++a], seed);
    else if (arg == "--kinds" && hasValue) ok = ParseKinds(argv[++a], kinds);
    else if (!arg.starts_with("--") && output.empty()) output = arg;
    else ok = false;
    if (!ok) return Usage();
  }
  if (output.empty() || inputs < 1 || inputs > neural::kMaxLayerSize || hidden < 1 || hidden > neural::kMaxLayerSize)
    return Usage();

  try {
    neural::TInputSimple source(inputs);
    neural::TNeuroNet net(3, &source);
    neural::SeedRandom(seed);
    net.BuildPerceptron(hidden, 1);
    neural::WriteNetworkFile(output, neural::ImageOfNetwork(net, kinds));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_network: %s\n", e.what());
    return 1;
  }
  std::printf("%s: %d inputs, %d hidden, 1 output\n", output.c_str(), inputs, hidden);
  return 0;
}
