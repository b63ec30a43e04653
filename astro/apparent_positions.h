#pragma once
// Geocentric positions of date of the Sun, the Moon and the planets Mercury to Pluto at a moment
// T (Julian centuries from 1900 January 0.5, UT). Every entry routine first adds Delta-T
// (ApplyDeltaT) to get the dynamical time Td; the series run at Td - 1. Lon and Lat are referred
// to the true ecliptic and equinox of date, RA and Decl to the true equator and equinox of date;
// angles in degrees, longitudes and right ascensions in [0, 360); distances in AU.
//
// Order of calls: the planets take the Sun from LastSun, which only SunPosition writes. For one
// moment call SunPosition first, then PlanetPosition (and OuterPlanetFromElements); a
// SunPosition for another moment in between moves the planets. The overloads that take the Sun
// explicitly make the dependency visible at the call.

#include <array>
#include <cstdint>

#include "astro/coordinates.h"
#include "astro/last_sun.h"
#include "astro/sun_moon_series.h"

namespace astro {

struct TSunPosition {
  double SeriesLon;  // geometric series longitude L
  double HelioLat;   // the Earth's heliocentric latitude, -B of the series
  double Lon;
  double Lat;
  double Dist;       // the series distance R (no light-time correction)
  double RA;
  double Decl;
};
// The Sun at T; also rewrites LastSun.
TSunPosition SunPosition(double t);

struct TMoonPosition {
  double Lon;
  double Lat;
  double Dist;
  double Apogee;  // longitude of the mean apogee
  double Node;    // longitude of the ascending node, true or mean by MeanNode
  double RA;
  double Decl;
};
// The Moon at T: nutation applied, no light time or aberration whatever ApparentPositions holds.
TMoonPosition MoonPosition(double t);

struct TPlanetPosition {
  double HelioLon;
  double HelioLat;
  double HelioDist;
  double Lon;
  double Lat;
  double Dist;  // length of the corrected geocentric vector
  double RA;
  double Decl;
};
// Body 2 (Mercury) .. 9 (Pluto) at T with the Sun of LastSun. Before the year 1600 (Td < -3)
// Lon of Uranus and Neptune comes from their mean elements; every other output from the series.
// Another body number gives NoValue everywhere.
TPlanetPosition PlanetPosition(int body, double t);
// The same with the Sun of a given SunPosition call.
TPlanetPosition PlanetPosition(int body, double t, const TLastSun& sun);

// What every position of one moment T shares: Td, the rotations of the series vectors to the
// true equator (at Td - 1) and the sine and cosine of the true obliquity at Td. The overloads
// below that take it give the same values as those that take T.
struct TMomentFrame {
  double T;
  double Td;
  TEquatorRotation Equator;
  double SinObliquity;
  double CosObliquity;
};
TMomentFrame MomentFrame(double t);

// SunPosition and MoonPosition at the frame's moment; SunPosition also rewrites LastSun.
TSunPosition SunPosition(const TMomentFrame& frame);
TMoonPosition MoonPosition(const TMomentFrame& frame);

// Only the longitudes of SunPosition and MoonPosition at the frame's moment, without the other
// coordinates; SunLongitude rewrites LastSun as SunPosition does.
double SunLongitude(const TMomentFrame& frame);
double MoonLongitude(const TMomentFrame& frame);

// The Sun of a SunPosition call as every planet of its moment takes it: the call's TLastSun and
// the Sun's geocentric position and velocity of GeocentricCoordinates.
struct TSunVectors {
  TLastSun Sun;
  TCartesian Position;  // AU
  TCartesian Velocity;  // 1e-4 AU per day
};
TSunVectors SunVectors(const TMomentFrame& frame, const TLastSun& sun);

// PlanetPosition(body, frame.T, vectors.Sun).
TPlanetPosition PlanetPosition(int body, const TMomentFrame& frame, const TSunVectors& vectors);

// Numbers of GeocentricCoordinates (0 Sun, 1 Mercury, 2 Venus, 3 Earth, 4 Mars .. 9 Pluto) of
// the bodies 2..9; entries 0 and 1 are unused.
extern const std::array<uint8_t, 10> GeocentricPlanetNumber;

// Vectors of GeocentricCoordinates, ecliptic of date, AU.
struct TGeocentricVectors {
  TCartesian Planet;      // XP, YP, ZP: the planet, heliocentric
  TCartesian Sun;         // XS, YS, ZS: the Sun, geocentric
  TCartesian Geocentric;  // X, Y, Z: the planet, geocentric, corrected by the mode
  double Delta0;          // geometric geocentric distance
};
// Geocentric vector of a planet (numbers as GeocentricPlanetNumber; 0 the Sun, with LP, BP, RP
// ignored) from its heliocentric LP, BP, RP and the Sun's geocentric LS, BS, RS (degrees, AU),
// at t in centuries from J2000. Mode 0 geometric, 1 light time, 2 light time and aberration.
TGeocentricVectors GeocentricCoordinates(int planet, int mode, double t, double lp, double bp, double rp, double ls,
                                         double bs, double rs);

// Ecliptic longitude [0, 360) and latitude of date of a position on the true equator of date, by
// the true obliquity at Td.
TEcliptic EquatorialToEclipticOfDate(double td, double ra, double decl);

// Longitude of the Moon's ascending node at Td, [0, 360): the mean node, less 1.6 sin(2D - 2F)
// when MeanNode is 0.
double LunarNode(double td);
// The node from the mean node omega and the Moon's mean elongation d and argument of latitude f
// (degrees): omega - 1.6 sin(2d - 2f) when MeanNode is 0, omega itself otherwise; reduced to
// [0, 360) after the correction.
double NodeFromMeanNode(double omega, double d, double f);
// Longitude of the mean lunar apogee at Td, [0, 360).
double MeanLunarApogee(double td);

}  // namespace astro
