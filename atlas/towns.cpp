/*
 * Serves the choice of a place in three steps: region, country, town line. LoadRegions takes the
 * regions from the index file, LoadCountries copies one region's countries, and LoadTowns reads
 * that country's part of the data file into town lines and rule lines. FindTown then decodes a
 * town line into name, coordinates and zone. It looks up named rules among the rule lines of the
 * last LoadTowns, so a line should be decoded while its own country is loaded.
 */
#include "atlas/towns.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "astro/text_utils.h"
#include "atlas/atlas_text.h"
#include "atlas/zone_rules.h"

namespace atlas {

namespace {

constexpr std::size_t kRegionNameMax = 50;
constexpr std::size_t kTownFieldMax = 100;

// An empty dir stays empty, so the file names are then relative to the current directory.
std::string WithSeparator(std::string_view dir) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  return out;
}

std::vector<TRegions> ParseRegions(const TTextFile& file) {
  std::vector<TRegions> regions;
  bool inRegion = false;
  TRegions current;
  for (const std::string& line : file.Lines) {
    // This comes before the bracket test, so a heading containing the word opens no region, and
    // country lines after it still go to the region already open.
    if (line.find("EUROPE") != std::string::npos) continue;
    if (line.find('[') != std::string::npos) {
      // A region is stored when the next one starts, and the last one after the loop.
      if (inRegion) regions.push_back(std::move(current));
      current = TRegions{};
      current.Name = astro::RemoveChars(line, astro::CharSetOf("[]")).substr(0, kRegionNameMax);
      inRegion = true;
    } else if (inRegion) {
      current.Countries.push_back(line);
    }
  }
  if (inRegion) regions.push_back(std::move(current));
  return regions;
}

// The region list of an index file, parsed once per file contents and shared.
std::shared_ptr<const std::vector<TRegions>> SharedRegions(const std::shared_ptr<const TTextFile>& file) {
  struct TEntry {
    std::shared_ptr<const TTextFile> Source;
    std::shared_ptr<const std::vector<TRegions>> Regions;
  };
  static std::mutex mutex;
  static std::map<std::string, TEntry> cache;
  const std::lock_guard lock(mutex);
  TEntry& entry = cache[file->FileName];
  // The same file name can come with new contents after a reload, so the pointer decides whether
  // the list is parsed again.
  if (entry.Source != file) {
    entry.Regions = std::make_shared<const std::vector<TRegions>>(ParseRegions(*file));
    entry.Source = file;
  }
  return entry.Regions;
}

void CheckIndex(int index, std::size_t size, const char* list) {
  // The negative test must come first: cast to size_t, -1 would be a huge number.
  if (index < 0 || static_cast<std::size_t>(index) >= size)
    throw std::out_of_range(std::string("list index out of bounds (") + std::to_string(index) + ") in " + list);
}

}  // namespace

// Members are initialized in the order of their declaration, so dir_ is ready for both file names,
// and sharedRegions_ is set before the body runs LoadRegions.
T_Towns::T_Towns(std::string_view dir)
    : dir_(WithSeparator(dir)),
      indexFile_(SharedTextFile(dir_ + "towns.ndx")),
      data_(dir_ + "towns.nd"),
      sharedRegions_(true) {
  LoadRegions();
}

// sharedRegions_ stays false here, so the region list is parsed for this object alone and does not
// enter the cache.
T_Towns::T_Towns(std::shared_ptr<const TTextFile> index, std::shared_ptr<const TTextFile> data)
    : indexFile_(std::move(index)), data_(std::move(data)) {
  LoadRegions();
}

void T_Towns::LoadRegions() {
  regionList_ = sharedRegions_ ? SharedRegions(indexFile_)
                               : std::make_shared<const std::vector<TRegions>>(ParseRegions(*indexFile_));
  regions_.clear();
  for (const TRegions& region : *regionList_) regions_.push_back(region.Name);
}

// countries_ and countryParts_ are filled in step, one element each per line, because LoadTowns
// uses an index into the first to pick from the second. The index is checked before anything is
// cleared, so a bad one leaves the lists as they were.
void T_Towns::LoadCountries(int regionIndex) {
  CheckIndex(regionIndex, regionList_->size(), "regions");
  countries_.clear();
  countryParts_.clear();
  const astro::TCharSet at = astro::CharSetOf("@");
  for (const std::string& line : (*regionList_)[static_cast<std::size_t>(regionIndex)].Countries) {
    countryParts_.push_back(PTString{astro::ExtractWord(2, line, at)});
    countries_.push_back(astro::ExtractWord(1, line, at));
  }
}

// Both lists are cleared before the part is opened, so if OpenPart throws they are left empty
// rather than holding another country's lines.
void T_Towns::LoadTowns(int countryIndex) {
  CheckIndex(countryIndex, countries_.size(), "countries");
  towns_.clear();
  timeRules_.clear();
  data_.OpenPart(countryParts_[static_cast<std::size_t>(countryIndex)].PartName);
  while (!data_.EndOfPart()) {
    std::string line = data_.ReadLine();
    // The marker line is consumed here, so the loop below starts at the first rule line. A part
    // without it gives no rules.
    if (line == "[$TIME]") break;
    // The empty test guards line[0]. The cast matters for names in the DOS code page: where char
    // is signed, bytes from 128 up would be negative and the line would be dropped.
    if (line.empty() || static_cast<uint8_t>(line[0]) < 4 || line.find("[$COUNTRY=") != std::string::npos) continue;
    towns_.push_back(std::move(line));
  }
  while (!data_.EndOfPart()) timeRules_.push_back(data_.ReadLine());
}

