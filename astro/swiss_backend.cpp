/*
 * Computes the geocentric, equatorial and heliocentric position of one body through a set of
 * function pointers into the Swiss Ephemeris. The pointers have to be filled before a calculation
 * can succeed; once they are emptied at unload, SwissCalcBody returns false at its first check.
 * The two folder settings steer the calculation: it starts with the main one and falls back to the
 * alternative when a library call fails.
 */
#include "astro/swiss_backend.h"

#include <swephexp.h>

#include <array>
#include <string>

#include "astro/coordinates.h"
#include "astro/no_value.h"
#include "astro/settings.h"

namespace astro {

TSwissEntryPoints SwissEntryPoints;
TShortString<83> EphePath = "/usr/share/libswe/ephe/";
TShortString<83> EphePathAlt;

void LoadSwissEntryPoints() {
  // Lambdas without captures convert to plain function pointers, so the table keeps its own fixed
  // signatures whatever integer types the library declares.
  SwissEntryPoints.swe_julday = [](int year, int month, int day, double hour, int gregflag) {
    return ::swe_julday(year, month, day, hour, gregflag);
  };
  SwissEntryPoints.swe_deltat = [](double tjd) { return ::swe_deltat(tjd); };
  SwissEntryPoints.swe_calc = [](double tjd, int ipl, int32_t iflag, double* xx, char* serr) {
    return static_cast<int32_t>(::swe_calc(tjd, ipl, iflag, xx, serr));
  };
  SwissEntryPoints.swe_set_ephe_path = [](const char* path) { ::swe_set_ephe_path(path); };
  SwissEntryPoints.swe_close = [] { ::swe_close(); };
}

void UnloadSwissLibrary() {
  if (SwissEntryPoints.swe_close != nullptr) SwissEntryPoints.swe_close();
  SwissEntryPoints = {};
}

namespace {

constexpr TSwissPosition kNoPosition = {NoValue, NoValue, NoValue, NoValue, NoValue, NoValue, NoValue, NoValue};

void SetPath(const TShortString<83>& path) {
  if (SwissEntryPoints.swe_set_ephe_path != nullptr) SwissEntryPoints.swe_set_ephe_path(path.str().c_str());
}

}  // namespace

bool SwissCalcBody(int body, double t, TSwissPosition& out) {
  out = kNoPosition;
  const TSwissEntryPoints& swe = SwissEntryPoints;
  if (SwissLoaded == 0 || swe.swe_deltat == nullptr || swe.swe_calc == nullptr) return false;
  // An earlier call may have ended on the alternative folder, so the search starts again from the
  // main one.
  SetPath(EphePath);
  bool retried = false;
  // One retry with the alternative folder after the first error of either call.
  auto retry = [&] {
    if (retried || EphePathAlt.empty() || swe.swe_set_ephe_path == nullptr) return false;
    retried = true;
    SetPath(EphePathAlt);
    return true;
  };
  for (;;) {
    // A retry repeats both calculations, so values from the failed pass are not mixed with the new
    // ones.
    out = kNoPosition;
    // 2415020.0 is the Julian day of 1900 January 0.5; t = 1 gives 2451545.0. The library's delta
    // T then turns UT into ephemeris time.
    const double jd = 2415020.0 + 36525.0 * t;
    const double jdEphemeris = jd + swe.swe_deltat(jd);
    std::array<double, 6> xx{};
    std::array<char, AS_MAXCH> message{};

    const int32_t geoFlags = ApparentPositions != 0 ? 0 : SwissTruePositions;
    // A negative result means an error; other values are the flags actually used.
    if (swe.swe_calc(jdEphemeris, body, geoFlags, xx.data(), message.data()) < 0) {
      if (retry()) continue;
      return false;
    }
    if (xx[0] != NoValue) out.Lon = xx[0];
    out.Lat = xx[1];
    if (xx[2] != NoValue) out.Dist = xx[2];
    if (out.Lon != NoValue) {
      const TEquatorial eq = EclipticToEquatorial(out.Lon, out.Lat, t);
      out.RA = eq.RA;
      out.Decl = eq.Decl;
    }

    const int32_t helioFlags = SwissHeliocentric | (ApparentPositions != 0 ? 0 : SwissTruePositions);
    xx = {};
    if (swe.swe_calc(jdEphemeris, body, helioFlags, xx.data(), message.data()) < 0) {
      if (retry()) continue;
      return false;
    }
    if (xx[0] != NoValue) out.HelioLon = xx[0];
    out.HelioLat = xx[1];
    if (xx[2] != NoValue) out.HelioDist = xx[2];
    return true;
  }
}

}  // namespace astro
