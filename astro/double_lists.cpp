/*
 * Keeps both lists in vectors and turns each caller-supplied index into an offset through one
 * shared bounds test, so a bad index throws before the vector is touched. Appending a plain value
 * goes through insertion, while a pair is pushed directly and ordered only when a sort is
 * requested.
 */
#include "astro/double_lists.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace astro {

namespace {

std::size_t CheckedIndex(int i, std::size_t count) {
  if (i < 0 || static_cast<std::size_t>(i) >= count) throw std::out_of_range("list index out of bounds");
  return static_cast<std::size_t>(i);
}

}  // namespace

double TDoubleList::Get(int i) const { return values_[CheckedIndex(i, values_.size())]; }

void TDoubleList::Insert(int i, double x) {
  // The bound is one past the size, so with three values positions 0 to 3 pass and 3 appends.
  const std::size_t at = CheckedIndex(i, values_.size() + 1);
  values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(at), x);
}

void TDoubleList::Add(double x) { Insert(Count(), x); }

void TDoubleList::Clear() { values_.clear(); }

void TDoubleList::Delete(int i) {
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(CheckedIndex(i, values_.size())));
}

void TDoubleAndIntList::Add(int32_t tag, double value) { items_.push_back({value, tag}); }

TDoubleAndInt& TDoubleAndIntList::Items(int i) { return items_[CheckedIndex(i, items_.size())]; }

const TDoubleAndInt& TDoubleAndIntList::Items(int i) const { return items_[CheckedIndex(i, items_.size())]; }

void TDoubleAndIntList::Clear() { items_.clear(); }

void TDoubleAndIntList::Sort(uint8_t direction) {
  if (direction != 255 && direction != 1) return;
  const std::size_t n = items_.size();
  for (std::size_t pass = 0; pass < n; ++pass) {
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const double a = items_[i].Value;
      const double b = items_[i + 1].Value;
      // Strict comparisons leave equal neighbours in place. Ascending, 3, 1, 2 becomes 1, 2, 3
      // within the first pass.
      const bool exchange = direction == 255 ? (b < a || std::isnan(a) || std::isnan(b)) : b > a;
      if (exchange) std::swap(items_[i], items_[i + 1]);
    }
  }
}

}  // namespace astro
