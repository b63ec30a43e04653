#pragma once
// The error of the atlas readers: a file that cannot be opened or read, or an index entry whose
// line numbers are not integers. Carries the file name and what is wrong.

#include <stdexcept>
#include <string>

namespace atlas {

class TAtlasError : public std::runtime_error {
 public:
  TAtlasError(const std::string& fileName, const std::string& problem)
      : std::runtime_error(fileName + ": " + problem), fileName_(fileName), problem_(problem) {}
  const std::string& FileName() const { return fileName_; }
  const std::string& Problem() const { return problem_; }

 private:
  std::string fileName_;
  std::string problem_;
};

}  // namespace atlas
