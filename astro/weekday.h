#pragma once
// Day of the week of a calendar date.

#include <cstdint>

namespace astro {

// 1 = Monday .. 7 = Sunday for a date of the system's calendar (Julian before 1582 October 15,
// Gregorian from then on; negative years before Christ, as DateToCenturies reads them). Any
// year is accepted; a month outside 1..12 or a day outside its month throws
// std::invalid_argument.
int IsoWeekday(int32_t year, int32_t month, int32_t day);

}  // namespace astro
