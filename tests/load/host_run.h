#pragma once
// What the load programs share about the host they start: where this build tree's natal-server
// is, and the end of a run with its sanitizer reports.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace load {

// The build tree above this program: the first folder that holds web/host/natal-server.
inline std::filesystem::path BuildTree() {
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  while (!p.empty() && p != p.root_path() && !std::filesystem::exists(p / "web" / "host" / "natal-server"))
    p = p.parent_path();
  return p;
}

// Lines of the host's standard error that a sanitizer wrote.
inline std::vector<std::string> SanitizerReports(const std::filesystem::path& errFile) {
  std::ifstream in(errFile);
  std::vector<std::string> found;
  std::string line;
  while (std::getline(in, line))
    if (line.find("Sanitizer") != std::string::npos || line.find("runtime error:") != std::string::npos)
      found.push_back(line);
  return found;
}

// Counts the sanitizer reports of the host's standard error (errFile, in hostDir) as errors,
// removes hostDir, prints the outcome and returns the program's exit status.
inline int EndRun(const char* program, const std::filesystem::path& hostDir, const std::filesystem::path& errFile,
                  long errors) {
  for (const std::string& line : SanitizerReports(errFile)) {
    std::fprintf(stderr, "%s: host: %s\n", program, line.c_str());
    ++errors;
  }
  std::error_code ec;
  std::filesystem::remove_all(hostDir, ec);
  std::printf("%s: %ld errors\n", errors == 0 ? "passed" : "FAILED", errors);
  return errors == 0 ? 0 : 1;
}

}  // namespace load
