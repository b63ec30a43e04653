// The kind table: one row per event kind, built from the kinds' entries. The only file that
// includes every kind.

#include <tuple>
#include <utility>

#include "events/dispatcher.h"
#include "events/event_object_sets.h"
#include "events/kind_entry.h"

#include "events/data_series.h"
#include "events/kind_age_test.h"
#include "events/kind_angle_approach.h"
#include "events/kind_angle_pair.h"
#include "events/kind_barycentre.h"
#include "events/kind_beside.h"
#include "events/kind_calendar.h"
#include "events/kind_chart_quantity.h"
#include "events/kind_combined_angle.h"
#include "events/kind_composite_angle.h"
#include "events/kind_configurations.h"
#include "events/kind_crossings.h"
#include "events/kind_hours_metrics_waves.h"
#include "events/kind_midpoint_angle.h"
#include "events/kind_motion.h"
#include "events/kind_orbital_points.h"
#include "events/kind_phase.h"
#include "events/kind_sign_house.h"
#include "events/kind_sign_house_rulers.h"
#include "events/kinds_without_arm.h"

namespace events {

namespace {

// The definition's fields into a single event of kind K, by the entry's Copy or Copies.
template <int K>
void CopyFields(const TEventDefinition& def, TSingleKind<K>& f) {
  if constexpr (requires { TKind<K>::Copy(def, f); }) {
    TKind<K>::Copy(def, f);
  } else {
    std::apply([&](const auto&... c) { ((f.*(c.Member) = def.Get(c.Field)), ...); }, TKind<K>::Copies);
  }
}

template <int K>
void ExpandKind(TDispatch& d) {
  TSingleEvent e = TSingleEvent::Of<K>();
  e.Flag = d.Def().Flag;
  CopyFields<K>(d.Def(), e.As<K>());
  if constexpr (requires { TKind<K>::Expand(d, e); }) TKind<K>::Expand(d, e);
  else d.Test(e);
}

template <int K>
bool PreFilterKind(const TSingleEvent& e, const TAvailability& a) {
  return TKind<K>::PreFilter(*std::get_if<TSingleKind<K>>(&e.Fields), a);
}

template <int K>
constexpr TKindEntry EntryOf() {
  using T = TKind<K>;
  TKindEntry row;
  if constexpr (!requires { T::NoSingleEvents; }) row.Expand = &ExpandKind<K>;
  if constexpr (requires { &T::AddObjects; }) row.AddObjects = &T::AddObjects;
  if constexpr (requires { &T::PreFilter; }) row.PreFilter = &PreFilterKind<K>;
  if constexpr (requires { &T::IsSinglePair; }) row.IsSinglePair = &T::IsSinglePair;
  row.Arm = T::Arm;
  if constexpr (requires { T::WeighsByStrength; }) row.WeighsByStrength = T::WeighsByStrength;
  if constexpr (requires { T::ConsultsDataSeries; }) row.ConsultsDataSeries = T::ConsultsDataSeries;
  return row;
}

template <int... K>
constexpr std::array<TKindEntry, LastEventKind + 2> MakeTable(std::integer_sequence<int, K...>) {
  return {EntryOf<K>()..., TKindEntry{}};
}

}  // namespace

constinit const std::array<TKindEntry, LastEventKind + 2> KindTable =
    MakeTable(std::make_integer_sequence<int, LastEventKind + 1>{});

}  // namespace events
