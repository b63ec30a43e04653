#include "events/model.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "astro/text_utils.h"
#include "events/definition_parser.h"

namespace events {

namespace {

constexpr std::size_t kShortText = 255;

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

std::string Cut(std::string text) {
  if (text.size() > kShortText) text.resize(kShortText);
  return text;
}

std::string NameWithoutFolder(const std::string& fileName) {
  return std::filesystem::path(fileName).filename().string();
}

// Key byte for position counter (mod 256) of a scrambled model.
uint8_t KeyByte(uint8_t counter) {
  // The masks keep the product and the shifted copy within eight bits. Changing a constant would
  // make existing scrambled files unreadable.
  const unsigned mixed = (counter * 167u + 0x3Bu) & 0xFFu;
  return static_cast<uint8_t>(mixed ^ ((mixed << 3) & 0xFFu) ^ 0xA5u);
}

}  // namespace

std::string ApplyModelKeystream(std::string_view text) {
  std::string out(text);
  // The counter restarts at 0 on each call and wraps after 255, so a text has to be passed whole:
  // a piece starting at byte 10 would meet the key for byte 0.
  uint8_t counter = 0;
  for (char& c : out) {
    c = static_cast<char>(static_cast<uint8_t>(c) ^ KeyByte(counter));
    counter = static_cast<uint8_t>(counter + 1);
  }
  return out;
}

TEvList::TEvList() { SetDefaults(); }

void TEvList::SetDefaults() {
  CountGroups = 1;
  GroupHeaders = "All Events";
  GroupWeights = "1;";
  GroupUseWeights = "1;";
  GroupWeightsMin = "-10;";
  GroupWeightsMax = "10;";
  for (TModelEvent& e : items_) e.Def.GrInd = 0;
}

void TEvList::ClearEvents() {
  items_.clear();
  Header.clear();
  GroupHeaders.clear();
  GroupWeights.clear();
  GroupUseWeights.clear();
  GroupWeightsMin.clear();
  GroupWeightsMax.clear();
}

void TEvList::AddEvent(const TEventDefinition& def, std::string_view name, double weight, double orbProp,
                       double orbShift) {
  TModelEvent event;
  event.Def = def;
  event.Def.UVL1 = true;
  if (!name.empty()) event.Name = std::string(name);
  event.Weight = weight;
  event.OrbProp = orbProp;
  event.OrbShift = orbShift;
  items_.push_back(std::move(event));
}

bool TEvList::IsProtectedModelFile(std::string_view fileName) {
  // The folder is dropped first so that its dots do not count: "a.hpp/model.nn2" becomes
  // "MODEL.NN2", whose second part is "NN2", so it is not protected.
  const std::string name = Upper(NameWithoutFolder(std::string(fileName)));
  return astro::ExtractWord(2, name, astro::CharSetOf(".")) == "HPP";
}

std::string TEvList::UnscrambleModel() const {
  // Binary mode keeps line-end translation from altering bytes before they are decoded.
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw TModelFileError("cannot open the protected model file " + FileName);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw TModelFileError("cannot read the protected model file " + FileName);
  return ApplyModelKeystream(bytes);
}

void TEvList::LoadFromFile(const std::string& fileName, std::string_view prefix, uint8_t maxEvents) {
  FileName = fileName;
  if (IsProtectedModelFile(fileName)) {
    const std::string text = UnscrambleModel();
    Load(astro::TSpecIniFile(astro::TIniText{text}), fileName, prefix, maxEvents, true);
    return;
  }
  std::error_code ec;
  if (!std::filesystem::exists(fileName, ec)) throw TModelFileError("model file not found: " + fileName);
  try {
    Load(astro::TSpecIniFile(std::filesystem::path(fileName)), fileName, prefix, maxEvents, false);
  } catch (const astro::TIniFileError& e) {
    // Callers then need to handle a single error type for the file; a TModelFileError thrown by
    // Load passes this handler unchanged.
    throw TModelFileError("cannot read the model file " + fileName + ": " + e.what());
  }
}

void TEvList::LoadFromText(std::string_view text, const std::string& fileName, std::string_view prefix,
                           uint8_t maxEvents) {
  FileName = fileName;
  Load(astro::TSpecIniFile(astro::TIniText{text}), fileName, prefix, maxEvents, false);
}

void TEvList::Load(const astro::TSpecIniFile& ini, const std::string& fileName, std::string_view prefix,
                   uint8_t maxEvents, bool protectedCopy) {
  prefix = prefix.substr(0, std::min(prefix.size(), kShortText));
  const std::string options = std::string(prefix) + "OPTIONS";
  Protected = protectedCopy || ini.ReadBool(options, "ProtectedModel", Protected);
  const int objectCodeMode = ini.ReadInteger(options, "NObjMod", 0);

  const std::vector<std::string> sections = ini.ReadSections();
  std::size_t n = sections.size();
  if (maxEvents != 0 && maxEvents < n) n = maxEvents;  // counts sections, the options one included

  items_.reserve(items_.size() + n);  // at most one event per section looked at
  // One record for the whole file, never cleared between sections.
  TEventDefinition def{};
  std::size_t added = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& section = sections[i];
    if (Upper(section) == options) continue;
    if (!prefix.empty() && !section.starts_with(prefix)) continue;
    double weight = astro::NoValue, orbProp = astro::NoValue, orbShift = astro::NoValue;
    std::string name;
    if (!ReadEventDefinition(def, weight, ini, section, name, orbProp, orbShift, objectCodeMode)) continue;
    if (weight == astro::NoValue) weight = 1.0;
    AddEvent(def, name, weight, orbProp, orbShift);
    ++added;
  }

  Header = ini.ReadString(options, "HEADER", "");
  if (Header.empty()) Header = NameWithoutFolder(fileName);
  Style = ini.ReadInteger(options, "STYLE", 0);
  CycType = ini.ReadInteger(options, "CycType", 1);
  ini.ReadFloat(options, "MinRange", 0.0, MinRange);
  ini.ReadFloat(options, "MaxRange", 1.0, MaxRange);
  UserI1 = ini.ReadInteger(options, "UserI1", UserI1);
  UserI2 = ini.ReadInteger(options, "UserI2", UserI2);
  CountGroups = ini.ReadInteger(options, "Tolv_CountGroups", 0);
  GroupHeaders = Cut(ini.ReadString(options, "Tolv_Headers", ""));
  GroupWeights = Cut(ini.ReadString(options, "Tolv_Weights", ""));
  GroupUseWeights = Cut(ini.ReadString(options, "Tolv_UseWeights", ""));
  GroupWeightsMin = Cut(ini.ReadString(options, "Tolv_WeightsMin", ""));
  GroupWeightsMax = Cut(ini.ReadString(options, "Tolv_WeightsMax", ""));

  if (added == 0) throw TModelFileError("model file " + fileName + " holds no event definition that can be read");
}

}  // namespace events
