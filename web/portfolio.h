#pragma once
// The portfolio list: loaded from "Portfolio.pdl" in the host program's folder at start-up and
// saved back there at unload. Nothing else reads or changes it.

#include <filesystem>
#include <string>
#include <vector>

namespace web {

class TPortfolio {
 public:
  // Loads the list from the file when it exists; a failure leaves it empty.
  void Load(const std::filesystem::path& file);
  // Writes the list, one line each ending in CR LF, through a temporary file renamed over the
  // old one; a failure is ignored and leaves the old file as it was.
  void Save(const std::filesystem::path& file) const;

  std::vector<std::string> Portfolio;
};

inline constexpr const char* PortfolioFileName = "Portfolio.pdl";

}  // namespace web
