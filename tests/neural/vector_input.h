#pragma once
// An input source over a list of values, for tests.

#include <utility>
#include <vector>

#include "neural/input_source.h"

namespace neural {

class TVectorInput : public TInputAbstract {
 public:
  explicit TVectorInput(std::vector<double> values) : values_(std::move(values)) {}
  int32_t GetCount() const override { return static_cast<int32_t>(values_.size()); }
  double GetValue(int32_t i) const override { return values_.at(static_cast<std::size_t>(i - 1)); }
  astro::TShortString<255> GetName() const override { return "vector"; }

 private:
  std::vector<double> values_;
};

}  // namespace neural
