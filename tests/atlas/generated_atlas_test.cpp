// The bundled atlas (data/atlas, made by tools/make_atlas.py) against the installed time-zone
// database, read independently through the C library's localtime. Skipped when the installed
// tzdata is not the version the atlas was made from.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "astro/text_utils.h"
#include "astro/time_scales.h"
#include "atlas/towns.h"

namespace {

const std::string kAtlas = NATAL_SOURCE_DIR "/data/atlas";
const std::string kZoneInfo = "/usr/share/zoneinfo";

// The atlas holds whole minutes and local mean time to the second: a zone is right when it is
// within half a minute of the database's offset (rounding of offsets with seconds).
constexpr double kHalfMinute = 30.0 + 1e-6;
// Packed values are compared to 1e-9: they are sums of a few decimal fractions.
constexpr double kPacked = 1e-9;

// Returns the rest of the first line that starts with prefix. A file that cannot be opened gives
// an empty string, just like a file without such a line.
std::string FirstMatch(const std::string& file, const std::string& prefix) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(prefix)) return line.substr(prefix.size());
  return {};
}

// Sets TZ for its lifetime and restores it afterwards.
class ZoneEnvironment {
 public:
  ZoneEnvironment() {
    // An unset TZ leaves old_ empty, which keeps it apart from a TZ set to an empty string; the
    // destructor needs the difference to choose between setenv and unsetenv.
    if (const char* old = std::getenv("TZ")) old_ = old;
  }
  ~ZoneEnvironment() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  // The leading colon makes the C library take the name as a zone file. TZ belongs to the whole
  // process, and localtime_r need not look at it again by itself, so tzset must follow each
  // change.
  void Use(const std::string& zone) {
    ::setenv("TZ", (":" + zone).c_str(), 1);
    ::tzset();
  }
  // UTC offset in seconds at the moment t.
  static long OffsetAt(std::time_t t) {
    std::tm tm{};
    ::localtime_r(&t, &tm);
    // tm_gmtoff is counted in seconds east of Greenwich and includes summer time.
    return tm.tm_gmtoff;
  }

 private:
  std::optional<std::string> old_;
};

// Days from 1970-01-01 of a Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so that the leap day comes last: January and February belong to
  // the year before. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
  // 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted by 399 first to round down: -1
  // falls in era -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct TZoneRow {
  std::string Country;
  double Latitude;   // packed D.MMSS
  double Longitude;
};

// ISO 6709 sign, degrees, minutes and optional seconds, packed D.MMSS.
double PackedCoordinate(const std::string& text, std::size_t degreeDigits) {
  // The sign is taken from the text, as "-00" degrees would lose it as a number: "-0030" must give
  // -0.30. With two degree digits "+554521" gives 55.4521; "+5545" is too short for seconds and
  // gives 55.45.
  const double sign = text[0] == '-' ? -1.0 : 1.0;
  const double d = std::stod(text.substr(1, degreeDigits));
  const double m = std::stod(text.substr(1 + degreeDigits, 2));
  const double s = text.size() > 3 + degreeDigits ? std::stod(text.substr(3 + degreeDigits, 2)) : 0.0;
  return sign * (d + m / 100.0 + s / 10000.0);
}

std::map<std::string, TZoneRow> ReadZoneTab() {
  std::map<std::string, TZoneRow> rows;
  std::ifstream in(kZoneInfo + "/zone.tab");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string code, coords, zone;
    std::getline(fields, code, '\t');
    std::getline(fields, coords, '\t');
    std::getline(fields, zone, '\t');
    // The search starts at 1 to pass over the latitude's own sign, so it stops at the longitude's
    // sign: in "+554521+0373704" the split is at 7. Latitudes have two degree digits, longitudes
    // three.
    const std::size_t split = coords.find_first_of("+-", 1);
    rows[zone] = {code, PackedCoordinate(coords.substr(0, split), 2), PackedCoordinate(coords.substr(split), 3)};
  }
  return rows;
}

