/*
 * Parses the token text of a condition and tests one chart object against it. ParseCondition fills
 * the sets and selectors, and CheckCondition computes a sign, house, ruler and motion part and
 * joins them by "and" or "or". A part that is not asked for takes a neutral value, so it cannot
 * change the outcome. ConditionNotEmpty decides for both the check and the comparison whether a
 * condition restricts anything, and ConditionCuspNeeds tells callers which cusps it will read.
 */
#include "events/conditions.h"

#include <string>

#include "astro/angles.h"
#include "astro/real6.h"

namespace events {

namespace {

bool HasToken(std::string_view text, int code) {
  // The leading star and trailing comma keep code 1 from matching inside "*12," or "*21,".
  std::string token = "*";
  token += std::to_string(code);
  token += ',';
  return text.find(token) != std::string_view::npos;
}

// The first i in 0..count-1 whose token first + i occurs; 0 when none does.
uint8_t FirstToken(std::string_view text, int first, int count) {
  // The smallest code wins, not the first in the text: "*105,*103," with first 100 gives 3. A
  // found offset 0 looks the same as no token.
  for (int i = 0; i < count; ++i)
    if (HasToken(text, first + i)) return static_cast<uint8_t>(i);
  return 0;
}

}  // namespace

TCondition ParseCondition(std::string_view text) {
  text = text.substr(0, 255);
  TCondition cond;
  if (text.empty()) return cond;
  cond.HouseChart = FirstToken(text, 100, 50);
  cond.RulerChart = FirstToken(text, 150, 50);
  cond.Motion = FirstToken(text, 200, 3);
  cond.CombineAll = HasToken(text, 210) ? 1 : 0;
  // One pass serves three code ranges: for n = 5, "*5," adds sign 5, "*17," house 5 and "*29,"
  // ruled house 5.
  for (int n = 1; n <= 12; ++n) {
    if (HasToken(text, n)) cond.SignSet.Include(n);
    if (HasToken(text, n + 12)) cond.HouseSet.Include(n);
    if (HasToken(text, n + 24)) cond.RulerSet.Include(n);
  }
  return cond;
}

bool ConditionNotEmpty(const TCondition& cond) {
  // HouseChart, RulerChart and CombineAll do not count, as they only steer how the other parts are
  // tested.
  return !cond.SignSet.Empty() || !cond.HouseSet.Empty() || !cond.RulerSet.Empty() || cond.Motion != 0;
}

void CopyCondition(TCondition& dest, const TCondition& source) { dest = source; }

bool SameCondition(const TCondition& a, const TCondition& b) {
  return a == b || (!ConditionNotEmpty(a) && !ConditionNotEmpty(b));
}

bool CheckCondition(uint8_t obj, uint8_t chartNo, const TCondition& cond, const astro::TChartData& chart,
                    const astro::TChartData& chart2, const TCompactChart& sample,
                    const TCompactChart& sample2, uint8_t coord) {
  if (!ConditionNotEmpty(cond)) return true;
  if (chartNo > 1 || obj >= astro::ObjectCount) return false;

  // The cusps come from the other side of the pair: an object of chart 1 uses sample, an object of
  // chart 0 uses sample2.
  const astro::TObjectArray sampleCusps = astro::Real6ToDoubles(chartNo == 1 ? sample.Lon : sample2.Lon);
  const astro::TObjectArray& houseCusps = cond.HouseChart == 0 ? chart.Lon : sampleCusps;
  const astro::TObjectArray& rulerCusps = cond.RulerChart == 0 ? chart.Lon : sampleCusps;
  const double x = chartNo == 0 ? chart.Lon[obj] : astro::WidenReal6(sample.Lon[obj]);
  const bool all = cond.CombineAll != 0;
  // The neutral value of an unused part: true under "and", false under "or". A house or ruler part
  // whose cusps are incomplete also keeps it.
  const bool d = all;

  const bool signPart = !cond.SignSet.Empty() ? cond.SignSet.Contains(astro::ZodiacSign(x)) : d;

  bool housePart = d;
  if (!cond.HouseSet.Empty() && astro::AllCuspsSet(houseCusps))
    housePart = cond.HouseSet.Contains(astro::HouseOfPointDoubles(houseCusps, x));

  bool rulerPart = d;
  if (!cond.RulerSet.Empty() && astro::AllCuspsSet(rulerCusps)) {
    astro::TObjectSet rulers;
    for (int h = 1; h <= 12; ++h)
      if (cond.RulerSet.Contains(h)) rulers = rulers | astro::HouseRulers(h, rulerCusps);
    rulerPart = rulers.Contains(obj);
  }

  bool motionPart = d;
  if (cond.Motion != 0) {
    const double a = chartNo == 0 ? chart.Lon[obj] : astro::WidenReal6(sample.Lon[obj]);
    const double b = chartNo == 0 ? chart2.Lon[obj] : astro::WidenReal6(sample2.Lon[obj]);
    const double m = astro::SignedArc(a, b);
    // An arc of exactly 0 counts as motion 1.
    motionPart = (cond.Motion == 1 && m >= 0.0) || (cond.Motion == 2 && m < 0.0);
  }

  bool result = all ? (signPart && housePart && rulerPart && motionPart)
                    : (signPart || housePart || rulerPart || motionPart);

  // These coordinates replace the combined result, so the house, ruler and motion parts have no
  // effect here.
  if (coord == 1 || coord == 2) {
    // Right ascension exists for the bodies only; a missing value lies in no sign.
    double y = astro::NoValue;
    if (coord == 1) {
      if (obj < astro::BodyCount) y = chartNo == 0 ? chart.RA[obj] : astro::WidenReal6(sample.RA[obj]);
    } else {
      y = chartNo == 0 ? chart.HelioLon[obj] : astro::WidenReal6(sample.HelioLon[obj]);
    }
    result = !cond.SignSet.Empty() ? cond.SignSet.Contains(astro::ZodiacSign(y)) : d;
  }
  return result;
}

TCuspNeeds ConditionCuspNeeds(const TCondition& cond) {
  TCuspNeeds needs;
  const auto need = [&needs](uint8_t chartNo) {
    if (chartNo == 0) needs.NeedChart = true;
    if (chartNo == 1) needs.NeedSample = true;
  };
  if (!cond.HouseSet.Empty()) need(cond.HouseChart);
  if (!cond.RulerSet.Empty()) need(cond.RulerChart);
  return needs;
}

}  // namespace events
