#pragma once
// A small read-only INI reader. The whole text is read when the reader is created, from a file
// (a file that does not exist gives a reader with no sections) or from text held in memory.
//
// Lines end in LF or CR LF. A line whose first character is "[" and whose last is "]" opens the
// section named by the text between them; the lines up to the next such line belong to it, and
// lines before the first one belong to no section. In a section, a line's key is its text before
// the first "=", exactly as written (blanks are not trimmed, so "key =1" does not match "key"),
// and its value is the text after that "=", unchanged. Empty lines, lines whose first character
// is ";" (comments) and lines without "=" hold no key. Section names and keys match without
// regard to ASCII letter case; the first matching line wins. A section name that occurs twice
// names one section holding the lines of both, in file order.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace astro {

// INI text held in memory, for the reader's text constructor.
struct TIniText {
  std::string_view text;
};

// A file that exists but cannot be read.
class TIniFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TBigIniFile {
 public:
  // Reads the whole file; a missing file gives no sections. Throws TIniFileError when the file
  // exists but cannot be read.
  explicit TBigIniFile(const std::filesystem::path& fileName);
  explicit TBigIniFile(TIniText text);

  // The value, or def when the section or the key is missing.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  // The value as a 32-bit integer: hexadecimal after a leading "0x" or "0X" (1 to 8 digits, at
  // most 0x7FFFFFFF), else decimal (leading blanks, an optional sign, digits); def when the key
  // is missing or its value is no integer ("12abc", "12 ", "").
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
  // ReadInteger with 1 or 0 for def, then true when the integer is not 0.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  // All section names, in file order.
  std::vector<std::string> ReadSections() const;

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };

  void Parse(std::string_view text);
  const std::string* Find(std::string_view section, std::string_view key) const;

  std::vector<Section> sections_;
  std::unordered_map<std::string, std::size_t> index_;  // lower-case name -> sections_ entry
};

}  // namespace astro
