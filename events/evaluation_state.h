#pragma once
// What an evaluator arm works on: the eight samples, the chart samples (chart number 0) at
// T - Step, T, T + Step and T + 2 Step and the compact samples (chart number 1) at
// D1 - CompactStep, D1, D1 + CompactStep and D1 + 2 CompactStep; the parameters and outputs of one
// evaluation; and the accessor that reads one chart quantity from a sample.

#include <array>
#include <cstdint>

#include "astro/chart_record.h"
#include "astro/no_value.h"
#include "events/compact_chart.h"
#include "events/single_event.h"

namespace events {

// The outside data series some kinds consult; this program never supplies one.
class TDataSeries;

// The eight samples, numbered 1..4 in each family.
struct TEvalSamples {
  std::array<const TCompactChart*, 4> Compact{};  // CompactPrev, CompactAt, CompactNext, CompactNext2
  std::array<const astro::TChartData*, 4> Chart{};  // ChartPrev, ChartAt, ChartNext, ChartNext2

  const TCompactChart& CompactSample(int k) const { return *Compact[static_cast<std::size_t>(k - 1)]; }
  const astro::TChartData& ChartSample(int k) const { return *Chart[static_cast<std::size_t>(k - 1)]; }
  const TCompactChart& CompactAt() const { return *Compact[1]; }
  const TCompactChart& CompactNext() const { return *Compact[2]; }
  const astro::TChartData& ChartAt() const { return *Chart[1]; }
  const astro::TChartData& ChartNext() const { return *Chart[2]; }
};

// Moments and switches of one evaluation. Steps are in days, moments in Julian centuries (UT).
struct TEvalParams {
  double CompactStep = 1.0;       // days between compact samples
  double Step = 1.0 / 96.0;       // days between chart samples
  double D1 = astro::NoValue;     // moment of CompactAt
  double T = astro::NoValue;      // moment of ChartAt
  double X = 0.0;                 // hour offset of the calendar kinds
  uint8_t ComputeMoment = 0;      // not 0: crossing arms also work out the moment of exactness
  uint8_t NoCompact = 0;          // not 0: every compact value reads as NoValue
  std::array<int32_t, 4> Reserved{};  // passed through; no arm reads them
};

// What an evaluation reports beside its result.
struct TEvalOutputs {
  TSingleEvent Output;             // the event as received, Moment NoValue unless an arm sets it
  long double Strength = 0.0L;     // how strongly the event occurs
  long double Value = 0.0L;        // a number describing the occurrence
  long double Extra1 = 0.0L;       // always 0
  long double Extra2 = 0.0L;       // always 0
};

// The state an arm reads: the single event, the samples, the parameters and the outputs.
struct TEvalState {
  const TSingleEvent& Event;
  const TEvalSamples& Samples;
  const TEvalParams& Params;
  TDataSeries* DataSeries;
  TEvalOutputs& Out;
};

// An arm of one event kind: true when the event occurs.
using TEvaluatorArm = bool (*)(TEvalState& state);

// --- Reading the samples ---

// Moment of sample k (1..4) of a family: T + (k - 2) Step OneDay for family 0, D1 + (k - 2)
// CompactStep OneDay for family 1; NoValue for another family or when the base is NoValue.
double SampleMoment(const TEvalState& state, int family, int k);

// Coordinate kinds: which chart quantity a single event reads. Fields hold them as a byte of
// which only the low 7 bits count (CoordKindOf). Kinds 9 and 10 have no general quantity: event
// kind 8 reads 9 as the spatial angle between two bodies, event kind 0 reads 10 as the sidereal
// longitude.
enum TCoordKind : uint8_t {
  CoordLongitude = 0,             // ecliptic longitude
  CoordRightAscension = 1,
  CoordHelioLongitude = 2,        // heliocentric; entry 0 is the Earth
  CoordLongitudeLatitude = 3,     // the longitude, taken together with the latitude
  CoordLatitude = 4,              // ecliptic latitude
  CoordDeclination = 5,
  CoordHelioLatitude = 6,
  CoordPhaseAngle = 7,            // charts only
  CoordMundane = 8,               // mundane angle
  CoordSpatialAngle = 9,
  CoordSidereal = 10,
  CoordDistance = 11,             // geocentric distance
  CoordHelioDistance = 12,
  CoordDeclinationLongitude = 13  // the ecliptic longitude that has the body's declination
};

// The coordinate kind of a field's byte: its low 7 bits.
constexpr TCoordKind CoordKindOf(uint8_t coordKind) { return static_cast<TCoordKind>(coordKind & 0x7F); }

// Whether a coordinate kind (low 7 bits) is compared on the circle: longitude, right ascension,
// heliocentric longitude, phase angle, mundane angle and declination-longitude.
bool IsAngularCoordinate(uint8_t coordKind);

// Value of a chart quantity of object obj at sample k (1..4) of a family (0 charts, 1 compact
// samples, widened from Real6), by the coordinate kind of the byte coordKind (TCoordKind); kind 13
// of the compact samples is converted from the declination with the longitude as hint, at D1.
// NoValue for kinds 9, 10 and above 13, another family, an object outside the array, and every
// compact value when NoCompact.
double CoordinateValue(const TEvalState& state, int family, int k, uint8_t coordKind, int obj);

// Values of one quantity at samples 1..3 (index 0 unused).
using TSampleValues = std::array<double, 4>;

// CoordinateValue of obj at samples 1..3 of a family; all three at sample 2 when frozen.
inline TSampleValues LoadSampleValues(const TEvalState& state, int family, bool frozen, uint8_t coordKind, int obj) {
  TSampleValues v{astro::NoValue, astro::NoValue, astro::NoValue, astro::NoValue};
  for (int k = 1; k <= 3; ++k)
    v[static_cast<std::size_t>(k)] = CoordinateValue(state, family, frozen ? 2 : k, coordKind, obj);
  return v;
}

// The 40 longitudes of a family at its sample 2 (ChartAt or CompactAt), NoValue marking a
// missing object; all NoValue for a family above 1 or compact samples under NoCompact.
astro::TObjectArray FamilyLongitudes(const TEvalState& state, int family);

}  // namespace events
