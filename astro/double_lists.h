#pragma once
// Small owning lists: TDoubleList, an ordered list of Doubles, and TDoubleAndIntList, a list of
// (Double, Integer) pairs that sorts by the Double keeping the order of equal values. An index
// outside the list throws std::out_of_range.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace astro {

class TDoubleList {
 public:
  TDoubleList() = default;
  TDoubleList(const TDoubleList&) = default;
  TDoubleList& operator=(const TDoubleList&) = default;
  virtual ~TDoubleList() = default;

  int Count() const { return static_cast<int>(values_.size()); }
  // Value at i, 0-based.
  double Get(int i) const;
  // Inserts x before position i; i = Count() appends.
  void Insert(int i, double x);
  virtual void Add(double x);
  virtual void Clear();
  // Removes the value at i.
  virtual void Delete(int i);

 private:
  std::vector<double> values_;
};

struct TDoubleAndInt {
  double Value = 0.0;
  int32_t Tag = 0;
};

class TDoubleAndIntList {
 public:
  // Appends a new pair.
  void Add(int32_t tag, double value);
  // Pair at i, 0-based.
  TDoubleAndInt& Items(int i);
  const TDoubleAndInt& Items(int i) const;
  int Count() const { return static_cast<int>(items_.size()); }
  void Clear();
  // Direction 255: ascending by Value (a pair with a NaN is moved on); 1: descending; any other
  // direction leaves the order. Stable: equal values keep their order. A bubble sort of Count()
  // full passes.
  void Sort(uint8_t direction);

 private:
  std::vector<TDoubleAndInt> items_;
};

}  // namespace astro
