// Writes a benchmark model and network of N events into a folder:
//   make_scale_data OUTDIR N [--seed S] [--mixed]
// OUTDIR/Natal.NN2 holds N event sections (kind 0 with a few aspects, motions and crossings; with
// --mixed every armed kind in turn, with wide definitions), OUTDIR/Natal.NN1 a network of N inputs
// and 32 hidden neurons, fully linked (tools/scale_data.h). N is 1..12000.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "astro/calculation_lock.h"
#include "tools/scale_data.h"

namespace {

template <typename T>
bool ParseInteger(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

int Usage() {
  std::fputs("usage: make_scale_data OUTDIR N [--seed S] [--mixed]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const astro::CalculationLock lock;  // the generator and the network settings
  if (argc < 3) return Usage();
  int32_t events = 0;
  uint64_t seed = 1;
  tools::TScaleModel model = tools::TScaleModel::KindZero;
  if (!ParseInteger(argv[2], events) || events < 1 || events > 12000) return Usage();
  for (int i = 3; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--mixed") model = tools::TScaleModel::Mixed;
    else if (option != "--seed" || ++i == argc || !ParseInteger(argv[i], seed)) return Usage();
  }
  try {
    std::filesystem::create_directories(argv[1]);
    tools::WriteScaleData(argv[1], "Natal", events, seed, model);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_scale_data: %s\n", e.what());
    return 1;
  }
  std::printf("%s: Natal.NN2 of %d events, Natal.NN1 of %d inputs and %d hidden neurons\n", argv[1], events, events,
              tools::kScaleHidden);
  return 0;
}
