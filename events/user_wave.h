#pragma once
// User waves: sums of twelve sine/cosine terms evaluated at an angle or at a moment, with their
// text form (fields ended by the character 1, term parts separated by the character 2).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "astro/object_set.h"

namespace events {

struct TWaveTerm {
  float A = 0.0f;  // amplitude of the sine
  float B = 0.0f;  // amplitude of the cosine
  float F = 1.0f;  // frequency factor
  bool operator==(const TWaveTerm&) const = default;
};

struct TUserWave {
  uint8_t Kind = 0;       // 0: evaluated at an angle; 1: at a moment
  double Period = 30.0;   // days, used when Kind is 1
  uint8_t Coord = 0;      // chart value the angle is built from
  std::array<int8_t, 4> Coef{};   // Coef[i] is the coefficient of object Obj[i]; 0 = not used
  std::array<uint8_t, 4> Obj{};   // chart-object indexes
  std::array<TWaveTerm, 12> Terms{};
  bool operator==(const TUserWave&) const = default;  // every field, as stored
};

// Kind 0, Period 30, Coord 0, Coef (-1, 1, 0, 0), Obj (1, 0, 0, 0), every term (0, 0, 1).
inline constexpr TUserWave DefaultWave{0, 30.0, 0, {-1, 1, 0, 0}, {1, 0, 0, 0}, {}};

// The wave of a text; missing or malformed fields keep the defaults of an empty text (Kind 0,
// Period 30, zero bytes, terms (0, 0, 1)). A term value outside the single-precision range
// counts as malformed.
TUserWave ParseWave(std::string_view text);
// Kind, Period, Coord, Coef[0..3], Obj[0..3] and the 12 terms, each field ended by the
// character 1.
std::string FormatWave(const TUserWave& wave);

// A sin(r) + B cos(r) with r the phase F 360 t / (period OneDay) reduced to [0, 360), in
// radians; t in Julian centuries, period in days. A period of 0, or a phase too large to reduce,
// is an arithmetic fault.
double WaveTermAtTime(const TWaveTerm& term, double t, double period);
double WaveSumAtAngle(const TUserWave& wave, double x);
double WaveSumAtTime(const TUserWave& wave, double t);

// Kind 0: equal Coord, Coef and Obj; kind 1: equal Period; different kinds or any other kind:
// false. The terms are not compared.
bool SameWave(const TUserWave& a, const TUserWave& b);

// The objects Obj[i] whose Coef[i] is not 0 (those up to 207).
astro::TObjectSet WaveObjects(const TUserWave& wave);

}  // namespace events
