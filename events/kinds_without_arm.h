#pragma once
// Event kinds without an evaluator arm: 22, 36 and 38 form their single event, which never
// occurs; 28 forms none.

#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// Entry of kind 22: one single event; MM3 is copied as at most 14 characters.
template <>
struct TKind<22> {
  using F = TSingleKind<22>;
  static void Copy(const TEventDefinition& def, F& f);
  // The objects named by the letters of MM3 to chart MM1.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Mode 0 or 1: the objects named by the letters of MM3 available in that chart.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = nullptr;
};

// Entry of kind 28: no single events.
template <>
struct TKind<28> {
  static constexpr bool NoSingleEvents = true;
  static constexpr TEvaluatorArm Arm = nullptr;
};

// Entry of kind 36: one single event; PRICE8 is copied as the byte stored, the ten PRICE_1_
// fields only when that byte is 0 or 1.
template <>
struct TKind<36> {
  using F = TSingleKind<36>;
  static void Copy(const TEventDefinition& def, F& f);
  static constexpr TEvaluatorArm Arm = nullptr;
  static constexpr bool WeighsByStrength = true;
  static constexpr bool ConsultsDataSeries = true;
};

// Entry of kind 38: one single event without fields.
template <>
struct TKind<38> {
  static constexpr std::tuple<> Copies{};
  static constexpr TEvaluatorArm Arm = nullptr;
  static constexpr bool WeighsByStrength = true;
  static constexpr bool ConsultsDataSeries = true;
};

}  // namespace events
