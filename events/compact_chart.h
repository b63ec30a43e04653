#pragma once
// A compact chart sample: the positions of the chart objects at one moment kept as Real6 values,
// with a small header. Indexes are chart-object indexes; the 10-entry arrays hold the bodies 0..9.
// A missing value is NoValue in Real6 form.

#include <array>
#include <cstdint>

#include "astro/chart_record.h"
#include "astro/real6.h"

namespace events {

struct TCompactChart {
  uint8_t Category = 0;
  uint8_t Flag1 = 0;
  uint8_t Code = 0;
  double Moment1 = 0.0;
  double Moment2 = 0.0;
  uint8_t Flag2 = 0;
  std::array<astro::Real6, 40> Lon{};
  std::array<astro::Real6, 40> HelioLon{};
  std::array<astro::Real6, 40> Decl{};
  std::array<astro::Real6, 10> Lat{};
  std::array<astro::Real6, 10> RA{};
  std::array<astro::Real6, 10> Dist{};
  std::array<astro::Real6, 10> HelioDist{};
  std::array<astro::Real6, 10> HelioLat{};
  std::array<astro::Real6, 10> Mundane{};
  std::array<double, 10> Extra{};
};

// Computes the sample at a moment (Julian centuries, UT) in the scratch chart Charts[4]: the birth
// data (its zone) and marks go into the slot, the chart is recomputed for the moment and its
// arrays are narrowed into the sample; a value beyond the Real6 range is stored as NoValue. The
// header holds Category and Code 0, both flags 0, Moment1, Moment2 and Extra NoValue. Callers
// hold the calculation lock.
void FillCompactChart(TCompactChart& sample, const astro::TBirthData& birth, const astro::TObjectMarks& marks,
                      double moment);

// Every value of the sample NoValue (all 40 entries of Lon, HelioLon and Decl, all 10 of the
// other arrays and of Extra); the header as FillCompactChart leaves it.
void ClearCompactChart(TCompactChart& sample);
// The same as ClearCompactChart.
void ClearCompactChartValues(TCompactChart& sample);

// The angle in degrees, [0, 360), at body b between the direction away from the Sun and the
// direction to body a (bodies 0..9, in either order), from the heliocentric longitude, latitude
// and distance of the sample. NoValue when a value is missing, a body index lies outside 0..9,
// or the Sun and the two bodies lie on one line (a body at the Sun or two at one place
// included).
double SpatialAngle(int a, int b, const TCompactChart& sample);

}  // namespace events
