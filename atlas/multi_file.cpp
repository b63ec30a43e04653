/*
 * Reads one named part at a time out of a line file whose head is an index. A constructor fetches
 * the shared file contents and the list of index lines, which is parsed once per contents.
 * OpenPart finds the part's entry and sets the read position and the line count, and ReadLine then
 * advances both together until EndOfPart turns true. Only the position belongs to a reader, while
 * lines and index are shared and read-only. Lines stay scrambled in memory and are restored one by
 * one as they are needed.
 */
#include "atlas/multi_file.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "astro/text_utils.h"
#include "atlas/atlas_error.h"

namespace atlas {

// For i = 1 this is 1 + 20 % 31 = 21. A key below 32 changes only the low five bits, so a
// character from 32 up stays there and a second pass restores it.
uint8_t TMultiFile::ScrambleKey(std::size_t i) { return static_cast<uint8_t>(1 + (i * 13 + 7) % 31); }

std::string TMultiFile::UnscrambleLine(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<uint8_t>(out[i]);
    if (c >= 32) out[i] = static_cast<char>(c ^ ScrambleKey(i + 1));
  }
  return out;
}

TMultiFile::TMultiFile(const std::string& fileName) : TMultiFile(SharedTextFile(fileName)) {}

namespace {

std::vector<std::size_t> ParseIndex(const TTextFile& file) {
  std::vector<std::size_t> index;
  for (std::size_t i = 0; i < file.Lines.size(); ++i) {
    const std::string plain = TMultiFile::UnscrambleLine(file.Lines[i]);
    const std::size_t mark = plain.find("[$");
    // The test is on the restored text. Without a line beginning with the mark, the parts' own
    // lines would be taken as entries too.
    if (mark == 0) break;
    if (mark == std::string::npos) index.push_back(i);
  }
  return index;
}

// The index of the contents, parsed once per contents: every session's reader of "towns.nd"
// shares one.
std::shared_ptr<const std::vector<std::size_t>> SharedIndex(const std::shared_ptr<const TTextFile>& file) {
  struct TEntry {
    std::shared_ptr<const TTextFile> Source;
    std::shared_ptr<const std::vector<std::size_t>> Index;
  };
  static std::mutex mutex;
  static std::map<std::string, TEntry> cache;
  const std::lock_guard lock(mutex);
  TEntry& entry = cache[file->FileName];
  // Contents are compared by pointer. Source keeps the old contents alive, so their address cannot
  // be reused by new ones.
  if (entry.Source != file) {
    entry.Index = std::make_shared<const std::vector<std::size_t>>(ParseIndex(*file));
    entry.Source = file;
  }
  return entry.Index;
}

}  // namespace

TMultiFile::TMultiFile(std::shared_ptr<const TTextFile> file) : file_(std::move(file)), index_(SharedIndex(file_)) {}

void TMultiFile::OpenPart(std::string_view name) {
  // Scrambling the key once spares restoring every entry, since the key bytes depend only on the
  // position in the line. The "@" keeps "Rom" from matching "Rome@".
  const std::string key = UnscrambleLine(std::string(name) + "@");
  const auto entry = std::find_if(index_->begin(), index_->end(),
                                  [&](std::size_t i) { return file_->Lines[i].starts_with(key); });
  if (entry == index_->end()) {
    next_ = file_->Lines.size();
    currentLine_ = 0;
    endLine_ = 0;
    return;
  }
  const std::string plain = UnscrambleLine(file_->Lines[*entry]);
  const astro::TCharSet at = astro::CharSetOf("@");
  int32_t first = 0;
  int32_t end = 0;
  if (!astro::StrToIntChecked(astro::ExtractWord(2, plain, at), first) ||
      !astro::StrToIntChecked(astro::ExtractWord(3, plain, at), end))
    throw TAtlasError(FileName(), "index entry \"" + plain + "\" has no integer line numbers");
  // First is the number of the line before the part, hence also the 0-based index of its first
  // line. An entry X@10@12 reads indexes 10 and 11, and currentLine_ goes from 10 to 12, where the
  // part ends.
  next_ = first > 0 ? std::min(static_cast<std::size_t>(first), file_->Lines.size()) : 0;
  currentLine_ = first;
  endLine_ = end;
}

std::string TMultiFile::ReadLine() {
  ++currentLine_;
  if (next_ >= file_->Lines.size()) return {};
  return UnscrambleLine(file_->Lines[next_++]);
}

bool TMultiFile::EndOfPart() const { return currentLine_ >= endLine_ || next_ >= file_->Lines.size(); }

}  // namespace atlas
