#pragma once
// The event definition of one model-file section: a common part and a per-kind area shared by
// all event kinds. Every kind's fields start at the beginning of the area and follow one another
// without gaps in their layout order; the longest kind (26) fills the whole area. A parse may
// leave bytes of an earlier section's kind in place, so a field may hold another kind's bytes and
// the layout is binding. Multi-byte values are stored little-endian.
//
// Each per-kind field is named by the key that fills it; the field handles of kind K live in
// namespace kindK (kind2::A1, kind5::V1, ...) and are read and written with
// TEventDefinition::Get and Set.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "astro/object_set.h"
#include "astro/short_string.h"
#include "events/conditions.h"
#include "events/user_wave.h"
#include "events/series_values.h"

namespace events {

// Event kinds 0..42; a larger value is stored and parsed with the common keys only.
using TEventKind = uint8_t;
inline constexpr TEventKind LastEventKind = 42;

// Storage types of the per-kind fields.
enum class TFieldType : uint8_t {
  Byte,        // 1 byte, low 8 bits of the integer read
  SignedByte,  // 1 byte, two's complement
  Integer,     // 4 bytes, 32-bit signed
  Double,      // 8 bytes, IEEE 754
  Boolean,     // 1 byte
  ObjectSet,   // 26 bytes, members 0..207
  Bits3,       // 1 byte: bit i set when member i (0..2) is in the set read
  Bits2,       // 1 byte: bit i set when member i (0..1) is in the set read
  Condition,   // 52 bytes
  ValueSpec,   // 17 bytes
  Wave,        // 162 bytes
  Text15,      // 16 bytes: a length byte and 15 characters
  IntArray70,  // 280 bytes, 70 Integers
};

constexpr std::size_t FieldSize(TFieldType type) {
  switch (type) {
    case TFieldType::Integer: return 4;
    case TFieldType::Double: return 8;
    case TFieldType::ObjectSet: return 26;
    case TFieldType::Condition: return 52;
    case TFieldType::ValueSpec: return 17;
    case TFieldType::Wave: return 162;
    case TFieldType::Text15: return 16;
    case TFieldType::IntArray70: return 280;
    default: return 1;
  }
}

// Where a key's default comes from: a given value, or the value already in the field.
enum class TFieldDefault : uint8_t { Given, Present };
// What follows the reading: Code replaces a Byte by the object index of the code it holds
// (255, a code that names no object, fails the section); Mapped translates the members of a set.
enum class TTranslation : uint8_t { None, Code, Mapped };

// One per-kind field: its key, storage and default. Number is the given default of a number
// field; Members that of a set (bit m for member m). Conditions and value specs default to the
// empty text, the wave to the formatted DefaultWave.
struct TFieldSpec {
  std::string_view Key;
  TFieldType Type;
  TFieldDefault Default = TFieldDefault::Given;
  TTranslation Translation = TTranslation::None;
  double Number = 0.0;
  uint64_t Members = 0;
};

namespace layout {

constexpr TFieldSpec B(std::string_view key, double def, TTranslation tr = TTranslation::None) {
  return {key, TFieldType::Byte, TFieldDefault::Given, tr, def, 0};
}
constexpr TFieldSpec BP(std::string_view key, TTranslation tr = TTranslation::None) {
  return {key, TFieldType::Byte, TFieldDefault::Present, tr, 0.0, 0};
}
constexpr TFieldSpec SBP(std::string_view key) { return {key, TFieldType::SignedByte, TFieldDefault::Present}; }
constexpr TFieldSpec I(std::string_view key, double def) { return {key, TFieldType::Integer, TFieldDefault::Given, TTranslation::None, def, 0}; }
constexpr TFieldSpec IP(std::string_view key) { return {key, TFieldType::Integer, TFieldDefault::Present}; }
constexpr TFieldSpec D(std::string_view key, double def) { return {key, TFieldType::Double, TFieldDefault::Given, TTranslation::None, def, 0}; }
constexpr TFieldSpec DP(std::string_view key) { return {key, TFieldType::Double, TFieldDefault::Present}; }
constexpr TFieldSpec BoolP(std::string_view key) { return {key, TFieldType::Boolean, TFieldDefault::Present}; }
constexpr TFieldSpec S(std::string_view key, std::initializer_list<int> members = {},
                       TTranslation tr = TTranslation::None) {
  uint64_t bits = 0;
  for (int m : members) bits |= uint64_t{1} << m;
  return {key, TFieldType::ObjectSet, TFieldDefault::Given, tr, 0.0, bits};
}
constexpr TFieldSpec SM(std::string_view key) { return S(key, {}, TTranslation::Mapped); }
constexpr TFieldSpec SP(std::string_view key, TTranslation tr = TTranslation::None) {
  return {key, TFieldType::ObjectSet, TFieldDefault::Present, tr, 0.0, 0};
}
constexpr TFieldSpec Bits3(std::string_view key) { return {key, TFieldType::Bits3}; }
constexpr TFieldSpec Bits2(std::string_view key) { return {key, TFieldType::Bits2}; }
constexpr TFieldSpec Cond(std::string_view key) { return {key, TFieldType::Condition}; }
constexpr TFieldSpec Spec(std::string_view key) { return {key, TFieldType::ValueSpec}; }
constexpr TFieldSpec Wave(std::string_view key) { return {key, TFieldType::Wave}; }
constexpr TFieldSpec TextP(std::string_view key) { return {key, TFieldType::Text15, TFieldDefault::Present}; }
constexpr TFieldSpec ArrayP(std::string_view key) { return {key, TFieldType::IntArray70, TFieldDefault::Present}; }

inline constexpr TTranslation Code = TTranslation::Code;
inline constexpr TTranslation Mapped = TTranslation::Mapped;

// Per-kind fields in layout order.
inline constexpr TFieldSpec Kind0[] = {B("P0", 0), SM("P1"), S("P2"), S("P3"), B("P4", 0), B("P5", 0), B("P6", 0)};
inline constexpr TFieldSpec Kind1[] = {B("V0", 0), SM("V1"), Bits3("V2"), Bits2("V3"), Bits2("V4"), B("V5", 0)};
inline constexpr TFieldSpec Kind2[] = {B("A0", 0),  SM("A1"),   Cond("A11"), S("A2"),   B("A3", 0),
                                       SM("A4"),    Cond("A44"), Bits2("A5"), D("A6", 1.0), B("V7", 0),
                                       B("A8", 0),  B("A9", 1),  B("A55", 0)};
inline constexpr TFieldSpec Kind3[] = {B("M0", 0), SM("M1"),   SM("M2"),   S("M3"), B("M4", 0),
                                       SM("M5"),   D("M6", 1.0), B("M7", 0), B("M8", 1)};
inline constexpr TFieldSpec Kind4[] = {B("C0", 0), SM("C1"), S("C2"), B("C3", 0), D("C4", 0.0), D("C5", 0.0)};
inline constexpr TFieldSpec Kind5[] = {B("V1", 0), SM("V2"), B("V3", 0), D("V4", 0.0), D("V5", 0.0), B("V6", 2)};
inline constexpr TFieldSpec Kind6[] = {B("D1", 0), B("D2", 0, Code), SM("D3"), B("D4", 0),
                                       D("D5", 0.0), D("D6", 0.0), B("D7", 2)};
inline constexpr TFieldSpec Kind7[] = {B("F0", 1, Code), B("F1", 0), S("F2"), S("F3", {1, 2, 3})};
inline constexpr TFieldSpec Kind8[] = {B("AN1", 0),    SM("AN2"),     B("AN3", 0), SM("AN4"),  D("AN5", 0.0),
                                       D("AN6", 1.0),  B("AN61", 0),  B("AN7", 0), Bits2("AN8")};
inline constexpr TFieldSpec Kind9[] = {B("O1", 0), SM("O2"), S("O3"), D("O4", 1.0)};
inline constexpr TFieldSpec Kind10[] = {B("F1", 0), SM("F2"),     Cond("F2A"), B("F3", 0),
                                        SM("F4"),   S("F5"),      D("F6", 1.0), B("F7", 0)};
inline constexpr TFieldSpec Kind11[] = {B("LR1", 0), SM("LR2"), B("LR3", 0), B("LR4", 0, Code), B("LR5", 0), D("LR6", 1.0)};
inline constexpr TFieldSpec Kind12[] = {B("BT1", 0), SM("BT2"), B("BT3", 0), B("BT4", 0, Code), B("BT5", 0, Code), D("BT6", 1.0)};
inline constexpr TFieldSpec Kind13[] = {B("CT0", 0), B("CT1", 0), SM("CT2"), B("CT3", 0),
                                        B("CT4", 0, Code), B("CT5", 0), D("CT6", 1.0)};
inline constexpr TFieldSpec Kind14[] = {B("DAY1", 0), S("DAY2"), S("DAY3"), S("DAY4"), I("DAY5", 0), I("DAY6", 59)};
inline constexpr TFieldSpec Kind15[] = {B("VC0", 1), S("VC1", {0, 2, 3, 4, 5, 6, 7, 8, 9}), S("VC2", {1, 2, 3, 4, 5})};
inline constexpr TFieldSpec Kind16[] = {BP("PT1", Code), BP("PT2", Code), BP("PT3", Code), BP("PT35", Code),
                                        BP("PT4"),       BP("PT5"),       BP("PT6"),       BP("PT65"),
                                        D("PT100", 0.0), SP("PT7"),       SP("PT8", Mapped), BP("PT9"),
                                        D("PT10", 4.0),  BP("PT11"),      BP("PT12")};
inline constexpr TFieldSpec Kind17[] = {BP("FPB1"), BP("FPB2", Code), BP("FPB3", Code)};
inline constexpr TFieldSpec Kind18[] = {B("IPL4", 0), S("IPL5", {1}), BP("IPL1"), BP("IPL2", Code), BP("IPL3")};
inline constexpr TFieldSpec Kind19[] = {BP("ZR1"), BP("ZR2", Code), BP("ZR3", Code)};
inline constexpr TFieldSpec Kind20[] = {BP("HR1"), BP("HR2"), BP("HR3")};
inline constexpr TFieldSpec Kind21[] = {BP("RS1"), BP("RS1A"), BP("RS2"), BP("RS3"), SP("RS4"), SP("RS5"),
                                        BP("RS6"), BP("RS7"),  SP("RS8"), DP("RS9"), BP("RS10")};
inline constexpr TFieldSpec Kind22[] = {BP("MM1"), BP("MM2"), TextP("MM3"), DP("MM4"), BP("MM5")};
inline constexpr TFieldSpec Kind23[] = {BP("IS1"), BP("IS2"), SP("IS3", Mapped), BP("IS4"), DP("IS5"), DP("IS6"), BP("IS7")};
inline constexpr TFieldSpec Kind24[] = {BP("PD1"), BP("PD2"), BP("PD3"), SP("PD4", Mapped)};
inline constexpr TFieldSpec Kind25[] = {BP("MA1"), BP("MA2"), SP("MA3", Mapped), SP("MA3A", Mapped), Cond("MA4"), SP("MA5")};
inline constexpr TFieldSpec Kind26[] = {BP("ATA1"), ArrayP("ATA2"), SP("ATA3"), BP("ATA4"), SP("ATA5", Mapped), DP("ATA6")};
inline constexpr TFieldSpec Kind27[] = {BP("ZA1"), SP("ZA2", Mapped), Cond("ZA3"), BP("ZA4"), SP("ZA5", Mapped),
                                        Cond("ZA6"), BP("ZA7"), BP("ZA8"), SP("ZA9")};
inline constexpr TFieldSpec Kind29[] = {BP("TST1"), DP("TST2"), DP("TST3")};
inline constexpr TFieldSpec Kind30[] = {BP("NEV1"), BP("NEV2"), DP("NEV3"), DP("NEV4"), BP("NEV5"),
                                        BP("NEV6", Code), BP("NEV7", Code), BP("NEV8"), DP("NEV9")};
inline constexpr TFieldSpec Kind31[] = {BP("NUMANGL1"), BP("NUMANGL2", Code), BP("NUMANGL3", Code),
                                        BP("NUMANGL4"), B("NUMANGL5", 0),     B("NUMANGL6", 0),
                                        B("NUMANGL7", 1), D("NUMANGL8", 1.0), D("NUMANGL9", 0.0)};
inline constexpr TFieldSpec Kind32[] = {B("PL_HOURS2", 0), B("PL_HOURS3", 1), SP("PL_HOURS1")};
inline constexpr TFieldSpec Kind33[] = {B("METR1", 0), B("METR11", 0), B("METR2", 0), B("METR3", 0), D("METR4", 1.0), B("METR5", 1)};
inline constexpr TFieldSpec Kind34[] = {IP("PRICE0"), BP("PRICE2"), IP("PRICE5"), Spec("PRICE3")};
inline constexpr TFieldSpec Kind35[] = {IP("PRICE1"), Spec("PRICE3"), Spec("PRICE5"), Spec("PRICE7"),
                                        I("PRICE8", -1), I("PRICE9", -1), I("PRICE10", 0)};
inline constexpr TFieldSpec Kind36[] = {SBP("PRICE1"),    SBP("PRICE2"),    SBP("PRICE3"),    SBP("PRICE4"),
                                        SBP("PRICE5"),    BP("PRICE6"),     BP("PRICE7"),     BoolP("PRICE8"),
                                        SBP("PRICE_1_1"), SBP("PRICE_1_2"), SBP("PRICE_1_3"), SBP("PRICE_1_4"),
                                        SBP("PRICE_1_5"), SBP("PRICE_1_6"), SBP("PRICE_1_7"), SBP("PRICE_1_8"),
                                        SBP("PRICE_1_9"), SBP("PRICE_1_10")};
inline constexpr TFieldSpec Kind37[] = {I("PR_M0", 0), IP("PR_M1"), S("PR_M2")};
inline constexpr TFieldSpec Kind39[] = {IP("IMPORTANT_T1"), DP("IMPORTANT_T2")};
inline constexpr TFieldSpec Kind40[] = {DP("INTERACT_1"), DP("INTERACT_2"), DP("INTERACT_3"), B("INTERACT_4", 0)};
inline constexpr TFieldSpec Kind41[] = {Wave("UWAVE")};
inline constexpr TFieldSpec Kind42[] = {BP("U_R_1"), BP("U_R_2"), BP("U_R_3"), BP("U_R_4"), SP("U_R_5"), B("U_R_6", 0)};

}  // namespace layout

// The per-kind fields of kinds 0..42 in layout order (empty for kinds 28 and 38).
inline constexpr std::array<std::span<const TFieldSpec>, LastEventKind + 1> KindFields = {
    layout::Kind0,  layout::Kind1,  layout::Kind2,  layout::Kind3,  layout::Kind4,  layout::Kind5,
    layout::Kind6,  layout::Kind7,  layout::Kind8,  layout::Kind9,  layout::Kind10, layout::Kind11,
    layout::Kind12, layout::Kind13, layout::Kind14, layout::Kind15, layout::Kind16, layout::Kind17,
    layout::Kind18, layout::Kind19, layout::Kind20, layout::Kind21, layout::Kind22, layout::Kind23,
    layout::Kind24, layout::Kind25, layout::Kind26, layout::Kind27, {},             layout::Kind29,
    layout::Kind30, layout::Kind31, layout::Kind32, layout::Kind33, layout::Kind34, layout::Kind35,
    layout::Kind36, layout::Kind37, {},             layout::Kind39, layout::Kind40, layout::Kind41,
    layout::Kind42};

// Bytes taken by the fields of one kind.
constexpr std::size_t KindAreaUsed(std::span<const TFieldSpec> fields) {
  std::size_t n = 0;
  for (const TFieldSpec& f : fields) n += FieldSize(f.Type);
  return n;
}

constexpr std::size_t ComputeKindAreaSize() {
  std::size_t n = 0;
  for (const auto& fields : KindFields) n = KindAreaUsed(fields) > n ? KindAreaUsed(fields) : n;
  return n;
}
inline constexpr std::size_t KindAreaSize = ComputeKindAreaSize();
static_assert(KindAreaSize == 342 && KindAreaUsed(layout::Kind26) == KindAreaSize);

// Offset of field i of a kind's layout within the per-kind area.
constexpr std::size_t FieldOffset(std::span<const TFieldSpec> fields, std::size_t i) {
  return KindAreaUsed(fields.first(i));
}

// Storage type of a field value: Byte, Bits2, Bits3 -> uint8_t; SignedByte -> int8_t;
// Integer -> int32_t; Double -> double; Boolean -> bool; ObjectSet -> TObjectSet;
// Condition -> TCondition; ValueSpec -> TValueSpec; Wave -> TUserWave;
// Text15 -> TShortString<15>; IntArray70 -> std::array<int32_t, 70>.
using TText15 = astro::TShortString<15>;
using TIntArray70 = std::array<int32_t, 70>;

template <typename T>
constexpr bool FieldTypeHolds(TFieldType type) {
  using enum TFieldType;
  if constexpr (std::is_same_v<T, uint8_t>) return type == Byte || type == Bits2 || type == Bits3;
  else if constexpr (std::is_same_v<T, int8_t>) return type == SignedByte;
  else if constexpr (std::is_same_v<T, int32_t>) return type == Integer;
  else if constexpr (std::is_same_v<T, double>) return type == Double;
  else if constexpr (std::is_same_v<T, bool>) return type == Boolean;
  else if constexpr (std::is_same_v<T, astro::TObjectSet>) return type == ObjectSet;
  else if constexpr (std::is_same_v<T, TCondition>) return type == Condition;
  else if constexpr (std::is_same_v<T, TValueSpec>) return type == ValueSpec;
  else if constexpr (std::is_same_v<T, TUserWave>) return type == Wave;
  else if constexpr (std::is_same_v<T, TText15>) return type == Text15;
  else if constexpr (std::is_same_v<T, TIntArray70>) return type == IntArray70;
  else return false;
}

// A field of the per-kind area holding a T at Offset.
template <typename T>
struct TField {
  uint16_t Offset;
};

// The handle of a kind's field by its key; a compile-time error when the kind has no such key
// or the key's storage does not hold a T.
template <typename T>
consteval TField<T> FieldOf(int kind, std::string_view key) {
  const auto fields = KindFields.at(static_cast<std::size_t>(kind));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].Key != key) continue;
    if (!FieldTypeHolds<T>(fields[i].Type)) throw std::logic_error("field type mismatch");
    return TField<T>{static_cast<uint16_t>(FieldOffset(fields, i))};
  }
  throw std::logic_error("no such field");
}