class AtlasGenerated : public ::testing::Test {
 protected:
  void SetUp() override {
    // With both files missing, the two versions would be equal empty strings; the test for an
    // empty one turns that into a skip as well.
    const std::string made = FirstMatch(kAtlas + "/README.md", "- tzdata version: ");
    const std::string installed = FirstMatch(kZoneInfo + "/tzdata.zi", "# version ");
    if (made.empty() || made != installed)
      GTEST_SKIP() << "atlas made from tzdata " << made << ", installed is " << installed;
  }

  // Calls visit(towns, line) for every town of every country, the country's rules loaded.
  template <typename Visit>
  void ForEachTown(atlas::T_Towns& towns, Visit visit) {
    // A country may be listed under several regions; the set of part names lets it be visited
    // once. The loops read the lists in towns again as they go, so visit may look up towns but
    // must not load another region or country.
    std::set<std::string> seen;
    for (int r = 0; r < static_cast<int>(towns.Regions().size()); ++r) {
      towns.LoadCountries(r);
      for (int c = 0; c < static_cast<int>(towns.Countries().size()); ++c) {
        const std::string part = towns.CountryParts()[static_cast<std::size_t>(c)].PartName;
        if (!seen.insert(part).second) continue;
        towns.LoadTowns(c);
        for (const std::string& line : towns.Towns()) visit(part, line);
      }
    }
  }
};

TEST_F(AtlasGenerated, EveryZoneTabRowIsATownWithItsCoordinates) {
  const auto rows = ReadZoneTab();
  // A zone.tab that could not be read gives an empty map; stop here instead of comparing with
  // nothing.
  ASSERT_GT(rows.size(), 300u);
  atlas::T_Towns towns(kAtlas);
  std::map<std::string, int> found;
  ForEachTown(towns, [&](const std::string& part, const std::string& line) {
    const atlas::TTownPlace place = towns.FindTown(line, astro::DateToCenturies(2000, 1, 1, 12.0));
    ++found[place.Extra];
    const auto row = rows.find(place.Extra);
    // A fatal assertion inside the lambda leaves the lambda alone: this town is given up, but the
    // walk goes on with the next.
    ASSERT_NE(row, rows.end()) << line;
    EXPECT_EQ(part, row->second.Country) << place.Extra;
    EXPECT_TRUE(place.Found) << place.Extra;
    EXPECT_NEAR(place.Latitude, row->second.Latitude, kPacked) << place.Extra;
    EXPECT_NEAR(place.Longitude, row->second.Longitude, kPacked) << place.Extra;
    EXPECT_TRUE(place.HasZone()) << place.Extra;
    EXPECT_FALSE(place.Name.empty()) << place.Extra;
  });
  // Each name found was looked up in rows above, so equal sizes mean that no row is missing, and
  // the counts below that no zone has two towns.
  EXPECT_EQ(found.size(), rows.size());
  for (const auto& [zone, count] : found) EXPECT_EQ(count, 1) << zone;
}

TEST_F(AtlasGenerated, ZonesEqualTheDatabaseOffsetAwayFromChangeDays) {
  atlas::T_Towns towns(kAtlas);
  ZoneEnvironment environment;
  int compared = 0, nearChange = 0, mismatches = 0;
  uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  ForEachTown(towns, [&](const std::string&, const std::string& line) {
    const atlas::TTownPlace any = towns.FindTown(line, 0.0);
    environment.Use(any.Extra);
    // One date in every decade from 1890 to 2099, and one in 2100, the last year of the rules.
    for (int decade = 0; decade <= 21; ++decade) {
      const int year = decade < 21 ? 1890 + 10 * decade + static_cast<int>(next() % 10) : 2100;
      const int month = 1 + static_cast<int>(next() % 12);
      const int day = 1 + static_cast<int>(next() % 28);
      const std::time_t noon = DaysFromCivil(year, month, day) * 86400 + 43200;
      const long offset = ZoneEnvironment::OffsetAt(noon);
      bool steady = true;
      for (int hours = -48; hours <= 48; hours += 6)
        steady = steady && ZoneEnvironment::OffsetAt(noon + hours * 3600) == offset;
      if (!steady) {
        ++nearChange;
        continue;
      }
      ++compared;
      const atlas::TTownPlace place = towns.FindTown(line, astro::DateToCenturies(year, month, day, 12.0));
      const double seconds = place.HasZone() ? astro::DmsToDeg(place.Zone) * 3600.0 : 1e9;
      if (std::fabs(seconds - static_cast<double>(offset)) > kHalfMinute && ++mismatches <= 20)
        ADD_FAILURE() << any.Extra << " " << year << "-" << month << "-" << day << ": atlas " << place.Zone
                      << ", database " << offset << " s";
    }
  });
  std::printf("compared %d town/date pairs (1890-2100), %d skipped near a change, %d mismatches\n", compared,
              nearChange, mismatches);
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(compared, 300);
}

