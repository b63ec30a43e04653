/*
 * Reads one section of a model file into an event definition. ReadEventDefinition takes the name
 * first and stops if there is none, then reads the fields common to all kinds, and hands the rest
 * to TSectionParser. That class walks the field table of the kind and converts each key according
 * to its type, writing straight into the definition's byte area. Because values are stored as they
 * are read, a failure leaves a partly updated definition, and fields that default to their present
 * value depend on what the area held before.
 */
#include "events/definition_parser.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "astro/chart_record.h"
#include "astro/no_value.h"

namespace events {

namespace {

constexpr std::size_t kShortText = 255;

// Counts bytes and cuts only at the end; a shorter text passes unchanged.
std::string Cut(std::string text, std::size_t n = kShortText) {
  if (text.size() > n) text.resize(n);
  return text;
}

// Bit m of the mask stands for member m, so the mask 5 (binary 101) gives the set {0, 2}.
astro::TObjectSet SetOfMembers(uint64_t members) {
  astro::TObjectSet set;
  for (int m = 0; m < 64; ++m)
    if ((members >> m) & 1) set.Include(m);
  return set;
}

// Reading order of a kind's fields: the layout order except for kinds 32 and 34.
std::vector<std::size_t> ReadingOrder(TEventKind kind, std::size_t count) {
  if (kind == 32) return {2, 0, 1};  // PL_HOURS1, PL_HOURS2, PL_HOURS3
  if (kind == 34) return {0, 1, 3, 2};  // PRICE0, PRICE2, PRICE3, PRICE5
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  return order;
}

// Lives for one ReadEventDefinition call: it keeps references to the definition and the file and a
// view of the section name, so none of them may go away before it does.
class TSectionParser {
 public:
  TSectionParser(TEventDefinition& def, const astro::TSpecIniFile& ini, std::string_view section, int mode)
      : def_(def), ini_(ini), section_(section), mode_(mode) {}

  // Reads the fields of the definition's kind; false when the section fails.
  bool ReadKind() {
    const auto fields = KindFields[def_.Kind];
    // i is the field's place in the layout, not in the reading order. The offset is taken from it,
    // so reading in another order does not move a field.
    for (std::size_t i : ReadingOrder(def_.Kind, fields.size()))
      if (!ReadField(fields[i], static_cast<uint16_t>(FieldOffset(fields, i)))) return false;
    return true;
  }

 private:
  int32_t Integer(std::string_view key, int32_t def) const { return ini_.ReadInteger(section_, key, def); }

