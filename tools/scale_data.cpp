/*
 * Builds the text of a synthetic event model and writes it beside a three-layer perceptron whose
 * input count is the number of events. Model text is a header followed by one numbered section per
 * event, whose keys are derived arithmetically from the section index, so no randomness enters it.
 * The section index is split into a kind, a turn and a variant by division and remainder, either
 * in the fixed pattern of twenty or by stepping through the table of wide kinds. Only the network
 * weights depend on the seed. Writing puts the model on disk first and the network second, so a
 * failure in the second step leaves the model file behind.
 */
#include "tools/scale_data.h"

#include <array>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "events/user_wave.h"
#include "neural/input_source.h"
#include "neural/network_file_writer.h"
#include "neural/neuro_net.h"
#include "neural/random.h"

namespace tools {

namespace {

// Value of a key whose set is left out, such as P2 in a sign section. Other keys, such as A11, are
// written with nothing after the equals sign instead.
constexpr const char* kNone = ",";

// Section i: of every twenty, seventeen sign or house positions (kind 0), an aspect between two
// bodies (kind 2), a motion state (kind 1) and a crossing of a degree (kind 4), about the share
// of the other kinds in the demo model; the objects and values vary.
std::string Section(int32_t i) {
  // The index within the twenty picks the kind, and turn counts completed twenties. For i = 33,
  // body is 3, turn is 1 and i % 20 is 13, which falls to the default case.
  const int32_t body = i % 10;
  const int32_t turn = i / 20;
  std::string keys;
  int kind = 0;
  switch (i % 20) {
    default: {
      // Remainders 0 to 9 give sign sections and 10 to 16 house sections, since 17 to 19 have
      // their own cases. i = 25 writes P2 as a comma and P3=7; i = 33 writes P2=3 and P3 as a
      // comma.
      const bool sign = (i / 10) % 2 == 0;
      const int32_t member = 1 + (i / 20 + i % 20) % 12;
      keys = "P0=0\nP1=" + std::to_string(body) + "\nP2=" + (sign ? std::string(kNone) : std::to_string(member)) +
             "\nP3=" + (sign ? std::to_string(member) : std::string(kNone)) + "\nP4=0\nP5=0\nP6=0\n";
      break;
    }
    case 17:
      // The offset between A1 and A4 grows by one every ten turns, which changes the pairing when
      // A1 comes round again: turn 3 gives 3 and 4, turn 13 gives 3 and 5.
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
      // C4 and C5 move together and stay 10 apart, from 0 and 10 up to 19 and 29.
      keys = "C0=0\nC1=" + std::to_string(turn % 10) + "\nC2=1 2 3 4 5 6 7 8 9 10 11 12\nC3=0\nC4=" +
             std::to_string(turn % 20) + "\nC5=" + std::to_string(10 + turn % 20) + "\n";
      break;
  }
  // Section numbers start at 1 while i starts at 0. The leading newline leaves a blank line after
  // the header or the previous section.
  return "\n[E" + std::to_string(i + 1) + "]\n_H=Event " + std::to_string(i + 1) + "\n_T=" + std::to_string(kind) +
         "\n_CM=0\n" + keys;
}

// The order here is the order of kinds in the mixed model. Each number needs a case in WideKeys,
// otherwise building the mixed text throws; 22, 28, 36 and 38 have none.
constexpr std::array<int, 39> kWideKinds = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                            13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25, 26,
                                            27, 29, 30, 31, 32, 33, 34, 35, 37, 39, 40, 41, 42};

constexpr const char* kBodies = "0 1 2 3 4 5 6 7 8 9";
constexpr const char* kOthersThanMoon = "0 2 3 4 5 6 7 8 9";
constexpr const char* kAspects = "1 2 3 4 5";
constexpr const char* kTwelve = "1 2 3 4 5 6 7 8 9 10 11 12";

using TKeys = std::vector<std::pair<const char*, std::string>>;

// The keys of the wide definition of a kind in variant v; chart numbers (sample families) are f.
TKeys WideKeys(int kind, int f, int v) {
  // Each case reduces v by a remainder of its own, so v may grow without limit but must not be
  // negative, as some cases index an array with it. Key names are not unique across kinds (V1
  // occurs in kinds 1 and 5), so a section's keys have meaning only together with its "_T".
  const std::string F = std::to_string(f);
  const auto n = [](int x) { return std::to_string(x); };
  switch (kind) {
    case 0:
      return {{"P0", F}, {"P1", kBodies}, {"P2", v % 2 == 0 ? kNone : kTwelve}, {"P3", v % 2 == 0 ? kTwelve : kNone},
              {"P4", "0"}, {"P5", "0"}, {"P6", "0"}};
    case 1: return {{"V0", F}, {"V1", kBodies}, {"V2", kNone}, {"V3", kNone}, {"V4", n(v % 2)}, {"V5", "0"}};
    case 2:
      return {{"A0", F},  {"A1", kBodies}, {"A11", ""},  {"A2", kAspects}, {"A3", F},  {"A4", kBodies}, {"A44", ""},
              {"A5", kNone}, {"A6", "8"},   {"V7", "0"}, {"A8", "0"},     {"A9", "1"}, {"A55", "0"}};
    case 3:
      return {{"M0", F},       {"M1", kBodies}, {"M2", kBodies}, {"M3", kAspects}, {"M4", F},
              {"M5", kBodies}, {"M6", "2"},     {"M7", "0"},     {"M8", "1"}};
    case 4: return {{"C0", F}, {"C1", kBodies}, {"C2", kTwelve}, {"C3", "0"}, {"C4", "0"}, {"C5", "10"}};
    case 5: return {{"V1", F}, {"V2", kBodies}, {"V3", "0"}, {"V4", "0"}, {"V5", "1"}, {"V6", "2"}};
    case 6: return {{"D1", F}, {"D2", "0"}, {"D3", kBodies}, {"D4", "0"}, {"D5", "0"}, {"D6", "1"}, {"D7", "2"}};
    case 7: return {{"F0", "1"}, {"F1", F}, {"F2", "1 2 3 4"}, {"F3", "1 2 3"}};
    case 8:
      return {{"AN1", F},   {"AN2", kBodies}, {"AN3", F},   {"AN4", kBodies}, {"AN5", "90"},
              {"AN6", "10"}, {"AN61", "0"},   {"AN7", "0"}, {"AN8", kNone}};
    case 9: return {{"O1", F}, {"O2", kBodies}, {"O3", "0 1 2 3"}, {"O4", "5"}};
    case 10:
      return {{"F1", F},       {"F2", kBodies},  {"F2A", ""},  {"F3", F},
              {"F4", kBodies}, {"F5", "1 2 3 4 5 6 7 8 9 10"}, {"F6", "8"}, {"F7", n(v % 2)}};
    case 11: return {{"LR1", F}, {"LR2", kBodies}, {"LR3", "0"}, {"LR4", "0"}, {"LR5", "0"}, {"LR6", "12"}};
    case 12: return {{"BT1", F}, {"BT2", kBodies}, {"BT3", "0"}, {"BT4", "0"}, {"BT5", "2"}, {"BT6", "15"}};
    case 13:
      return {{"CT0", "0"}, {"CT1", F}, {"CT2", kBodies}, {"CT3", F}, {"CT4", "0"}, {"CT5", n(v % 2)}, {"CT6", "90"}};
    case 14:
      return {{"DAY1", n(v % 4)}, {"DAY2", "1 2 3 4 5 6 7"}, {"DAY3", "1 15"}, {"DAY4", kTwelve},
              {"DAY5", "0"},      {"DAY6", "59"}};
    case 15: return {{"VC0", F}, {"VC1", kOthersThanMoon}, {"VC2", kAspects}};
    case 16:
      return {{"PT1", "1"},  {"PT2", "0"},      {"PT3", "0"},     {"PT35", "0"},    {"PT4", F},
              {"PT5", "1"},  {"PT6", "2"},      {"PT65", "2"},    {"PT100", "0"},   {"PT7", kAspects},
              {"PT8", kBodies}, {"PT9", "3"},   {"PT10", "6"},    {"PT11", "1"},    {"PT12", "0"}};
    case 17: return {{"FPB1", F}, {"FPB2", n(v % 10)}, {"FPB3", n((v + 1) % 10)}};
    case 18:
      return {{"IPL4", n(v % 2)}, {"IPL5", kTwelve}, {"IPL1", F}, {"IPL2", n(v % 10)}, {"IPL3", F}};
    case 19: return {{"ZR1", F}, {"ZR2", n(v % 10)}, {"ZR3", n((v + 3) % 10)}};
    // Both values wrap within 1 to 12: v = 5 gives 6 and 3.
    case 20: return {{"HR1", F}, {"HR2", n(1 + v % 12)}, {"HR3", n(1 + (v + 9) % 12)}};
    case 21:
      return {{"RS1", F},  {"RS1A", F},         {"RS2", n(1 + v % 12)}, {"RS3", n(v % 7)},  {"RS4", kTwelve},
              {"RS5", kTwelve}, {"RS6", n(v % 2)}, {"RS7", n(1 + (v + 6) % 12)}, {"RS8", kAspects}, {"RS9", "8"},
              {"RS10", "0"}};
    case 23:
      return {{"IS1", F},   {"IS2", "1"},           {"IS3", kBodies}, {"IS4", "3"},
              {"IS5", "10"}, {"IS6", "10000000000"}, {"IS7", n(v % 2)}};
    case 24: return {{"PD1", F}, {"PD2", n(v % 2)}, {"PD3", "0"}, {"PD4", kBodies}};
    case 25:
      return {{"MA1", F},   {"MA2", n(v % 3)}, {"MA3", kOthersThanMoon}, {"MA3A", kOthersThanMoon},
              {"MA4", ""},  {"MA5", kAspects}};
    case 26:
      return {{"ATA1", F}, {"ATA2", "10 20 30"}, {"ATA3", kAspects}, {"ATA4", F}, {"ATA5", kBodies}, {"ATA6", "8"}};
    case 27:
      // ZA9 holds two numbers six apart, the first from 0 to 5: v = 8 gives "2 8".
      return {{"ZA1", F},       {"ZA2", kBodies}, {"ZA3", ""},       {"ZA4", F},
              {"ZA5", kBodies}, {"ZA6", ""},      {"ZA7", n(v % 3)}, {"ZA8", F},
              {"ZA9", n(v % 6) + " " + n(6 + v % 6)}};
    case 29: return {{"TST1", n(v % 3)}, {"TST2", "20"}, {"TST3", "40"}};
    case 30: {
      static constexpr std::array<int, 3> kModes = {1, 2, 19};
      return {{"NEV1", n(kModes[static_cast<std::size_t>(v % 3)])}, {"NEV2", "0"}, {"NEV3", "0"}, {"NEV4", "0"},
              {"NEV5", "0"}, {"NEV6", "0"}, {"NEV7", "0"}, {"NEV8", "0"}, {"NEV9", "0"}};
    }
    case 31:
      return {{"NUMANGL1", F},  {"NUMANGL2", n(v % 10)}, {"NUMANGL3", n((v + 1) % 10)}, {"NUMANGL4", "5"},
              {"NUMANGL5", "0"}, {"NUMANGL6", n(v % 13)}, {"NUMANGL7", "1"}, {"NUMANGL8", "1"}, {"NUMANGL9", "0"}};
    case 32: return {{"PL_HOURS2", n(v % 2)}, {"PL_HOURS3", "1"}, {"PL_HOURS1", "0 1 2 3 4 5 6"}};
    case 33:
      return {{"METR1", "0"},        {"METR11", n(v % 3)}, {"METR2", n(2 + v % 8)}, {"METR3", n(2 + (v + 3) % 8)},
              {"METR4", "1"},        {"METR5", "1"}};
    case 34: return {{"PRICE0", "1"}, {"PRICE2", "0"}, {"PRICE5", "0"}, {"PRICE3", ""}};
    case 35:
      return {{"PRICE1", "1"}, {"PRICE3", ""}, {"PRICE5", ""}, {"PRICE7", ""},
              {"PRICE8", "-1"}, {"PRICE9", "-1"}, {"PRICE10", "0"}};
    case 37: return {{"PR_M0", n(v % 2)}, {"PR_M1", "7"}, {"PR_M2", "0 1 2"}};
    case 39: return {{"IMPORTANT_T1", n(v % 2)}, {"IMPORTANT_T2", "2440000"}};
    case 40: return {{"INTERACT_1", "29.5"}, {"INTERACT_2", "0"}, {"INTERACT_3", "30"}, {"INTERACT_4", n(v % 2)}};
    case 41: {
      events::TUserWave wave;  // at the second date: one cosine term of period 7 to 36 days
      wave.Kind = 1;
      // v = 29 gives the longest period, 36, and v = 30 starts again at 7.
      wave.Period = 7.0 + v % 30;
      wave.Terms[0].B = 1.0f;
      return {{"UWAVE", events::FormatWave(wave)}};
    }
    case 42: {
      static constexpr std::array<int, 3> kCoordinates = {0, 2, 8};
      return {{"U_R_1", F},     {"U_R_2", "18"}, {"U_R_3", "18"}, {"U_R_4", "2"},
              {"U_R_5", kBodies}, {"U_R_6", n(kCoordinates[static_cast<std::size_t>(v % 3)])}};
    }
    // Reached through KindModelText when a caller asks for a kind outside the table; with no
    // events to write, that call returns the bare header and does not throw.
    default: throw std::invalid_argument("no wide definition of kind " + std::to_string(kind));
  }
}

// Section number i (from 0) of the kind's wide definition in turn t: "_CM" 0 and 1, then chart
// numbers 0 and 1, then the kind's variants.
std::string WideSection(int32_t i, int kind, int32_t t) {
  // Turn t = 13 gives "_CM" 1, chart number 0 and variant 3. A new variant starts every four
  // turns. Kinds whose keys ignore f, such as 14 or 29, therefore repeat the same keys within
  // those four, under a different section number and title.
  std::string text = "\n[E" + std::to_string(i + 1) + "]\n_H=Event " + std::to_string(i + 1) +
                     "\n_T=" + std::to_string(kind) + "\n_CM=" + std::to_string(t % 2) + "\n";
  for (const auto& [key, value] : WideKeys(kind, (t / 2) % 2, t / 4)) text += std::string(key) + "=" + value + "\n";
  return text;
}

std::string Header(int32_t events) {
  return "[OPTIONS]\nHEADER=Benchmark model of " + std::to_string(events) + " events\nNObjMod=0\n";
}

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const int> WideKinds() { return kWideKinds; }

std::string ScaleModelText(int32_t events, TScaleModel model) {
  std::string text = Header(events);
  const int32_t kinds = static_cast<int32_t>(kWideKinds.size());
  // The mixed model moves to the next kind with each section and to the next turn after all 39.
  // Section i = 100 has index 22 in the table, which is kind 23, and turn 2. It takes 156 events
  // for every kind to appear with both "_CM" modes and both chart numbers.
  for (int32_t i = 0; i < events; ++i)
    text += model == TScaleModel::KindZero ? Section(i)
                                           : WideSection(i, kWideKinds[static_cast<std::size_t>(i % kinds)], i / kinds);
  return text;
}

std::string KindModelText(int kind, int32_t events) {
  std::string text = Header(events);
  // The index itself serves as the turn, so variants advance every four sections; kind 27, with
  // six variants, repeats after 24.
  for (int32_t i = 0; i < events; ++i) text += WideSection(i, kind, i);
  return text;
}

void WriteModelAndNetwork(const std::filesystem::path& folder, const std::string& baseName,
                          const std::string& modelText, int32_t events, uint64_t seed) {
  // Checked before the model file is opened, so a bad count leaves an existing file untouched.
  // Whether modelText really has this many sections is up to the caller.
  if (events < 1 || events > neural::kMaxLayerSize) throw std::runtime_error("a network has 1 to 12000 inputs");
  const std::filesystem::path model = folder / (baseName + ".NN2");
  // Binary mode keeps the newlines as they are, so the bytes do not depend on the platform.
  std::ofstream out(model, std::ios::binary | std::ios::trunc);
  out << modelText;
  // Closing flushes the buffer, so testing the stream afterwards catches a failed open, a failed
  // write and a failed flush at once.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + model.string());

  // Declared ahead of SeedRandom and alive until the return, so its scope covers all use of the
  // generator here.
  const neural::TRandomStateGuard random;
  // The network receives a pointer to source, so source is declared first and destroyed last.
  neural::TInputSimple source(events);
  neural::TNeuroNet net(3, &source);
  // Seeding comes immediately before the perceptron is built, so that the random weights follow
  // from the seed alone.
  neural::SeedRandom(seed);
  net.BuildPerceptron(kScaleHidden, 1);
  neural::WriteNetworkFile((folder / (baseName + ".NN1")).string(), neural::ImageOfNetwork(net, {0, 1, 0, 0}));
}

void WriteScaleData(const std::filesystem::path& folder, const std::string& baseName, int32_t events,
                    uint64_t seed, TScaleModel model) {
  // WriteModelAndNetwork makes the same check, but its modelText argument is built before it runs;
  // testing here rejects 12001 without generating the text.
  if (events < 1 || events > neural::kMaxLayerSize) throw std::runtime_error("a network has 1 to 12000 inputs");
  WriteModelAndNetwork(folder, baseName, ScaleModelText(events, model), events, seed);
}

}  // namespace tools
