#pragma once
// The single event: one combination of an event definition's sets, as the dispatcher builds it,
// the evaluator receives it and the single-event store keeps it. Common fields, then the fields
// of its kind (TSingleKind<Kind>); field names are those of the definition fields they copy,
// except Mode and Obj (most kinds' first per-kind byte and the object of the combination) and
// the loop values (Obj2, Obj3, AspectNo, Number, ...).

#include <array>
#include <cstdint>
#include <utility>
#include <variant>

#include "astro/no_value.h"
#include "astro/object_set.h"
#include "events/conditions.h"
#include "events/event_definition.h"
#include "events/user_wave.h"
#include "events/series_values.h"

namespace events {

using astro::TObjectSet;

// Fields of a kind without fields of its own (28, 38).
template <int K>
struct TSingleKind {
  bool operator==(const TSingleKind&) const = default;
};

template <>
struct TSingleKind<0> {
  uint8_t Mode = 0;  // P0
  uint8_t Obj = 0;
  TObjectSet P2, P3;
  uint8_t P4 = 0, P5 = 0, P6 = 0;
};
template <>
struct TSingleKind<1> {
  uint8_t Mode = 0;  // V0
  uint8_t Obj = 0;
  uint8_t V2 = 0, V3 = 0, V4 = 0, V5 = 0;
};
template <>
struct TSingleKind<2> {
  uint8_t Mode = 0;  // A0
  uint8_t Obj = 0;
  TCondition A11;
  uint8_t AspectNo = 0;
  uint8_t A3 = 0;
  uint8_t Obj2 = 0;
  TCondition A44;
  uint8_t A5 = 0;
  double A6 = 0.0;
  uint8_t V7 = 0, A8 = 0, A9 = 0, A55 = 0;
};
template <>
struct TSingleKind<3> {
  uint8_t Mode = 0;  // M0
  uint8_t Obj = 0, Obj2 = 0, AspectNo = 0;
  uint8_t M4 = 0;
  uint8_t Obj3 = 0;
  double M6 = 0.0;
  uint8_t M7 = 0, M8 = 0;
};
template <>
struct TSingleKind<4> {
  uint8_t Mode = 0;  // C0
  uint8_t Obj = 0;
  uint8_t Number = 0;
  uint8_t C3 = 0;
  double C4 = 0.0, C5 = 0.0;
};
template <>
struct TSingleKind<5> {
  uint8_t Mode = 0;  // V1 of kind 5
  uint8_t Obj = 0;
  uint8_t V3 = 0;
  double V4 = 0.0, V5 = 0.0;
  uint8_t V6 = 0;
};
template <>
struct TSingleKind<6> {
  uint8_t Mode = 0;  // D1
  uint8_t Obj = 0;   // D2, fixed
  uint8_t Obj2 = 0;
  uint8_t D4 = 0;
  double D5 = 0.0, D6 = 0.0;
  uint8_t D7 = 0;
};
template <>
struct TSingleKind<7> {
  uint8_t Mode = 0;  // F0, an object
  uint8_t Obj = 0;   // F1, a sample family
  uint8_t Number = 0;
  TObjectSet F3;
};
template <>
struct TSingleKind<8> {
  uint8_t Mode = 0;  // AN1
  uint8_t Obj = 0;
  uint8_t AN3 = 0;
  uint8_t Obj2 = 0;
  double AN5 = 0.0, AN6 = 0.0;
  uint8_t AN61 = 0, AN7 = 0, AN8 = 0;
};
template <>
struct TSingleKind<9> {
  uint8_t Mode = 0;  // O1
  uint8_t Obj = 0;
  uint8_t Number = 0;
  double O4 = 0.0;
};
template <>
struct TSingleKind<10> {
  uint8_t Mode = 0;  // F1
  uint8_t Obj = 0;
  TCondition F2A;
  uint8_t F3 = 0;
  TObjectSet Set2;
  uint8_t Config = 0;
  double F6 = 0.0;
  uint8_t F7 = 0;
};
template <>
struct TSingleKind<11> {
  uint8_t Mode = 0;  // LR1
  uint8_t Obj = 0;
  uint8_t LR3 = 0, LR4 = 0, LR5 = 0;
  double LR6 = 0.0;
};
template <>
struct TSingleKind<12> {
  uint8_t Mode = 0;  // BT1
  uint8_t Obj = 0;
  uint8_t BT3 = 0, BT4 = 0, BT5 = 0;
  double BT6 = 0.0;
};
template <>
struct TSingleKind<13> {
  uint8_t Mode = 0;  // CT0
  uint8_t CT1 = 0;   // a sample family
  uint8_t Obj2 = 0;
  uint8_t CT3 = 0, CT4 = 0, CT5 = 0;
  double CT6 = 0.0;
};
template <>
struct TSingleKind<14> {
  uint8_t Mode = 0;  // DAY1
  uint8_t Weekday = 0, MonthDay = 0, Month = 0;
  int32_t DAY5 = 0, DAY6 = 0;
};
template <>
struct TSingleKind<15> {
  uint8_t Mode = 0;  // VC0
  TObjectSet VC1, VC2;
};
template <>
struct TSingleKind<16> {
  uint8_t Mode = 0;  // PT1, the composite's first object
  uint8_t PT2 = 0, PT3 = 0, PT35 = 0, PT4 = 0, PT5 = 0, PT6 = 0, PT65 = 0;
  double PT100 = 0.0;
  uint8_t AspectNo = 0;
  uint8_t Obj = 0;
  uint8_t PT9 = 0;
  double PT10 = 0.0;
  uint8_t PT11 = 0, PT12 = 0;
};
template <>
struct TSingleKind<17> {
  uint8_t Mode = 0;  // FPB1
  uint8_t FPB2 = 0, FPB3 = 0;
};
template <>
struct TSingleKind<18> {
  uint8_t Mode = 0;  // IPL4
  TObjectSet IPL5;
  uint8_t IPL1 = 0, IPL2 = 0, IPL3 = 0;
};
template <>
struct TSingleKind<19> {
  uint8_t Mode = 0;  // ZR1
  uint8_t ZR2 = 0, ZR3 = 0;
};
template <>
struct TSingleKind<20> {
  uint8_t Mode = 0;  // HR1
  uint8_t HR2 = 0, HR3 = 0;
};
template <>
struct TSingleKind<21> {
  uint8_t Mode = 0;  // RS1
  uint8_t RS1A = 0, RS2 = 0, RS3 = 0;
  TObjectSet RS4, RS5;
  uint8_t RS6 = 0, RS7 = 0;
  TObjectSet RS8;
  double RS9 = 0.0;
  uint8_t RS10 = 0;
};
template <>
struct TSingleKind<22> {
  uint8_t Mode = 0;  // MM1
  uint8_t MM2 = 0;
  astro::TShortString<14> MM3;
  double MM4 = 0.0;
  uint8_t MM5 = 0;
};
template <>
struct TSingleKind<23> {
  uint8_t Mode = 0;  // IS1
  uint8_t IS2 = 0;
  TObjectSet IS3;
  uint8_t IS4 = 0;
  double IS5 = 0.0, IS6 = 0.0;
  uint8_t IS7 = 0;
};
template <>
struct TSingleKind<24> {
  uint8_t Mode = 0;  // PD1
  uint8_t PD2 = 0, PD3 = 0;
  uint8_t Obj = 0;
};
template <>
struct TSingleKind<25> {
  uint8_t Mode = 0;  // MA1
  uint8_t MA2 = 0;
  TObjectSet MA3, MA3A;
  TCondition MA4;
  TObjectSet MA5;
};
template <>
struct TSingleKind<26> {
  uint8_t Mode = 0;  // ATA1
  int32_t ArrayValue = 0;
  uint8_t AspectNo = 0;
  uint8_t ATA4 = 0;
  uint8_t Obj = 0;
  double ATA6 = 0.0;
};
template <>
struct TSingleKind<27> {
  uint8_t Mode = 0;  // ZA1
  uint8_t Obj = 0;
  TCondition ZA3;
  uint8_t ZA4 = 0;
  uint8_t Obj2 = 0;
  TCondition ZA6;
  uint8_t ZA7 = 0, ZA8 = 0;
  uint8_t House = 0;
};
template <>
struct TSingleKind<29> {
  uint8_t TST1 = 0;
  double TST2 = 0.0, TST3 = 0.0;
};
template <>
struct TSingleKind<30> {
  uint8_t Mode = 0;  // NEV1
  uint8_t NEV2 = 0;
  double NEV3 = 0.0, NEV4 = 0.0;
  uint8_t NEV5 = 0, NEV6 = 0, NEV7 = 0, NEV8 = 0;
  double NEV9 = 0.0;
};
template <>
struct TSingleKind<31> {
  uint8_t Mode = 0;  // NUMANGL1
  uint8_t NUMANGL2 = 0, NUMANGL3 = 0, NUMANGL4 = 0, NUMANGL5 = 0, NUMANGL6 = 0, NUMANGL7 = 0;
  double NUMANGL8 = 0.0, NUMANGL9 = 0.0;
};
template <>
struct TSingleKind<32> {
  TObjectSet PL_HOURS1;
  uint8_t PL_HOURS2 = 0, PL_HOURS3 = 0;
};
template <>
struct TSingleKind<33> {
  uint8_t Mode = 0;  // METR1
  uint8_t METR11 = 0, METR2 = 0, METR3 = 0;
  double METR4 = 0.0;
  uint8_t METR5 = 0;
};
template <>
struct TSingleKind<34> {
  int32_t PRICE0 = 0;
  uint8_t PRICE2 = 0;
  int32_t PRICE5 = 0;
  TValueSpec PRICE3;
};
template <>
struct TSingleKind<35> {
  int32_t PRICE1 = 0;
  TValueSpec PRICE3, PRICE5, PRICE7;
  int32_t PRICE8 = 0, PRICE9 = 0, PRICE10 = 0;
};
template <>
struct TSingleKind<36> {
  int8_t PRICE1 = 0, PRICE2 = 0, PRICE3 = 0, PRICE4 = 0, PRICE5 = 0;
  uint8_t PRICE6 = 0, PRICE7 = 0;
  uint8_t PRICE8 = 0;
  int8_t PRICE_1_1 = 0, PRICE_1_2 = 0, PRICE_1_3 = 0, PRICE_1_4 = 0, PRICE_1_5 = 0;
  int8_t PRICE_1_6 = 0, PRICE_1_7 = 0, PRICE_1_8 = 0, PRICE_1_9 = 0, PRICE_1_10 = 0;
};
template <>
struct TSingleKind<37> {
  int32_t PR_M0 = 0, PR_M1 = 0;
  TObjectSet PR_M2;
};
template <>
struct TSingleKind<39> {
  int32_t IMPORTANT_T1 = 0;
  double IMPORTANT_T2 = 0.0;
};
template <>
struct TSingleKind<40> {
  double INTERACT_1 = 0.0, INTERACT_2 = 0.0, INTERACT_3 = 0.0;
  uint8_t INTERACT_4 = 0;
};
template <>
struct TSingleKind<41> {
  TUserWave UWAVE;
};
template <>
struct TSingleKind<42> {
  uint8_t Mode = 0;  // U_R_1
  uint8_t U_R_2 = 0, U_R_3 = 0, U_R_4 = 0;
  TObjectSet U_R_5;
  uint8_t U_R_6 = 0;
};

// Fields of a kind above 42.
struct TSingleKindNone {
  bool operator==(const TSingleKindNone&) const = default;
};

namespace detail {
template <int... K>
std::variant<TSingleKind<K>..., TSingleKindNone> SingleVariantOf(std::integer_sequence<int, K...>);
}  // namespace detail

// The kind fields: alternative K holds TSingleKind<K> for kinds 0..42, the last TSingleKindNone.
using TSingleKindFields =
    decltype(detail::SingleVariantOf(std::make_integer_sequence<int, LastEventKind + 1>{}));

struct TSingleEvent {
  // The definition's Flag ("_CM"). 0: an occurrence is stored once per distinct event and summed;
  // any other value: stored every time and not summed.
  uint8_t Flag = 0;
  // Moment of exactness (Julian centuries, UT) an evaluator may report; NoValue when none.
  double Moment = astro::NoValue;
  // Copy of HitStamp at each occurrence.
  uint8_t Stamp = 0;
  TEventKind Kind = 0;
  TSingleKindFields Fields;

  // An event of the given kind with its fields at their initial values.
  static TSingleEvent OfKind(TEventKind kind);
  // The same for a kind known when compiling, 0..LastEventKind.
  template <int K>
  static TSingleEvent Of() {
    TSingleEvent event;
    event.Kind = K;
    event.Fields.template emplace<K>();
    return event;
  }

  // The fields of kind K; std::bad_variant_access when the event holds another kind.
  template <int K>
  TSingleKind<K>& As() {
    return std::get<TSingleKind<K>>(Fields);
  }
  template <int K>
  const TSingleKind<K>& As() const {
    return std::get<TSingleKind<K>>(Fields);
  }
};

}  // namespace events
