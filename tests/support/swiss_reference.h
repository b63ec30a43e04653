#pragma once
// Positions from the Swiss Ephemeris with its data files, the reference of the accuracy tests,
// and the moments those tests sample.

#include <swephexp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace testkit {

// The library's state is per thread: every test sets the data folder in its own thread.
inline void UseSwissDataFiles() { swe_set_ephe_path(const_cast<char*>("/usr/share/libswe/ephe")); }

struct TReference {
  double Lon;
  double Lat;
  double Dist;
};

// Library position of a body (a library body number) at Julian day jd, dynamical time, with the
// library's flags; fails the test unless the data files served.
inline TReference SwissPosition(int body, int32_t flags, double jd) {
  double xx[6] = {};
  char serr[AS_MAXCH] = {};
  const int32_t ret = swe_calc(jd, body, flags | SEFLG_SWIEPH, xx, serr);
  EXPECT_GE(ret, 0) << serr;
  EXPECT_TRUE(ret & SEFLG_SWIEPH) << "library fell back from its data files: " << serr;
  return {xx[0], xx[1], xx[2]};
}

// Distance of two angles in degrees, in arcseconds (0..648000).
inline double ArcsecondsBetween(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)) * 3600.0; }

// count moments spread evenly but irregularly over [from, to].
inline std::vector<double> Moments(double from, double to, int count) {
  std::vector<double> t;
  for (int i = 0; i < count; ++i) t.push_back(from + (to - from) * std::fmod(0.5 + i * 0.6180339887498949, 1.0));
  return t;
}

}  // namespace testkit
