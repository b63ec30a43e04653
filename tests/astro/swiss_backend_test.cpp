#include "astro/swiss_backend.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <array>
#include <cmath>
#include <thread>

#include "astro/coordinates.h"
#include "astro/no_value.h"
#include "astro/settings.h"
#include "astro/time_scales.h"

namespace astro {
namespace {

constexpr const char* kDataFolder = "/usr/share/libswe/ephe/";

bool AllNoValue(const TSwissPosition& p) {
  for (double v : {p.Lon, p.Lat, p.HelioLon, p.HelioLat, p.RA, p.Decl, p.HelioDist, p.Dist})
    if (v != NoValue) return false;
  return true;
}

double JulianDay(double t) { return 2415020.0 + 36525.0 * t; }

// The library direct, at the dynamical time SwissCalcBody uses; the data files asked for
// explicitly, so that the returned flag tells whether they were found.
std::array<double, 6> Direct(int body, double t, int32_t flags) {
  std::array<double, 6> xx{};
  char message[AS_MAXCH] = {};
  const double jd = JulianDay(t);
  const int32_t r = swe_calc(jd + swe_deltat(jd), body, flags | SEFLG_SWIEPH, xx.data(), message);
  EXPECT_GE(r, 0) << message;
  EXPECT_TRUE(r & SEFLG_SWIEPH) << "data files missing: the library fell back to its analytic mode";
  return xx;
}

TEST(SwissBackendOff, AnswersFalseWithEveryOutputNoValue) {
  ASSERT_EQ(SwissLoaded, 0);
  TSwissPosition p{};
  for (int body : {0, 1, 9, 10, 12, 10001}) {
    EXPECT_FALSE(SwissCalcBody(body, 1.0, p));
    EXPECT_TRUE(AllNoValue(p));
  }
  // Entry points without SwissLoaded still answer false.
  LoadSwissEntryPoints();
  EXPECT_FALSE(SwissCalcBody(0, 1.0, p));
  EXPECT_TRUE(AllNoValue(p));
  UnloadSwissLibrary();
  EXPECT_EQ(SwissEntryPoints.swe_calc, nullptr);
}

class SwissBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadSwissEntryPoints();
    swe_set_ephe_path(kDataFolder);
  }
  void TearDown() override { UnloadSwissLibrary(); }

  SettingGuard<uint8_t> loaded_{SwissLoaded, 1};
  SettingGuard<TShortString<83>> path_{EphePath, TShortString<83>(kDataFolder)};
  SettingGuard<TShortString<83>> alt_{EphePathAlt, TShortString<83>()};
};

TEST_F(SwissBackend, GivesTheApparentSunOfDateAtJ2000) {
  TSwissPosition p{};
  ASSERT_TRUE(SwissCalcBody(0, 1.0, p));  // JD 2451545.0 UT
  EXPECT_NEAR(p.Lon, 280.36892, 5e-6);  // the reference value, printed to 5 decimals
  const std::array<double, 6> xx = Direct(SE_SUN, 1.0, 0);
  EXPECT_NEAR(p.Lon, xx[0], 1e-12);
  EXPECT_NEAR(p.Lat, xx[1], 1e-12);
  EXPECT_NEAR(p.Dist, xx[2], 1e-12);
  const TEquatorial eq = EclipticToEquatorial(p.Lon, p.Lat, 1.0);
  EXPECT_EQ(p.RA, eq.RA);
  EXPECT_EQ(p.Decl, eq.Decl);
}

TEST_F(SwissBackend, FillsGeocentricAndHeliocentricPositionsWithTheSelectedFlags) {
  struct Case {
    int body;
    double t;
    uint8_t apparent;
  };
  const Case cases[] = {
      {SE_MARS, 0.6136, 1}, {SE_MARS, 0.6136, 0}, {SE_MOON, -2.3, 1}, {SE_PLUTO, 1.25, 0}, {SE_SATURN, -4.0, 1},
  };
  for (const Case& c : cases) {
    SettingGuard apparent(ApparentPositions, c.apparent);
    TSwissPosition p{};
    ASSERT_TRUE(SwissCalcBody(c.body, c.t, p)) << c.body;
    const int32_t trueFlag = c.apparent ? 0 : SEFLG_TRUEPOS;
    const std::array<double, 6> geo = Direct(c.body, c.t, trueFlag);
    const std::array<double, 6> helio = Direct(c.body, c.t, SEFLG_HELCTR | trueFlag);
    EXPECT_NEAR(p.Lon, geo[0], 1e-12) << c.body;
    EXPECT_NEAR(p.Lat, geo[1], 1e-12) << c.body;
    EXPECT_NEAR(p.Dist, geo[2], 1e-12) << c.body;
    EXPECT_NEAR(p.HelioLon, helio[0], 1e-12) << c.body;
    EXPECT_NEAR(p.HelioLat, helio[1], 1e-12) << c.body;
    EXPECT_NEAR(p.HelioDist, helio[2], 1e-12) << c.body;
    EXPECT_NE(p.RA, NoValue);
  }
  // Apparent and true positions differ by the aberration, about 20 arcseconds for the Sun.
  TSwissPosition apparentSun{}, trueSun{};
  ASSERT_TRUE(SwissCalcBody(SE_SUN, 1.0, apparentSun));
  {
    SettingGuard apparent(ApparentPositions, uint8_t{0});
    ASSERT_TRUE(SwissCalcBody(SE_SUN, 1.0, trueSun));
  }
  EXPECT_NEAR((trueSun.Lon - apparentSun.Lon) * 3600.0, 20.5, 2.0);
}

