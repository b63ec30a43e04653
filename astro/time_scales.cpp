/*
 * Converts calendar dates to moments T and back through Julian day counts, and builds the Delta-T
 * correction and the birth data's local time on top of that. DateToCenturies is the forward path
 * and MeeusDate the backward one, and both change calendar at the same midnight. Clock times and
 * zones are held as D.MMSS and pass through DmsToDeg before any arithmetic. The zone shift is made
 * on T itself, so it carries into the next or previous day, month or year by itself.
 */
#include "astro/time_scales.h"

#include <cmath>
#include <string>
#include <tuple>

#include "astro/checked_math.h"
#include "astro/no_value.h"
#include "astro/settings.h"
#include "astro/text_utils.h"

namespace astro {

const std::array<TDeltaTEntry, 18> DeltaTTable = {{
    {1900, -4.22f}, {1905, 3.036f}, {1910, 10.174f}, {1915, 15.799f}, {1920, 19.756f}, {1925, 22.0f},
    {1930, 23.0f},  {1935, 23.0f},  {1940, 24.0f},   {1945, 26.0f},   {1950, 29.0f},   {1955, 31.0f},
    {1960, 33.0f},  {1965, 36.0f},  {1970, 40.0f},   {1975, 46.0f},   {1977, 49.0f},   {1981, 52.0f},
}};

namespace {

constexpr double kJulianDay1900 = 2415020.0;  // JD of 1900 January 0.5
constexpr double kDaysPerCentury = 36525.0;
// A part that really reads -10000 counts as missing too.
constexpr int32_t kNoDatePart = -10000;

}  // namespace

// January and February count as months 13 and 14 of the year before, which puts the leap day at
// the end of the counted year. For 2000 January 1, 12h: Y = 1999, M = 13, and 730134 + 428 + 1.5 +
// 1720994.5 - 13 = 2451545, so T = 1.
double DateToCenturies(int32_t year, int32_t month, int32_t day, double hour) {
  const double y = year < 0 ? static_cast<double>(year) + 1.0 : static_cast<double>(year);
  const double d = static_cast<double>(day) + hour / 24.0;
  double Y = y;
  double M = month;
  if (month <= 2) {
    Y = y - 1.0;
    M = static_cast<double>(month) + 12.0;
  }
  // Truncation goes towards zero, so negative years need the extra 0.75 to round down as positive
  // ones do: Y = -1 must give -366, not -365.
  double jd = (Y < 0 ? std::trunc(365.25 * Y - 0.75) : std::trunc(365.25 * Y)) + std::trunc(30.6001 * (M + 1.0)) + d +
              1720994.5;
  // Gregorian from 1582 October 15, 0h on, the date compared field by field.
  if (std::tuple(y, month, d) >= std::tuple(1582.0, 10, 15.0)) {
    const double a = std::trunc(Y / 100.0);
    jd += 2.0 - a + std::trunc(a / 4.0);
  }
  return (jd - kJulianDay1900) / kDaysPerCentury;
}

namespace {

// Meeus' method: the calendar date of T, Gregorian from JD 2299161 on or, when proleptic is set,
// always Gregorian. A year <= 0 becomes year - 1 (astronomical year 0 is -1, 1 BC).
TCalendarDate MeeusDate(double t, bool proleptic) {
  TCalendarDate date;
  if (t == NoValue) return date;
  const double jd = kDaysPerCentury * t + kJulianDay1900 + 0.5;
  const double z = std::trunc(jd);
  const double f = jd - z;
  double a = z;
  // The 0.5 added above makes z change at midnight, so 2299161 begins at 0h of 1582 October 15.
  if (proleptic || z >= 2299161.0) {
    const double alpha = std::trunc((z - 1867216.25) / 36524.25);
    a = z + 1.0 + alpha - std::trunc(alpha / 4.0);
  }
  const double b = a + 1524.0;
  const double c = std::trunc((b - 122.1) / 365.25);
  const double d = std::trunc(365.25 * c);
  const double e = std::trunc((b - d) / 30.6001);
  const double dd = b - d - std::trunc(30.6001 * e) + f;
  const double day = std::trunc(dd);
  // e is 14 or 15 for January and February, which belong to the year after the counted one.
  const double month = e < 13.5 ? e - 1.0 : e - 13.0;
  double year = month > 2.5 ? c - 4716.0 : c - 4715.0;
  if (year <= 0.0) year -= 1.0;
  date.Year = checked::Trunc(year);
  date.Month = checked::Trunc(month);
  date.Day = checked::Trunc(day);
  date.Hour = (dd - day) * 24.0;
  date.Clock = DegToDms(date.Hour);
  return date;
}

}  // namespace

TCalendarDate CenturiesToDate(double t) { return MeeusDate(t, false); }

TCalendarDate CenturiesToCalendar(double t) { return MeeusDate(t, true); }

double DeltaT(double t) {
  const double year = std::nearbyint(t * 100.0) + 1900.0;  // halves to even
  if (year > 1900.0 && year < 1981.0) {
    // The rounded year picks the table interval, the unrounded one interpolates in it. T = 0.625
    // picks 1962, between 1960 and 1965, and gives 33 + 2.5 * 3 / 5 = 34.5 s.
    const double fractionalYear = t * 100.0 + 1900.0;
    for (std::size_t i = 0; i + 1 < DeltaTTable.size(); ++i) {
      const TDeltaTEntry& lo = DeltaTTable[i];
      const TDeltaTEntry& hi = DeltaTTable[i + 1];
      if (lo.Year <= year && year < hi.Year) {
        const double seconds = lo.DeltaT + (fractionalYear - lo.Year) * (static_cast<double>(hi.DeltaT) - lo.DeltaT) /
                                               (hi.Year - lo.Year);
        return seconds * SecondToCenturies;
      }
    }
  }
  return (0.41 + 1.2053 * t + 0.4992 * t * t) * OneDay / 1440.0 - 29.0 * SecondToCenturies;
}

double ApplyDeltaT(double t) { return DeltaTMode == 1 ? t + DeltaT(t) : t; }

double BirthUT(const TBirthData& birth) {
  return DateToCenturies(birth.Year, birth.Month, birth.Day, DmsToDeg(birth.Time)) - DmsToDeg(birth.Zone) * OneDay / 24.0;
}

// Inverse of BirthUT: the zone must already be set in birth, since it is read here and added back.
void SetBirthFromUT(TBirthData& birth, double t) {
  const TCalendarDate local = CenturiesToDate(t + DmsToDeg(birth.Zone) * OneDay / 24.0);
  birth.Year = local.Year;
  birth.Month = local.Month;
  birth.Day = local.Day;
  birth.Time = local.Clock;
}

double BirthLatitude(const TBirthData& birth) { return DmsToDeg(birth.Latitude); }
double BirthLongitude(const TBirthData& birth) { return DmsToDeg(birth.Longitude); }

TBirthDates ParseBirthDateField(std::string_view text) {
  TBirthDates dates;
  std::string word;
  ExtractWordShort(2, text, CharSetOf("|"), word);
  const TCharSet point = CharSetOf(".");
  // A failed read leaves an error position in value, so the result must be dropped for the marker.
  auto part = [&](int n) {
    int32_t value = 0;
    return StrToIntChecked(ExtractWord(n, word, point), value) ? value : kNoDatePart;
  };
  const int32_t day = part(1);
  const int32_t month = part(2);
  const int32_t year = part(3);
  if (day != kNoDatePart && month != kNoDatePart && year != kNoDatePart)
    dates.D1 = DateToCenturies(year, month, day, 12.0);
  return dates;
}

}  // namespace astro
