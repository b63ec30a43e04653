/*
 * Checks T_Towns against a small fixture atlas, from the list of regions down to a town's
 * coordinates and its time zone on a date. The calls build on each other: the constructor gives
 * the regions, LoadCountries fills the country list of one region, LoadTowns fills the towns and
 * time rules of one listed country, and FindTown reads a town line for a moment. A rule field such
 * as TIME2 is looked up in the rules of the country loaded last, so tests of such fields load a
 * country first. Lines that carry their own rule need no loaded country, and the last test runs
 * without files.
 */
#include "atlas/towns.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "astro/no_value.h"
#include "astro/tables.h"
#include "astro/time_scales.h"
#include "atlas/atlas_error.h"

namespace {

using atlas::T_Towns;
using atlas::TTownPlace;
using astro::NoValue;

// Written without a final slash; Dir() is expected to add it.
const std::string kFixture = NATAL_TEST_DATA "/atlas";

// Packed values are compared to 1e-9: they are sums of a few decimal fractions.
constexpr double kPacked = 1e-9;

// Noon lies half a day from either midnight, so a case dated on the day of a rule change stays
// clearly on that day.
double Noon(int year, int month, int day) { return astro::DateToCenturies(year, month, day, 12.0); }

// Gives the first match. ADD_FAILURE does not stop the test, so a missing name is reported here
// and -1 still goes on to the caller.
int IndexOf(const std::vector<std::string>& list, const std::string& name) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == name) return static_cast<int>(i);
  ADD_FAILURE() << name << " not in the list";
  return -1;
}

// The fixture atlas with the towns of the Russia part loaded.
class AtlasFixtureRussia : public ::testing::Test {
 protected:
  // Runs anew for each TEST_F, so no test sees lists changed by another. Countries must come
  // first, because LoadTowns takes an index into the country list.
  AtlasFixtureRussia() : towns(kFixture) {
    towns.LoadCountries(0);
    towns.LoadTowns(IndexOf(towns.Countries(), "Russia"));
  }
  // The loaded town line whose name starts with prefix.
  std::string Line(const std::string& prefix) const {
    // The first match wins, so callers pass enough of the name to be unique; "Moscow " includes
    // the blank to rule out longer names.
    for (const std::string& line : towns.Towns())
      if (line.starts_with(prefix)) return line;
    ADD_FAILURE() << "no town " << prefix;
    return {};
  }
  T_Towns towns;
};

TEST(AtlasTowns, RegionsAndCountriesOfTheIndexFile) {
  T_Towns towns(kFixture);
  EXPECT_EQ(towns.Dir(), kFixture + "/");
  EXPECT_EQ(towns.Regions(), (std::vector<std::string>{"Europe", "Far East", "Nothing"}));
  const struct {
    int region;
    std::vector<std::string> names;
    std::vector<std::string> parts;
  } cases[] = {
      {0, {"Russia", "Empty country"}, {"RU", "EMPTY"}},  // the EUROPE line is left out
      {1, {"Alpha", "Alpha Beta", "Missing part"}, {"AB", "ABC", "NOPE"}},
      {2, {}, {}},
  };
  // One object goes through all regions. The empty last region shows that LoadCountries replaces
  // the former list and does not add to it.
  for (const auto& c : cases) {
    towns.LoadCountries(c.region);
    EXPECT_EQ(towns.Countries(), c.names) << c.region;
    std::vector<std::string> parts;
    for (const auto& p : towns.CountryParts()) parts.push_back(p.PartName);
    EXPECT_EQ(parts, c.parts) << c.region;
  }
}

