/*
 * Steps back through time to the moment at which an angle takes a target value, then builds a
 * recomputed chart at that moment for a compact sample to take values from. FillCompactChartExtra
 * clears the values and calls FindReturnChart, which gets the moment from ReturnMoment; that picks
 * a row of kReturnKinds and runs SearchBack through one of the two FindTimeOfValue functions. The
 * small value functions are the callbacks SearchBack evaluates at both ends of a bracket. NoValue
 * passes up these levels as the failure mark and ends as false.
 */
#include "events/time_search.h"

#include <array>
#include <cstddef>

#include "astro/angles.h"
#include "astro/b1950.h"
#include "astro/body_values.h"
#include "astro/calculation_lock.h"
#include "astro/chart_driver.h"
#include "astro/checked_math.h"
#include "astro/houses.h"
#include "astro/mundane.h"
#include "astro/no_value.h"
#include "astro/settings.h"
#include "astro/sidereal_time.h"
#include "astro/tables.h"
#include "astro/time_scales.h"

namespace events {

namespace {

using astro::NoValue;
using astro::OneDay;

constexpr int kLongitude = 0;  // value kinds of GetChartValue
constexpr int kMundane = 7;

double Value(int object, int kind, const astro::TBirthData& place, double t) {
  return astro::BodyValueAt(object, kind, t, astro::BirthLongitude(place), astro::BirthLatitude(place));
}

double Sidereal(int object, const astro::TBirthData& place, double t) {
  return astro::BodySiderealAt(object, t, astro::BirthLongitude(place), astro::BirthLatitude(place));
}

// n (Moon - Sun) reduced to [0, 360).
double Elongation(int n, const astro::TBirthData& place, double t) {
  const double moon = Value(1, kLongitude, place, t);
  const double sun = Value(0, kLongitude, place, t);
  if (moon == NoValue || sun == NoValue) return NoValue;
  // Moon 100 and Sun 10 with n = 4 give 400 - 40 = 360, reduced to 0. So n = 2 gives 0 at new and
  // full moon, and n = 4 at the quarters as well.
  return astro::NormalizeAngle(360, n * moon - n * sun);
}

double ReducedValue(double x) { return x == NoValue ? NoValue : astro::NormalizeAngle(360, x); }

// The shared loop of both searches; `narrow` divides the step after an interpolation, and
// `endFirst` places the next bracket before testing the step (the second search) rather than
// after.
double SearchBack(TValueCallback callback, const astro::TBirthData& place, double target, double t, double step,
                  double minStep, double narrow, bool endFirst) {
  if (t == NoValue || target == NoValue) return NoValue;
  // Plain steps back and narrowings count alike towards the limit, so a half-hour step reaches
  // back about 1000 / 48 = 20.8 days at most.
  for (int32_t n = 0; n < TimeSearchStepLimit; ++n) {
    const double y1 = callback(place, t);
    const double y0 = callback(place, t - step);
    if (y1 == NoValue || y0 == NoValue) return NoValue;
    // Only the two end values are seen, and the arc between them is taken the shorter way round.
    // The step must therefore be short enough for the quantity to move less than 180 degrees in
    // it, or the wrong arc is tested.
    if (!astro::IsInShorterArc(y0, target, y1)) {
      t -= step;
      continue;
    }
    const auto found = static_cast<double>(astro::InterpolateByArc(t - step, t, y0, y1, target));
    // With old step s and narrow 2.7 the next bracket ends at found + s and is s / 2.7 long, so
    // found lies in the third bracket examined from there. A crossing somewhat later than the
    // interpolated moment is still met.
    if (endFirst) t = found + step;
    if (step < minStep) return found;
    step /= narrow;
    // Uses the step already divided: the next bracket runs from found to found + step, and a
    // crossing just before found is met by the following step back.
    if (!endFirst) t = found + step;
  }
  return NoValue;
}

// One row per return kind, with kind k in row k - 1, so the order of the rows must not change.
struct TReturnKind {
  TValueCallback Callback;
  // Length of the first bracket, kept well under half a circle of movement: half an hour is on
  // average 360 / 48 = 7.5 degrees of mundane angle, a day about 49 degrees of quadruple
  // elongation.
  double Step;  // centuries
  bool Fine;
  bool Second;           // FindTimeOfValue2
  double FixedTarget;    // NoValue: the quantity at the base moment
};

constexpr double kHalfHour = OneDay / 48.0;

// Return kinds 1..15.
const std::array<TReturnKind, 15> kReturnKinds = {{
    {SunLongitudeValue, 30 * OneDay, false, false, NoValue},           // 1 (target: base Lon[0])
    {SunSiderealValue, 30 * OneDay, false, false, NoValue},            // 2
    {MoonLongitudeValue, 2 * OneDay, false, true, NoValue},            // 3
    {ElongationValue, 2 * OneDay, false, true, NoValue},               // 4
    {ElongationValue, 2 * OneDay, false, true, 0.0},                   // 5
    {MercuryLongitudeValue, 2 * OneDay, false, true, NoValue},         // 6
    {MercurySiderealValue, 2 * OneDay, false, true, NoValue},          // 7
    {VenusLongitudeValue, 2 * OneDay, false, true, NoValue},           // 8
    {VenusSiderealValue, 2 * OneDay, false, true, NoValue},            // 9
    {DoubleElongationValue, OneDay, false, true, 0.0},                 // 10
    {QuadrupleElongationValue, OneDay, false, true, 0.0},              // 11
    {SunMundaneValue, kHalfHour, true, true, 0.0},                     // 12
    {SunMundaneValue, kHalfHour, true, true, 270.0},                   // 13
    {MoonMundaneValue, kHalfHour, true, true, 0.0},                    // 14
    {MoonMundaneValue, kHalfHour, true, true, 270.0},                  // 15
}};

// The moment of the return chart of a kind 1..15; NoValue when none is found.
double ReturnMoment(const TCompactChartExtra& extra, const astro::TChartData& baseChart,
                    const astro::TBirthData& samplePlace, double moment) {
  // The index is not checked here: FindReturnChart has already refused kinds outside 1..16 and
  // handles 16 itself.
  const TReturnKind& kind = kReturnKinds[static_cast<std::size_t>(extra.Kind - 1)];
  // For kinds above 2, mode 1 moves only the finished chart; the moment is still searched from the
  // base chart's place.
  const astro::TBirthData& place = (extra.Kind <= 2 && extra.Mode == 1) ? samplePlace : baseChart.Birth;
  double target = kind.FixedTarget;
  // Kind 1 takes the longitude stored in the base chart. The others without a fixed target
  // evaluate their callback at the base chart's own place and moment, even when the search runs at
  // samplePlace.
  if (extra.Kind == 1)
    target = baseChart.Lon[0];
  else if (target == NoValue)
    target = kind.Callback(baseChart.Birth, baseChart.T);
  const double start = moment - OneDay / 2880.0;
  return kind.Second ? FindTimeOfValue2(kind.Callback, place, kind.Fine, target, start, kind.Step)
                     : FindTimeOfValue(kind.Callback, place, kind.Fine, target, start, kind.Step);
}

}  // namespace

double SunLongitudeValue(const astro::TBirthData& place, double t) { return Value(0, kLongitude, place, t); }
double SunSiderealValue(const astro::TBirthData& place, double t) { return Sidereal(0, place, t); }
double MoonLongitudeValue(const astro::TBirthData& place, double t) { return Value(1, kLongitude, place, t); }
double ElongationValue(const astro::TBirthData& place, double t) { return Elongation(1, place, t); }
double DoubleElongationValue(const astro::TBirthData& place, double t) { return Elongation(2, place, t); }
double QuadrupleElongationValue(const astro::TBirthData& place, double t) { return Elongation(4, place, t); }
double SunMundaneValue(const astro::TBirthData& place, double t) { return ReducedValue(Value(0, kMundane, place, t)); }
double MoonMundaneValue(const astro::TBirthData& place, double t) { return ReducedValue(Value(1, kMundane, place, t)); }
double MercuryLongitudeValue(const astro::TBirthData& place, double t) { return Value(2, kLongitude, place, t); }
double MercurySiderealValue(const astro::TBirthData& place, double t) { return Sidereal(2, place, t); }
double VenusLongitudeValue(const astro::TBirthData& place, double t) { return Value(3, kLongitude, place, t); }
double VenusSiderealValue(const astro::TBirthData& place, double t) { return Sidereal(3, place, t); }

double FindTimeOfValue(TValueCallback callback, const astro::TBirthData& place, bool fine, double target, double t,
                       double step) {
  // A 30-day step is 2592000 seconds and needs ten divisions by 5 to fall below one second, to
  // about 0.27.
  const double minStep = fine ? OneDay / 43200.0 : OneDay / 86400.0;
  return SearchBack(callback, place, target, t, step, minStep, 5.0, false);
}

double FindTimeOfValue2(TValueCallback callback, const astro::TBirthData& place, bool fine, double target, double t,
                        double step) {
  // A 2-day step passes below six seconds after eleven divisions by 2.7 (about 3.1), and a fine
  // half-hour step below one second after eight (about 0.64).
  const double minStep = fine ? OneDay / 86400.0 : OneDay / 14400.0;
  return SearchBack(callback, place, target, t, step, minStep, 2.7, true);
}

bool HasHouseMarks(const astro::TObjectMarks& marks) {
  for (int i = astro::ObjCusp1; i <= astro::ObjCusp12; ++i)
    if (marks[static_cast<std::size_t>(i)] != 0) return true;
  for (int i : {astro::ObjFortune, astro::ObjSecondPart, astro::ObjEastPoint, astro::ObjVertex})
    if (marks[static_cast<std::size_t>(i)] != 0) return true;
  return false;
}

bool FindReturnChart(TCompactChartExtra& extra, const astro::TChartData& baseChart,
                     const astro::TBirthData& samplePlace, double moment) {
  if (extra.Kind <= 0 || extra.Kind > 16 || moment == NoValue) return false;
  // Held across the search and the recalculation because the callbacks share a scratch chart.
  // FillCompactChartExtra already holds it when it calls here, so the lock has to allow nested use
  // by one thread.
  const astro::CalculationLock lock;
  double found = NoValue;
  if (extra.Kind == 16) {
    // A moment 10.7 days after the base chart gives 10 whole days, so the chart keeps the base
    // chart's time of day.
    found = baseChart.T + OneDay * astro::checked::Trunc((moment - baseChart.T) / OneDay);
  } else {
    found = ReturnMoment(extra, baseChart, samplePlace, moment);
    if (found == NoValue) return false;
  }
  // Copied only once a moment is known, so a failed search leaves the previous chart. Place and T
  // must be set before RecalcChart, which works from them.
  extra.Chart = baseChart;
  if (extra.Mode == 1) {
    extra.Chart.Birth.Latitude = samplePlace.Latitude;
    extra.Chart.Birth.Longitude = samplePlace.Longitude;
  }
  extra.Chart.T = found;
  astro::RecalcChart(extra.Chart, 1);
  return true;
}

void ClearExtraValues(TCompactChartExtra& extra) { astro::ClearChartValues(extra.Values); }

bool FillCompactChartExtra(TCompactChartExtra& extra, const astro::TChartData& baseChart,
                           const astro::TBirthData& samplePlace, double moment) {
  // Cleared before anything can fail, so that a false return never leaves the values of an earlier
  // sample.
  ClearExtraValues(extra);
  const astro::CalculationLock lock;
  if (!FindReturnChart(extra, baseChart, samplePlace, moment)) return false;
  astro::TChartValues& values = extra.Values;
  // Must come before the house block, which reads RA and Decl from this copy and overwrites its
  // cusps and mundane angles.
  astro::CopyChartValues(values, extra.Chart);
  if (HasHouseMarks(extra.Marks)) {
    const astro::TChartData& chart = extra.Chart;
    const double longitude = astro::BirthLongitude(chart.Birth);
    const double latitude = astro::BirthLatitude(chart.Birth);
    // Sidereal hours to degrees: 6 hours give 90.
    const double ramc = 15.0 * astro::LocalSiderealTime(chart.T, longitude);
    const double mc = astro::EquatorialToEclipticB1950(ramc);
    const astro::THouseCusps cusps = astro::HouseCuspsFromMC(mc, chart.Lon[0], chart.T, longitude, latitude);
    for (int k = 1; k <= 12; ++k)
      values.Lon[astro::HouseCuspIndex[k]] = cusps[static_cast<std::size_t>(k - 1)];
    values.Mundane = astro::MundaneAngles(chart.Birth, values.RA, values.Decl);
  }
  return true;
}

}  // namespace events
