#pragma once
// Positions from the Swiss Ephemeris library, reached through five entry points. The library's
// state is per thread: SwissCalcBody sets the data folder in the calling thread on every call,
// and a thread that has called it frees that state with swe_close before it ends.
// Nothing here sets SwissLoaded; while it is off every call answers false.

#include <cstdint>

#include "astro/short_string.h"

namespace astro {

// Entry points of the library; empty when it is not loaded.
struct TSwissEntryPoints {
  double (*swe_julday)(int year, int month, int day, double hour, int gregflag) = nullptr;
  double (*swe_deltat)(double tjd) = nullptr;
  int32_t (*swe_calc)(double tjd, int ipl, int32_t iflag, double* xx, char* serr) = nullptr;
  void (*swe_set_ephe_path)(const char* path) = nullptr;
  void (*swe_close)() = nullptr;
};
// The process-wide entry points.
extern TSwissEntryPoints SwissEntryPoints;

// The library's data folder and an alternative folder tried once after an error (empty: none).
extern TShortString<83> EphePath;
extern TShortString<83> EphePathAlt;

// Flags and body numbers passed to swe_calc.
inline constexpr int32_t SwissHeliocentric = 8;
inline constexpr int32_t SwissTruePositions = 16;
inline constexpr int SwissMeanNode = 10;
inline constexpr int SwissTrueNode = 11;
inline constexpr int SwissMeanApogee = 12;

// Fills the entry points from the linked library (SwissLoaded is left as it is).
void LoadSwissEntryPoints();
// At unload: calls swe_close when present and empties the entry points.
void UnloadSwissLibrary();

// Positions of one body at T (Julian centuries from 1900 January 0.5, UT). Degrees and AU;
// outputs not filled are NoValue.
struct TSwissPosition {
  double Lon;
  double Lat;
  double HelioLon;
  double HelioLat;
  double RA;
  double Decl;
  double HelioDist;
  double Dist;
};
// Body numbers: 0..9 Sun..Pluto, 10 mean node, 11 true node, 12 mean apogee, AsteroidOffset + n
// asteroid n. False when the library is not loaded or reports an error.
bool SwissCalcBody(int body, double t, TSwissPosition& out);

}  // namespace astro
