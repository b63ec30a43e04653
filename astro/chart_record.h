#pragma once
// The chart record and the types every chart computation shares: object numbering and codes,
// birth data and person records, the chart record with its six process-wide slots, the detached
// value copy and the small accessors over them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "astro/no_value.h"
#include "astro/object_set.h"
#include "astro/short_string.h"

namespace astro {

// Chart objects: indexes 0..39 into the 40-entry arrays of a chart; 0..9 are the bodies and
// index the 10-entry arrays.
enum TChartObject : int {
  ObjSun = 0,
  ObjMoon = 1,
  ObjMercury = 2,
  ObjVenus = 3,
  ObjMars = 4,
  ObjJupiter = 5,
  ObjSaturn = 6,
  ObjUranus = 7,
  ObjNeptune = 8,
  ObjPluto = 9,
  ObjMinorFirst = 10,  // 10..14: further minor bodies, never computed
  ObjMinorLast = 14,
  ObjPrevEclipse = 15,      // longitude of the Moon at the previous solar eclipse
  ObjNextEclipse = 16,      // longitude of the Moon at the next solar eclipse
  ObjPrenatalNewMoon = 17,  // longitude of the Moon at the prenatal new moon
  ObjCusp1 = 18,            // house cusps 1..12 are 18..29
  ObjAscendant = 18,
  ObjMidheaven = 27,
  ObjCusp12 = 29,
  ObjNorthNode = 30,
  ObjSouthNode = 31,
  ObjPerigee = 32,  // lunar perigee, or the linear point
  ObjApogee = 33,   // mean lunar apogee
  ObjFormulaPoint = 34,
  ObjFortune = 35,      // Part of Fortune
  ObjSecondPart = 36,   // ascendant + Mars - Saturn
  ObjSlowPoint = 37,
  ObjEastPoint = 38,
  ObjVertex = 39,
};

inline constexpr int ObjectCount = 40;
inline constexpr int BodyCount = 10;

// The HelioLon entry that holds the direction of the solar-system barycentre seen from the Sun:
// the north node's slot, which has no heliocentric longitude of its own.
inline constexpr int HelioBarycentre = ObjNorthNode;

// An array of N values, every one NoValue.
template <std::size_t N>
constexpr std::array<double, N> NoValues() {
  std::array<double, N> values{};
  values.fill(NoValue);
  return values;
}

using TObjectArray = std::array<double, ObjectCount>;
using TBodyArray = std::array<double, BodyCount>;
using TObjectMarks = std::array<int16_t, ObjectCount>;

// Chart object index of each object code (codes 0..14 and 35..59).
extern const std::array<uint8_t, ObjectCount> IndexToCodeTable;

// Mode 0: the code itself; mode 1: the chart object index of an object code, 255 when the code
// has none; any other mode: 0.
uint8_t ObjectCodeToIndex(int mode, int code);
// The set of ObjectCodeToIndex(mode, m) for the members m = 0..200 of source.
TObjectSet MapObjectSet(int mode, const TObjectSet& source);
// {0..9, 15..39}: every index a chart computation may fill.
TObjectSet DefaultObjectSet();

// Birth moment and place as typed. Time, Zone, Latitude and Longitude are in D.MMSS form;
// Zone is hours east of Greenwich; years before Christ are negative with no year 0.
struct TBirthData {
  int32_t Year = 0;
  int32_t Month = 0;
  int32_t Day = 0;
  double Time = 0.0;
  double Zone = 0.0;
  TShortString<78> Place;
  double Latitude = 0.0;
  double Longitude = 0.0;
  bool operator==(const TBirthData&) const = default;
};

// Birth data followed by the person's name.
struct TPersonRecord : TBirthData {
  TShortString<255> Name;
  bool operator==(const TPersonRecord&) const = default;
};

// One chart. Angles in degrees, moments in Julian centuries from JD 2415020.0 (UT), distances in
// AU; a value not computed is NoValue. The Next arrays hold the same quantities SpeedStep later.
struct TChartData {
  double T = NoValue;
  TBirthData Birth;
  TShortString<255> Name;
  TObjectMarks ObjectMarks{};  // 0: do not compute; 1 primary, 9 secondary selection
  TObjectArray Lon = NoValues<ObjectCount>();
  TObjectArray LonNext = NoValues<ObjectCount>();
  // Heliocentric longitudes: entry ObjSun holds the Earth's, HelioBarycentre the barycentre's
  // direction, ObjFormulaPoint the formula on heliocentric longitudes, the cusps by CuspHelioMode.
  TObjectArray HelioLon = NoValues<ObjectCount>();
  TObjectArray SiderealLon = NoValues<ObjectCount>();
  TObjectArray SiderealLonNext = NoValues<ObjectCount>();
  TObjectArray NodeLon = NoValues<ObjectCount>();
  TObjectArray NodeLonNext = NoValues<ObjectCount>();
  TObjectArray DeclLon = NoValues<ObjectCount>();
  TObjectArray DeclLonNext = NoValues<ObjectCount>();
  TObjectArray Decl = NoValues<ObjectCount>();
  TObjectArray DeclNext = NoValues<ObjectCount>();
  TBodyArray Lat = NoValues<BodyCount>();
  TBodyArray RA = NoValues<BodyCount>();
  TBodyArray Dist = NoValues<BodyCount>();
  TBodyArray HelioLat = NoValues<BodyCount>();
  TBodyArray HelioDist = NoValues<BodyCount>();
  TBodyArray Mundane = NoValues<BodyCount>();
  TBodyArray Speed = NoValues<BodyCount>();
  TBodyArray Altitude = NoValues<BodyCount>();
  TBodyArray Phase = NoValues<BodyCount>();
  TBodyArray PhaseNext = NoValues<BodyCount>();
  double MoonTopoLon = NoValue;
  double MoonTopoLat = NoValue;
  double NegAyanamsa = NoValue;
  double PrevEclipseT = NoValue;
  double NextEclipseT = NoValue;
};

// A chart record reached without ownership.
using PChartData = TChartData*;

// The six process-wide chart records: 0 the visitor's birth data, 4 the scratch chart of the
// compact samples, 5 the scratch chart of single-value recomputations; 1..3 unused. Read and
// written only under the calculation lock.
extern std::array<std::unique_ptr<TChartData>, 6> Charts;
// Allocates the six records (those not yet allocated); at start-up.
void AllocateCharts();
// Frees the six records; at unload.
void ReleaseCharts();
// Chart record `slot` (0..5), for a caller that holds the calculation lock. The records exist from
// start-up to unload: reaching one outside that, or a slot beyond 5, throws std::logic_error.
TChartData& ChartSlot(std::size_t slot);

// Detached copy of the value arrays of a chart.
struct TChartValues {
  TObjectMarks ObjectMarks{};
  TObjectArray Lon = NoValues<ObjectCount>();
  TObjectArray HelioLon = NoValues<ObjectCount>();
  TObjectArray DeclLon = NoValues<ObjectCount>();
  TObjectArray Decl = NoValues<ObjectCount>();
  TBodyArray Lat = NoValues<BodyCount>();
  TBodyArray RA = NoValues<BodyCount>();
  TBodyArray HelioLat = NoValues<BodyCount>();
  TBodyArray Mundane = NoValues<BodyCount>();
  TBodyArray Dist = NoValues<BodyCount>();
  TBodyArray Phase = NoValues<BodyCount>();
  TObjectArray SiderealLon = NoValues<ObjectCount>();
  TObjectArray NodeLon = NoValues<ObjectCount>();
};

// One value of a chart by kind (0 Lon, 1 Lat, 2 RA, 3 Decl, 4 HelioLon, 5 SiderealLon, 6 NodeLon,
// 7 Mundane, 8 DeclLon, 9 Phase, 10 HelioLat) and object index; NoValue for any other kind and
// for an index outside the kind's range.
double GetChartValue(const TChartData& chart, int kind, int index);
// Marks every index of DefaultObjectSet 1 when it is in primary, else 9 when in secondary; all
// other marks 0.
void SetObjectMarks(TChartData& chart, const TObjectSet& primary, const TObjectSet& secondary);
// Copies the person's birth data and name into the chart; T is kept.
void SetChartPerson(TChartData& chart, const TPersonRecord& person);
// Sets every value entry to NoValue; the object marks are kept.
void ClearChartValues(TChartValues& values);
// Copies the marks and the twelve value arrays of the chart.
void CopyChartValues(TChartValues& values, const TChartData& chart);
// Empties the sixteen sets.
void ClearObjectSets(std::array<TByteSet, 16>& sets);

}  // namespace astro
