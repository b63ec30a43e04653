/*
 * Turns the bytes of a file into lines and keeps the result in a process-wide cache.
 * SharedTextFile first takes the file's size and modification time, then under one mutex either
 * returns the cached contents or reads the file and splits it with FromBytes. Contents are
 * immutable once cached, so a changed file gets a new object while earlier holders keep the old
 * one.
 */
#include "atlas/text_file.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>
#include <utility>

#include "atlas/atlas_error.h"

namespace atlas {

TTextFile TTextFile::FromBytes(std::string fileName, std::string_view bytes) {
  TTextFile file;
  file.FileName = std::move(fileName);
  std::size_t start = 0;
  // "a\r\nb" gives "a" and "b", "a\n" gives just "a", and no bytes give no lines. One CR at most
  // is removed from each line.
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    file.Lines.emplace_back(line);
    start = next;
  }
  return file;
}

namespace {

struct TCacheEntry {
  std::uintmax_t Size = 0;
  std::filesystem::file_time_type Modified{};
  std::shared_ptr<const TTextFile> Contents;
};

std::mutex cacheMutex;
std::map<std::string, TCacheEntry> cache;  // by absolute path

}  // namespace

std::shared_ptr<const TTextFile> SharedTextFile(const std::string& fileName) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path = fs::absolute(fs::path(fileName), ec);
  if (ec) throw TAtlasError(fileName, "cannot open: " + ec.message());
  const auto status = fs::status(path, ec);
  if (ec || !fs::is_regular_file(status)) throw TAtlasError(fileName, "cannot open: no such file");
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) throw TAtlasError(fileName, "cannot open: " + ec.message());
  const fs::file_time_type modified = fs::last_write_time(path, ec);
  if (ec) throw TAtlasError(fileName, "cannot open: " + ec.message());

  // The lock is held during the read as well, so threads asking for the same file at once do not
  // each read it.
  const std::lock_guard lock(cacheMutex);
  TCacheEntry& entry = cache[path.string()];
  // A new entry has null Contents and so falls through to the read.
  if (entry.Contents && entry.Size == size && entry.Modified == modified) return entry.Contents;

  std::ifstream in(path, std::ios::binary);
  if (!in) throw TAtlasError(fileName, "cannot open for reading");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw TAtlasError(fileName, "read error");
  // The entry changes only after a successful read, so a failure leaves earlier contents with
  // their own stamp. The stamp was taken before the read: if the file changes in between, the next
  // call sees a difference and reads again.
  entry.Contents = std::make_shared<const TTextFile>(TTextFile::FromBytes(fileName, bytes.str()));
  entry.Size = size;
  entry.Modified = modified;
  return entry.Contents;
}

}  // namespace atlas
