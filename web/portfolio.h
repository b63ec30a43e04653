#pragma once
// The portfolio list: loaded from "Portfolio.pdl" in the host program's folder at start-up and
// saved back there at unload. Nothing else reads or changes it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace web {

class TPortfolio {
 public:
  // Loads the list from the file when it exists. A file that exists but cannot be read leaves
  // the list empty; the problem is returned (nullopt when loaded or missing).
  std::optional<std::string> Load(const std::filesystem::path& file);
  // Writes the list, one line each ending in CR LF, through a temporary file renamed over the
  // old one. A failure leaves the old file as it was and is returned (nullopt when saved).
  std::optional<std::string> Save(const std::filesystem::path& file) const;

  std::vector<std::string> Portfolio;
};

inline constexpr const char* PortfolioFileName = "Portfolio.pdl";

}  // namespace web
