#pragma once
// Phases of the Moon and the planets: the angle of a body's synodic cycle in degrees, [0, 360),
// and one of eight phases of 45 degrees each (1 from 0 to 45, ..., 8 from 315 to 360).

#include <cstdint>

#include "astro/chart_record.h"

namespace astro {

struct TBodyPhase {
  int32_t Number;  // 1..8, or -1 when the phase cannot be computed
  double Angle;    // degrees in [0, 360), NoValue with Number -1
};

// Phase of body 1 (the Moon: its elongation from the Sun, 0 at new moon) or 2..9 (Mercury to
// Pluto: 0 at inferior conjunction for Mercury and Venus, at opposition for the outer planets)
// from the body's geocentric longitude lon, its heliocentric longitude, latitude and distance,
// the Sun's longitude and the Earth's heliocentric longitude and distance. t is not used.
// Number -1 when a needed input is NoValue or the body is not 1..9.
TBodyPhase BodyPhase(int body, double t, double lon, double helioLon, double helioLat,
                     double helioDist, double sunLon, double earthHelioLon, double earthHelioDist);

// Fills the chart's Phase array: 0 for the Sun, the phase angle of bodies 1..9, NoValue where
// none can be computed (a planet without heliocentric longitude included).
void ChartPhases(TChartData& chart);

}  // namespace astro
