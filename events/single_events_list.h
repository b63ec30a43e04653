#pragma once
// The single-event store: a list of copies of the single events that occurred in an evaluation,
// with room for at most 180000, and the test that decides when two single events are the same.

#include <memory>
#include <vector>

#include "events/single_event.h"

namespace events {

// Same Flag, Kind and Stamp and the same kind fields. Most kinds compare every field; kinds 2,
// 3, 8, 10, 11, 12, 16 and 26 leave out their orb or weight Double, kind 9 compares Mode, Obj and
// Number, kinds 21 and 30 compare the fields their mode uses, kind 41 its wave by SameWave.
// Conditions, value specs and waves compare by SameCondition, SameValueSpec and SameWave.
bool SameSingleEvent(const TSingleEvent& a, const TSingleEvent& b);

class TSingleEventsList {
 public:
  static constexpr int Capacity = 180000;

  // Reserves the room for every record reference at once.
  TSingleEventsList();

  // Stores a copy; false, storing nothing, when the list is full or the copy fails.
  bool Add(const TSingleEvent& event);
  // Add unless a stored event is the same (SameSingleEvent(stored, event)); false then.
  bool AddUnique(const TSingleEvent& event);

  int Count() const { return static_cast<int>(items_.size()); }
  // Stored record i, 0 <= i < Count(); std::out_of_range otherwise.
  const TSingleEvent& Items(int i) const { return *items_.at(static_cast<std::size_t>(i)); }

 private:
  std::vector<std::unique_ptr<TSingleEvent>> items_;
};

}  // namespace events
