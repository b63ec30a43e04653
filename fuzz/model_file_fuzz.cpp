// The model loader on arbitrary text: it either refuses the text with TModelFileError or appends
// at least one model event; every field of every loaded definition can be read back. The first
// byte also serves as the section limit of a second load, which must give a prefix of the first
// load's events.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "events/event_definition.h"
#include "events/model.h"

namespace {

// Reads every per-kind field of the definition's kind.
void ReadFields(const events::TEventDefinition& def) {
  using namespace events;
  if (def.Kind > LastEventKind) return;
  const auto fields = KindFields[def.Kind];
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const uint16_t offset = static_cast<uint16_t>(FieldOffset(fields, i));
    switch (fields[i].Type) {
      case TFieldType::Condition: (void)ConditionNotEmpty(def.Get(TField<TCondition>{offset})); break;
      case TFieldType::ValueSpec: (void)ValueSpecKindNot3(def.Get(TField<TValueSpec>{offset})); break;
      case TFieldType::Wave: (void)FormatWave(def.Get(TField<TUserWave>{offset})); break;
      case TFieldType::Text15: (void)def.Get(TField<TText15>{offset}).size(); break;
      case TFieldType::IntArray70: (void)def.Get(TField<TIntArray70>{offset}); break;
      case TFieldType::ObjectSet: (void)def.Get(TField<astro::TObjectSet>{offset}).Empty(); break;
      default: (void)def.Area.at(offset); break;
    }
  }
}

int Load(events::TEvList& model, std::string_view text, uint8_t maxEvents) {
  try {
    model.LoadFromText(text, "fuzz.NN2", {}, maxEvents);
  } catch (const events::TModelFileError&) {
    if (model.Count() != 0) std::abort();
    return 0;
  }
  if (model.Count() == 0) std::abort();
  return model.Count();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  events::TEvList all;
  Load(all, text, 0);
  for (int i = 0; i < all.Count(); ++i) {
    const events::TModelEvent& e = all.EventAt(i);
    if (!e.Def.UVL1) std::abort();
    ReadFields(e.Def);
  }
  if (size == 0) return 0;
  events::TEvList limited;
  Load(limited, text, data[0]);
  if (limited.Count() > all.Count()) std::abort();
  for (int i = 0; i < limited.Count(); ++i)
    if (!(limited.EventAt(i).Def == all.EventAt(i).Def)) std::abort();
  return 0;
}
