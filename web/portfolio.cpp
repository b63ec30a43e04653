/*
 * Reads the portfolio list from a text file and replaces that file as a whole on saving. Load
 * drops the line ends that Save adds, so a saved list reads back the same as long as its lines
 * hold no line breaks of their own. Failures come back as text with the system's reason where one
 * is known.
 */
#include "web/portfolio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace web {
namespace {

std::string ErrorText(int error) { return std::strerror(error); }

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A write may take only part of the bytes or be interrupted by a signal; the loop goes on from
    // done. A return of 0 sets no errno, so EIO is put there for the caller's message.
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::string> TPortfolio::Load(const std::filesystem::path& file) {
  Portfolio.clear();
  // Cleared so that a failed open does not report an older error; if it is still 0 afterwards, the
  // message gives no reason.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    const int error = errno;
    if (error == ENOENT) return std::nullopt;
    return "cannot open " + file.string() + (error ? " (" + ErrorText(error) + ")" : "");
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Portfolio.push_back(line);
  }
  // Reaching the end of the file also stops getline, so only bad() tells a read error, and a
  // partly read list is dropped.
  if (in.bad()) {
    Portfolio.clear();
    return "cannot read " + file.string();
  }
  return std::nullopt;
}

std::optional<std::string> TPortfolio::Save(const std::filesystem::path& file) const {
  std::string bytes;
  for (const std::string& line : Portfolio) bytes += line + "\r\n";
  // Written beside the file and renamed over it: the file is the old list or the new one, never
  // a part of either.
  const std::string temporary = file.string() + "." + std::to_string(::getpid()) + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // The step that failed, with the system's reason.
  const auto fault = [](const std::string& what) { return what + " (" + ErrorText(errno) + ")"; };
  if (fd < 0) return fault("cannot create " + temporary);
  std::optional<std::string> problem;
  // The data is flushed to disk before the rename gives it the real name. The message is built at
  // once, because close and unlink may change errno.
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) problem = fault("cannot write " + temporary);
  // The descriptor is closed even after a failed write, and the first problem is the one kept.
  if (::close(fd) != 0 && !problem) problem = fault("cannot write " + temporary);
  if (!problem && std::rename(temporary.c_str(), file.c_str()) != 0)
    problem = fault("cannot rename " + temporary + " to " + file.string());
  if (problem) ::unlink(temporary.c_str());
  return problem;
}

}  // namespace web
