#pragma once
// Time search of chart quantities: the moment before a given moment at which a quantity (the
// Sun's or the Moon's longitude, the Sun-Moon elongation, a mundane angle ...) takes a value, and
// the return charts built on it for extended compact samples. Moments and steps in Julian
// centuries (UT), angles in degrees. The quantities are computed in the scratch chart Charts[5]
// under the calculation lock.

#include <cstdint>

#include "astro/chart_record.h"

namespace events {

// A chart quantity in degrees at moment t, observed from the latitude and longitude of place;
// NoValue when it cannot be computed.
using TValueCallback = double (*)(const astro::TBirthData& place, double t);

double SunLongitudeValue(const astro::TBirthData& place, double t);
double SunSiderealValue(const astro::TBirthData& place, double t);
double MoonLongitudeValue(const astro::TBirthData& place, double t);
// Moon less Sun, and twice and four times that, reduced to [0, 360).
double ElongationValue(const astro::TBirthData& place, double t);
double DoubleElongationValue(const astro::TBirthData& place, double t);
double QuadrupleElongationValue(const astro::TBirthData& place, double t);
// Mundane angles, [0, 360): 0 rising, 270 upper culmination.
double SunMundaneValue(const astro::TBirthData& place, double t);
double MoonMundaneValue(const astro::TBirthData& place, double t);
double MercuryLongitudeValue(const astro::TBirthData& place, double t);
double MercurySiderealValue(const astro::TBirthData& place, double t);
double VenusLongitudeValue(const astro::TBirthData& place, double t);
double VenusSiderealValue(const astro::TBirthData& place, double t);

// Brackets a search examines before it gives up.
inline constexpr int32_t TimeSearchStepLimit = 1000;

// The moment <= t at which the quantity reaches target: steps back from t by `step` until the
// target lies on the shorter arc of a bracket, then narrows the bracket by 5 around the moment
// interpolated in it until the step is below one second (two seconds when fine). NoValue when
// the quantity cannot be computed or no crossing is found within TimeSearchStepLimit brackets.
double FindTimeOfValue(TValueCallback callback, const astro::TBirthData& place, bool fine, double target, double t,
                       double step);
// The same search narrowing by 2.7, each narrower bracket ending one old step after the
// interpolated moment, until the step is below six seconds (one second when fine).
double FindTimeOfValue2(TValueCallback callback, const astro::TBirthData& place, bool fine, double target, double t,
                        double step);

// Whether any of the marks of objects 18..29, 35, 36, 38 and 39 (those that depend on the house
// cusps) is not 0.
bool HasHouseMarks(const astro::TObjectMarks& marks);

// The extended record of a compact sample: which return chart it is built on and the values
// taken from it.
struct TCompactChartExtra {
  // 0 none; 1 solar return (Sun longitude), 2 sidereal solar return, 3 lunar return, 4 return of
  // the elongation, 5 new moon, 6/7 Mercury (tropical/sidereal), 8/9 Venus, 10 double and
  // 11 quadruple elongation 0, 12/13 Sun rising/culminating, 14/15 Moon rising/culminating,
  // 16 the base moment plus whole days.
  int32_t Kind = 0;
  // 0: the return chart stands at the base chart's place; 1: at the sample's (and kinds 1 and 2
  // are searched there).
  uint8_t Mode = 0;
  // Objects the sample asks for; house-dependent ones add cusps and mundane angles.
  astro::TObjectMarks Marks{};
  astro::TChartData Chart;    // the return chart
  astro::TChartValues Values;  // the values the sample takes
};

// Computes the record's chart: the return chart of its kind last before moment (searched back
// from 30 seconds before it), a copy of baseChart at the moment found (at the sample's place in
// mode 1), recomputed. Kind 16 takes baseChart's moment plus the whole days to moment. False,
// with the chart as it was, for kind 0, a kind above 16 or when the search finds no moment.
bool FindReturnChart(TCompactChartExtra& extra, const astro::TChartData& baseChart,
                     const astro::TBirthData& samplePlace, double moment);

// Every value of the record's value block NoValue; the marks stay.
void ClearExtraValues(TCompactChartExtra& extra);

// Fills the record for one sample at moment: its values cleared, then copied from the return
// chart; when the marks ask for house-dependent objects, cusps 18..29 from the midheaven of the
// return chart's sidereal time (converted with the fixed B1950 obliquity) and the bodies'
// mundane angles are added. False, with the values cleared, when there is no return chart.
bool FillCompactChartExtra(TCompactChartExtra& extra, const astro::TChartData& baseChart,
                           const astro::TBirthData& samplePlace, double moment);

}  // namespace events
