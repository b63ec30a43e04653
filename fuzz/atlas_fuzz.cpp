// The atlas readers on arbitrary text. The input is the index file ("towns.ndx"), a NUL byte,
// then the plain lines of the multi-part file ("towns.nd"), which are scrambled before reading.
// Every region, country and town is read and every town line goes through FindTown, and every
// line of the multi-part file through the word, zone and rule readers; nothing may crash, read
// out of bounds or run without end, and the results must keep their invariants.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "astro/no_value.h"
#include "astro/text_utils.h"
#include "atlas/atlas_error.h"
#include "atlas/multi_file.h"
#include "atlas/text_file.h"
#include "atlas/towns.h"
#include "atlas/zone_rules.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The moments at which zones are asked for: 1850, 1983-06-01 and 2030, noon.
constexpr double kMoments[] = {-0.4999, 0.83414, 1.30};
constexpr int kMaxRegions = 16;
constexpr int kMaxCountries = 32;
constexpr std::size_t kMaxTowns = 64;

bool ValidZone(double zone) { return zone == astro::NoValue || std::isfinite(zone); }

void CheckPlace(const atlas::TTownPlace& place) {
  Check(place.Found == (place.Latitude != astro::NoValue));
  Check(place.Found == (place.Longitude != astro::NoValue));
  Check(ValidZone(place.Zone) && place.HasZone() == (place.Zone != astro::NoValue));
  Check(place.Name.size() <= 100);
}

std::string ScrambleLines(std::string_view plain) {
  std::string out;
  std::size_t start = 0;
  while (start <= plain.size()) {
    const std::size_t end = std::min(plain.find('\n', start), plain.size());
    out += atlas::TMultiFile::UnscrambleLine(plain.substr(start, end - start));
    if (end == plain.size()) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

void ReadWordsOf(const std::string& line) {
  const std::string back = atlas::TMultiFile::UnscrambleLine(atlas::TMultiFile::UnscrambleLine(line));
  Check(back == line);
  double value = 0.0;
  int32_t kind = 0;
  const astro::TCharSet blank = astro::CharSetOf(" ");
  const int n = std::min(astro::WordCount(line, blank), 8);
  for (int i = 1; i <= n; ++i) {
    const std::string word = astro::ExtractWord(i, line, blank);
    if (atlas::T_Towns::ParseLatLon(word, value)) Check(std::isfinite(value));
    if (atlas::T_Towns::ParseZone(word, value)) Check(std::isfinite(value));
    if (atlas::ParseZoneSpec(word, value, kind, 37.35)) Check(std::isfinite(value));
  }
  Check(atlas::TownDisplayName(line).size() <= astro::ShortTextMax);
  const std::string rule = astro::ExtractWord(2, line, astro::CharSetOf("=@"));
  for (double t : kMoments) Check(ValidZone(atlas::ZoneAtMoment(rule, kind, t, -74.0023)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view ndx = input.substr(0, split);
  const std::string_view nd = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  auto index = std::make_shared<const atlas::TTextFile>(atlas::TTextFile::FromBytes("fuzz.ndx", ndx));
  auto parts = std::make_shared<const atlas::TTextFile>(atlas::TTextFile::FromBytes("fuzz.nd", ScrambleLines(nd)));

  // The container alone: every part of the index ends within the file.
  atlas::TMultiFile file(parts);
  for (std::size_t i = 0; i < std::min<std::size_t>(file.IndexCount(), 64); ++i) {
    const std::string plain = atlas::TMultiFile::UnscrambleLine(file.IndexEntry(i));
    try {
      file.OpenPart(astro::ExtractWord(1, plain, astro::CharSetOf("@")));
    } catch (const atlas::TAtlasError&) {
      continue;
    }
    std::size_t lines = 0;
    while (!file.EndOfPart()) {
      file.ReadLine();
      Check(++lines <= parts->Lines.size());
    }
  }

  // The towns database.
  atlas::T_Towns towns(index, parts);
  Check(towns.Regions().size() == towns.RegionList().size());
  for (int r = 0; r < std::min<int>(static_cast<int>(towns.Regions().size()), kMaxRegions); ++r) {
    Check(towns.RegionList()[static_cast<std::size_t>(r)].Name.size() <= 50);
    towns.LoadCountries(r);
    Check(towns.Countries().size() == towns.CountryParts().size());
    for (int c = 0; c < std::min<int>(static_cast<int>(towns.Countries().size()), kMaxCountries); ++c) {
      try {
        towns.LoadTowns(c);
      } catch (const atlas::TAtlasError&) {
        continue;
      }
      Check(towns.Towns().size() + towns.TimeRules().size() <= parts->Lines.size());
      for (std::size_t i = 0; i < std::min(towns.Towns().size(), kMaxTowns); ++i)
        for (double t : kMoments) CheckPlace(towns.FindTown(towns.Towns()[i], t));
    }
    bool threw = false;
    try {
      towns.LoadTowns(static_cast<int>(towns.Countries().size()));
    } catch (const std::out_of_range&) {
      threw = true;
    }
    Check(threw);
  }

  for (std::size_t i = 0; i < std::min<std::size_t>(parts->Lines.size(), 64); ++i)
    ReadWordsOf(atlas::TMultiFile::UnscrambleLine(parts->Lines[i]));
  return 0;
}