TEST(AtlasTowns, TownsOfACountrySkipMarksAndLowLinesAndStopAtTheRules) {
  T_Towns towns(kFixture);
  towns.LoadCountries(0);
  towns.LoadTowns(0);
  // Fatal on a wrong count, since elements 0 and 7 are read next.
  ASSERT_EQ(towns.Towns().size(), 8u);
  EXPECT_TRUE(towns.Towns()[0].starts_with("Moscow "));
  EXPECT_TRUE(towns.Towns()[7].starts_with("Twofold"));
  EXPECT_EQ(towns.TimeRules().size(), 3u);
  EXPECT_TRUE(towns.TimeRules()[0].starts_with("TIME1="));

  const struct {
    int region;
    const char* country;
    std::vector<std::string> firstWords;
  } cases[] = {
      {1, "Alpha", {"Alpha"}},        // not the part ABC
      {1, "Alpha Beta", {"Beta"}},
      {1, "Missing part", {}},        // no index entry: no towns, not the first part's lines
      {0, "Empty country", {}},       // First = End
  };
  // The object still holds Russia's eight towns and three rules at the start, so the empty results
  // also prove that LoadTowns clears what the country before left behind.
  for (const auto& c : cases) {
    towns.LoadCountries(c.region);
    towns.LoadTowns(IndexOf(towns.Countries(), c.country));
    std::vector<std::string> words;
    for (const std::string& line : towns.Towns()) words.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(words, c.firstWords) << c.country;
    EXPECT_TRUE(towns.TimeRules().empty()) << c.country;
  }
}

TEST(AtlasTowns, ListIndexOutOfRangeIsAnError) {
  T_Towns towns(kFixture);
  EXPECT_THROW(towns.LoadCountries(3), std::out_of_range);
  EXPECT_THROW(towns.LoadCountries(-1), std::out_of_range);
  EXPECT_THROW(towns.LoadTowns(0), std::out_of_range);  // no countries loaded yet
  towns.LoadCountries(0);
  // Region 0 has two countries, indexes 0 and 1, so 2 is the first index out of range.
  EXPECT_THROW(towns.LoadTowns(2), std::out_of_range);
}

TEST(AtlasTowns, MissingFilesAreAnError) {
  EXPECT_THROW(T_Towns(kFixture + "/no such folder"), atlas::TAtlasError);
  // towns.nd without towns.ndx beside it.
  const auto dir = std::filesystem::temp_directory_path() / ("atlas_towns_" + std::to_string(::getpid()));
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(kFixture + "/towns.nd", dir / "towns.nd", std::filesystem::copy_options::overwrite_existing);
  EXPECT_THROW(T_Towns(dir.string()), atlas::TAtlasError);
  // The stream is a temporary, closed at the end of this statement, so the index is on disk before
  // the next line reads it.
  std::ofstream(dir / "towns.ndx") << "[Only]\nOne@RU\n";
  // The folder is given with its slash here and without it above; both forms are accepted.
  EXPECT_EQ(T_Towns(dir.string() + "/").Regions(), (std::vector<std::string>{"Only"}));
  std::filesystem::remove_all(dir);
}

TEST(AtlasTowns, SessionsShareTheFileContentsAndKeepTheirOwnLists) {
  const T_Towns first(kFixture);
  // Many sessions at once, each loading its own lists from the one shared copy.
  std::vector<std::thread> threads;
  std::vector<std::size_t> townCounts(8);
  std::vector<const std::vector<atlas::TRegions>*> regionLists(8);
  for (std::size_t i = 0; i < 8; ++i) {
    // The index is captured by value because the loop changes it while threads run. The vectors
    // are sized beforehand and each thread writes just its own element, so no lock is needed.
    threads.emplace_back([i, &townCounts, &regionLists] {
      for (int n = 0; n < 50; ++n) {
        T_Towns session(kFixture);
        session.LoadCountries(static_cast<int>(i % 2));
        session.LoadTowns(0);
        townCounts[i] = session.Towns().size();
        regionLists[i] = &session.RegionList();
      }
    });
  }
  // Joining makes the threads' plain writes visible to the checks below.
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < 8; ++i) {
    // Even threads load Russia with 8 towns, odd ones Alpha with 1.
    EXPECT_EQ(townCounts[i], i % 2 == 0 ? 8u : 1u);
    // Compares addresses, not contents: equal lists in separate copies would fail.
    EXPECT_EQ(regionLists[i], &first.RegionList());
  }
}

// Coordinates are packed as degrees and minutes, so 55.45 means 55 degrees 45 minutes. Without a
// zone word or rule the town is still found, its zone is NoValue and its kind 0.
TEST_F(AtlasFixtureRussia, MoscowLineHasCoordinatesAndNoZone) {
  const TTownPlace place = towns.FindTown(Line("Moscow "), Noon(2000, 1, 1));
  EXPECT_TRUE(place.Found);
  EXPECT_EQ(place.Name, "Moscow");
  EXPECT_EQ(place.Extra, "");
  EXPECT_NEAR(place.Latitude, 55.45, kPacked);
  EXPECT_NEAR(place.Longitude, 37.35, kPacked);
  EXPECT_EQ(place.Zone, NoValue);
  EXPECT_FALSE(place.HasZone());
  EXPECT_EQ(place.Kind, 0);
}