TEST_F(AtlasGenerated, ZonesOfKnownTownsAndDates) {
  atlas::T_Towns towns(kAtlas);
  const struct {
    const char* zone;
    int year, month, day;
    double expected;
    int32_t kind;
  } cases[] = {
      {"Europe/Moscow", 2000, 6, 1, 4.0, 1},
      {"Europe/Moscow", 2000, 1, 15, 3.0, 0},
      {"Europe/Moscow", 2012, 1, 15, 4.0, 0},     // permanent "summer" offset 2011-2014
      {"Asia/Kolkata", 1990, 1, 1, 5.3, 0},
      {"America/New_York", 1943, 6, 1, -4.0, 1},  // war time
      {"America/New_York", 1943, 12, 1, -4.0, 1},
      {"America/New_York", 1950, 1, 1, -5.0, 0},
      {"Europe/London", 1944, 6, 1, 2.0, 3},      // double summer time
      {"Europe/Dublin", 1916, 6, 1, 0.35, 1},     // Dublin Mean Time plus one hour
      // Summer time goes on after 2037 (the database's yearly rules).
      {"America/New_York", 2038, 7, 1, -4.0, 1},
      {"America/New_York", 2038, 1, 15, -5.0, 0},
      {"Australia/Sydney", 2050, 7, 15, 10.0, 0},
      {"Australia/Sydney", 2050, 1, 15, 11.0, 1},
      {"Europe/Berlin", 2100, 7, 1, 2.0, 1},
      // After 2100 standard time stays, also where 2100 ends in summer time.
      {"Australia/Sydney", 2101, 2, 1, 11.0, 1},
      {"Australia/Sydney", 2150, 1, 15, 10.0, 0},
      {"America/New_York", 2150, 7, 1, -5.0, 0},
  };
  for (const auto& c : cases) {
    std::optional<atlas::TTownPlace> place;
    ForEachTown(towns, [&](const std::string&, const std::string& line) {
      if (!place && line.ends_with(std::string("@") + c.zone))
        place = towns.FindTown(line, astro::DateToCenturies(c.year, c.month, c.day, 12.0));
    });
    ASSERT_TRUE(place) << c.zone;
    EXPECT_NEAR(place->Zone, c.expected, kPacked) << c.zone << " " << c.year << "-" << c.month;
    EXPECT_EQ(place->Kind, c.kind) << c.zone << " " << c.year << "-" << c.month;
  }
}

// The page lists a region's countries shortened to 18 characters; no two may read the same.
TEST_F(AtlasGenerated, ShortenedCountryNamesOfARegionAreDistinct) {
  atlas::T_Towns towns(kAtlas);
  int listed = 0;
  for (int r = 0; r < static_cast<int>(towns.Regions().size()); ++r) {
    towns.LoadCountries(r);
    std::map<std::string, std::string> shown;  // shortened name -> full name
    for (const std::string& country : towns.Countries()) {
      ++listed;
      const auto [it, fresh] = shown.emplace(astro::ShortenWithDots(country, 18), country);
      EXPECT_TRUE(fresh) << towns.Regions()[static_cast<std::size_t>(r)] << ": \"" << country << "\" and \""
                         << it->second << "\" both read \"" << it->first << "\"";
    }
  }
  EXPECT_GT(listed, 200);
}

}  // namespace
