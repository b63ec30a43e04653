/*
 * Turns a ";"-separated text into a value specification, field by field with a default for each,
 * and compares two specifications by the fields their kind uses.
 */
#include "events/series_values.h"

#include <string>

#include "astro/text_utils.h"

namespace events {

namespace {

int32_t IntegerOr(std::string_view word, int32_t def) {
  int32_t v = 0;
  return astro::StrToIntChecked(word, v) ? v : def;
}

}  // namespace

TValueSpec ParseValueSpec(std::string_view text) {
  text = text.substr(0, astro::ShortTextMax);
  const astro::TCharSet delims = astro::CharSetOf(";");
  std::string word;
  TValueSpec spec;
  astro::ExtractWordShort(1, text, delims, word);
  // Only the low byte is kept: 258 becomes kind 2, and -1 becomes 255.
  spec.Kind = static_cast<uint8_t>(IntegerOr(word, 0) & 0xFF);
  astro::ExtractWordShort(2, text, delims, word);
  astro::StrToFloatAnySep(word, spec.Value, 1.0);
  astro::ExtractWordShort(3, text, delims, word);
  spec.P1 = IntegerOr(word, 1);
  astro::ExtractWordShort(4, text, delims, word);
  spec.P2 = IntegerOr(word, 2);
  return spec;
}

bool SameValueSpec(const TValueSpec& a, const TValueSpec& b) {
  if (a.Kind != b.Kind) return false;
  switch (a.Kind) {
    case 0:
    case 1:
      return a.Value == b.Value;
    case 2:
      return a.P1 == b.P1 && a.P2 == b.P2;
    // Such a spec does not even equal itself, so single events that compare one are never found to
    // be duplicates.
    default:
      return false;
  }
}

bool ValueSpecKindNot3(const TValueSpec& spec) { return spec.Kind != 3; }

}  // namespace events
