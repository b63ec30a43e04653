#pragma once
// Day of the week of a calendar date.

#include <cstdint>
#include <optional>

namespace astro {

// 1 = Monday .. 7 = Sunday for the numbers year, month, day read as a date of the proleptic
// Gregorian calendar, whatever calendar produced them (CenturiesToDate gives Julian dates before
// 1582 October 15: they are weekday'd as if Gregorian). No weekday for a date that is not a
// valid Gregorian date or whose year lies outside 1..9999: the caller's test then fails.
std::optional<int> IsoWeekday(int32_t year, int32_t month, int32_t day);

}  // namespace astro