struct TEventDefinition {
  uint8_t Flag = 0;                 // "_CM", low 8 bits; copied into every single event
  int32_t Code = 0;                 // "_C"
  int32_t GrInd = 0;                // "GrInd" when 1..49999, else 0
  double Probab = 0.0;              // "Probab"
  int32_t Cof = 0;                  // "_COF"
  bool UVL1 = false;                // "UVL1"
  std::array<int32_t, 7> VVal{};    // VVal[i] from "VVal<i+1>"
  TEventKind Kind = 0;              // "_T", low 8 bits
  std::array<uint8_t, KindAreaSize> Area{};  // the per-kind part

  // The value of a per-kind field as its bytes now read. A Text15 holds at most 15 characters
  // whatever its length byte says.
  template <typename T>
  T Get(TField<T> field) const;
  // Stores a value into a per-kind field. A Text15 writes its length byte and characters and
  // leaves the bytes after them unchanged.
  template <typename T>
  void Set(TField<T> field, const T& value);

  bool operator==(const TEventDefinition&) const = default;
};

// Field handles, by kind.
#define EVENTS_FIELD(K, T, NAME) inline constexpr TField<T> NAME = FieldOf<T>(K, #NAME)
namespace kind0 {
EVENTS_FIELD(0, uint8_t, P0); EVENTS_FIELD(0, astro::TObjectSet, P1); EVENTS_FIELD(0, astro::TObjectSet, P2);
EVENTS_FIELD(0, astro::TObjectSet, P3); EVENTS_FIELD(0, uint8_t, P4); EVENTS_FIELD(0, uint8_t, P5);
EVENTS_FIELD(0, uint8_t, P6);
}  // namespace kind0
namespace kind1 {
EVENTS_FIELD(1, uint8_t, V0); EVENTS_FIELD(1, astro::TObjectSet, V1); EVENTS_FIELD(1, uint8_t, V2);
EVENTS_FIELD(1, uint8_t, V3); EVENTS_FIELD(1, uint8_t, V4); EVENTS_FIELD(1, uint8_t, V5);
}  // namespace kind1
namespace kind2 {
EVENTS_FIELD(2, uint8_t, A0); EVENTS_FIELD(2, astro::TObjectSet, A1); EVENTS_FIELD(2, TCondition, A11);
EVENTS_FIELD(2, astro::TObjectSet, A2); EVENTS_FIELD(2, uint8_t, A3); EVENTS_FIELD(2, astro::TObjectSet, A4);
EVENTS_FIELD(2, TCondition, A44); EVENTS_FIELD(2, uint8_t, A5); EVENTS_FIELD(2, double, A6);
EVENTS_FIELD(2, uint8_t, V7); EVENTS_FIELD(2, uint8_t, A8); EVENTS_FIELD(2, uint8_t, A9);
EVENTS_FIELD(2, uint8_t, A55);
}  // namespace kind2
namespace kind3 {
EVENTS_FIELD(3, uint8_t, M0); EVENTS_FIELD(3, astro::TObjectSet, M1); EVENTS_FIELD(3, astro::TObjectSet, M2);
EVENTS_FIELD(3, astro::TObjectSet, M3); EVENTS_FIELD(3, uint8_t, M4); EVENTS_FIELD(3, astro::TObjectSet, M5);
EVENTS_FIELD(3, double, M6); EVENTS_FIELD(3, uint8_t, M7); EVENTS_FIELD(3, uint8_t, M8);
}  // namespace kind3
namespace kind4 {
EVENTS_FIELD(4, uint8_t, C0); EVENTS_FIELD(4, astro::TObjectSet, C1); EVENTS_FIELD(4, astro::TObjectSet, C2);
EVENTS_FIELD(4, uint8_t, C3); EVENTS_FIELD(4, double, C4); EVENTS_FIELD(4, double, C5);
}  // namespace kind4
namespace kind5 {
EVENTS_FIELD(5, uint8_t, V1); EVENTS_FIELD(5, astro::TObjectSet, V2); EVENTS_FIELD(5, uint8_t, V3);
EVENTS_FIELD(5, double, V4); EVENTS_FIELD(5, double, V5); EVENTS_FIELD(5, uint8_t, V6);
}  // namespace kind5
namespace kind6 {
EVENTS_FIELD(6, uint8_t, D1); EVENTS_FIELD(6, uint8_t, D2); EVENTS_FIELD(6, astro::TObjectSet, D3);
EVENTS_FIELD(6, uint8_t, D4); EVENTS_FIELD(6, double, D5); EVENTS_FIELD(6, double, D6);
EVENTS_FIELD(6, uint8_t, D7);
}  // namespace kind6
namespace kind7 {
EVENTS_FIELD(7, uint8_t, F0); EVENTS_FIELD(7, uint8_t, F1); EVENTS_FIELD(7, astro::TObjectSet, F2);
EVENTS_FIELD(7, astro::TObjectSet, F3);
}  // namespace kind7
namespace kind8 {
EVENTS_FIELD(8, uint8_t, AN1); EVENTS_FIELD(8, astro::TObjectSet, AN2); EVENTS_FIELD(8, uint8_t, AN3);
EVENTS_FIELD(8, astro::TObjectSet, AN4); EVENTS_FIELD(8, double, AN5); EVENTS_FIELD(8, double, AN6);
EVENTS_FIELD(8, uint8_t, AN61); EVENTS_FIELD(8, uint8_t, AN7); EVENTS_FIELD(8, uint8_t, AN8);
}  // namespace kind8
namespace kind9 {
EVENTS_FIELD(9, uint8_t, O1); EVENTS_FIELD(9, astro::TObjectSet, O2); EVENTS_FIELD(9, astro::TObjectSet, O3);
EVENTS_FIELD(9, double, O4);
}  // namespace kind9
namespace kind10 {
EVENTS_FIELD(10, uint8_t, F1); EVENTS_FIELD(10, astro::TObjectSet, F2); EVENTS_FIELD(10, TCondition, F2A);
EVENTS_FIELD(10, uint8_t, F3); EVENTS_FIELD(10, astro::TObjectSet, F4); EVENTS_FIELD(10, astro::TObjectSet, F5);
EVENTS_FIELD(10, double, F6); EVENTS_FIELD(10, uint8_t, F7);
}  // namespace kind10
namespace kind11 {
EVENTS_FIELD(11, uint8_t, LR1); EVENTS_FIELD(11, astro::TObjectSet, LR2); EVENTS_FIELD(11, uint8_t, LR3);
EVENTS_FIELD(11, uint8_t, LR4); EVENTS_FIELD(11, uint8_t, LR5); EVENTS_FIELD(11, double, LR6);
}  // namespace kind11
namespace kind12 {
EVENTS_FIELD(12, uint8_t, BT1); EVENTS_FIELD(12, astro::TObjectSet, BT2); EVENTS_FIELD(12, uint8_t, BT3);
EVENTS_FIELD(12, uint8_t, BT4); EVENTS_FIELD(12, uint8_t, BT5); EVENTS_FIELD(12, double, BT6);
}  // namespace kind12
namespace kind13 {
EVENTS_FIELD(13, uint8_t, CT0); EVENTS_FIELD(13, uint8_t, CT1); EVENTS_FIELD(13, astro::TObjectSet, CT2);
EVENTS_FIELD(13, uint8_t, CT3); EVENTS_FIELD(13, uint8_t, CT4); EVENTS_FIELD(13, uint8_t, CT5);
EVENTS_FIELD(13, double, CT6);
}  // namespace kind13
namespace kind14 {
EVENTS_FIELD(14, uint8_t, DAY1); EVENTS_FIELD(14, astro::TObjectSet, DAY2); EVENTS_FIELD(14, astro::TObjectSet, DAY3);
EVENTS_FIELD(14, astro::TObjectSet, DAY4); EVENTS_FIELD(14, int32_t, DAY5); EVENTS_FIELD(14, int32_t, DAY6);
}  // namespace kind14
namespace kind15 {
EVENTS_FIELD(15, uint8_t, VC0); EVENTS_FIELD(15, astro::TObjectSet, VC1); EVENTS_FIELD(15, astro::TObjectSet, VC2);
}  // namespace kind15
namespace kind16 {
EVENTS_FIELD(16, uint8_t, PT1); EVENTS_FIELD(16, uint8_t, PT2); EVENTS_FIELD(16, uint8_t, PT3);
EVENTS_FIELD(16, uint8_t, PT35); EVENTS_FIELD(16, uint8_t, PT4); EVENTS_FIELD(16, uint8_t, PT5);
EVENTS_FIELD(16, uint8_t, PT6); EVENTS_FIELD(16, uint8_t, PT65); EVENTS_FIELD(16, double, PT100);
EVENTS_FIELD(16, astro::TObjectSet, PT7); EVENTS_FIELD(16, astro::TObjectSet, PT8); EVENTS_FIELD(16, uint8_t, PT9);
EVENTS_FIELD(16, double, PT10); EVENTS_FIELD(16, uint8_t, PT11); EVENTS_FIELD(16, uint8_t, PT12);
}  // namespace kind16
namespace kind17 {
EVENTS_FIELD(17, uint8_t, FPB1); EVENTS_FIELD(17, uint8_t, FPB2); EVENTS_FIELD(17, uint8_t, FPB3);
}  // namespace kind17
namespace kind18 {
EVENTS_FIELD(18, uint8_t, IPL4); EVENTS_FIELD(18, astro::TObjectSet, IPL5); EVENTS_FIELD(18, uint8_t, IPL1);
EVENTS_FIELD(18, uint8_t, IPL2); EVENTS_FIELD(18, uint8_t, IPL3);
}  // namespace kind18
namespace kind19 {
EVENTS_FIELD(19, uint8_t, ZR1); EVENTS_FIELD(19, uint8_t, ZR2); EVENTS_FIELD(19, uint8_t, ZR3);
}  // namespace kind19
namespace kind20 {
EVENTS_FIELD(20, uint8_t, HR1); EVENTS_FIELD(20, uint8_t, HR2); EVENTS_FIELD(20, uint8_t, HR3);
}  // namespace kind20
namespace kind21 {
EVENTS_FIELD(21, uint8_t, RS1); EVENTS_FIELD(21, uint8_t, RS1A); EVENTS_FIELD(21, uint8_t, RS2);
EVENTS_FIELD(21, uint8_t, RS3); EVENTS_FIELD(21, astro::TObjectSet, RS4); EVENTS_FIELD(21, astro::TObjectSet, RS5);
EVENTS_FIELD(21, uint8_t, RS6); EVENTS_FIELD(21, uint8_t, RS7); EVENTS_FIELD(21, astro::TObjectSet, RS8);
EVENTS_FIELD(21, double, RS9); EVENTS_FIELD(21, uint8_t, RS10);
}  // namespace kind21
namespace kind22 {
EVENTS_FIELD(22, uint8_t, MM1); EVENTS_FIELD(22, uint8_t, MM2); EVENTS_FIELD(22, TText15, MM3);
EVENTS_FIELD(22, double, MM4); EVENTS_FIELD(22, uint8_t, MM5);
}  // namespace kind22
namespace kind23 {
EVENTS_FIELD(23, uint8_t, IS1); EVENTS_FIELD(23, uint8_t, IS2); EVENTS_FIELD(23, astro::TObjectSet, IS3);
EVENTS_FIELD(23, uint8_t, IS4); EVENTS_FIELD(23, double, IS5); EVENTS_FIELD(23, double, IS6);
EVENTS_FIELD(23, uint8_t, IS7);
}  // namespace kind23
namespace kind24 {
EVENTS_FIELD(24, uint8_t, PD1); EVENTS_FIELD(24, uint8_t, PD2); EVENTS_FIELD(24, uint8_t, PD3);
EVENTS_FIELD(24, astro::TObjectSet, PD4);
}  // namespace kind24
namespace kind25 {
EVENTS_FIELD(25, uint8_t, MA1); EVENTS_FIELD(25, uint8_t, MA2); EVENTS_FIELD(25, astro::TObjectSet, MA3);
EVENTS_FIELD(25, astro::TObjectSet, MA3A); EVENTS_FIELD(25, TCondition, MA4); EVENTS_FIELD(25, astro::TObjectSet, MA5);
}  // namespace kind25
namespace kind26 {
EVENTS_FIELD(26, uint8_t, ATA1); EVENTS_FIELD(26, TIntArray70, ATA2); EVENTS_FIELD(26, astro::TObjectSet, ATA3);
EVENTS_FIELD(26, uint8_t, ATA4); EVENTS_FIELD(26, astro::TObjectSet, ATA5); EVENTS_FIELD(26, double, ATA6);
}  // namespace kind26
namespace kind27 {
EVENTS_FIELD(27, uint8_t, ZA1); EVENTS_FIELD(27, astro::TObjectSet, ZA2); EVENTS_FIELD(27, TCondition, ZA3);
EVENTS_FIELD(27, uint8_t, ZA4); EVENTS_FIELD(27, astro::TObjectSet, ZA5); EVENTS_FIELD(27, TCondition, ZA6);
EVENTS_FIELD(27, uint8_t, ZA7); EVENTS_FIELD(27, uint8_t, ZA8); EVENTS_FIELD(27, astro::TObjectSet, ZA9);
}  // namespace kind27
namespace kind29 {
EVENTS_FIELD(29, uint8_t, TST1); EVENTS_FIELD(29, double, TST2); EVENTS_FIELD(29, double, TST3);
}  // namespace kind29
namespace kind30 {
EVENTS_FIELD(30, uint8_t, NEV1); EVENTS_FIELD(30, uint8_t, NEV2); EVENTS_FIELD(30, double, NEV3);
EVENTS_FIELD(30, double, NEV4); EVENTS_FIELD(30, uint8_t, NEV5); EVENTS_FIELD(30, uint8_t, NEV6);
EVENTS_FIELD(30, uint8_t, NEV7); EVENTS_FIELD(30, uint8_t, NEV8); EVENTS_FIELD(30, double, NEV9);
}  // namespace kind30
namespace kind31 {
EVENTS_FIELD(31, uint8_t, NUMANGL1); EVENTS_FIELD(31, uint8_t, NUMANGL2); EVENTS_FIELD(31, uint8_t, NUMANGL3);
EVENTS_FIELD(31, uint8_t, NUMANGL4); EVENTS_FIELD(31, uint8_t, NUMANGL5); EVENTS_FIELD(31, uint8_t, NUMANGL6);
EVENTS_FIELD(31, uint8_t, NUMANGL7); EVENTS_FIELD(31, double, NUMANGL8); EVENTS_FIELD(31, double, NUMANGL9);
}  // namespace kind31
namespace kind32 {
EVENTS_FIELD(32, uint8_t, PL_HOURS2); EVENTS_FIELD(32, uint8_t, PL_HOURS3); EVENTS_FIELD(32, astro::TObjectSet, PL_HOURS1);
}  // namespace kind32
namespace kind33 {
EVENTS_FIELD(33, uint8_t, METR1); EVENTS_FIELD(33, uint8_t, METR11); EVENTS_FIELD(33, uint8_t, METR2);
EVENTS_FIELD(33, uint8_t, METR3); EVENTS_FIELD(33, double, METR4); EVENTS_FIELD(33, uint8_t, METR5);
}  // namespace kind33
namespace kind34 {
EVENTS_FIELD(34, int32_t, PRICE0); EVENTS_FIELD(34, uint8_t, PRICE2); EVENTS_FIELD(34, int32_t, PRICE5);
EVENTS_FIELD(34, TValueSpec, PRICE3);
}  // namespace kind34
namespace kind35 {
EVENTS_FIELD(35, int32_t, PRICE1); EVENTS_FIELD(35, TValueSpec, PRICE3); EVENTS_FIELD(35, TValueSpec, PRICE5);
EVENTS_FIELD(35, TValueSpec, PRICE7); EVENTS_FIELD(35, int32_t, PRICE8); EVENTS_FIELD(35, int32_t, PRICE9);
EVENTS_FIELD(35, int32_t, PRICE10);
}  // namespace kind35
namespace kind36 {
EVENTS_FIELD(36, int8_t, PRICE1); EVENTS_FIELD(36, int8_t, PRICE2); EVENTS_FIELD(36, int8_t, PRICE3);
EVENTS_FIELD(36, int8_t, PRICE4); EVENTS_FIELD(36, int8_t, PRICE5); EVENTS_FIELD(36, uint8_t, PRICE6);
EVENTS_FIELD(36, uint8_t, PRICE7); EVENTS_FIELD(36, bool, PRICE8);
EVENTS_FIELD(36, int8_t, PRICE_1_1); EVENTS_FIELD(36, int8_t, PRICE_1_2); EVENTS_FIELD(36, int8_t, PRICE_1_3);
EVENTS_FIELD(36, int8_t, PRICE_1_4); EVENTS_FIELD(36, int8_t, PRICE_1_5); EVENTS_FIELD(36, int8_t, PRICE_1_6);
EVENTS_FIELD(36, int8_t, PRICE_1_7); EVENTS_FIELD(36, int8_t, PRICE_1_8); EVENTS_FIELD(36, int8_t, PRICE_1_9);
EVENTS_FIELD(36, int8_t, PRICE_1_10);
}  // namespace kind36
namespace kind37 {
EVENTS_FIELD(37, int32_t, PR_M0); EVENTS_FIELD(37, int32_t, PR_M1); EVENTS_FIELD(37, astro::TObjectSet, PR_M2);
}  // namespace kind37
namespace kind39 {
EVENTS_FIELD(39, int32_t, IMPORTANT_T1); EVENTS_FIELD(39, double, IMPORTANT_T2);
}  // namespace kind39
namespace kind40 {
EVENTS_FIELD(40, double, INTERACT_1); EVENTS_FIELD(40, double, INTERACT_2); EVENTS_FIELD(40, double, INTERACT_3);
EVENTS_FIELD(40, uint8_t, INTERACT_4);
}  // namespace kind40
namespace kind41 {
EVENTS_FIELD(41, TUserWave, UWAVE);
}  // namespace kind41
namespace kind42 {
EVENTS_FIELD(42, uint8_t, U_R_1); EVENTS_FIELD(42, uint8_t, U_R_2); EVENTS_FIELD(42, uint8_t, U_R_3);
EVENTS_FIELD(42, uint8_t, U_R_4); EVENTS_FIELD(42, astro::TObjectSet, U_R_5); EVENTS_FIELD(42, uint8_t, U_R_6);
}  // namespace kind42
#undef EVENTS_FIELD

}  // namespace events
