#pragma once
// The towns database: regions and their countries from "towns.ndx", and for one country at a
// time its towns and time-zone rules from the multi-part file "towns.nd". Coordinates and zones
// are packed D.MMSS values (55.45 is 55 deg 45 min; north, east and hours east positive).
//
// towns.ndx, plain text: a line containing "EUROPE" is ignored; a line containing "[" starts a
// region named by the line without its brackets; any other line after the first region is a
// country of it, "display name@part name".
//
// A part of towns.nd: town lines up to the line "[$TIME]" (lines containing "[$COUNTRY=" and
// lines beginning with a code below 4, empty ones included, are skipped), then rule lines
// "name=rule". A town line is "town field@zone field@extra": the town field holds the name, an
// optional zone word, the latitude word and the longitude word (55N4500 37E3500, or plain
// decimals); the zone field is a rule or the name of a rule line (a text containing "TIME");
// the extra field is "*" for none.
//
// Each session has its own T_Towns with its own lists; the file contents and the region list
// are read once per process and shared read-only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "astro/no_value.h"
#include "atlas/multi_file.h"
#include "atlas/text_file.h"

namespace atlas {

// A region of towns.ndx: its name (up to 50 characters) and its country lines as read.
struct TRegions {
  std::string Name;
  std::vector<std::string> Countries;
};

// The part name in towns.nd of a country.
struct PTString {
  std::string PartName;
};

// What FindTown reads from a town line. Latitude, Longitude and Zone are NoValue when not read.
struct TTownPlace {
  bool Found = false;  // a latitude was read
  std::string Name;
  std::string Extra;
  double Latitude = astro::NoValue;
  double Longitude = astro::NoValue;
  double Zone = astro::NoValue;
  int32_t Kind = 0;
  // False when neither a zone word nor a usable rule gave a zone.
  bool HasZone() const { return Zone != astro::NoValue; }
};

class T_Towns {
 public:
  // Opens dir + "towns.nd" and loads the regions of dir + "towns.ndx"; a folder separator is
  // appended to a dir that is not empty and does not end with one. Throws TAtlasError when
  // either file cannot be read.
  explicit T_Towns(std::string_view dir);
  // The same over file contents already read (dir empty).
  T_Towns(std::shared_ptr<const TTextFile> index, std::shared_ptr<const TTextFile> data);

  // Fills the region list from the index file (done by the constructor).
  void LoadRegions();
  // Fills Countries from region regionIndex (0-based, as in Regions). Throws std::out_of_range
  // for an index outside the list.
  void LoadCountries(int regionIndex);
  // Fills Towns and TimeRules from the part of country countryIndex (0-based, as in
  // Countries). Throws std::out_of_range for an index outside the list.
  void LoadTowns(int countryIndex);
  // Name, extra field, coordinates and the zone at moment t (Julian centuries) of a town line,
  // rule references resolved against the TimeRules of the country last loaded.
  TTownPlace FindTown(std::string_view line, double t) const;

  // A coordinate word: degrees, N S E or W, then 2 digits of minutes or 4 of minutes and
  // seconds (negative for S and W); a word without those letters is a plain decimal number.
  static bool ParseLatLon(std::string_view word, double& value);
  // A zone word: hours, E or W, minutes (negative for W).
  static bool ParseZone(std::string_view word, double& value);
  // The rule of a zone field: the field itself, or for a name containing "TIME" the text after
  // "=" of the first rule line containing the name (blanks removed) followed by "="; empty when
  // there is none.
  std::string ResolveZoneRule(std::string_view reference) const;

  const std::string& Dir() const { return dir_; }
  const std::vector<std::string>& Regions() const { return regions_; }
  const std::vector<TRegions>& RegionList() const { return *regionList_; }
  // Display names of the countries of the region last loaded, with their part names.
  const std::vector<std::string>& Countries() const { return countries_; }
  const std::vector<PTString>& CountryParts() const { return countryParts_; }
  // Town lines (DOS code page, as stored) and rule lines of the country last loaded.
  const std::vector<std::string>& Towns() const { return towns_; }
  const std::vector<std::string>& TimeRules() const { return timeRules_; }

 private:
  std::string dir_;
  std::shared_ptr<const TTextFile> indexFile_;
  TMultiFile data_;
  std::shared_ptr<const std::vector<TRegions>> regionList_;
  std::vector<std::string> regions_;
  std::vector<std::string> countries_;
  std::vector<PTString> countryParts_;
  std::vector<std::string> towns_;
  std::vector<std::string> timeRules_;
  bool sharedRegions_ = false;  // the region list comes from the process-wide cache
};

// The town's name from a town field: the text before the second-to-last word when there are at
// least three words (the coordinate words go, a zone word stays), else the field; without
// trailing blanks. A field longer than 255 characters is cut to 255 first.
std::string TownDisplayName(std::string_view field);

}  // namespace atlas
