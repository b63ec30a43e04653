#include "tools/scale_data.h"

#include <array>
#include <fstream>
#include <stdexcept>

#include "neural/input_source.h"
#include "neural/network_file_writer.h"
#include "neural/neuro_net.h"
#include "neural/random.h"

namespace tools {

namespace {

constexpr const char* kNone = ",";

// Section i: of every twenty, seventeen sign or house positions (kind 0), an aspect between two
// bodies (kind 2), a motion state (kind 1) and a crossing of a degree (kind 4), about the share
// of the other kinds in the demo model; the objects and values vary.
std::string Section(int32_t i) {
  const int32_t body = i % 10;
  const int32_t turn = i / 20;
  std::string keys;
  int kind = 0;
  switch (i % 20) {
    default: {
      const bool sign = (i / 10) % 2 == 0;
      const int32_t member = 1 + (i / 20 + i % 20) % 12;
      keys = "P0=0\nP1=" + std::to_string(body) + "\nP2=" + (sign ? std::string(kNone) : std::to_string(member)) +
             "\nP3=" + (sign ? std::to_string(member) : std::string(kNone)) + "\nP4=0\nP5=0\nP6=0\n";
      break;
    }
    case 17:
      kind = 2;
      keys = "A0=0\nA1=" + std::to_string(turn % 10) + "\nA11=\nA2=" + std::to_string(1 + turn % 5) +
             "\nA3=0\nA4=" + std::to_string((turn + 1 + turn / 10) % 10) +
             "\nA44=\nA5=,\nA6=" + std::to_string(2 + turn % 7) + "\nV7=0\nA8=0\nA9=1\nA55=0\n";
      break;
    case 18:
      kind = 1;
      keys = "V0=0\nV1=" + std::to_string(2 + turn % 8) + "\nV2=,\nV3=,\nV4=" + std::to_string(turn % 2) + "\nV5=0\n";
      break;
    case 19:
      kind = 4;
      keys = "C0=0\nC1=" + std::to_string(turn % 10) + "\nC2=1 2 3 4 5 6 7 8 9 10 11 12\nC3=0\nC4=" +
             std::to_string(turn % 20) + "\nC5=" + std::to_string(10 + turn % 20) + "\n";
      break;
  }
  return "\n[E" + std::to_string(i + 1) + "]\n_H=Event " + std::to_string(i + 1) + "\n_T=" + std::to_string(kind) +
         "\n_CM=0\n" + keys;
}

}  // namespace

std::string ScaleModelText(int32_t events) {
  std::string text = "[OPTIONS]\nHEADER=Benchmark model of " + std::to_string(events) + " events\nNObjMod=0\n";
  for (int32_t i = 0; i < events; ++i) text += Section(i);
  return text;
}

void WriteScaleData(const std::filesystem::path& folder, const std::string& baseName, int32_t events,
                    uint64_t seed) {
  if (events < 1 || events > neural::kMaxLayerSize) throw std::runtime_error("a network has 1 to 12000 inputs");
  const std::filesystem::path model = folder / (baseName + ".NN2");
  std::ofstream out(model, std::ios::binary | std::ios::trunc);
  out << ScaleModelText(events);
  out.close();
  if (!out) throw std::runtime_error("cannot write " + model.string());

  const neural::TRandomStateGuard random;
  neural::TInputSimple source(events);
  neural::TNeuroNet net(3, &source);
  neural::SeedRandom(seed);
  net.BuildPerceptron(kScaleHidden, 1);
  neural::WriteNetworkFile((folder / (baseName + ".NN1")).string(), neural::ImageOfNetwork(net, {0, 1, 0, 0}));
}

}  // namespace tools
