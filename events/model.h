#pragma once
// The event model: the options of a model file (".NN2", INI text) and its model events in file
// order, one per accepted event-definition section.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "astro/ini_values.h"
#include "astro/no_value.h"
#include "events/event_definition.h"

namespace events {

// A model file that cannot be loaded: missing, unreadable, or without any event definition.
// The message names the file.
class TModelFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TModelEvent {
  TEventDefinition Def;             // the parsed section; UVL1 always true
  std::optional<std::string> Name;  // the "_H" text; none when empty
  double Weight = 1.0;              // "WEIGHT"; 1.0 when absent
  double OrbProp = astro::NoValue;  // "Orb_Prop"
  double OrbShift = astro::NoValue;  // "Orb_Shift"
  // Constants kept with every model event; nothing reads them.
  double Reserved1 = 2.7;
  int32_t Reserved2 = 100;
  int32_t Reserved3 = 0;
};

class TEvList {
 public:
  // Options; of them only "NObjMod" influences the reading, the others are kept for the model's
  // users.
  bool Protected = false;    // "ProtectedModel", or true when a scrambled file was read
  std::string Header;        // "HEADER"; when empty, the model file's name without its folder
  std::string FileName;      // the file given to the last LoadFromFile
  int32_t Style = 0;         // "STYLE"
  int32_t CycType = 1;       // "CycType"
  double MinRange = 0.0;     // "MinRange"
  double MaxRange = 1.0;     // "MaxRange"
  int32_t UserI1 = 0;        // "UserI1"
  int32_t UserI2 = 0;        // "UserI2"
  int32_t CountGroups = 1;   // "Tolv_CountGroups"
  std::string GroupHeaders;     // "Tolv_Headers"
  std::string GroupWeights;     // "Tolv_Weights"
  std::string GroupUseWeights;  // "Tolv_UseWeights"
  std::string GroupWeightsMin;  // "Tolv_WeightsMin"
  std::string GroupWeightsMax;  // "Tolv_WeightsMax"

  // Empty, with the option defaults.
  TEvList();

  // CountGroups 1 and the group texts "All Events", "1;", "1;", "-10;", "10;"; GrInd of every
  // held definition 0.
  void SetDefaults();
  // Frees the model events and empties Header and the five group texts.
  void ClearEvents();

  int Count() const { return static_cast<int>(items_.size()); }
  // Model event i (0-based); std::out_of_range outside 0..Count() - 1.
  TModelEvent& EventAt(int i) { return items_.at(static_cast<std::size_t>(i)); }
  const TModelEvent& EventAt(int i) const { return items_.at(static_cast<std::size_t>(i)); }

  // Appends a model event holding a copy of def with UVL1 set, name (none when empty), weight
  // and the two orb values.
  void AddEvent(const TEventDefinition& def, std::string_view name, double weight, double orbProp, double orbShift);

  // Reads a model file and appends its events: every section but the options section (prefix +
  // "OPTIONS") that begins with prefix (when not empty) and that ReadEventDefinition accepts,
  // among the first maxEvents sections of the file (all when 0), options section included.
  // A protected file (IsProtectedModelFile) is unscrambled in memory first. Throws
  // TModelFileError when the file does not exist or cannot be read, or when it yields no event.
  void LoadFromFile(const std::string& fileName, std::string_view prefix = {}, uint8_t maxEvents = 0);
  // The same for model text held in memory; fileName stands for the file (FileName, Header).
  void LoadFromText(std::string_view text, const std::string& fileName, std::string_view prefix = {},
                    uint8_t maxEvents = 0);

  // Whether the file name without its folder, in upper case, has "HPP" as its second part
  // between dots ("MODEL.HPP.NN2").
  static bool IsProtectedModelFile(std::string_view fileName);
  // The text of the scrambled model file FileName, decoded in memory. Throws TModelFileError
  // when the file cannot be read.
  std::string UnscrambleModel() const;

 private:
  // The load from an open reader; protectedCopy tells that the text was unscrambled.
  void Load(const astro::TSpecIniFile& ini, const std::string& fileName, std::string_view prefix, uint8_t maxEvents,
            bool protectedCopy);

  std::vector<TModelEvent> items_;
};

// The model keystream applied to text: byte i is combined by exclusive or with a key byte that
// depends only on i mod 256. Applying it twice gives the text back, so it both scrambles and
// unscrambles.
std::string ApplyModelKeystream(std::string_view text);

}  // namespace events
