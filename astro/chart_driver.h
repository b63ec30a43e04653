#pragma once
// The chart computation: fills a chart record for its moment T and its birth data. Every chart
// of the system is computed here, under the process-wide calculation lock, which ComputeChart
// takes on entry (re-entrantly) and releases on every exit.

#include <cstdint>

#include "astro/chart_record.h"

namespace astro {

// Fills every enabled point of the chart for its T and Birth: the bodies, nodes and apogee always,
// the other objects when marked (any non-zero mark); marks of 10..14 are cleared for good, the
// other marks come back as they were. Values computed only as dependencies of a marked object
// stay in the arrays. The reserved argument has no effect.
void ComputeChart(TChartData& chart, double reserved = 0.0);

// Mode 0 sets T from the birth data, mode 1 the birth date and time from T, any other mode
// neither; then ComputeChart. Afterwards LonNext, SiderealLonNext, NodeLonNext and DeclNext[0..9]
// are NoValue; the other one-step-later values are kept. The reserved argument has no effect.
void RecalcChart(TChartData& chart, int mode, double reserved = 0.0);

// RecalcChart's work with speeds: speeds 0 computes once and sets every one-step-later array to
// NoValue; speeds 1 also computes SpeedStep later, fills Speed of the marked bodies (degrees per
// day) and the one-step-later arrays; any other value does nothing.
void CalcChart(TChartData& chart, int mode, uint8_t speeds, double reserved = 0.0);

// The ecliptic longitude in degrees, [0, 360), whose declination is decl, on the side of the
// hint (a right ascension or longitude in degrees: between 90 and 270 gives the side between 90
// and 270); declinations beyond the obliquity are reflected into it first. The hint itself when
// decl is NoValue; 0 when the arithmetic faults.
double DeclinationToLongitude(double t, double hint, double decl);

// Geocentric distance in AU of the Moon (flag != 0) or of the Sun (flag 0) at t. Computing the
// Sun rewrites LastSun: call under the calculation lock.
double SunMoonDistance(int flag, double t);

}  // namespace astro
