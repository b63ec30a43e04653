/*
 * Translates typed field values to and from the byte area that all event kinds share. Get and Set
 * first check that the field fits, then place a reader or writer at its offset and hand over to
 * the codec for the value's type, which moves the cursor through the bytes. Neither looks at Kind,
 * so a handle of one kind reads whatever bytes another kind left at the same place. Put and Take
 * of a codec must handle the same parts in the same order, since nothing in the area marks where a
 * part begins.
 */
#include "events/event_definition.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace events {

namespace {

// Little-endian encoding of the field values into the per-kind area.
class TWriter {
 public:
  // The cursor knows no end, so the caller must have checked the range beforehand.
  explicit TWriter(uint8_t* p) : p_(p) {}
  void U8(uint8_t v) { *p_++ = v; }
  // The lowest byte goes first whatever the host's byte order: 0x01020304 is stored as 04 03 02
  // 01.
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  // The bit pattern is stored, not a converted number, so fractions, infinities and NaN keep their
  // bits.
  void F64(double v) { U64(std::bit_cast<uint64_t>(v)); }
  void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
  template <std::size_t N>
  void Bytes(const std::array<uint8_t, N>& b) {
    for (uint8_t v : b) U8(v);
  }

 private:
  uint8_t* p_;
};

class TReader {
 public:
  explicit TReader(const uint8_t* p) : p_(p) {}
  uint8_t U8() { return *p_++; }
  uint32_t U32() {
    uint32_t v = 0;
    // Widening before the shift keeps the top byte out of the sign bit of int, to which a uint8_t
    // would otherwise be promoted.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(U8()) << (8 * i);
    return v;
  }
  uint64_t U64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(U8()) << (8 * i);
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  double F64() { return std::bit_cast<double>(U64()); }
  float F32() { return std::bit_cast<float>(U32()); }
  template <std::size_t N>
  void Bytes(std::array<uint8_t, N>& b) {
    for (uint8_t& v : b) v = U8();
  }

