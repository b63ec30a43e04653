/*
 * Reads a text file into a list of strings and writes the list back, one entry per line. Load
 * replaces the whole list, while Save builds the full output in memory first. Neither tells its
 * caller about a failure.
 */
#include "web/portfolio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

namespace web {

void TPortfolio::Load(const std::filesystem::path& file) {
  Portfolio.clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::string line;
  while (std::getline(in, line)) {
    // The binary stream keeps the CR, so "a\r\n" arrives as "a\r" and is stored as "a"; a blank
    // line becomes an empty entry.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Portfolio.push_back(line);
  }
  if (in.bad()) Portfolio.clear();
}

namespace {

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part of the bytes, so the next pass resumes after them.
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void TPortfolio::Save(const std::filesystem::path& file) const {
  std::string bytes;
  for (const std::string& line : Portfolio) bytes += line + "\r\n";
  // Written beside the file and renamed over it: the file is the old list or the new one, never
  // a part of either.
  const std::string temporary = file.string() + "." + std::to_string(::getpid()) + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // Syncing before the rename keeps the new name from pointing at data not yet on disk.
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), file.c_str()) != 0) ::unlink(temporary.c_str());
}

}  // namespace web
