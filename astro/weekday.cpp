#include "astro/weekday.h"

#include <cmath>
#include <stdexcept>

#include "astro/time_scales.h"

namespace astro {

namespace {

bool IsGregorian(int32_t year, int32_t month, int32_t day) {
  if (year != 1582) return year > 1582;
  if (month != 10) return month > 10;
  return day >= 15;
}

int DaysInMonth(int32_t year, int32_t month, bool gregorian) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month != 2) return kDays[month - 1];
  const int64_t y = year < 0 ? int64_t{year} + 1 : year;  // astronomical numbering
  const bool leap = gregorian ? (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) : y % 4 == 0;
  return leap ? 29 : 28;
}

}  // namespace

int IsoWeekday(int32_t year, int32_t month, int32_t day) {
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month, IsGregorian(year, month, day)))
    throw std::invalid_argument("invalid date");
  // Julian day number of the date: the Julian date of its noon.
  const double jd = 2415020.0 + 36525.0 * DateToCenturies(year, month, day, 12.0);
  const int64_t jdn = std::llround(jd);
  return static_cast<int>(((jdn % 7) + 7) % 7) + 1;  // JDN divisible by 7 falls on a Monday
}

}  // namespace astro