 private:
  const uint8_t* p_;
};

// Left undefined on purpose of the specializations below: a type without its own codec fails to
// compile.
template <typename T>
struct TCodec;

template <>
struct TCodec<uint8_t> {
  static constexpr std::size_t kSize = 1;
  static void Put(TWriter& w, uint8_t v) { w.U8(v); }
  static uint8_t Take(TReader& r) { return r.U8(); }
};
template <>
struct TCodec<int8_t> {
  static constexpr std::size_t kSize = 1;
  static void Put(TWriter& w, int8_t v) { w.U8(static_cast<uint8_t>(v)); }
  static int8_t Take(TReader& r) { return static_cast<int8_t>(r.U8()); }
};
template <>
struct TCodec<bool> {
  static constexpr std::size_t kSize = 1;
  static void Put(TWriter& w, bool v) { w.U8(v ? 1 : 0); }
  // Any nonzero byte reads as true, so a 7 left by another kind gives true, while Put stores only
  // 0 or 1.
  static bool Take(TReader& r) { return r.U8() != 0; }
};
template <>
struct TCodec<int32_t> {
  static constexpr std::size_t kSize = 4;
  static void Put(TWriter& w, int32_t v) { w.I32(v); }
  static int32_t Take(TReader& r) { return r.I32(); }
};
template <>
struct TCodec<double> {
  static constexpr std::size_t kSize = 8;
  static void Put(TWriter& w, double v) { w.F64(v); }
  static double Take(TReader& r) { return r.F64(); }
};
template <>
struct TCodec<astro::TObjectSet> {
  static constexpr std::size_t kSize = 26;
  static void Put(TWriter& w, const astro::TObjectSet& v) { w.Bytes(v.bytes); }
  static astro::TObjectSet Take(TReader& r) {
    astro::TObjectSet s;
    r.Bytes(s.bytes);
    return s;
  }
};
template <>
struct TCodec<TCondition> {
  // The four single bytes leave 48 of the 52 for the three sets together.
  static constexpr std::size_t kSize = 52;
  static void Put(TWriter& w, const TCondition& c) {
    w.Bytes(c.SignSet.bytes);
    w.Bytes(c.HouseSet.bytes);
    w.Bytes(c.RulerSet.bytes);
    w.U8(c.HouseChart);
    w.U8(c.RulerChart);
    w.U8(c.Motion);
    w.U8(c.CombineAll);
  }
  static TCondition Take(TReader& r) {
    TCondition c;
    r.Bytes(c.SignSet.bytes);
    r.Bytes(c.HouseSet.bytes);
    r.Bytes(c.RulerSet.bytes);
    c.HouseChart = r.U8();
    c.RulerChart = r.U8();
    c.Motion = r.U8();
    c.CombineAll = r.U8();
    return c;
  }
};
template <>
struct TCodec<TValueSpec> {
  // One byte, a double and two integers: 1 + 8 + 4 + 4 = 17, with no padding as a struct copy
  // could have.
  static constexpr std::size_t kSize = 17;
  static void Put(TWriter& w, const TValueSpec& v) {
    w.U8(v.Kind);
    w.F64(v.Value);
    w.I32(v.P1);
    w.I32(v.P2);
  }
  static TValueSpec Take(TReader& r) {
    TValueSpec v;
    v.Kind = r.U8();
    v.Value = r.F64();
    v.P1 = r.I32();
    v.P2 = r.I32();
    return v;
  }
};
template <>
struct TCodec<TUserWave> {
  static constexpr std::size_t kSize = 162;
  static void Put(TWriter& w, const TUserWave& v) {
    w.U8(v.Kind);
    w.F64(v.Period);
    w.U8(v.Coord);
    // The loops follow the array lengths of TUserWave, so changing one changes the bytes moved and
    // kSize must change with it.
    for (int8_t c : v.Coef) w.U8(static_cast<uint8_t>(c));
    for (uint8_t o : v.Obj) w.U8(o);
    for (const TWaveTerm& t : v.Terms) {
      w.F32(t.A);
      w.F32(t.B);
      w.F32(t.F);
    }
  }
  static TUserWave Take(TReader& r) {
    TUserWave v;
    v.Kind = r.U8();
    v.Period = r.F64();
    v.Coord = r.U8();
    for (int8_t& c : v.Coef) c = static_cast<int8_t>(r.U8());
    for (uint8_t& o : v.Obj) o = r.U8();
    for (TWaveTerm& t : v.Terms) {
      t.A = r.F32();
      t.B = r.F32();
      t.F = r.F32();
    }
    return v;
  }
};
template <>
struct TCodec<TText15> {
  static constexpr std::size_t kSize = 16;
  // Only the length byte and the characters of the text are written.
  static void Put(TWriter& w, const TText15& v) {
    w.U8(static_cast<uint8_t>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) w.U8(v.Code(i));
  }
  static TText15 Take(TReader& r) {
    // The length byte may come from another kind's field, so it is capped: 200 reads as 15
    // characters and stays inside the 16 bytes.
    const std::size_t n = std::min<std::size_t>(r.U8(), TText15::kCapacity);
    std::string text(n, '\0');
    for (char& c : text) c = static_cast<char>(r.U8());
    return TText15(text);
  }
};
template <>
struct TCodec<TIntArray70> {
  static constexpr std::size_t kSize = 280;
  static void Put(TWriter& w, const TIntArray70& v) {
    for (int32_t x : v) w.I32(x);
  }
  static TIntArray70 Take(TReader& r) {
    TIntArray70 v{};
    for (int32_t& x : v) x = r.I32();
    return v;
  }
};

// These compare the declared sizes with the layout's; they do not measure what Put and Take really
// move.
static_assert(TCodec<astro::TObjectSet>::kSize == FieldSize(TFieldType::ObjectSet));
static_assert(TCodec<TCondition>::kSize == FieldSize(TFieldType::Condition));
static_assert(TCodec<TValueSpec>::kSize == FieldSize(TFieldType::ValueSpec));
static_assert(TCodec<TUserWave>::kSize == FieldSize(TFieldType::Wave));
static_assert(TCodec<TText15>::kSize == FieldSize(TFieldType::Text15));
static_assert(TCodec<TIntArray70>::kSize == FieldSize(TFieldType::IntArray70));

template <typename T>
void CheckRange(TField<T> field) {
  // With an area of 342 bytes, a 280-byte array fits at offset 62 (62 + 280 = 342) and throws at
  // 63. Handles from FieldOf fit by construction, but a TField can also be built by hand with any
  // offset.
  if (field.Offset + TCodec<T>::kSize > KindAreaSize) throw std::out_of_range("field beyond the per-kind area");
}

}  // namespace

template <typename T>
T TEventDefinition::Get(TField<T> field) const {
  CheckRange(field);
  TReader r(Area.data() + field.Offset);
  return TCodec<T>::Take(r);
}

template <typename T>
void TEventDefinition::Set(TField<T> field, const T& value) {
  // Checked before the first byte is written, so a field out of range throws and leaves the area
  // unchanged.
  CheckRange(field);
  TWriter w(Area.data() + field.Offset);
  TCodec<T>::Put(w, value);
}

// The template bodies are visible only in this source file, so other sources can link only to the
// types instantiated here. A new storage type needs a codec and a line below, as well as its case
// in FieldTypeHolds and FieldSize.
#define EVENTS_INSTANTIATE(T)                              \
  template T TEventDefinition::Get<T>(TField<T>) const;   \
  template void TEventDefinition::Set<T>(TField<T>, const T&);
EVENTS_INSTANTIATE(uint8_t)
EVENTS_INSTANTIATE(int8_t)
EVENTS_INSTANTIATE(bool)
EVENTS_INSTANTIATE(int32_t)
EVENTS_INSTANTIATE(double)
EVENTS_INSTANTIATE(astro::TObjectSet)
EVENTS_INSTANTIATE(TCondition)
EVENTS_INSTANTIATE(TValueSpec)
EVENTS_INSTANTIATE(TUserWave)
EVENTS_INSTANTIATE(TText15)
EVENTS_INSTANTIATE(TIntArray70)
#undef EVENTS_INSTANTIATE

}  // namespace events