TEST_F(AtlasFixtureRussia, TownsGiveTheirZoneAtTheDate) {
  const struct {
    const char* prefix;
    int year, month, day;
    const char* name;
    double latitude, longitude, zone;
    int32_t kind;
  } cases[] = {
      // Zone word and a TIME reference: the rule replaces the word.
      {"\x8C\xAE", 1900, 6, 1, "\x8C\xAE\xE1\xAA\xA2\xA0 3E00", 55.4521, 37.3704, 2.3028, 4},
      {"\x8C\xAE", 1983, 6, 1, "\x8C\xAE\xE1\xAA\xA2\xA0 3E00", 55.4521, 37.3704, 4.0, 1},
      {"\x8C\xAE", 1983, 3, 27, "\x8C\xAE\xE1\xAA\xA2\xA0 3E00", 55.4521, 37.3704, 3.0, 0},
      // A zone word alone.
      {"Samara", 2000, 1, 1, "Samara 4E00", 53.12, 50.09, 4.0, 0},
      // Direct rules.
      {"Direct", 1983, 6, 1, "Direct", 50.0, 30.0, 4.0, 1},
      {"Direct", 1983, 3, 27, "Direct", 50.0, 30.0, 2.0, 0},
      {"Direct", 1984, 6, 1, "Direct", 50.0, 30.0, 3.0, 0},
      {"Old Town", 1919, 12, 31, "Old Town", 45.0, 37.35, 2.302, 4},
      {"Old Town", 1920, 1, 2, "Old Town", 45.0, 37.35, 3.0, 0},
      {"Single", 1990, 1, 1, "Single", 40.0, 40.0, 4.0, 0},   // one entry: kind stays 0
      // A reference without a rule line: coordinates, no zone.
      {"Lost rule", 1990, 1, 1, "Lost rule", 41.0, 41.0, NoValue, 0},
  };
  // Local mean time (kind 4) follows from the town's longitude: 37.3704 is 37 degrees 37 minutes 4
  // seconds, which at 15 degrees an hour gives 2 h 30 min 28 s, packed 2.3028. On 3/27/1983 the
  // earlier entry still holds, as a change counts from the next day.
  for (const auto& c : cases) {
    const TTownPlace place = towns.FindTown(Line(c.prefix), Noon(c.year, c.month, c.day));
    // Found tells of the coordinates, not the zone, so it is true for "Lost rule" as well.
    EXPECT_TRUE(place.Found) << c.name;
    EXPECT_EQ(place.Name, c.name);
    EXPECT_NEAR(place.Latitude, c.latitude, kPacked) << c.name;
    EXPECT_NEAR(place.Longitude, c.longitude, kPacked) << c.name;
    EXPECT_NEAR(place.Zone, c.zone, kPacked) << c.name << " " << c.year;
    EXPECT_EQ(place.Kind, c.kind) << c.name << " " << c.year;
  }
  EXPECT_EQ(towns.FindTown(Line("\x8C\xAE"), 0).Extra, "Capital");
}

TEST_F(AtlasFixtureRussia, DosNameConvertsForDisplay) {
  // The stored name is code page 866; the form shows it in code page 1251.
  const TTownPlace place = towns.FindTown(Line("\x8C\xAE"), 0);
  // FindTown returns the name in its stored bytes. The zone word is ASCII, the same in both code
  // pages, and comes through unchanged.
  EXPECT_EQ(astro::DosToWinText(place.Name), "\xCC\xEE\xF1\xEA\xE2\xE0 3E00");
}

// Two words cannot hold a name and both coordinates, so 55N4500 is not read as a latitude and
// stays in the name.
TEST_F(AtlasFixtureRussia, TownFieldOfTwoWordsGivesNothing) {
  const TTownPlace place = towns.FindTown(Line("Twofold"), Noon(1990, 1, 1));
  EXPECT_FALSE(place.Found);
  EXPECT_EQ(place.Name, "Twofold 55N4500");
  EXPECT_EQ(place.Latitude, NoValue);
  EXPECT_EQ(place.Longitude, NoValue);
  EXPECT_EQ(place.Zone, NoValue);
}