  bool ReadField(const TFieldSpec& desc, uint16_t offset) {
    // When this is true the default is whatever the definition holds now, not the number or
    // members of the table.
    const bool present = desc.Default == TFieldDefault::Present;
    switch (desc.Type) {
      case TFieldType::Byte: {
        const TField<uint8_t> f{offset};
        const int32_t def = present ? def_.Get(f) : static_cast<int32_t>(desc.Number);
        // Only the low 8 bits are kept: 256 becomes 0 and -1 becomes 255.
        uint8_t v = static_cast<uint8_t>(Integer(desc.Key, def) & 0xFF);
        if (desc.Translation == TTranslation::Code) v = astro::ObjectCodeToIndex(mode_, v);
        // The value is stored before the check, so a failing code leaves 255 in the definition.
        def_.Set(f, v);
        if (v == 255 && desc.Translation == TTranslation::Code) {
          // Kind 18 keeps an "IPL2" that names no object when "IPL4" is not 0.
          const bool kept = def_.Kind == 18 && desc.Key == "IPL2" && def_.Get(kind18::IPL4) != 0;
          if (!kept) return false;
        }
        return true;
      }
      case TFieldType::SignedByte: {
        const TField<int8_t> f{offset};
        // Kind 36 with "PRICE8" set fills all ten PRICE_1_ fields from "PRICE_1_1".
        const bool one = def_.Kind == 36 && desc.Key.starts_with("PRICE_1_") && def_.Get(kind36::PRICE8);
        const std::string_view key = one ? std::string_view("PRICE_1_1") : desc.Key;
        // The low 8 bits are reinterpreted as signed: 200 is stored as -56, and -1 stays -1. The
        // default is the present value of the target field, even when the key is PRICE_1_1.
        def_.Set(f, static_cast<int8_t>(static_cast<uint8_t>(Integer(key, def_.Get(f)) & 0xFF)));
        return true;
      }
      case TFieldType::Integer: {
        const TField<int32_t> f{offset};
        def_.Set(f, Integer(desc.Key, present ? def_.Get(f) : static_cast<int32_t>(desc.Number)));
        return true;
      }
      case TFieldType::Double: {
        const TField<double> f{offset};
        double v = 0.0;
        ini_.ReadFloat(section_, desc.Key, present ? def_.Get(f) : desc.Number, v);
        def_.Set(f, v);
        return true;
      }
      case TFieldType::Boolean: {
        const TField<bool> f{offset};
        def_.Set(f, ini_.ReadBool(section_, desc.Key, present ? def_.Get(f) : desc.Number != 0.0));
        return true;
      }
      case TFieldType::ObjectSet: {
        const TField<astro::TObjectSet> f{offset};
        astro::TObjectSet set = ini_.ReadObjectSet(section_, desc.Key, present ? def_.Get(f) : SetOfMembers(desc.Members));
        // The translation applies to the default set too, not only to a set found in the file.
        if (desc.Translation == TTranslation::Mapped) set = astro::MapObjectSet(mode_, set);
        def_.Set(f, set);
        // Kind 16 needs at least one object in "PT8".
        return !(def_.Kind == 16 && desc.Key == "PT8" && set.Empty());
      }
      case TFieldType::Bits3:
      case TFieldType::Bits2: {
        // An absent key gives no bits. Members 0 and 2 give 5; members at or above the field's bit
        // count are dropped.
        const astro::TObjectSet set = ini_.ReadObjectSet(section_, desc.Key, astro::TObjectSet{});
        const int count = desc.Type == TFieldType::Bits3 ? 3 : 2;
        uint8_t bits = 0;
        for (int i = 0; i < count; ++i)
          if (set.Contains(i)) bits = static_cast<uint8_t>(bits | (1u << i));
        def_.Set(TField<uint8_t>{offset}, bits);
        return true;
      }
      case TFieldType::Condition:
        def_.Set(TField<TCondition>{offset}, ParseCondition(Cut(ini_.ReadString(section_, desc.Key, ""))));
        return true;
      case TFieldType::ValueSpec:
        def_.Set(TField<TValueSpec>{offset}, ParseValueSpec(Cut(ini_.ReadString(section_, desc.Key, ""))));
        return true;
      case TFieldType::Wave:
        // The default wave is passed as text, so an absent key takes the same parsing path as a
        // present one. Unlike the condition and value spec texts, this one is not cut.
        def_.Set(TField<TUserWave>{offset}, ParseWave(ini_.ReadString(section_, desc.Key, FormatWave(DefaultWave))));
        return true;
      case TFieldType::Text15: {
        const TField<TText15> f{offset};
        const TText15 text(Cut(ini_.ReadString(section_, desc.Key, def_.Get(f).view()), TText15::kCapacity));
        def_.Set(f, text);
        return true;
      }
      case TFieldType::IntArray70: {
        const TField<TIntArray70> f{offset};
        // The defaults are copied out first, so the reader gets its own source and target arrays
        // and the definition is written once at the end.
        const TIntArray70 defaults = def_.Get(f);
        TIntArray70 values{};
        ini_.ReadIntArray(section_, desc.Key, defaults, values);
        def_.Set(f, values);
        return true;
      }
    }
    return true;
  }

  TEventDefinition& def_;
  const astro::TSpecIniFile& ini_;
  std::string_view section_;
  int mode_;
};

}  // namespace

bool ReadEventDefinition(TEventDefinition& def, double& weight, const astro::TSpecIniFile& ini,
                         std::string_view sectionName, std::string& name, double& orbProp, double& orbShift,
                         int objectCodeMode) {
  const std::string_view section = sectionName.substr(0, std::min(sectionName.size(), kShortText));
  name = ini.ReadString(section, "_H", AbsentName);
  // The test compares text, so a section whose name is literally this default is treated as
  // nameless as well. It must stay ahead of the writes to def.
  if (name == AbsentName) return false;

  const auto integer = [&](std::string_view key, int32_t d) { return ini.ReadInteger(section, key, d); };
  def.Flag = static_cast<uint8_t>(integer("_CM", 0) & 0xFF);
  def.Code = integer("_C", 0);
  // Must be set before the per-kind fields are read, since the parser picks its field table and
  // special cases by it.
  def.Kind = static_cast<TEventKind>(integer("_T", 0) & 0xFF);
  def.Cof = integer("_COF", 100);
  for (std::size_t i = 0; i < def.VVal.size(); ++i) def.VVal[i] = integer("VVal" + std::to_string(i + 1), 0);
  def.UVL1 = ini.ReadBool(section, "UVL1", true);
  const int32_t group = integer("GrInd", 0);
  // A group outside 1..49999 becomes 0: 49999 is kept, 50000 and -3 are not.
  def.GrInd = group >= 1 && group <= 49999 ? group : 0;
  ini.ReadFloat(section, "Probab", 0.0, def.Probab);
  ini.ReadFloat(section, "WEIGHT", astro::NoValue, weight);
  ini.ReadFloat(section, "Orb_Prop", astro::NoValue, orbProp);
  ini.ReadFloat(section, "Orb_Shift", astro::NoValue, orbShift);
  // Such a kind has no row in the field table, so the section succeeds with the common fields
  // alone.
  if (def.Kind > LastEventKind) return true;

  return TSectionParser(def, ini, section, objectCodeMode).ReadKind();
}

}  // namespace events
