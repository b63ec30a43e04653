#pragma once
// One event kind, one entry. Every kind 0..42 specialises TKind<K> in the header of its arm; the
// generic code (the dispatcher, the object sets and the pre-filter, the evaluator frame) reads a
// kind only through the row of the kind table built from those entries. The table is defined in
// kind_table.cpp, the one file that sees every kind.
//
// Members of TKind<K> (all static; the optional ones may be left out):
//   Copies       the definition fields the dispatcher copies into every single event of the
//                kind, as Copy(definition field, single-event member) pairs, in order
//   Copy(def, f) instead of Copies, for a kind whose copy is not field for field (optional)
//   Expand(d, e) the loops that expand a definition into single events; e holds the copied
//                fields, each combination goes to d.Test (with d.EvaluatesByArm(), only those
//                the arm may find). Default: one single event (optional)
//   AddObjects   the objects a definition needs, per family (optional: none)
//   PreFilter    the quick test of a single event before its arm runs (optional: passes)
//   IsSinglePair whether a definition names one object or pair (optional: false)
//   Arm          the evaluator arm, or nullptr for a kind without one
//   WeighsByStrength    occurrences add their Strength to StrengthTotal, else 1.0 (optional)
//   ConsultsDataSeries  the arm is given the data series (optional)
//   NoSingleEvents      present: the kind forms no single events, and Copies, Copy and Expand
//                       are not read (optional)
//
// An optional member is found by its name alone, so a misspelled one takes the default;
// tests/events/kind_table_test.cpp lists what every kind's row must hold.

#include <array>
#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/single_event.h"

namespace events {

class TDispatch;
class TAvailability;
class TObjectCollector;

// The entry of kind K; the kind's arm header specialises it.
template <int K>
struct TKind;

// One copy of the dispatcher: the definition field From into the single-event member Member.
template <typename Fields, typename From, typename To>
struct TFieldCopy {
  TField<From> Field;
  To Fields::*Member;
};

template <typename From, typename Fields, typename To>
constexpr TFieldCopy<Fields, From, To> Copy(TField<From> field, To Fields::*member) {
  return {field, member};
}

// The row of the kind table: the entry of one kind as the generic code calls it. Null pointers
// mean: no single events (Expand), no objects, always passes (PreFilter), not a single pair,
// no arm.
struct TKindEntry {
  void (*Expand)(TDispatch& dispatch) = nullptr;
  void (*AddObjects)(const TEventDefinition& def, TObjectCollector& objects) = nullptr;
  bool (*PreFilter)(const TSingleEvent& event, const TAvailability& available) = nullptr;
  bool (*IsSinglePair)(const TEventDefinition& def) = nullptr;
  TEvaluatorArm Arm = nullptr;
  bool WeighsByStrength = false;
  bool ConsultsDataSeries = false;
};

// Rows for kinds 0..42, then the row of every kind above 42.
extern const std::array<TKindEntry, LastEventKind + 2> KindTable;

inline const TKindEntry& KindEntry(TEventKind kind) {
  return KindTable[kind <= LastEventKind ? kind : LastEventKind + 1];
}

}  // namespace events
