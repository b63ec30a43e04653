// The kind table: one row per event kind, built from the kinds' entries. The only file that
// includes every kind.
//
//  0  kind_sign_house            object in a sign or house, or entering one
//  1  kind_motion                state of motion, station or extreme of speed
//  2  kind_angle_pair            aspect between two objects
//  3  kind_midpoint_angle        aspect of a third object to a midpoint
//  4  kind_crossings             coordinate reaching a degree or value
//  5  kind_crossings             speed reaching a value
//  6  kind_crossings             relative speed reaching a value
//  7  kind_phase                 phase and third of the Moon or a planet
//  8  kind_combined_angle        difference or midpoint of two objects at a target angle
//  9  kind_orbital_points        perihelion, node, perigee or apogee
// 10  kind_configurations        aspect configuration on an object
// 11  kind_beside                object beside another
// 12  kind_beside                object between two others
// 13  kind_angle_approach        distance of two objects approaching an angle
// 14  kind_calendar              weekday, day, month or time of day of D1
// 15  kind_configurations        Moon void of course
// 16  kind_composite_angle       aspect to a composite point
// 17  kind_sign_house_rulers     next body ahead
// 18  kind_sign_house_rulers     intercepted signs
// 19  kind_sign_house_rulers     mutual reception by sign
// 20  kind_sign_house_rulers     mutual reception of houses
// 21  kind_sign_house_rulers     rulers of a house
// 22  kinds_without_arm          objects named by letters; never occurs
// 23  kind_sign_house_rulers     cluster of objects
// 24  kind_sign_house_rulers     dignity
// 25  kind_configurations        the Moon's next aspect before it leaves its sign
// 26  kind_angle_approach        aspect to a numbered asteroid
// 27  kind_sign_house_rulers     sign or house distance
// 28  kinds_without_arm          no single events
// 29  kind_age_test              age test, decided by the dispatcher
// 30  kind_barycentre            mass centre, distances and sine waves
// 31  kind_chart_quantity        one chart quantity, its motion and extremes
// 32  kind_hours_metrics_waves   header category and code of the compact samples
// 33  kind_hours_metrics_waves   planetary metric of a pair of planets
// 34  data_series                data-series measure
// 35  data_series                data-series values
// 36  kinds_without_arm          price fields; never occurs
// 37  data_series                data-series cycle
// 38  kinds_without_arm          no fields; never occurs
// 39  kind_calendar              D1 before or after a moment
// 40  kind_calendar              phase of a cycle counted from 1900
// 41  kind_hours_metrics_waves   the user wave
// 42  kind_sign_house_rulers     ruler of a point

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
