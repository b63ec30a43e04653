#include "astro/weekday.h"

namespace astro {

namespace {

bool IsGregorianLeapYear(int32_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int DaysInMonth(int32_t year, int32_t month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsGregorianLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<int> IsoWeekday(int32_t year, int32_t month, int32_t day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return std::nullopt;
  // Days since 0001-01-01 (a Monday) in the proleptic Gregorian calendar, counted from March so
  // that the leap day ends the counting year.
  const int32_t y = month <= 2 ? year - 1 : year;
  const int32_t shifted = month <= 2 ? month + 9 : month - 3;  // March = 0
  const int32_t dayOfYear = (153 * shifted + 2) / 5 + day - 1;
  const int32_t days = 365 * y + y / 4 - y / 100 + y / 400 + dayOfYear - 306;
  return days % 7 + 1;
}

}  // namespace astro
