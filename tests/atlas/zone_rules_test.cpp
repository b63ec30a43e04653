#include "atlas/zone_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "astro/no_value.h"
#include "astro/time_scales.h"
#include "atlas/towns.h"

namespace {

using atlas::T_Towns;

// Packed values are compared to 1e-9: they are sums of a few decimal fractions.
constexpr double kPacked = 1e-9;

enum class Reader { LatLon, Zone, Spec };

TEST(AtlasZoneWords, CoordinateZoneAndSpecReadersFollowTheirFormats) {
  const struct {
    Reader reader;
    const char* word;
    double longitude;  // for LM specs
    bool ok;
    double value;
    int32_t kind;
  } cases[] = {
      {Reader::LatLon, "55N45", 0, true, 55.45, 0},
      {Reader::LatLon, "55n4530", 0, true, 55.453, 0},
      {Reader::LatLon, "33S0500", 0, true, -33.05, 0},
      {Reader::LatLon, "122w2500", 0, true, -122.25, 0},
      {Reader::LatLon, "12.5", 0, true, 12.5, 0},
      {Reader::LatLon, "-3.25", 0, true, -3.25, 0},
      {Reader::LatLon, "55N453", 0, false, 0, 0},
      {Reader::LatLon, "55N", 0, false, 0, 0},
      {Reader::LatLon, "N45", 0, false, 0, 0},
      {Reader::LatLon, "5xN45", 0, false, 0, 0},
      {Reader::LatLon, "55N4a", 0, false, 0, 0},
      {Reader::LatLon, "12,5", 0, false, 0, 0},  // the point is the only separator
      {Reader::LatLon, "inf", 0, false, 0, 0},
      {Reader::LatLon, "", 0, false, 0, 0},
      {Reader::Zone, "3E00", 0, true, 3.0, 0},
      {Reader::Zone, "5W30", 0, true, -5.3, 0},
      {Reader::Zone, "5w30", 0, true, -5.3, 0},
      {Reader::Zone, "300", 0, false, 0, 0},
      {Reader::Zone, "3E", 0, false, 0, 0},
      {Reader::Zone, "Town", 0, false, 0, 0},
      {Reader::Spec, "3E00SZ", 0, true, 4.0, 1},
      {Reader::Spec, "3e00ar", 0, true, 4.0, 2},
      {Reader::Spec, "5W00ST", 0, true, -5.0, 0},
      {Reader::Spec, "5W30SZ", 0, true, -4.3, 1},
      {Reader::Spec, "2E00DZ", 0, true, 4.0, 3},
      {Reader::Spec, "0W25SZ", 0, true, 0.35, 1},   // Dublin 1916: across zero in minutes
      {Reader::Spec, "1W30DZ", 0, true, 0.3, 3},
      {Reader::Spec, "4W00XY", 0, true, -4.0, 0},   // unknown kind letters: standard time
      {Reader::Spec, "0E00LM", 37.35, true, 2.302, 4},
      {Reader::Spec, "5W00LM", -74.0023, true, -4.5602, 4},
      {Reader::Spec, "3E00", 0, false, 0, 0},        // "00" taken as the kind: no minutes left
      {Reader::Spec, "SZ", 0, false, 0, 0},
      {Reader::Spec, "0E00LM", 1e300, false, 0, 4},  // no local mean time of such a longitude
  };
  for (const auto& c : cases) {
    double value = -1.0;
    int32_t kind = 0;
    bool ok = false;
    switch (c.reader) {
      case Reader::LatLon: ok = T_Towns::ParseLatLon(c.word, value); break;
      case Reader::Zone: ok = T_Towns::ParseZone(c.word, value); break;
      case Reader::Spec: ok = atlas::ParseZoneSpec(c.word, value, kind, c.longitude); break;
    }
    EXPECT_EQ(ok, c.ok) << c.word;
    EXPECT_NEAR(value, c.value, kPacked) << c.word;
    if (c.reader == Reader::Spec) {
      EXPECT_EQ(kind, c.kind) << c.word;
    }
  }
}

double Noon(int year, int month, int day) { return astro::DateToCenturies(year, month, day, 12.0); }

TEST(AtlasZoneRules, DatedEntriesCountFromTheDayAfterTheirDate) {
  const char* rule = "2E00ST,3/27/1983 3E00SZ,9/25/1983 3E00ST";
  const struct {
    int year, month, day;
    double zone;
    int32_t kind;
  } cases[] = {
      {1983, 6, 1, 4.0, 1},   // entry 2
      {1983, 3, 27, 2.0, 0},  // the date itself still has entry 1
      {1983, 3, 28, 4.0, 1},
      {1983, 9, 25, 4.0, 1},
      {1984, 1, 1, 3.0, 0},   // entry 3
      {1900, 1, 1, 2.0, 0},
  };
  for (const auto& c : cases) {
    int32_t kind = -1;
    EXPECT_NEAR(atlas::ZoneAtMoment(rule, kind, Noon(c.year, c.month, c.day), 0.0), c.zone, kPacked)
        << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(kind, c.kind) << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(AtlasZoneRules, YearlyEntriesThrough2100AreReadWhole) {
  // Summer time every year from 1970 to 2100: a rule of thousands of characters.
  std::string rule = "2E00ST";
  for (int year = 1970; year <= 2100; ++year)
    rule += ",3/30/" + std::to_string(year) + " 2E00SZ,10/26/" + std::to_string(year) + " 2E00ST";
  ASSERT_GT(rule.size(), 4000u);
  const struct {
    int year, month, day;
    double zone;
    int32_t kind;
  } cases[] = {
      {1969, 7, 1, 2.0, 0},  {1970, 7, 1, 3.0, 1},   {2038, 7, 1, 3.0, 1},  {2038, 12, 1, 2.0, 0},
      {2100, 7, 1, 3.0, 1},  {2100, 10, 27, 2.0, 0}, {2150, 7, 1, 2.0, 0},  // the last entry stays
  };
  for (const auto& c : cases) {
    int32_t kind = -1;
    EXPECT_NEAR(atlas::ZoneAtMoment(rule, kind, Noon(c.year, c.month, c.day), 0.0), c.zone, kPacked) << c.year;
    EXPECT_EQ(kind, c.kind) << c.year << "-" << c.month;
  }
}

TEST(AtlasZoneRules, OneEntryRuleLeavesKindAsItWas) {
  int32_t kind = 0;
  EXPECT_NEAR(atlas::ZoneAtMoment("3E00SZ", kind, Noon(2000, 1, 1), 0.0), 4.0, kPacked);
  EXPECT_EQ(kind, 0);
  kind = 7;
  EXPECT_NEAR(atlas::ZoneAtMoment(" 0E00 LM ", kind, Noon(2000, 1, 1), 37.35), 2.302, kPacked);
  EXPECT_EQ(kind, 7);
}

TEST(AtlasZoneRules, RuleWithAnyBadEntryHasNoZone) {
  const char* rules[] = {
      "",
      ",",
      "3E00",                             // first entry not a spec
      "3E00ST,3/27/1983",                 // no spec
      "3E00ST,3/27/1983 3E00",            // bad spec
      "3E00ST,3/27 3E00SZ",               // no year
      "3E00ST,3/x/1983 3E00SZ",           // day not a number
      "3E00ST,3/27/1983 3E00SZ,1/1/2100",  // a bad entry after the one in force
  };
  for (const char* rule : rules) {
    int32_t kind = 5;
    EXPECT_EQ(atlas::ZoneAtMoment(rule, kind, Noon(1990, 1, 1), 0.0), astro::NoValue) << rule;
    EXPECT_EQ(kind, 5) << rule;
  }
}

TEST(AtlasZoneRules, LocalMeanTimeEntryAndBlanksInsideEntries) {
  // An LM first entry gives the local mean time of the longitude until the first change.
  const char* rule = " 0E00 LM , 1/1/1920  3E00ST ";
  int32_t kind = 0;
  EXPECT_NEAR(atlas::ZoneAtMoment(rule, kind, Noon(1900, 6, 1), 37.35), 2.302, kPacked);
  EXPECT_EQ(kind, 4);
  EXPECT_NEAR(atlas::ZoneAtMoment(rule, kind, Noon(1950, 6, 1), 37.35), 3.0, kPacked);
  EXPECT_EQ(kind, 0);
}

}  // namespace
