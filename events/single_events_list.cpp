/*
 * Decides when two single events count as the same and stores events up to a fixed capacity.
 * SameSingleEvent checks the common fields, then visits the variant to reach SameKindFields for
 * the kind held. For most kinds that ties the fields listed by Compared and compares them pairwise
 * through the Same overloads; kinds 21 and 30 choose their fields by a selector. AddUnique runs
 * this test against the stored events before it hands over to Add.
 */
#include "events/single_events_list.h"

#include <new>
#include <tuple>
#include <type_traits>

namespace events {

namespace {

// Since Doubles compare as numbers, 0.0 equals -0.0, while a NaN equals nothing, so an event with
// a NaN in a compared field is always new.
template <typename T>
bool Same(const T& a, const T& b) {
  return a == b;  // bytes, integers and sets bit for bit, Doubles as numbers, texts by content
}
// These overloads win over the template for their types. A new one must stand above SameEach:
// declared below it, it would not be found there, and the template's == would be used instead,
// which for TValueSpec compiles but compares every field.
bool Same(const TCondition& a, const TCondition& b) { return SameCondition(a, b); }
bool Same(const TValueSpec& a, const TValueSpec& b) { return SameValueSpec(a, b); }
bool Same(const TUserWave& a, const TUserWave& b) { return SameWave(a, b); }

template <typename... T, std::size_t... I>
bool SameEach(const std::tuple<const T&...>& a, const std::tuple<const T&...>& b, std::index_sequence<I...>) {
  // Stops at the first pair that differs.
  return (Same(std::get<I>(a), std::get<I>(b)) && ...);
}
template <typename... T>
bool SameFields(const std::tuple<const T&...>& a, const std::tuple<const T&...>& b) {
  return SameEach(a, b, std::index_sequence_for<T...>{});
}

// The compared fields of each kind.
auto Compared(const TSingleKind<0>& e) { return std::tie(e.Mode, e.Obj, e.P2, e.P3, e.P4, e.P5, e.P6); }
auto Compared(const TSingleKind<1>& e) { return std::tie(e.Mode, e.Obj, e.V2, e.V3, e.V4, e.V5); }
// Events that differ in A6 alone count as the same, so AddUnique keeps the A6 of the first one
// stored. The other fields marked "not" below behave likewise.
auto Compared(const TSingleKind<2>& e) {  // not A6
  return std::tie(e.Mode, e.Obj, e.A11, e.AspectNo, e.A3, e.Obj2, e.A44, e.A5, e.V7, e.A8, e.A9, e.A55);
}
auto Compared(const TSingleKind<3>& e) {  // not M6
  return std::tie(e.Mode, e.Obj, e.Obj2, e.AspectNo, e.M4, e.Obj3, e.M7, e.M8);
}
auto Compared(const TSingleKind<4>& e) { return std::tie(e.Mode, e.Obj, e.Number, e.C3, e.C4, e.C5); }
auto Compared(const TSingleKind<5>& e) { return std::tie(e.Mode, e.Obj, e.V3, e.V4, e.V5, e.V6); }
auto Compared(const TSingleKind<6>& e) { return std::tie(e.Mode, e.Obj, e.Obj2, e.D4, e.D5, e.D6, e.D7); }
auto Compared(const TSingleKind<7>& e) { return std::tie(e.Mode, e.Obj, e.Number, e.F3); }
auto Compared(const TSingleKind<8>& e) {  // not AN6
  return std::tie(e.Mode, e.Obj, e.AN3, e.Obj2, e.AN5, e.AN61, e.AN7, e.AN8);
}
auto Compared(const TSingleKind<9>& e) { return std::tie(e.Mode, e.Obj, e.Number); }  // not O4
auto Compared(const TSingleKind<10>& e) {  // not F6
  return std::tie(e.Mode, e.Obj, e.F2A, e.F3, e.Set2, e.Config, e.F7);
}
auto Compared(const TSingleKind<11>& e) { return std::tie(e.Mode, e.Obj, e.LR3, e.LR4, e.LR5); }  // not LR6
auto Compared(const TSingleKind<12>& e) { return std::tie(e.Mode, e.Obj, e.BT3, e.BT4, e.BT5); }  // not BT6
auto Compared(const TSingleKind<13>& e) { return std::tie(e.Mode, e.CT1, e.Obj2, e.CT3, e.CT4, e.CT5, e.CT6); }
auto Compared(const TSingleKind<14>& e) { return std::tie(e.Mode, e.Weekday, e.MonthDay, e.Month, e.DAY5, e.DAY6); }
auto Compared(const TSingleKind<15>& e) { return std::tie(e.Mode, e.VC1, e.VC2); }
auto Compared(const TSingleKind<16>& e) {  // not PT10
  return std::tie(e.Mode, e.PT2, e.PT3, e.PT35, e.PT4, e.PT5, e.PT6, e.PT65, e.PT100, e.AspectNo, e.Obj, e.PT9,
                  e.PT11, e.PT12);
}
auto Compared(const TSingleKind<17>& e) { return std::tie(e.Mode, e.FPB2, e.FPB3); }
auto Compared(const TSingleKind<18>& e) { return std::tie(e.Mode, e.IPL5, e.IPL1, e.IPL2, e.IPL3); }
auto Compared(const TSingleKind<19>& e) { return std::tie(e.Mode, e.ZR2, e.ZR3); }
auto Compared(const TSingleKind<20>& e) { return std::tie(e.Mode, e.HR2, e.HR3); }
auto Compared(const TSingleKind<22>& e) { return std::tie(e.Mode, e.MM2, e.MM3, e.MM4, e.MM5); }
auto Compared(const TSingleKind<23>& e) { return std::tie(e.Mode, e.IS2, e.IS3, e.IS4, e.IS5, e.IS6, e.IS7); }
auto Compared(const TSingleKind<24>& e) { return std::tie(e.Mode, e.PD2, e.PD3, e.Obj); }
auto Compared(const TSingleKind<25>& e) { return std::tie(e.Mode, e.MA2, e.MA3, e.MA3A, e.MA4, e.MA5); }
auto Compared(const TSingleKind<26>& e) {  // not ATA6
  return std::tie(e.Mode, e.ArrayValue, e.AspectNo, e.ATA4, e.Obj);
}
auto Compared(const TSingleKind<27>& e) {
  return std::tie(e.Mode, e.Obj, e.ZA3, e.ZA4, e.Obj2, e.ZA6, e.ZA7, e.ZA8, e.House);
}
auto Compared(const TSingleKind<29>& e) { return std::tie(e.TST1, e.TST2, e.TST3); }
auto Compared(const TSingleKind<31>& e) {
  return std::tie(e.Mode, e.NUMANGL2, e.NUMANGL3, e.NUMANGL4, e.NUMANGL5, e.NUMANGL6, e.NUMANGL7, e.NUMANGL8,
                  e.NUMANGL9);
}
auto Compared(const TSingleKind<32>& e) { return std::tie(e.PL_HOURS1, e.PL_HOURS2, e.PL_HOURS3); }
auto Compared(const TSingleKind<33>& e) { return std::tie(e.Mode, e.METR11, e.METR2, e.METR3, e.METR4, e.METR5); }
auto Compared(const TSingleKind<34>& e) { return std::tie(e.PRICE0, e.PRICE2, e.PRICE5, e.PRICE3); }
auto Compared(const TSingleKind<35>& e) {
  return std::tie(e.PRICE1, e.PRICE3, e.PRICE5, e.PRICE7, e.PRICE8, e.PRICE9, e.PRICE10);
}
auto Compared(const TSingleKind<36>& e) {
  return std::tie(e.PRICE1, e.PRICE2, e.PRICE3, e.PRICE4, e.PRICE5, e.PRICE6, e.PRICE7, e.PRICE8, e.PRICE_1_1,
                  e.PRICE_1_2, e.PRICE_1_3, e.PRICE_1_4, e.PRICE_1_5, e.PRICE_1_6, e.PRICE_1_7, e.PRICE_1_8,
                  e.PRICE_1_9, e.PRICE_1_10);
}
auto Compared(const TSingleKind<37>& e) { return std::tie(e.PR_M0, e.PR_M1, e.PR_M2); }
auto Compared(const TSingleKind<39>& e) { return std::tie(e.IMPORTANT_T1, e.IMPORTANT_T2); }
auto Compared(const TSingleKind<40>& e) { return std::tie(e.INTERACT_1, e.INTERACT_2, e.INTERACT_3, e.INTERACT_4); }
auto Compared(const TSingleKind<41>& e) { return std::tie(e.UWAVE); }
auto Compared(const TSingleKind<42>& e) { return std::tie(e.Mode, e.U_R_2, e.U_R_3, e.U_R_4, e.U_R_5, e.U_R_6); }

// Serves the kinds that have a Compared overload, which must be declared above this point. A kind
// with neither that nor its own SameKindFields does not compile, but a field left out of its
// Compared list is ignored without any warning.
template <typename T>
bool SameKindFields(const T& a, const T& b) {
  return SameFields(Compared(a), Compared(b));
}

// Kinds without fields of their own (28, 38, above 42).
template <int K>
bool SameKindFields(const TSingleKind<K>&, const TSingleKind<K>&)
  requires(K == 28 || K == 38)
{
  return true;
}
bool SameKindFields(const TSingleKindNone&, const TSingleKindNone&) { return true; }

// Kind 21: the base fields, then those its RS3 selects; RS3 above 6 compares nothing more.
bool SameKindFields(const TSingleKind<21>& a, const TSingleKind<21>& b) {
  // RS3 is part of the base fields, so once this passes both events have the same selector and
  // a.RS3 can speak for both. With RS3 2, for example, only RS6 still matters and differing RS4
  // sets are ignored.
  if (!SameFields(std::tie(a.Mode, a.RS1A, a.RS2, a.RS3), std::tie(b.Mode, b.RS1A, b.RS2, b.RS3))) return false;
  switch (a.RS3) {
    case 0: return a.RS4 == b.RS4;
    case 1: return a.RS5 == b.RS5;
    case 2: return a.RS6 == b.RS6;
    case 3: return a.RS7 == b.RS7 && a.RS8 == b.RS8;
    case 4:
    case 5: return a.RS10 == b.RS10;
    default: return true;
  }
}

// Kind 30: Mode, then the fields its mode uses; modes 18..24 and above 25 compare nothing more.
bool SameKindFields(const TSingleKind<30>& a, const TSingleKind<30>& b) {
  if (a.Mode != b.Mode) return false;
  const uint8_t mode = a.Mode;
  if (mode >= 1 && mode <= 3) return a.NEV2 == b.NEV2;
  if (mode == 4) return a.NEV3 == b.NEV3 && a.NEV4 == b.NEV4;
  // NEV3 takes no part in this mode, so events differing only there are the same.
  if (mode == 5)
    return SameFields(std::tie(a.NEV2, a.NEV4, a.NEV5, a.NEV6, a.NEV7, a.NEV8),
                      std::tie(b.NEV2, b.NEV4, b.NEV5, b.NEV6, b.NEV7, b.NEV8));
  if (mode >= 6 && mode <= 17) return a.NEV8 == b.NEV8;
  if (mode == 25) return a.NEV3 == b.NEV3 && a.NEV4 == b.NEV4 && a.NEV9 == b.NEV9;
  // Mode 0 fits none of the ranges above and ends here too, equal on Mode alone.
  return true;
}

}  // namespace

bool SameSingleEvent(const TSingleEvent& a, const TSingleEvent& b) {
  // Moment is not compared: the same event found at another moment is still the same. Stamp is, so
  // an event can be stored again under a different stamp.
  if (a.Flag != b.Flag || a.Kind != b.Kind || a.Stamp != b.Stamp) return false;
  // Fields can be assigned apart from Kind, so equal kinds do not prove equal alternatives.
  // Without this check std::get below would throw on a mismatch.
  if (a.Fields.index() != b.Fields.index()) return false;
  return std::visit(
      [&b](const auto& fa) {
        using T = std::decay_t<decltype(fa)>;
        return SameKindFields(fa, std::get<T>(b.Fields));
      },
      a.Fields);
}

// Reserves every slot at once; as Add refuses events beyond Capacity, the storage does not have to
// grow later.
TSingleEventsList::TSingleEventsList() { items_.reserve(Capacity); }

bool TSingleEventsList::Add(const TSingleEvent& event) {
  if (Count() >= Capacity) return false;
  try {
    items_.push_back(std::make_unique<TSingleEvent>(event));
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported like a full list, by false, and the events already stored
    // stay as they were.
    return false;
  }
  return true;
}

// Compares with the stored events one by one, so the cost grows with the list. False means either
// a duplicate or a failed Add; the result does not tell which.
bool TSingleEventsList::AddUnique(const TSingleEvent& event) {
  for (const auto& stored : items_)
    if (SameSingleEvent(*stored, event)) return false;
  return Add(event);
}

}  // namespace events
