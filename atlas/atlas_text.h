#pragma once
// Small text helpers of the atlas readers.

#include <string>
#include <string_view>
#include <vector>

#include "astro/text_utils.h"

namespace atlas {

// The text with a..z made upper case (other bytes unchanged).
std::string UpperAscii(std::string_view text);

// All words of text at once, as astro::ExtractWord numbers them (maximal runs of characters not
// in delims); views into text. For long texts where word-by-word extraction would be quadratic.
std::vector<std::string_view> SplitWords(std::string_view text, const astro::TCharSet& delims);

}  // namespace atlas
