// Writes the demo model and network of the web module into a folder:
//   make_demo_data OUTDIR [--seed S]
//
// OUTDIR/Natal.NN2, the model: one sign-and-house event (kind 0, position at the birth moment)
// per body and sign and per body and house, for the Sun, the Moon and the planets Mercury to
// Pluto: 240 events, the 120 sign events first. Then 41 events of the other kinds that a request
// of the page can show: aspects, configurations, motion, crossings, phases, orbital points,
// rulers and receptions on the chart samples, and events of kinds 14, 30, 31, 32 and 41, most of
// which occur in every chart of the page (it gives no second date, so the compact samples are
// cleared).
//
// OUTDIR/Natal.NN1, the network: one input per model event, and a hidden layer that turns every
// input into an exact 0 or 1 before the output neuron weighs it. The forward pass replaces an
// input of 0 by a random value in [0, 0.01); hidden neuron j therefore sees
//   net_j = 2K x_j - K (x_Sun-in-Aries + ... + x_Sun-in-Pisces),   K = 1000
// where exactly one of the Sun's twelve sign inputs is 1. With the event on, net_j >= 0.89 K, whose
// logistic is 1.0 exactly; with it off, net_j <= -0.98 K, whose logistic is 0.0 exactly. (For the
// Sun's own sign inputs the two terms share x_j, which leaves K x_j.) Each hidden neuron reads its
// own input and the twelve Sun sign inputs only, so the bounds hold for any number of events. The
// last hidden neuron has no links: its logistic of 0 is 0.5, the output's bias. The output neuron
// (activation 0.25 x + 0.5) adds a weight per event drawn from the seeded random generator, so the
// score depends on the events alone and the same birth data give the same score on every pass.

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "astro/calculation_lock.h"
#include "events/user_wave.h"
#include "neural/input_source.h"
#include "neural/network_file_writer.h"
#include "neural/neuro_net.h"
#include "neural/random.h"

