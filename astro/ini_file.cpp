/*
 * Parses INI text once, at construction, into sections kept in file order, each with its entries
 * in line order. A hash index maps the lower-case section name to a position in that vector, so a
 * lookup hashes the section and then scans its keys. The typed readers build on that lookup and
 * fall back to the caller's default.
 */
#include "astro/ini_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "astro/text_utils.h"

namespace astro {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Hexadecimal digits of 1..8 characters with a value of at most 0x7FFFFFFF.
bool ReadHex(std::string_view digits, int32_t& value) {
  // Eight digits at most keep v below 2^32, so the 64-bit sum cannot overflow. "80000000" passes
  // here but is 2147483648 and fails the range test below.
  if (digits.empty() || digits.size() > 8) return false;
  int64_t v = 0;
  for (char c : digits) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    v = v * 16 + d;
  }
  if (v > 0x7FFFFFFF) return false;
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace

TBigIniFile::TBigIniFile(const std::filesystem::path& fileName) {
  std::error_code ec;
  // With the error_code overload a failed query does not throw; it returns false and leaves the
  // reader empty, like a missing file.
  if (!std::filesystem::exists(fileName, ec)) return;
  std::ifstream in(fileName, std::ios::binary);
  if (!in || std::filesystem::is_directory(fileName, ec))
    throw TIniFileError(fileName.string() + ": cannot be read");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw TIniFileError(fileName.string() + ": read error");
  Parse(text);
}

TBigIniFile::TBigIniFile(TIniText text) { Parse(text.text); }

void TBigIniFile::Parse(std::string_view text) {
  Section* current = nullptr;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // The CR must go before the bracket test, or a CR LF header would not end in "]".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      const std::string_view name = line.substr(1, line.size() - 2);
      // The size is taken before the push, so it is the new section's position. A repeated name
      // keeps its first position and spelling, and its lines are appended there.
      const auto [it, added] = index_.try_emplace(Folded(name), sections_.size());
      if (added) sections_.push_back({std::string(name), {}});
      // Set after the push, which may reallocate the vector and would leave an earlier pointer
      // dangling.
      current = &sections_[it->second];
      continue;
    }
    if (current == nullptr || line.empty() || line.front() == ';') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // Only the first "=" splits the line: "a=b=c" gives key "a" and value "b=c".
    current->entries.push_back({std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))});
  }
}

// The pointer refers into sections_, so it is valid only while the reader exists and is unchanged.
// Null means that the section or the key is missing.
const std::string* TBigIniFile::Find(std::string_view section, std::string_view key) const {
  const auto it = index_.find(Folded(section));
  if (it == index_.end()) return nullptr;
  for (const Entry& entry : sections_[it->second].entries)
    if (SameText(entry.key, key)) return &entry.value;
  return nullptr;
}

std::string TBigIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  const std::string* value = Find(section, key);
  return value ? *value : std::string(def);
}

int32_t TBigIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  const std::string* value = Find(section, key);
  if (value == nullptr) return def;
  const std::string_view s = *value;
  int32_t result = 0;
  // "0x1F" gives 31. A malformed hexadecimal value gives def and is not retried as decimal.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return ReadHex(s.substr(2), result) ? result : def;
  if (!s.empty() && s.back() == ' ') return def;  // the decimal reader would drop trailing blanks
  return StrToIntChecked(s, result) ? result : def;
}

bool TBigIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::vector<std::string> TBigIniFile::ReadSections() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

}  // namespace astro
