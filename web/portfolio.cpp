#include "web/portfolio.h"

#include <fstream>

namespace web {

void TPortfolio::Load(const std::filesystem::path& file) {
  Portfolio.clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Portfolio.push_back(line);
  }
  if (in.bad()) Portfolio.clear();
}

void TPortfolio::Save(const std::filesystem::path& file) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (const std::string& line : Portfolio) out << line << "\r\n";
}

}  // namespace web
