/*
 * Reduces angles, measures arcs between them, interpolates along them and finds the sign or house
 * of a longitude. Arcs are read off a reduced difference, and the angular interpolations and the
 * arc-based house test build on them. The house routines reach the cusps through small accessors,
 * so one template serves both storage formats. HouseOfPoint keeps a cache for each thread and
 * checks the cusps itself; its two siblings leave that check to the caller.
 */
#include "astro/angles.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "astro/ayanamsa.h"
#include "astro/checked_math.h"
#include "astro/no_value.h"
#include "astro/settings.h"
#include "astro/tables.h"

namespace astro {

namespace {

constexpr double kPi = std::numbers::pi;

double Reduce(double x) { return NormalizeAngle(360, x); }

// House of x for cusps given by cusp(k), k = 1..12, by HouseOfPointMode.
template <typename Cusp>
int HouseOf(const Cusp& cusp, double x) {
  switch (HouseOfPointMode) {
    case 0: {
      const double p = Reduce(x);
      // Both ends of an arc count as inside, so a point exactly on cusp 2 is already taken by
      // house 1. CyclicStep makes cusp 1 the end of house 12.
      for (int i = 1; i <= 12; ++i)
        if (IsInShorterArc(cusp(i), p, cusp(CyclicStep(i, 12, 1)))) return i;
      return 0;
    }
    case 1: {
      // x is not reduced here and must already lie within one turn. When several cusps share the
      // sign the lowest house wins; a sign without a cusp gives 0.
      const int sign = ZodiacSign(x);
      for (int i = 1; i <= 12; ++i)
        if (ZodiacSign(cusp(i)) == sign) return i;
      return 0;
    }
    default:
      return 0;
  }
}

template <typename Cusp>
bool CuspsSet(const Cusp& cusp) {
  for (int k = 1; k <= 12; ++k)
    if (cusp(k) == NoValue) return false;
  return true;
}

auto CuspsOf(const TObjectArray& positions) {
  return [&positions](int k) { return positions[HouseCuspIndex[k]]; };
}

auto CuspsOf(const std::array<Real6, ObjectCount>& positions) {
  return [&positions](int k) { return WidenReal6(positions[HouseCuspIndex[k]]); };
}

bool IsHouse(int h) { return h >= 1 && h <= 12; }

}  // namespace

int32_t FloorInt(double x) {
  const int32_t t = checked::Trunc(x);
  if (x >= 0) return t;
  return checked::Narrow<int32_t>(static_cast<int64_t>(t) - 1);
}

double FracPositive(double x) {
  const double frac = x - std::trunc(x);
  return x >= 0 ? frac : frac + 1.0;
}

double CheckedNormalizeAngle(uint16_t n, double x) {
  if (n == 0) checked::Fault("angle modulus 0");
  const int32_t whole = FloorInt(x);
  // n is promoted to int, so the remainder stays signed: x = -30.5 with n = 360 gives r = -31 and
  // -31 + 0.5 + 360 = 329.5. For x = -359.5 r is 0, and adding n would give 360.5 instead of 0.5.
  const int32_t r = whole % n;  // sign of the dividend
  if (x >= 0) return r + FracPositive(x);
  return r != 0 ? r + FracPositive(x) + n : FracPositive(x);
}

double VectorAngle(double y, double x) {
  checked::Finite(y);
  if (checked::Finite(x) == 0.0) return y >= 0 ? kPi / 2 : 3 * kPi / 2;
  const double a = std::atan(std::fabs(checked::Div(y, x)));
  if (x > 0) return y >= 0 ? a : 2 * kPi - a;
  return y >= 0 ? kPi - a : kPi + a;
}

double ArcDistance(double x) {
  const double r = Reduce(x);
  return r > 180.0 ? 360.0 - r : r;
}

bool IsForwardArc(double a, double b) { return Reduce(a - b) <= 180.0; }

double SignedArc(double a, double b) {
  const double d = b - a;
  return Reduce(d) <= 180.0 ? ArcDistance(d) : -ArcDistance(d);
}

bool IsInShorterArc(double a, double b, double c) {
  // Swapping the ends makes the forward way from a to c the shorter one: 20 and 350 become 350 and
  // 20, and b = 5 then lies 15 along an arc of 30.
  if (Reduce(c - a) > 180.0) std::swap(a, c);
  return Reduce(c - a) >= Reduce(b - a);
}

int CyclicStep(int i, int n, uint8_t direction) {
  switch (direction) {
    case 1:
      return i >= n ? 1 : i + 1;
    case 255:
      return i <= 1 ? n : i - 1;
    default:
      return i;
  }
}

long double Interpolate(long double y1, long double y2, long double x1, long double x2, long double x) {
  if (x1 == x2) return y1;
  return checked::Finite(y1 + checked::Div((y2 - y1) * (x - x1), x2 - x1));
}

long double InterpolateAngle(long double y1, long double y2, long double x1, long double x2, long double x) {
  // The shorter arc carries the path across 0: halfway from 350 to 10 is 350 + 20 * 0.5 = 360,
  // reduced to 0, where plain linear interpolation would give 180.
  const long double arc = SignedArc(static_cast<double>(y1), static_cast<double>(y2));
  return Reduce(static_cast<double>(y1 + checked::Div(arc * (x - x1), x2 - x1)));
}

long double InterpolateAngularByArc(long double y1, long double y2, long double x1, long double x2,
                                    long double x) {
  const long double arc = SignedArc(static_cast<double>(y1), static_cast<double>(y2));
  const long double along = SignedArc(static_cast<double>(x1), static_cast<double>(x));
  const long double span = SignedArc(static_cast<double>(x1), static_cast<double>(x2));
  return Reduce(static_cast<double>(y1 + checked::Div(arc * along, span)));
}

long double InterpolateByArc(long double y1, long double y2, long double x1, long double x2, long double x) {
  try {
    const long double along = SignedArc(static_cast<double>(x1), static_cast<double>(x));
    const long double span = SignedArc(static_cast<double>(x1), static_cast<double>(x2));
    return checked::Finite(y1 + checked::Div((y2 - y1) * along, span));
  } catch (const TArithmeticFault&) {
    return y1;
  }
}

int ZodiacSign(double x) {
  // 95 / 30 truncates to 3, giving sign 4. A reduction can return 360, which gives 13 and is
  // folded to 1; larger values are not folded, so callers reduce first.
  const int64_t sign = static_cast<int64_t>(checked::Trunc(checked::Div(x, 30.0))) + 1;
  return sign == 13 ? 1 : checked::Narrow<int32_t>(sign);
}

int SiderealSign(double x, double t) { return ZodiacSign(Reduce(x - Ayanamsa(t))); }

bool ChartCuspsSet(const TChartData& chart) { return CuspsSet(CuspsOf(chart.Lon)); }

bool AllCuspsSet(const TObjectArray& positions) { return CuspsSet(CuspsOf(positions)); }

bool AllCuspsSetReal6(const std::array<Real6, ObjectCount>& positions) { return CuspsSet(CuspsOf(positions)); }

int HouseOfPoint(const TChartData& chart, double x) {
  // The evaluation asks for the houses of the same few points in one chart again and again: each
  // thread keeps its recent answers with everything they depend on (the twelve cusps, the mode).
  struct TMemo {
    std::array<double, 12> Cusps{};
    uint8_t Mode = 0;
    uint64_t Filled = 0;  // bit k: slot k holds an answer
    std::array<uint64_t, 64> Points{};
    std::array<int8_t, 64> Houses{};
  };
  thread_local TMemo memo;
  std::array<double, 12> cusps;
  for (int k = 1; k <= 12; ++k) cusps[static_cast<std::size_t>(k - 1)] = chart.Lon[HouseCuspIndex[k]];
  // Comparing bytes can at worst drop answers needlessly, as for 0.0 against -0.0. Anything else
  // that HouseOf comes to depend on must join this test, or stale houses would be returned.
  if (memo.Mode != HouseOfPointMode || std::memcmp(memo.Cusps.data(), cusps.data(), sizeof cusps) != 0) {
    memo.Cusps = cusps;
    memo.Mode = HouseOfPointMode;
    memo.Filled = 0;
  }
  const auto point = std::bit_cast<uint64_t>(x);
  // The top six bits of the product give a slot 0..63. Different points can share a slot, hence
  // the comparison of the full bit pattern below; the newer point overwrites the older.
  const auto slot = static_cast<unsigned>((point * 0x9E3779B97F4A7C15u) >> 58);
  if ((memo.Filled >> slot & 1) != 0 && memo.Points[slot] == point) return memo.Houses[slot];
  // The cusps are checked first, so that an unset one yields 0 rather than a fault. If HouseOf
  // throws, nothing is stored.
  const int house = ChartCuspsSet(chart) ? HouseOf(CuspsOf(chart.Lon), x) : 0;
  memo.Points[slot] = point;
  memo.Houses[slot] = static_cast<int8_t>(house);
  memo.Filled |= uint64_t{1} << slot;
  return house;
}

int HouseOfPointDoubles(const TObjectArray& positions, double x) { return HouseOf(CuspsOf(positions), x); }

int HouseOfPointReal6(const std::array<Real6, ObjectCount>& positions, double x) {
  return HouseOf(CuspsOf(positions), x);
}

double SignToHouseSpace(const TChartData& chart, double x) {
  const auto cusp = CuspsOf(chart.Lon);
  if (cusp(1) == NoValue) return NoValue;
  const double p = Reduce(x);
  const int s = ZodiacSign(p);
  const int t = CyclicStep(s, 12, 1);
  // For x = 45, p lies halfway from 30 to 60; with cusps 2 and 3 at 40 and 60 the result is 50.
  // For sign 12 the abscissae are 330 and 0, which SignedArc reads as 30 apart.
  return static_cast<double>(InterpolateAngularByArc(cusp(s), cusp(t), 30.0 * (s - 1), 30.0 * (t - 1), p));
}

bool HasInterceptedSign(const TObjectArray& positions, int h) {
  if (!IsHouse(h)) return false;
  const auto cusp = CuspsOf(positions);
  const double c1 = cusp(h);
  const double c2 = cusp(CyclicStep(h, 12, 1));
  if (c1 == NoValue || c2 == NoValue) return false;
  const int s1 = ZodiacSign(c1);
  const int s2 = ZodiacSign(c2);
  // Cusps at 25 and 65 lie in signs 1 and 3, so sign 2 is enclosed; cusps in the same or in
  // neighbouring signs enclose none.
  return s2 != s1 && s2 != CyclicStep(s1, 12, 1);
}

bool IsSignIntercepted(const TObjectArray& positions, double x) {
  if (!AllCuspsSet(positions)) return false;
  const auto cusp = CuspsOf(positions);
  const int sign = ZodiacSign(x);
  for (int k = 1; k <= 12; ++k)
    if (ZodiacSign(cusp(k)) == sign) return false;
  return true;
}

TObjectSet HouseRulers(int h, const TObjectArray& positions) {
  if (!IsHouse(h)) return {};
  const double c = CuspsOf(positions)(h);
  if (c == NoValue) return {};
  // The reduction keeps the sign used as an index within 1..12.
  return Dignities[DignityDomicile][ZodiacSign(Reduce(c))];
}

}  // namespace astro
