/*
 * Turns the text of one key into an integer array, an object set or a floating value. Each reader
 * fetches the string with an empty default, so a missing key and an empty value take the same
 * path. The array and set readers then split it into words with one shared delimiter set.
 */
#include "astro/ini_values.h"

#include <algorithm>
#include <string>

#include "astro/text_utils.h"

namespace astro {

namespace {

// Control characters, blank and comma.
TCharSet ValueDelimiters() {
  TCharSet set = CharSetOf(" ,");
  set.IncludeRange(0, 31);
  return set;
}

const TCharSet kDelimiters = ValueDelimiters();

}  // namespace

void TSpecIniFile::ReadIntArray(std::string_view section, std::string_view key, std::span<const int32_t> defaults,
                                std::span<int32_t> dest) const {
  const auto defaultAt = [&defaults](std::size_t i) { return i < defaults.size() ? defaults[i] : 0; };
  for (std::size_t i = 0; i < dest.size(); ++i) dest[i] = defaultAt(i);
  const std::string text = ReadString(section, key, "");
  const int words = WordCount(text, kDelimiters);
  // Words count from 1, elements from 0. With defaults 5, 6 and three elements, "1,x" gives 1, 6,
  // 0.
  for (int k = 1; k <= words && static_cast<std::size_t>(k) <= dest.size(); ++k) {
    const std::size_t i = static_cast<std::size_t>(k - 1);
    int32_t value = 0;
    dest[i] = StrToIntChecked(ExtractWord(k, text, kDelimiters), value) ? value : defaultAt(i);
  }
}

TObjectSet TSpecIniFile::ReadObjectSet(std::string_view section, std::string_view key, const TObjectSet& def) const {
  const std::string text = ReadString(section, key, "");
  // Only empty text selects def; "," is not empty but has no words, so it gives the empty set.
  TObjectSet result = text.empty() ? def : TObjectSet{};
  const int words = WordCount(text, kDelimiters);
  for (int k = 1; k <= words; ++k) {
    int32_t member = 0;
    // 255 lies outside 0..207, so the range test below drops the malformed word.
    if (!StrToIntChecked(ExtractWord(k, text, kDelimiters), member)) member = 255;
    if (member >= 0 && member <= 207) result.Include(member);
  }
  return result;
}

double TSpecIniFile::ReadFloat(std::string_view section, std::string_view key, double def, double& value) const {
  std::string text = ReadString(section, key, "");
  if (text.size() > ShortTextMax) text.resize(ShortTextMax);
  double number = 0;
  value = StrToDoubleChecked(text, number) ? number : def;
  return value;
}

}  // namespace astro
