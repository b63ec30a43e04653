/*
 * Turns the atlas's zone texts into packed hours east of Greenwich. ZoneAtMoment splits a rule
 * into entries, has each spec read by ParseZoneSpec, and picks the entry for the given moment.
 * ParseZoneSpec takes off the two-letter kind, reads the remainder with ParseZoneWord and then
 * adjusts the value for summer or local mean time. Sums are made in minutes or degrees and packed
 * again, because packed values do not add like ordinary numbers.
 */
#include "atlas/zone_rules.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "astro/no_value.h"
#include "astro/text_utils.h"
#include "astro/time_scales.h"
#include "atlas/atlas_text.h"

namespace atlas {

bool ParseZoneWord(std::string_view word, double& value) {
  value = 0.0;
  const std::string w = UpperAscii(word);
  if (w.find_first_of("EW") == std::string::npos) return false;
  const astro::TCharSet letters = astro::CharSetOf("EW");
  int32_t hours = 0, minutes = 0;
  if (!astro::StrToIntChecked(astro::ExtractWord(1, w, letters), hours) ||
      !astro::StrToIntChecked(astro::ExtractWord(2, w, letters), minutes))
    return false;
  // The value is built without a sign and negated as a whole, so 0W25 gives -0.25 although its
  // hours are 0.
  value = hours + minutes / 100.0;
  if (w.find('W') != std::string::npos) value = -value;
  return true;
}

namespace {

// Longest |longitude| from which a local mean time is taken; beyond it the degrees-minutes
// conversion would not hold the value.
constexpr double kLongestLongitude = 1e9;

// The packed H.MM zone of a whole number of minutes east.
double PackMinutes(int64_t minutes) {
  // Packing works on the absolute value and the sign is put back last: -330 becomes 5 + 0.30, then
  // -5.30.
  const int64_t m = std::llabs(minutes);
  const double packed = static_cast<double>(m / 60) + static_cast<double>(m % 60) / 100.0;
  return minutes < 0 ? -packed : packed;
}

}  // namespace

bool ParseZoneSpec(std::string_view spec, double& zone, int32_t& kind, double longitude) {
  zone = 0.0;
  const std::string s = UpperAscii(spec);
  // At least one character must remain before the two-letter kind. This also rejects the empty
  // spec that ZoneAtMoment passes for an entry with no second word.
  if (s.size() <= 2) return false;
  const std::string_view suffix = std::string_view(s).substr(s.size() - 2);
  if (suffix == "SZ")
    kind = ZoneSummer;
  else if (suffix == "AR")
    kind = ZoneSummerAR;
  else if (suffix == "DZ")
    kind = ZoneDoubleSummer;
  else if (suffix == "LM")
    kind = ZoneLocalMean;
  else
    kind = ZoneStandard;
  double value = 0.0;
  if (!ParseZoneWord(std::string_view(s).substr(0, s.size() - 2), value)) return false;
  if (kind == ZoneSummer || kind == ZoneSummerAR || kind == ZoneDoubleSummer) {
    // In whole minutes: the packed value itself cannot take an hour across zero (-0.25 + 1 is
    // 35 minutes east, not 0.75).
    const int64_t added = kind == ZoneDoubleSummer ? 120 : 60;
    // 0W25SZ is -0.25, or -25 minutes; adding 60 gives 35, packed as 0.35. Rounding removes the
    // floating-point error of the conversion to degrees.
    value = PackMinutes(std::llround(astro::DmsToDeg(value) * 60.0) + added);
  } else if (kind == ZoneLocalMean) {
    // The zone word must have parsed even though its value is replaced. The check also stops NaN
    // and infinite longitudes.
    if (!std::isfinite(longitude) || std::fabs(longitude) > kLongestLongitude) return false;
    // 15 degrees make one hour: longitude 37.30 is 37.5 degrees, which gives 2.5 hours, packed as
    // 2.30.
    value = astro::DegToDms(astro::DmsToDeg(longitude) / 15.0);
  }
  zone = value;
  return true;
}

double ZoneAtMoment(std::string_view rule, int32_t& kind, double t, double longitude) {
  struct TEntry {
    double Moment;
    double Zone;
    int32_t Kind;
  };
  const std::vector<std::string_view> parts = SplitWords(rule, astro::CharSetOf(","));
  if (parts.empty()) return astro::NoValue;
  std::vector<TEntry> entries;
  entries.reserve(parts.size());
  const astro::TCharSet blank = astro::CharSetOf(" ");
  const astro::TCharSet slash = astro::CharSetOf("/");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    TEntry entry{0.0, 0.0, ZoneStandard};
    if (i == 0) {
      // The first entry has no date. Its Moment of 0.0 is never compared, since the search below
      // stops at index 1.
      if (!ParseZoneSpec(astro::RemoveChar(parts[0], ' '), entry.Zone, entry.Kind, longitude)) return astro::NoValue;
    } else {
      const std::vector<std::string_view> words = SplitWords(parts[i], blank);
      const std::string_view date = words.size() > 0 ? words[0] : std::string_view();
      const std::string_view spec = words.size() > 1 ? words[1] : std::string_view();
      // One unreadable entry rejects the whole rule, even if the moment asked for falls under
      // another entry.
      if (!ParseZoneSpec(spec, entry.Zone, entry.Kind, longitude)) return astro::NoValue;
      const std::vector<std::string_view> fields = SplitWords(date, slash);
      int32_t month = 0, day = 0, year = 0;
      if (fields.size() < 3 || !astro::StrToIntChecked(fields[0], month) ||
          !astro::StrToIntChecked(fields[1], day) || !astro::StrToIntChecked(fields[2], year))
        return astro::NoValue;
      entry.Moment = astro::DateToCenturies(year, month, day, 12.0);
    }
    entries.push_back(entry);
  }
  // Returns before kind is written, so the caller keeps its own value.
  if (entries.size() == 1) return entries[0].Zone;
  // The search runs backwards in the order of the rule, without sorting, so it finds the latest
  // change only if the entries are in date order. With changes at moments 0.2 and 0.5, t = 0.3
  // takes the first of them, and t = 0.2 still takes the undated entry. Stopping at 1 also keeps
  // the unsigned index from wrapping.
  for (std::size_t i = entries.size() - 1; i >= 1; --i) {
    if (entries[i].Moment < t) {
      kind = entries[i].Kind;
      return entries[i].Zone;
    }
  }
  kind = entries[0].Kind;
  return entries[0].Zone;
}

}  // namespace atlas