TEST_F(AtlasFixtureRussia, RuleReferencesResolveAgainstTheCountryRules) {
  const struct {
    const char* reference;
    const char* rule;  // the start of the rule; empty for none
  } cases[] = {
      {"", ""},
      {"3E00ST", "3E00ST"},               // not a reference: the field itself
      {" 3E00 ST", " 3E00 ST"},
      {"TIME2", "1E00ST"},
      {" TIME 2 ", "1E00ST"},             // blanks removed before the look-up
      {"time2", ""},                      // the look-up is case-sensitive
      {"TIME1", "2E30LM"},                // TIME1= is not found in TIME10=
      {"TIME10", "5E00ST"},
      {"TIME9", ""},
  };
  for (const auto& c : cases) {
    const std::string rule = towns.ResolveZoneRule(c.reference);
    // Every string starts with the empty string, so a case that expects no rule needs the test for
    // equality.
    if (*c.rule == '\0') {
      EXPECT_EQ(rule, "") << c.reference;
    } else {
      EXPECT_TRUE(rule.starts_with(c.rule)) << c.reference << " gives " << rule;
    }
  }
}

// The last two words go when at least three are present; a zone word and the blanks inside the
// name stay.
TEST(AtlasTownNames, DisplayNameDropsTheCoordinateWords) {
  const struct {
    const char* field;
    const char* name;
  } cases[] = {
      {"Moscow                                          55N4500  37E3500", "Moscow"},
      {"New York   5W00  40N4251  74W0023", "New York   5W00"},
      {"Moscow 55N4500", "Moscow 55N4500"},
      {"Moscow", "Moscow"},
      {"Moscow   ", "Moscow"},
      {"     ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(atlas::TownDisplayName(c.field), c.name) << c.field;
  // A field beyond 255 characters is taken as its first 255.
  const std::string longField = std::string(300, 'x') + " 1N00 2E00";
  // The cut to 255 comes before the split into words, so the coordinate words are already gone and
  // a single word is left.
  EXPECT_EQ(atlas::TownDisplayName(longField), std::string(255, 'x'));
}

TEST(AtlasTownLines, FieldsOfATownLine) {
  // Two empty files give an atlas without regions or rules, enough for lines whose rules are
  // written out.
  const T_Towns towns(std::make_shared<const atlas::TTextFile>(), std::make_shared<const atlas::TTextFile>());
  // A line is town field, rule and extra text, parted by "@", with "*" standing for no extra text.
  // Coordinates are set together or not at all: with "1N00 xx" the good latitude is dropped too,
  // and the rule is not applied, so the word 5E00 still gives zone 5.
  const struct {
    const char* line;
    bool found;
    double latitude, longitude, zone;
    const char* extra;
  } cases[] = {
      {"A  1N00  2E00@3E00ST@x", true, 1.0, 2.0, 3.0, "x"},
      {"A\t1N00\t2E00@3E00ST@*", true, 1.0, 2.0, 3.0, ""},  // tabs separate words too
      {"A 5E00 1N00 2E00", true, 1.0, 2.0, 5.0, ""},
      {"A 5E00 1N00 2E00@@", true, 1.0, 2.0, 5.0, ""},       // empty fields: the word stays
      {"A 5E00 1N00 2E00@bad@*", true, 1.0, 2.0, NoValue, ""},  // a bad rule takes the word's place
      {"A 5E00 1N00 xx@3E00ST@*", false, NoValue, NoValue, 5.0, ""},  // no longitude: no rule
      {"A 5E00 1.5 -2.25@3E00ST", true, 1.5, -2.25, 3.0, ""},
      {"@A 1N00 2E00", true, 1.0, 2.0, NoValue, ""},         // leading "@" skipped like a blank field
  };
  for (const auto& c : cases) {
    const TTownPlace place = towns.FindTown(c.line, Noon(2000, 1, 1));
    EXPECT_EQ(place.Found, c.found) << c.line;
    EXPECT_NEAR(place.Latitude, c.latitude, kPacked) << c.line;
    EXPECT_NEAR(place.Longitude, c.longitude, kPacked) << c.line;
    EXPECT_NEAR(place.Zone, c.zone, kPacked) << c.line;
    EXPECT_EQ(place.Extra, c.extra) << c.line;
  }
}

}  // namespace
