#pragma once
// A text file of many named parts with an index of the parts at its head; every line is stored
// scrambled (UnscrambleLine) and restored on reading.
//
//   lines 1..k   index entries  name@First@End: the part is file lines First + 1 .. End
//   line k + 1   end of the index: a line beginning with "[$"
//   then         the parts' lines, in any order
//
// Index lines that contain "[$" at a later position are neither entries nor the end of the index.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "atlas/text_file.h"

namespace atlas {

class TMultiFile {
 public:
  // Reads the file (shared, once per process: SharedTextFile) and its index. Throws TAtlasError
  // when the file cannot be read.
  explicit TMultiFile(const std::string& fileName);
  // The same over contents already read.
  explicit TMultiFile(std::shared_ptr<const TTextFile> file);

  // Positions the reader at the first line of the part called name; a name without an index
  // entry gives an empty part. Throws TAtlasError when the entry's First or End is not an integer.
  void OpenPart(std::string_view name);
  // The next line of the file, unscrambled; an empty line past the end of the file.
  std::string ReadLine();
  // True at the end of the current part, or when the file has no more lines.
  bool EndOfPart() const;

  // The scrambler, used both ways: each character from code 32 up is combined with the key byte
  // (1..31) of its 1-based position; control characters stay, so a scrambled line holds CR, LF
  // or 0x1A only where its plain text does. Self-inverse, keeps the length.
  static std::string UnscrambleLine(std::string_view text);
  // The key byte of 1-based position i.
  static uint8_t ScrambleKey(std::size_t i);

  const std::string& FileName() const { return file_->FileName; }
  // The index entries as stored (scrambled), in file order.
  std::size_t IndexCount() const { return index_->size(); }
  const std::string& IndexEntry(std::size_t i) const { return file_->Lines.at(index_->at(i)); }
  // File line number (from 1) of the last line handed out; -1 after construction.
  int64_t CurrentLine() const { return currentLine_; }
  int64_t EndLine() const { return endLine_; }

 private:
  std::shared_ptr<const TTextFile> file_;
  // 0-based line numbers of the index entries; shared by the readers of the same contents
  std::shared_ptr<const std::vector<std::size_t>> index_;
  std::size_t next_ = 0;            // 0-based line number of the next line to read
  int64_t currentLine_ = -1;
  int64_t endLine_ = 0;
};

}  // namespace atlas
