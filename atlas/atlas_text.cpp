/*
 * Locale-independent upper-casing and one-pass word splitting.
 */
#include "atlas/atlas_text.h"

namespace atlas {

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The words point into the caller's text, which must outlive them.
std::vector<std::string_view> SplitWords(std::string_view text, const astro::TCharSet& delims) {
  std::vector<std::string_view> words;
  const auto isDelim = [&](char c) { return delims.Contains(static_cast<unsigned char>(c)); };
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isDelim(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isDelim(text[i])) ++i;
    // Trailing delimiters leave an empty run at the end, which is not a word.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace atlas
