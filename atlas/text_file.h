#pragma once
// The lines of an atlas text file. Lines end with LF or CR LF and are kept whole whatever their
// length, without the line end; a last line without LF counts. The contents of a file on disk are
// read once per process and shared read-only by every reader of it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace atlas {

struct TTextFile {
  std::string FileName;
  std::vector<std::string> Lines;

  // The lines of bytes, as a file called fileName would give them.
  static TTextFile FromBytes(std::string fileName, std::string_view bytes);
};

// The shared contents of the file: read on first use and again only when the file's size or
// modification time has changed since. Throws TAtlasError when the file cannot be read.
std::shared_ptr<const TTextFile> SharedTextFile(const std::string& fileName);

}  // namespace atlas
