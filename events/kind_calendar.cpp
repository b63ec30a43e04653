#include "events/kind_calendar.h"

#include <cmath>
#include <optional>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/derived_points.h"
#include "astro/no_value.h"
#include "astro/object_set.h"
#include "astro/settings.h"
#include "astro/time_scales.h"
#include "astro/weekday.h"
#include "events/data_series.h"
#include "events/dispatcher.h"
#include "events/event_object_sets.h"
#include "events/numeric_routines.h"
#include "events/orb_routines.h"

namespace events {

namespace {

namespace ck = astro::checked;
using astro::NoValue;
using astro::OneDay;

// Minute of the day 0..1439 of a decimal hour, rounded to the nearest minute (halves to even),
// 1440 read as 1439. The hour is first taken to the nearest millisecond: the calendar conversion
// of a moment leaves some 1e-5 s of rounding, which would otherwise decide a half minute.
double MinuteOfDay(double hour) {
  const double milliseconds = std::nearbyint(hour * 3600000.0);
  // Thirty seconds past 10:00 is 600.5 minutes and goes to the even 600.
  const double m = std::nearbyint(milliseconds / 60000.0);
  // 23:59:40 rounds up to 1440, which would belong to the next day while the date still names this
  // one.
  return m == 1440.0 ? 1439.0 : m;
}

// The test of the mode at a calendar date; nullopt when the date has no weekday (mode 0 on a date
// that is not a Gregorian date of the years 1..9999), which makes the event not occur.
std::optional<bool> CalendarTestHolds(const TSingleKind<14>& f, const astro::TCalendarDate& date) {
  switch (f.Mode) {
    case 0: {
      const std::optional<int> weekday = astro::IsoWeekday(date.Year, date.Month, date.Day);
      if (!weekday) return std::nullopt;
      return *weekday == f.Weekday;
    }
    case 1: return date.Day == f.MonthDay;
    case 2: return date.Month == f.Month;
    case 3: {
      const double m = MinuteOfDay(date.Hour);
      return f.DAY5 <= m && m <= f.DAY6;
    }
    default: return false;
  }
}

}  // namespace

bool EvaluateCalendar(TEvalState& state) {
  const auto& f = state.Event.As<14>();
  const double shift = state.Params.X * OneDay / 24.0;
  const double m = state.Params.D1 + shift;
  const astro::TCalendarDate date = astro::CenturiesToDate(m);
  const std::optional<bool> now = CalendarTestHolds(f, date);
  if (!now) return false;
  if (state.Event.Flag == 0) return *now;
  if (state.Event.Flag != 1 || f.Mode > 2 || !*now) return false;
  const double earlier = m - state.Params.CompactStep * OneDay;
  const std::optional<bool> before = CalendarTestHolds(f, astro::CenturiesToDate(earlier));
  if (!before || *before) return false;
  state.Out.Output.Moment = astro::DateToCenturies(date.Year, date.Month, date.Day, 0.0) - shift;
  return true;
}

bool EvaluateMomentOrder(TEvalState& state) {
  const auto& f = state.Event.As<39>();
  const double d1 = state.Params.D1;
  if (d1 == NoValue) return false;
  bool occurs = false;
  if (f.IMPORTANT_T1 == 0)
    occurs = d1 <= f.IMPORTANT_T2;
  else if (f.IMPORTANT_T1 == 1)
    occurs = d1 > f.IMPORTANT_T2;
  if (occurs) state.Out.Strength = 1.0L;
  return occurs;
}

bool EvaluateCycle(TEvalState& state) {
  const auto& f = state.Event.As<40>();
  double phase = 0.0;
  if (f.INTERACT_1 > 0.0) {
    const double t0 = astro::DateToCenturies(1900, 1, 1, 0.0);
    // With a period of 30 days, 45 elapsed days make 540 degrees, which is a phase of 180.
    phase = AngleMod(360, ck::Div((state.Params.D1 - t0) * 360.0, OneDay * f.INTERACT_1));
  } else {
    const int32_t index = DataSeriesIndex(state);
    if (index == -1) return false;
    phase = AngleMod(360, ck::Div(index * 360.0, std::fabs(f.INTERACT_1)));
  }
  const double d = astro::SignedArc(phase, f.INTERACT_2);
  // The orb limit itself still counts. A phase of 350 and a target of 10 give d = 20, not -340.
  if (std::fabs(d) > f.INTERACT_3) return false;
  state.Out.Value = d;
  if (f.INTERACT_4 == 0)
    state.Out.Strength = OrbInfluence(1, f.INTERACT_3, NoValue, 1.0, d);
  else if (f.INTERACT_4 == 1)
    state.Out.Strength = OrbInfluence(4, f.INTERACT_3, NoValue, 1.0, d);
  return true;
}

void TKind<14>::Expand(TDispatch& d, TSingleEvent& e) {
  auto& f = e.As<14>();
  switch (f.Mode) {
    case 0:
      ForMembers(d.Def().Get(kind14::DAY2), 1, 7, [&](uint8_t n) {
        f.Weekday = n;
        d.Test(e);
      });
      break;
    case 1:
      ForMembers(d.Def().Get(kind14::DAY3), 1, 31, [&](uint8_t n) {
        f.MonthDay = n;
        d.Test(e);
      });
      break;
    case 2:
      ForMembers(d.Def().Get(kind14::DAY4), 1, 12, [&](uint8_t n) {
        f.Month = n;
        d.Test(e);
      });
      break;
    case 3: d.Test(e); break;
    default: break;
  }
}

}  // namespace events
