#pragma once
// Conditions on the position of one chart object: signs, houses, ruled houses and direction of
// motion, with their text form of "*code," tokens.

#include <cstdint>
#include <string_view>

#include "astro/chart_record.h"
#include "astro/object_set.h"
#include "events/compact_chart.h"

namespace events {

// A set of members 0..127 (16 bytes).
using TSet128 = astro::TBitSet<16>;

// Text codes: 1..12 signs, 13..24 houses, 25..36 ruled houses (each to members 1..12),
// 100..149 HouseChart 0..49, 150..199 RulerChart 0..49, 200..202 Motion 0..2, 210 CombineAll.
struct TCondition {
  TSet128 SignSet;     // signs 1 (Aries) .. 12 (Pisces) the object must be in
  TSet128 HouseSet;    // houses 1..12 the object must be in
  TSet128 RulerSet;    // houses 1..12 of which the object must be a ruler
  uint8_t HouseChart = 0;  // cusps of the house test: 0 the chart record, other values the samples
  uint8_t RulerChart = 0;  // the same for the ruler test
  uint8_t Motion = 0;      // 0 any, 1 direct, 2 retrograde
  uint8_t CombineAll = 0;  // 0: one part that holds suffices; 1: every part must hold
  bool operator==(const TCondition&) const = default;  // every field, as stored
};

// The condition of a text of "*code," tokens (its first 255 characters); the empty condition
// when the text holds none.
TCondition ParseCondition(std::string_view text);

// True unless the three sets are empty and Motion is 0.
bool ConditionNotEmpty(const TCondition& cond);

void CopyCondition(TCondition& dest, const TCondition& source);

// Equal in every field, or both empty.
bool SameCondition(const TCondition& a, const TCondition& b);

// Whether object obj satisfies cond. chartNo 0 reads the chart records (chart at the moment,
// chart2 a little later), 1 the compact samples (sample at the moment, sample2 one step later).
// coord 1 (right ascension) or 2 (heliocentric longitude) tests only the sign of that value.
// An empty condition holds for any object; otherwise an object index above 39 or a chart number
// above 1 does not satisfy it.
bool CheckCondition(uint8_t obj, uint8_t chartNo, const TCondition& cond, const astro::TChartData& chart,
                    const astro::TChartData& chart2, const TCompactChart& sample,
                    const TCompactChart& sample2, uint8_t coord);

// Which cusps a condition reads: those of the chart record, those of the samples.
struct TCuspNeeds {
  bool NeedChart = false;
  bool NeedSample = false;
};
TCuspNeeds ConditionCuspNeeds(const TCondition& cond);

}  // namespace events
