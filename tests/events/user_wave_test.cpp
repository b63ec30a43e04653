/*
 * Pins down how a user wave is stored as text, summed, compared and searched for the objects it
 * uses. Most cases start from DefaultWave or a parsed text and change only the fields under test,
 * so a failure points at those fields. Parsing is expected to be lenient, while arithmetic on a
 * zero period or a missing moment must throw.
 */
#include "events/user_wave.h"

#include <gtest/gtest.h>

#include <string>

#include "astro/checked_math.h"
#include "astro/no_value.h"
#include "astro/settings.h"

namespace events {
namespace {

TEST(UserWave, DefaultWaveSurvivesItsTextForm) {
  EXPECT_EQ(ParseWave(FormatWave(DefaultWave)), DefaultWave);
  TUserWave wave;
  wave.Kind = 1;
  wave.Period = 27.5;
  wave.Coord = 13;
  wave.Coef = {-3, 0, 2, 127};
  wave.Obj = {9, 30, 207, 255};
  wave.Terms[0] = {0.5f, -1.25f, 2.0f};
  wave.Terms[11] = {-1000.5f, 0.0f, 0.25f};
  EXPECT_EQ(ParseWave(FormatWave(wave)), wave);
}

TEST(UserWave, MissingOrMalformedFieldsTakeTheirDefaults) {
  const TUserWave empty = ParseWave("");
  EXPECT_EQ(empty.Kind, 0);
  EXPECT_EQ(empty.Period, 30.0);
  EXPECT_EQ(empty.Coef, (std::array<int8_t, 4>{}));
  EXPECT_EQ(empty.Obj, (std::array<uint8_t, 4>{}));
  for (const TWaveTerm& t : empty.Terms) EXPECT_EQ(t, (TWaveTerm{0.0f, 0.0f, 1.0f}));

  // Kind 257 keeps its low byte; "-1" stores the coefficient -1; a term beyond the single range
  // and a malformed period take their defaults.
  const std::string text = std::string("257\x01") + "abc\x01" + "2\x01" + "-1\x01" + "1\x01" + "0\x01" +
                           "0\x01" + "5\x01" + "6\x01" + "0\x01" + "0\x01" + "1e300\x02" + "0,5\x02" +
                           "3\x01";
  // The comma in "0,5" is read as a decimal sign, giving 0.5, and the three parts of a term are
  // divided by \x02 instead of \x01.
  const TUserWave wave = ParseWave(text);
  EXPECT_EQ(wave.Kind, 1);
  EXPECT_EQ(wave.Period, 30.0);
  EXPECT_EQ(wave.Coord, 2);
  EXPECT_EQ(wave.Coef, (std::array<int8_t, 4>{-1, 1, 0, 0}));
  EXPECT_EQ(wave.Obj, (std::array<uint8_t, 4>{5, 6, 0, 0}));
  EXPECT_EQ(wave.Terms[0], (TWaveTerm{0.0f, 0.5f, 3.0f}));
  // The text ends after the first term, so this one is wholly default.
  EXPECT_EQ(wave.Terms[1], (TWaveTerm{0.0f, 0.0f, 1.0f}));
}

TEST(UserWave, SumsAtAnAngleAndAtAMoment) {
  const double tolerance = 1e-9;  // a few rounding steps of the phase
  for (double x : {0.0, 45.0, 123.4, 359.0}) EXPECT_EQ(WaveSumAtAngle(DefaultWave, x), 0.0);
  TUserWave wave = DefaultWave;
  wave.Terms[3] = {1.0f, 0.0f, 2.0f};
  // The term contributes 1.0 * sin(2 * 45°) = 1.
  EXPECT_NEAR(WaveSumAtAngle(wave, 45.0), 1.0, tolerance);

  wave = DefaultWave;
  wave.Kind = 1;
  wave.Period = 30.0;
  wave.Terms[0] = {0.0f, 1.0f, 1.0f};
  struct Case {
    double days, sum;
  };
  // One cosine cycle lasts the 30-day period: 7.5 days is a quarter turn (0), 15 a half turn (-1),
  // 30 a full turn (1).
  for (const Case c : {Case{0, 1.0}, Case{15, -1.0}, Case{30, 1.0}, Case{7.5, 0.0}}) {
    SCOPED_TRACE(c.days);
    EXPECT_NEAR(WaveSumAtTime(wave, c.days * astro::OneDay), c.sum, tolerance);
  }
}

TEST(UserWave, APeriodOfZeroOrAMissingMomentIsAnArithmeticFault) {
  const TWaveTerm term{0.0f, 1.0f, 1.0f};
  EXPECT_THROW(WaveTermAtTime(term, 0.5, 0.0), astro::TArithmeticFault);
  EXPECT_THROW(WaveTermAtTime(term, astro::NoValue, 30.0), astro::TArithmeticFault);
}

TEST(UserWave, SameWaveComparesWhatTheKindUses) {
  TUserWave a = DefaultWave, b = DefaultWave;
  b.Terms[0].A = 5.0f;
  b.Period = 10.0;
  EXPECT_TRUE(SameWave(a, b));  // kind 0: Coord, Coef, Obj only
  b.Obj[0] = 2;
  EXPECT_FALSE(SameWave(a, b));
  a.Kind = b.Kind = 1;
  EXPECT_FALSE(SameWave(a, b));  // kind 1: the period
  b.Period = a.Period;
  // Terms[0].A and Obj[0] still differ here, so kind 1 must ignore both.
  EXPECT_TRUE(SameWave(a, b));
  a.Kind = b.Kind = 2;
  EXPECT_FALSE(SameWave(a, b));
  b.Kind = 1;
  EXPECT_FALSE(SameWave(a, b));
}

TEST(UserWave, WaveObjectsAreTheUsedObjects) {
  EXPECT_EQ(WaveObjects(DefaultWave), (astro::TObjectSet{0, 1}));
  TUserWave wave = DefaultWave;
  // Object 5 drops out for its zero coefficient and 208 despite its coefficient of 3, while a
  // negative coefficient still counts as use.
  wave.Coef = {1, 0, 3, -2};
  wave.Obj = {207, 5, 208, 39};
  EXPECT_EQ(WaveObjects(wave), (astro::TObjectSet{207, 39}));
}

}  // namespace
}  // namespace events
