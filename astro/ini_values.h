#pragma once
// Typed values from INI text on top of TBigIniFile: arrays of integers, object sets and floating
// values. None of the readers throws: a missing section or key, or a malformed word, gives the
// default of that key or element.

#include <cstdint>
#include <span>
#include <string_view>

#include "astro/ini_file.h"
#include "astro/object_set.h"

namespace astro {

class TSpecIniFile : public TBigIniFile {
 public:
  using TBigIniFile::TBigIniFile;

  // dest := defaults element by element (elements beyond the defaults get 0), then word k of the
  // value (words split at characters below 32, blanks and commas; empty words do not count) is
  // read into dest[k - 1] as a decimal integer, or gives the default of that element when it is
  // no integer. Words beyond dest are ignored.
  void ReadIntArray(std::string_view section, std::string_view key, std::span<const int32_t> defaults,
                    std::span<int32_t> dest) const;
  // The members 0..207 named by the words of the value (a word that is no integer, or a number
  // outside 0..207, is ignored); def when the value is missing or empty. A value of separators
  // only gives the empty set.
  TObjectSet ReadObjectSet(std::string_view section, std::string_view key, const TObjectSet& def) const;
  // The value (its first 255 characters) read by StrToDoubleChecked ("," or "." as decimal
  // separator, trailing blanks dropped) into value, or def when that fails; returns value.
  double ReadFloat(std::string_view section, std::string_view key, double def, double& value) const;
};

}  // namespace astro
