/*
 * Turns a wave into text and back, and evaluates it as a sum over its terms. The parser and the
 * formatter share one field order, so a change to either must be matched in the other. Both sums
 * end in TermAt, which takes degrees; they differ only in how the phase is formed. Neither sum
 * looks at Kind, so the caller picks the one that fits.
 */
#include "events/user_wave.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/settings.h"
#include "astro/text_utils.h"

namespace events {

namespace {

constexpr char kFieldEnd = '\x01';
constexpr char kPartSeparator = '\x02';

// Keeps the low eight bits, so "300" gives 44 and "-1" gives 255.
uint8_t LowByteOr0(std::string_view word) {
  int32_t v = 0;
  return astro::StrToIntChecked(word, v) ? static_cast<uint8_t>(v & 0xFF) : 0;
}

double RealOr(std::string_view word, double def) {
  double v = def;
  astro::StrToFloatAnySep(word.substr(0, astro::ShortTextMax), v, def);
  return v;
}

// A term part in single precision; a value beyond the single range takes the default.
float SingleOr(std::string_view word, float def) {
  const double v = RealOr(word, def);
  // The negated comparison also sends NaN to the default, which a plain "greater than" test would
  // let through.
  if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max()))) return def;
  return static_cast<float>(v);
}

double TermAt(const TWaveTerm& term, double degrees) {
  const double r = degrees * std::numbers::pi / 180.0;
  return static_cast<double>(term.A) * std::sin(r) + static_cast<double>(term.B) * std::cos(r);
}

}  // namespace

TUserWave ParseWave(std::string_view text) {
  const astro::TCharSet fieldDelims = astro::CharSetOf(std::string_view(&kFieldEnd, 1));
  const astro::TCharSet partDelims = astro::CharSetOf(std::string_view(&kPartSeparator, 1));
  const auto field = [&](int n) { return astro::ExtractWord2(n, text, fieldDelims); };
  TUserWave wave;
  wave.Kind = LowByteOr0(field(1));
  wave.Period = RealOr(field(2), 30.0);
  wave.Coord = LowByteOr0(field(3));
  // The cast to int8_t restores the sign: "-1" arrives as 255 and becomes -1 again.
  for (int i = 0; i < 4; ++i) wave.Coef[i] = static_cast<int8_t>(LowByteOr0(field(4 + i)));
  for (int i = 0; i < 4; ++i) wave.Obj[i] = LowByteOr0(field(8 + i));
  for (int i = 0; i < 12; ++i) {
    // Fields 12 to 23 hold the terms, following Coef in 4 to 7 and Obj in 8 to 11.
    const std::string term = field(12 + i);
    const auto part = [&](int n) { return astro::ExtractWord2(n, term, partDelims); };
    wave.Terms[i].A = SingleOr(part(1), 0.0f);
    wave.Terms[i].B = SingleOr(part(2), 0.0f);
    wave.Terms[i].F = SingleOr(part(3), 1.0f);
  }
  return wave;
}

std::string FormatWave(const TUserWave& wave) {
  std::string text;
  const auto add = [&text](const std::string& field) {
    text += field;
    text += kFieldEnd;
  };
  add(std::to_string(wave.Kind));
  add(astro::FloatToStrAuto(wave.Period));
  add(std::to_string(wave.Coord));
  // to_string promotes the byte to int, so a number is written and not a raw character.
  for (int8_t c : wave.Coef) add(std::to_string(c));
  for (uint8_t o : wave.Obj) add(std::to_string(o));
  for (const TWaveTerm& t : wave.Terms)
    add(astro::FloatToStrAuto(t.A) + kPartSeparator + astro::FloatToStrAuto(t.B) + kPartSeparator +
        astro::FloatToStrAuto(t.F));
  return text;
}

namespace {

// A sin(r) + B cos(r) with r = pi x F / 180 (x in degrees).
double WaveTermAtAngle(const TWaveTerm& term, double x) {
  return TermAt(term, astro::checked::Mul(x, static_cast<double>(term.F)));
}

}  // namespace

double WaveTermAtTime(const TWaveTerm& term, double t, double period) {
  namespace ck = astro::checked;
  // With F 1, period 30 and t equal to 45 days this is 540 degrees, reduced below to 180, where
  // the term is -B.
  const double cycles = ck::Div(ck::Mul(ck::Mul(static_cast<double>(term.F), 360.0), t),
                                ck::Mul(period, astro::OneDay));
  return TermAt(term, astro::NormalizeAngle(360, cycles));
}

double WaveSumAtAngle(const TUserWave& wave, double x) {
  double sum = 0.0;
  for (const TWaveTerm& term : wave.Terms) sum += WaveTermAtAngle(term, x);
  return sum;
}

double WaveSumAtTime(const TUserWave& wave, double t) {
  double sum = 0.0;
  // Terms with zero amplitudes are computed too, so a zero Period faults whatever the terms hold.
  for (const TWaveTerm& term : wave.Terms) sum += WaveTermAtTime(term, t, wave.Period);
  return sum;
}

bool SameWave(const TUserWave& a, const TUserWave& b) {
  if (a.Kind != b.Kind) return false;
  switch (a.Kind) {
    case 0:
      // Obj is compared even in slots whose Coef is 0, so waves using the same objects can still
      // differ.
      return a.Coord == b.Coord && a.Coef == b.Coef && a.Obj == b.Obj;
    case 1:
      return a.Period == b.Period;
    default:
      return false;
  }
}

astro::TObjectSet WaveObjects(const TUserWave& wave) {
  astro::TObjectSet set;
  // DefaultWave yields objects 1 and 0 from its first two slots; an object named twice appears
  // once.
  for (int i = 0; i < 4; ++i)
    if (wave.Coef[i] != 0 && wave.Obj[i] <= 207) set.Include(wave.Obj[i]);
  return set;
}

}  // namespace events