TEST_F(SwissBackend, NodesApogeeAndAsteroids) {
  TSwissPosition p{};
  for (int body : {SwissMeanNode, SwissTrueNode, SwissMeanApogee}) {
    ASSERT_TRUE(SwissCalcBody(body, 0.9, p)) << body;
    EXPECT_NEAR(p.Lon, Direct(body, 0.9, 0)[0], 1e-12) << body;
  }
  ASSERT_TRUE(SwissCalcBody(AsteroidOffset + 1, 1.1, p));  // Ceres, in the main asteroid file
  EXPECT_NEAR(p.Lon, Direct(SE_AST_OFFSET + 1, 1.1, 0)[0], 1e-12);
}

TEST_F(SwissBackend, AnErrorTriesTheAlternativeFolderOnce) {
  TSwissPosition p{};
  // No file for asteroid 433 in the data folder: the error stands after the one retry.
  {
    SettingGuard alt(EphePathAlt, TShortString<83>(kDataFolder));
    EXPECT_FALSE(SwissCalcBody(AsteroidOffset + 433, 1.0, p));
  }
  // A wrong folder fails for an asteroid; the alternative folder then serves.
  SettingGuard path(EphePath, TShortString<83>("/nonexistent/"));
  EXPECT_FALSE(SwissCalcBody(AsteroidOffset + 1, 1.0, p));
  EXPECT_TRUE(AllNoValue(p));
  SettingGuard alt(EphePathAlt, TShortString<83>(kDataFolder));
  EXPECT_TRUE(SwissCalcBody(AsteroidOffset + 1, 1.0, p));
  EXPECT_NE(p.Lon, NoValue);
  EXPECT_NE(p.HelioLon, NoValue);
}

TEST_F(SwissBackend, SetsTheDataFolderInTheCallingThread) {
  TSwissPosition here{}, there{};
  ASSERT_TRUE(SwissCalcBody(AsteroidOffset + 1, 1.0, here));
  bool ok = false;
  std::thread worker([&] {
    ok = SwissCalcBody(AsteroidOffset + 1, 1.0, there);
    SwissEntryPoints.swe_close();  // the library's state of this thread
  });
  worker.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(here.Lon, there.Lon);
}

TEST(CenturiesToCalendar, IsTheProlepticGregorianDate) {
  const double hours[] = {0.5, 12.0, 18.25};
  for (int year = -1201; year <= 2600; year += 13) {
    for (int month = 1; month <= 12; month += 4) {
      for (double hour : hours) {
        // The library numbers years astronomically: year -1 (1 BC) is its year 0.
        const double jd = swe_julday(year < 0 ? year + 1 : year, month, 9, hour, SE_GREG_CAL);
        const TCalendarDate date = CenturiesToCalendar((jd - 2415020.0) / 36525.0);
        EXPECT_EQ(date.Year, year);
        EXPECT_EQ(date.Month, month);
        EXPECT_EQ(date.Day, 9);
        EXPECT_NEAR(date.Hour, hour, 1e-6);  // hours: rounding of T
      }
    }
  }
  // The Julian 1582 October 4 is the Gregorian October 14.
  const TCalendarDate reform = CenturiesToCalendar(DateToCenturies(1582, 10, 4, 12.0));
  EXPECT_EQ(reform.Month, 10);
  EXPECT_EQ(reform.Day, 14);
  EXPECT_EQ(CenturiesToCalendar(NoValue).Year, 1);
}

}  // namespace
}  // namespace astro