// Fields are filled as far as the line can be read, and the rest keep NoValue. Failure is reported
// through Found and HasZone, not by an exception for a malformed word.
TTownPlace T_Towns::FindTown(std::string_view line, double t) const {
  TTownPlace place;
  const astro::TCharSet at = astro::CharSetOf("@");
  const std::string field = astro::ExtractWord(1, line, at).substr(0, kTownFieldMax);
  place.Name = TownDisplayName(field);
  if (std::string extra = astro::ExtractWord(3, line, at); extra != "*") place.Extra = std::move(extra);

  astro::TCharSet blanksAndControls;
  blanksAndControls.IncludeRange(0, 32);
  const int n = astro::WordCount(field, blanksAndControls);
  // Words are counted from the end because a name may have several. In "NEW TOWN 3E00 55N4500
  // 37E3500" n is 5, so latitude is word 4, longitude word 5 and the zone word 3. With fewer than
  // three words only Name and Extra are set.
  if (n < 3) return place;
  double latitude = 0.0, longitude = 0.0;
  // Both words must parse before either is stored, so a bad longitude also leaves Latitude at
  // NoValue and Found false.
  if (ParseLatLon(astro::ExtractWord(n - 1, field, blanksAndControls), latitude) &&
      ParseLatLon(astro::ExtractWord(n, field, blanksAndControls), longitude)) {
    place.Latitude = latitude;
    place.Longitude = longitude;
  }
  double zone = 0.0;
  if (ParseZone(astro::ExtractWord(n - 2, field, astro::CharSetOf(" ")), zone)) place.Zone = zone;
  const std::string rule = ResolveZoneRule(astro::ExtractWord(2, line, at));
  // A rule overrides the zone word, even with NoValue when the rule does not parse. The longitude
  // is required because a local mean time entry is computed from it.
  if (!rule.empty() && place.Longitude != astro::NoValue)
    place.Zone = ZoneAtMoment(rule, place.Kind, t, place.Longitude);
  place.Found = place.Latitude != astro::NoValue;
  return place;
}

bool T_Towns::ParseLatLon(std::string_view word, double& value) {
  value = 0.0;
  const std::string w = UpperAscii(word);
  if (w.find_first_of("NSEW") == std::string::npos) {
    // A plain decimal number, with the point as its only separator.
    if (w.find(',') != std::string::npos || !astro::StrToDoubleChecked(w, value)) {
      // Resets whatever the failed conversion may have left, so value is 0 on every failure.
      value = 0.0;
      return false;
    }
    return true;
  }
  const astro::TCharSet letters = astro::CharSetOf("NSEW");
  const std::string rest = astro::ExtractWord(2, w, letters).substr(0, 20);
  int32_t degrees = 0, minutes = 0, seconds = 0;
  if (!astro::StrToIntChecked(astro::ExtractWord(1, w, letters), degrees)) return false;
  if (rest.size() != 2 && rest.size() != 4) return false;
  if (!astro::StrToIntChecked(rest.substr(0, 2), minutes)) return false;
  if (rest.size() == 4 && !astro::StrToIntChecked(rest.substr(2, 2), seconds)) return false;
  // 55N4530 gives 55 + 0.45 + 0.0030 = 55.4530, which is packed degrees and not a decimal
  // fraction. The sign goes on last, so 0S30 becomes -0.30.
  value = degrees + minutes / 100.0 + seconds / 10000.0;
  if (w.find_first_of("SW") != std::string::npos) value = -value;
  return true;
}

bool T_Towns::ParseZone(std::string_view word, double& value) { return ParseZoneWord(word, value); }

std::string T_Towns::ResolveZoneRule(std::string_view reference) const {
  if (reference.empty()) return {};
  const std::string s = astro::RemoveChar(reference, ' ');
  // A reference that is itself a rule is returned with its blanks, which separate date and spec in
  // dated entries. Only the lookup key has them removed: "TIME 1" searches for "TIME1=". This test
  // ignores case, but the search below does not.
  if (UpperAscii(s).find("TIME") == std::string::npos) return std::string(reference);
  const std::string key = s + "=";
  for (const std::string& line : timeRules_)
    if (line.find(key) != std::string::npos) return astro::ExtractWord(2, line, astro::CharSetOf("="));
  return {};
}

std::string TownDisplayName(std::string_view field) {
  const std::string_view f = field.substr(0, astro::ShortTextMax);
  const astro::TCharSet blank = astro::CharSetOf(" ");
  const int n = astro::WordCount(f, blank);
  std::string_view name = f;
  // WordPosition counts from 1, so subtracting 1 gives the length of the text before that word.
  // "OLD TOWN 3E00 55N4500 37E3500" has 5 words; word 4 starts at position 15, and the 14
  // characters before it lose their final blank to give "OLD TOWN 3E00".
  if (n >= 3) name = f.substr(0, astro::WordPosition(n - 1, f, blank) - 1u);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

}  // namespace atlas
