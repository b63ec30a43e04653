#pragma once
// Time scales and the calendar. A moment T is a Double in Julian centuries of 36525 days from
// JD 2415020.0 (1900 January 0.5), universal time. Julian calendar before the Gregorian reform
// of 1582 October 15, Gregorian from then on; negative years are years before Christ with no
// year 0 (-1 is 1 BC). Also Delta-T, the birth data's local time and the second date of a
// stored person's text. The ayanamsa lives in astro/ayanamsa.h.

#include <array>
#include <cstdint>
#include <string_view>

#include "astro/ayanamsa.h"
#include "astro/chart_record.h"

namespace astro {

// One Delta-T table entry: year and Delta-T in seconds.
struct TDeltaTEntry {
  uint16_t Year;
  float DeltaT;
};
// Delta-T of 1900..1981, in year order.
extern const std::array<TDeltaTEntry, 18> DeltaTTable;

// T of a calendar date; hour is decimal hours (not D.MMSS). Days and months out of range are
// taken as they stand.
double DateToCenturies(int32_t year, int32_t month, int32_t day, double hour);

// A calendar date with its decimal hour of the day and the same hour in D.MMSS form.
struct TCalendarDate {
  int32_t Year = 1;
  int32_t Month = 1;
  int32_t Day = 1;
  double Hour = 0.0;
  double Clock = 0.0;
};
// The calendar date of T (Julian before the reform, Gregorian after); NoValue gives 1-01-01 0h.
TCalendarDate CenturiesToDate(double t);
// The date of T in the proleptic Gregorian calendar, years numbered as CenturiesToDate numbers
// them; NoValue gives 1-01-01 0h.
TCalendarDate CenturiesToCalendar(double t);

// Delta-T (dynamical minus universal time) at T, in centuries.
double DeltaT(double t);
// T + DeltaT(T) when DeltaTMode is 1; T itself otherwise.
double ApplyDeltaT(double t);

// Universal time T of the birth data (local date and clock time less the zone).
double BirthUT(const TBirthData& birth);
// Sets Year, Month, Day and Time (D.MMSS, local clock) of birth from the universal time T;
// the zone, the place and the coordinates stay.
void SetBirthFromUT(TBirthData& birth, double t);
// Geographic latitude and longitude of the birth place in decimal degrees, north and east positive.
double BirthLatitude(const TBirthData& birth);
double BirthLongitude(const TBirthData& birth);

// The dates read from a stored person's '|'-separated text: D1 is noon UT of the date written
// D.M.Y in its second word, NoValue when there is none; D2 and D3 are 0.
struct TBirthDates {
  double D1 = NoValue;
  double D2 = 0.0;
  double D3 = 0.0;
};
TBirthDates ParseBirthDateField(std::string_view text);

}  // namespace astro