namespace {

constexpr std::array<const char*, 10> kBodies = {"Sun",     "Moon",   "Mercury", "Venus",   "Mars",
                                                 "Jupiter", "Saturn", "Uranus",  "Neptune", "Pluto"};
constexpr std::array<const char*, 12> kSigns = {"Aries", "Taurus",  "Gemini",      "Cancer",    "Leo",      "Virgo",
                                                "Libra", "Scorpio", "Sagittarius", "Capricorn", "Aquarius", "Pisces"};
constexpr int32_t kSunSignInputs = 12;  // inputs 1..12: the Sun in Aries .. Pisces
constexpr double kGate = 1000.0;
// The output is 0.25 (0.5 kBias + sum of the weights of the events on) + 0.5, so the score, 100
// times it, is 50 + 25 (0.5 kBias + sum): 25 for no event at all.
constexpr double kBias = -2.0;
// Event weights are drawn from [-kEventWeight, kEventWeight), those of the events after the
// first 240 (sign and house) from [-kOtherWeight, kOtherWeight): a dozen of those occur in every
// chart of the page, and smaller weights keep the demo scores about as spread as with the sign
// and house events alone.
constexpr double kEventWeight = 0.2;
constexpr double kOtherWeight = 0.1;
constexpr int32_t kSignAndHouseEvents = 240;

// One event section (flag "_CM" 0): its name, title, kind and the keys of its kind, each written
// out (a key left out would take the value the previous section left in the definition).
struct TSection {
  std::string Name, Title;
  int Kind = 0;
  std::vector<std::pair<std::string, std::string>> Keys;
};

constexpr const char* kNone = ",";  // an object set written empty
constexpr const char* kBodyList = "0 1 2 3 4 5 6 7 8 9";
constexpr const char* kMajorAspects = "1 2 3 4 5";

std::vector<TSection> SignAndHouseSections() {
  std::vector<TSection> sections;
  const auto add = [&sections](const std::string& name, const std::string& title, int body, const char* key,
                               int member) {
    sections.push_back({name, title, 0,
                        {{"P0", "0"}, {"P1", std::to_string(body)}, {key, std::to_string(member)},
                         {"P4", "0"}, {"P5", "0"}, {"P6", "0"}}});
  };
  for (int body = 0; body < 10; ++body)
    for (int sign = 1; sign <= 12; ++sign)
      add(std::string(kBodies[body]) + "Sign" + std::to_string(sign),
          std::string(kBodies[body]) + " in " + kSigns[sign - 1], body, "P3", sign);
  for (int body = 0; body < 10; ++body)
    for (int house = 1; house <= 12; ++house)
      add(std::string(kBodies[body]) + "House" + std::to_string(house),
          std::string(kBodies[body]) + " in house " + std::to_string(house), body, "P2", house);
  return sections;
}

// A wave evaluated at the second date: one cosine term of period 30 days.
std::string TimeWave() {
  events::TUserWave wave;
  wave.Kind = 1;
  wave.Period = 30.0;
  wave.Terms[0].B = 1.0f;
  return events::FormatWave(wave);
}

// Events of the other kinds that a chart of the page can show (no second date, so everything
// on the chart samples, chart number 0).
std::vector<TSection> OtherSections() {
  // Kind 21: the ruler of house rs2 in test rs3, with one key of the test set to value.
  const auto rulers = [](const std::string& rs2, const std::string& rs3, const std::string& key,
                         const std::string& value) {
    std::vector<std::pair<std::string, std::string>> keys = {
        {"RS1", "0"}, {"RS1A", "0"}, {"RS2", rs2}, {"RS3", rs3}, {"RS4", kNone}, {"RS5", kNone},
        {"RS6", "0"},  {"RS7", "0"},  {"RS8", kNone}, {"RS9", "0"}, {"RS10", "0"}};
    for (auto& [k, v] : keys)
      if (k == key) v = value;
    return keys;
  };
  std::vector<TSection> s = {
      {"AspectSunMoon", "The Sun or the Moon in a major aspect to a body", 2,
       {{"A0", "0"}, {"A1", "0 1"}, {"A11", ""}, {"A2", kMajorAspects}, {"A3", "0"}, {"A4", kBodyList},
        {"A44", ""}, {"A5", kNone}, {"A6", "8"}, {"V7", "0"}, {"A8", "0"}, {"A9", "1"}, {"A55", "0"}}},
      {"MidpointSunMoon", "A planet in aspect to the midpoint of the Sun and the Moon", 3,
       {{"M0", "0"}, {"M1", "0"}, {"M2", "1"}, {"M3", "1 3 5"}, {"M4", "0"}, {"M5", "2 3 4 5 6 7 8 9"},
        {"M6", "2"}, {"M7", "0"}, {"M8", "1"}}},
      {"Configuration", "A configuration of the bodies", 10,
       {{"F1", "0"}, {"F2", kBodyList}, {"F2A", ""}, {"F3", "0"}, {"F4", kBodyList}, {"F5", "1 2 3 4 5 6 7"},
        {"F6", "8"}, {"F7", "0"}}},
      {"VoidMoon", "The Moon void of course", 15,
       {{"VC0", "0"}, {"VC1", "0 2 3 4 5 6 7 8 9"}, {"VC2", kMajorAspects}}},
      {"MoonNextAspect", "The Moon's next aspect", 25,
       {{"MA1", "0"}, {"MA2", "0"}, {"MA3", "0 2 3 4 5 6 7 8 9"}, {"MA3A", "0 2 3 4 5 6 7 8 9"}, {"MA4", ""},
        {"MA5", kMajorAspects}}},
      {"MoonMinusSunSquare", "The Moon a square from the Sun", 8,
       {{"AN1", "0"}, {"AN2", "0"}, {"AN3", "0"}, {"AN4", "1"}, {"AN5", "90"}, {"AN6", "10"}, {"AN61", "0"},
        {"AN7", "0"}, {"AN8", kNone}}},
      {"MoonApproachSquare", "The Moon approaching a square", 13,
       {{"CT0", "0"}, {"CT1", "0"}, {"CT2", "1"}, {"CT3", "0"}, {"CT4", "0"}, {"CT5", "0"}, {"CT6", "90"}}},
      {"CompositeAspect", "A body in aspect to a composite point", 16,
       {{"PT1", "1"}, {"PT2", "0"}, {"PT3", "0"}, {"PT35", "0"}, {"PT4", "0"}, {"PT5", "1"}, {"PT6", "2"},
        {"PT65", "2"}, {"PT100", "0"}, {"PT7", kMajorAspects}, {"PT8", kBodyList}, {"PT9", "3"}, {"PT10", "6"},
        {"PT11", "1"}, {"PT12", "0"}}},
      {"MercuryRetrograde", "Mercury retrograde", 1,
       {{"V0", "0"}, {"V1", "2"}, {"V2", kNone}, {"V3", kNone}, {"V4", "1"}, {"V5", "0"}}},
      {"MarsSlow", "Mars slow", 1,
       {{"V0", "0"}, {"V1", "4"}, {"V2", "0"}, {"V3", kNone}, {"V4", kNone}, {"V5", "0"}}},
      {"MoonEarlyInSign", "The Moon in the first ten degrees of a sign", 4,
       {{"C0", "0"}, {"C1", "1"}, {"C2", "1 2 3 4 5 6 7 8 9 10 11 12"}, {"C3", "0"}, {"C4", "0"}, {"C5", "10"}}},
      {"MoonBeyondObliquity", "The Moon beyond 23.44 degrees north", 4,
       {{"C0", "0"}, {"C1", "1"}, {"C2", kNone}, {"C3", "5"}, {"C4", "23.44"}, {"C5", "30"}}},
      {"MoonFast", "The Moon fast", 5,
       {{"V1", "0"}, {"V2", "1"}, {"V3", "0"}, {"V4", "13"}, {"V5", "16"}, {"V6", "2"}}},
      {"MoonSpeedFromSun", "The Moon moving 12 to 13 degrees a day from the Sun", 6,
       {{"D1", "0"}, {"D2", "0"}, {"D3", "1"}, {"D4", "0"}, {"D5", "12"}, {"D6", "13"}, {"D7", "2"}}},
      {"MoonWaxing", "The Moon waxing", 7,
       {{"F0", "1"}, {"F1", "0"}, {"F2", "1 2 3 4"}, {"F3", "1 2 3"}}},
      {"MarsPerihelion", "Mars near its perihelion", 9,
       {{"O1", "0"}, {"O2", "4"}, {"O3", "0"}, {"O4", "10"}}},
      {"PlanetNearNode", "A planet near a node of its orbit", 9,
       {{"O1", "0"}, {"O2", "2 3 4 5 6 7 8 9"}, {"O3", "2 3"}, {"O4", "5"}}},
      {"MoonBehindSun", "The Moon just behind the Sun", 11,
       {{"LR1", "0"}, {"LR2", "1"}, {"LR3", "0"}, {"LR4", "0"}, {"LR5", "0"}, {"LR6", "12"}}},
      {"VenusBetweenSunMercury", "Venus between the Sun and Mercury", 12,
       {{"BT1", "0"}, {"BT2", "3"}, {"BT3", "0"}, {"BT4", "0"}, {"BT5", "2"}, {"BT6", "15"}}},
      {"MoonNextAfterSun", "The Moon the next body ahead of the Sun", 17,
       {{"FPB1", "0"}, {"FPB2", "0"}, {"FPB3", "1"}}},
      {"InterceptedSign", "An intercepted sign", 18,
       {{"IPL4", "1"}, {"IPL5", "1 2 3 4 5 6 7 8 9 10 11 12"}, {"IPL1", "0"}, {"IPL2", "0"}, {"IPL3", "0"}}},
      {"VenusMarsReception", "Venus and Mars in reception by sign", 19,
       {{"ZR1", "0"}, {"ZR2", "3"}, {"ZR3", "4"}}},
      {"HouseReception1And10", "Houses 1 and 10 in reception", 20, {{"HR1", "0"}, {"HR2", "1"}, {"HR3", "10"}}},
      {"FirstRulerHigh", "The ruler of house 1 in houses 10 to 12", 21, rulers("1", "1", "RS5", "10 11 12")},
      {"SeventhRulerDirect", "The ruler of house 7 direct", 21, rulers("7", "2", "RS6", "1")},
      {"TenthRulerInOwnSign", "The ruler of house 10 in its own sign", 21, rulers("10", "4", "RS10", "0")},
      {"Stellium", "Three bodies within ten degrees", 23,
       {{"IS1", "0"}, {"IS2", "1"}, {"IS3", kBodyList}, {"IS4", "3"}, {"IS5", "10"}, {"IS6", "10000000000"},
        {"IS7", "0"}}},
      {"SunInOwnSign", "The Sun in its own sign", 24,
       {{"PD1", "0"}, {"PD2", "0"}, {"PD3", "0"}, {"PD4", "0"}}},
      {"SunMoonHouseDistance", "The Sun and the Moon three or nine houses apart", 27,
       {{"ZA1", "0"}, {"ZA2", "0"}, {"ZA3", ""}, {"ZA4", "0"}, {"ZA5", "1"}, {"ZA6", ""}, {"ZA7", "0"},
        {"ZA8", "0"}, {"ZA9", "3 9"}}},
      {"AscendantInMercuryTerm", "The ascendant in a term of Mercury", 42,
       {{"U_R_1", "0"}, {"U_R_2", "18"}, {"U_R_3", "18"}, {"U_R_4", "2"}, {"U_R_5", "2"}, {"U_R_6", "0"}}},
      {"SecondDateFirstOfMonth", "The second date on the first of a month", 14,
       {{"DAY1", "1"}, {"DAY2", kNone}, {"DAY3", "1"}, {"DAY4", kNone}, {"DAY5", "0"}, {"DAY6", "59"}}},
      {"SecondDateFirstHour", "The second date in the first hour of a day", 14,
       {{"DAY1", "3"}, {"DAY2", kNone}, {"DAY3", kNone}, {"DAY4", kNone}, {"DAY5", "0"}, {"DAY6", "59"}}},
  };
  // Kind 30 on the chart samples in sub-mode mode.
  const auto nev = [](const std::string& mode) {
    return std::vector<std::pair<std::string, std::string>>{
        {"NEV1", mode}, {"NEV2", "0"}, {"NEV3", "0"}, {"NEV4", "0"}, {"NEV5", "0"},
        {"NEV6", "0"},  {"NEV7", "0"}, {"NEV8", "0"}, {"NEV9", "0"}};
  };
  s.push_back({"BarycentreDistance", "The distance of the barycentre from the Sun", 30, nev("1")});
  s.push_back({"BarycentreDirection", "The direction of the barycentre against Jupiter", 30, nev("2")});
  s.push_back({"BarycentreOutside", "The barycentre outside the Sun", 30, nev("19")});
  // Kind 31 on the Moon: coordinate kind n4, measure n5, test n6.
  const auto numangl = [](const std::string& n4, const std::string& n5, const std::string& n6) {
    return std::vector<std::pair<std::string, std::string>>{
        {"NUMANGL1", "0"}, {"NUMANGL2", "1"}, {"NUMANGL3", "1"}, {"NUMANGL4", n4}, {"NUMANGL5", n5},
        {"NUMANGL6", n6},  {"NUMANGL7", "1"}, {"NUMANGL8", "1"}, {"NUMANGL9", "0"}};
  };
  s.push_back({"MoonNorth", "The Moon north of the equator", 31, numangl("5", "0", "9")});
  s.push_back({"MoonOutOfBoundsNorth", "The Moon out of bounds north", 31, numangl("5", "0", "12")});
  s.push_back({"MoonMotion", "The Moon's motion in longitude", 31, numangl("0", "1", "0")});
  s.push_back({"PlanetaryDayCategory0", "The planetary day of category 0 at the second date", 32,
               {{"PL_HOURS2", "0"}, {"PL_HOURS3", "1"}, {"PL_HOURS1", "0"}}});
  s.push_back({"PlanetaryHourCode0", "The planetary hour of code 0 at the second date", 32,
               {{"PL_HOURS2", "1"}, {"PL_HOURS3", "0"}, {"PL_HOURS1", kNone}}});
  s.push_back({"TimeWave", "A wave of thirty days at the second date", 41, {{"UWAVE", TimeWave()}}});
  return s;
}

std::vector<TSection> Sections() {
  std::vector<TSection> sections = SignAndHouseSections();
  for (TSection& s : OtherSections()) sections.push_back(std::move(s));
  return sections;
}

std::string ModelText(const std::vector<TSection>& sections) {
  std::string text =
      "[OPTIONS]\n"
      "HEADER=Demo model: the Sun, the Moon and the planets by sign and house, and events of the other kinds\n"
      "NObjMod=0\n";
  for (const TSection& s : sections) {
    text += "\n[" + s.Name + "]\n_H=" + s.Title + "\n_T=" + std::to_string(s.Kind) + "\n_CM=0\n";
    for (const auto& [key, value] : s.Keys) text += key + "=" + value + "\n";
  }
  return text;
}

neural::TNetworkFileImage Network(uint64_t seed, int32_t events) {
  neural::TInputSimple source(events);
  neural::TNeuroNet net(3, &source);
  const int32_t hidden = events + 1;  // one per event, then the bias neuron
  const std::array<int32_t, 3> sizes = {events, hidden, 1};
  const std::array<int32_t, 3> capacities = {1, kSunSignInputs + 1, hidden};
  net.CreateLayers(sizes, capacities);
  bool linked = true;
  for (int32_t j = 1; j <= events; ++j) linked &= net.AddLink(1, j, 1, j, 1.0);
  for (int32_t j = 1; j <= events; ++j) {
    if (j > kSunSignInputs) linked &= net.AddLink(1, j, 2, j, 2.0 * kGate);
    for (int32_t s = 1; s <= kSunSignInputs; ++s) linked &= net.AddLink(1, s, 2, j, s == j ? kGate : -kGate);
  }
  neural::SeedRandom(seed);
  for (int32_t j = 1; j <= events; ++j) {
    const double range = j <= kSignAndHouseEvents ? kEventWeight : kOtherWeight;
    linked &= net.AddLink(2, j, 3, 1, neural::RandomBetween(-range, range));
  }
  linked &= net.AddLink(2, hidden, 3, 1, kBias);
  if (!linked) throw std::logic_error("a link did not fit its neuron");
  net.CountLinks();
  return neural::ImageOfNetwork(net, {0, 1, 0, 0});
}

int Usage() {
  std::fputs("usage: make_demo_data OUTDIR [--seed S]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const astro::CalculationLock lock;  // the generator and the network settings
  std::filesystem::path out;
  uint64_t seed = 2006;
  for (int a = 1; a < argc; ++a) {
    const std::string_view arg = argv[a];
    if (arg == "--seed" && a + 1 < argc) {
      const std::string_view v = argv[++a];
      const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), seed);
      if (error != std::errc() || end != v.data() + v.size()) return Usage();
    } else if (!arg.starts_with("--") && out.empty()) {
      out = arg;
    } else {
      return Usage();
    }
  }
  if (out.empty()) return Usage();

  try {
    const std::filesystem::path model = out / "Natal.NN2", network = out / "Natal.NN1";
    const std::vector<TSection> sections = Sections();
    const auto events = static_cast<int32_t>(sections.size());
    std::ofstream text(model, std::ios::binary | std::ios::trunc);
    text << ModelText(sections);
    text.close();
    if (!text) throw std::runtime_error("cannot write " + model.string());
    neural::WriteNetworkFile(network.string(), Network(seed, events));
    std::printf("%s: %d events\n%s: %d inputs, %d hidden, 1 output\n", model.string().c_str(), events,
                network.string().c_str(), events, events + 1);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_demo_data: %s\n", e.what());
    return 1;
  }
  return 0;
}
