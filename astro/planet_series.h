#pragma once
// Heliocentric analytic series of Mercury to Pluto (MER200 ... PLU200 of Montenbruck and
// Pfleger). Each gives L in degrees [0, 360), B in degrees and R in AU, referred to the mean
// ecliptic and equinox of date, at t in Julian centuries from J2000.0, dynamical time. The
// functions keep no state.

#include "astro/sun_moon_series.h"

namespace astro {

TSeriesPosition MercurySeries(double t);
TSeriesPosition VenusSeries(double t);
TSeriesPosition MarsSeries(double t);
TSeriesPosition JupiterSeries(double t);
TSeriesPosition SaturnSeries(double t);
TSeriesPosition UranusSeries(double t);
TSeriesPosition NeptuneSeries(double t);
TSeriesPosition PlutoSeries(double t);

// Ecliptic longitude and latitude in degrees.
struct TEclipticPoint {
  double Lon;
  double Lat;
};

// A longitude and latitude referred to the ecliptic and equinox of B1950 carried to those of
// date at t: longitude in [0, 360), latitude.
TEclipticPoint PrecessB1950ToDate(double lon, double lat, double t);

}  // namespace astro
