#pragma once
// Time-zone specs and rules of the atlas. Zones are hours east of Greenwich in the packed H.MMSS
// form (-5.30 is 5 h 30 min west).
//
//   zone word  hours, E or W, minutes: 3E00 is 3.0, 5W30 is -5.30
//   zone spec  a zone word and a two-letter kind: ST standard time, SZ and AR one hour of
//              summer time added, DZ two hours added, LM local mean time of the place (the zone
//              word's value is replaced); other final letters are standard time
//   rule       entries separated by ",": a zone spec, then "month/day/year spec" entries, each
//              meaning that zone from that date on

#include <cstdint>
#include <string_view>

namespace atlas {

// Kinds of a zone spec.
enum TZoneKind : int32_t {
  ZoneStandard = 0,
  ZoneSummer = 1,
  ZoneSummerAR = 2,
  ZoneDoubleSummer = 3,
  ZoneLocalMean = 4,
};

// Reads a zone word: hours, E or W, minutes (upper or lower case); value hours + minutes / 100,
// negative for W, 0 on failure.
bool ParseZoneWord(std::string_view word, double& value);

// Reads a zone spec. Summer hours are added to the zone in hours and minutes (0W25SZ gives
// 0.35); local mean time is the longitude (packed D.MMSS, east positive) over 15, packed H.MMSS.
// Kind is set from the final two letters even when the rest fails; zone is 0 on failure.
bool ParseZoneSpec(std::string_view spec, double& zone, int32_t& kind, double longitude);

// The zone of rule in force at moment t (Julian centuries, the date at noon): the last dated
// entry strictly before t, else the first entry. Kind gets the kind of that entry; a rule of one
// entry leaves kind as it is. NoValue unless every entry parses.
double ZoneAtMoment(std::string_view rule, int32_t& kind, double t, double longitude);

}  // namespace atlas
