#pragma once
// Sources of a network's input values.

#include <cstdint>

#include "astro/short_string.h"

namespace neural {

// An abstract source of input values, numbered from 1.
class TInputAbstract {
 public:
  virtual ~TInputAbstract() = default;
  // Number of input values.
  virtual int32_t GetCount() const = 0;
  // Input i, 1 ≤ i ≤ GetCount(); NoValue when it is missing.
  virtual double GetValue(int32_t i) const = 0;
  // Name of the source.
  virtual astro::TShortString<255> GetName() const = 0;
};

// A source that only knows how many inputs it has; it stands in while a network is shaped.
// Its values and name do not exist: asking for them is a program error (std::logic_error).
class TInputSimple : public TInputAbstract {
 public:
  explicit TInputSimple(int32_t count) : Count(count) {}
  int32_t GetCount() const override { return Count; }
  double GetValue(int32_t i) const override;
  astro::TShortString<255> GetName() const override;

  int32_t Count;
};

}  // namespace neural
