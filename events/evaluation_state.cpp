/*
 * Reads moments and chart quantities out of the samples for the evaluator arms. CoordinateValue
 * picks the family and sample, then ChartValue or CompactValue asks CommonValue first and handles
 * the remaining kinds itself. Whatever cannot be read comes back as NoValue rather than as an
 * error, so callers have to test for it before calculating.
 */
#include "events/evaluation_state.h"

#include <optional>

#include "astro/chart_driver.h"
#include "astro/real6.h"
#include "astro/settings.h"

namespace events {

namespace {

using astro::NoValue;

// The bound is the array's own N, so a negative or too large obj gives NoValue instead of a read
// outside the array.
template <std::size_t N>
double Entry(const std::array<double, N>& values, int obj) {
  return obj >= 0 && obj < static_cast<int>(N) ? values[static_cast<std::size_t>(obj)] : NoValue;
}

template <std::size_t N>
double Entry(const std::array<astro::Real6, N>& values, int obj) {
  return obj >= 0 && obj < static_cast<int>(N) ? astro::WidenReal6(values[static_cast<std::size_t>(obj)]) : NoValue;
}

bool IsBody(int obj) { return obj >= 0 && obj < astro::BodyCount; }

// The coordinate kinds that chart and compact samples keep alike; the others go to the caller.
template <typename Sample>
std::optional<double> CommonValue(const Sample& c, TCoordKind kind, int obj) {
  switch (kind) {
    case CoordLongitude: return Entry(c.Lon, obj);
    case CoordRightAscension: return Entry(c.RA, obj);
    case CoordHelioLongitude: return Entry(c.HelioLon, obj);
    // Narrower than CoordLongitude: an object at or above BodyCount gives NoValue even when Lon
    // holds a longitude for it.
    case CoordLongitudeLatitude: return IsBody(obj) ? Entry(c.Lon, obj) : NoValue;
    case CoordLatitude: return Entry(c.Lat, obj);
    case CoordDeclination: return Entry(c.Decl, obj);
    case CoordHelioLatitude: return Entry(c.HelioLat, obj);
    case CoordMundane: return Entry(c.Mundane, obj);
    case CoordDistance: return Entry(c.Dist, obj);
    case CoordHelioDistance: return Entry(c.HelioDist, obj);
    // An empty optional means the kind is not handled here, whereas NoValue is a final answer that
    // the caller returns as it stands.
    default: return std::nullopt;
  }
}

double ChartValue(const astro::TChartData& c, TCoordKind kind, int obj) {
  if (const std::optional<double> v = CommonValue(c, kind, obj)) return *v;
  switch (kind) {
    case CoordPhaseAngle: return obj >= 1 ? Entry(c.Phase, obj) : NoValue;
    case CoordDeclinationLongitude: return IsBody(obj) ? Entry(c.DeclLon, obj) : NoValue;
    default: return NoValue;
  }
}

double CompactValue(const TCompactChart& c, TCoordKind kind, int obj, double d1) {
  if (const std::optional<double> v = CommonValue(c, kind, obj)) return *v;
  // The compact samples keep no phase angle.
  if (kind != CoordDeclinationLongitude || !IsBody(obj)) return NoValue;
  const double lon = Entry(c.Lon, obj);
  // A missing longitude ends here, before it could serve as the hint of the conversion.
  if (lon == NoValue) return NoValue;
  return astro::DeclinationToLongitude(d1, lon, Entry(c.Decl, obj));
}

}  // namespace

double SampleMoment(const TEvalState& state, int family, int k) {
  const double base = family == 0 ? state.Params.T : family == 1 ? state.Params.D1 : NoValue;
  if (base == NoValue) return NoValue;
  const double step = family == 0 ? state.Params.Step : state.Params.CompactStep;
  // Sample 2 is the base itself: k = 1 gives one step before it, k = 4 two steps after. OneDay
  // turns the step from days into the unit of the moments.
  return base + (k - 2) * step * astro::OneDay;
}

// The high bit is ignored: byte 0x87 is masked to 7, the phase angle, and gives true.
bool IsAngularCoordinate(uint8_t coordKind) {
  switch (CoordKindOf(coordKind)) {
    case CoordLongitude:
    case CoordRightAscension:
    case CoordHelioLongitude:
    case CoordPhaseAngle:
    case CoordMundane:
    case CoordDeclinationLongitude: return true;
    default: return false;
  }
}

double CoordinateValue(const TEvalState& state, int family, int k, uint8_t coordKind, int obj) {
  // ChartSample and CompactSample index their arrays with k - 1 unchecked, so this test has to
  // come first.
  if (k < 1 || k > 4) return NoValue;
  const TCoordKind kind = CoordKindOf(coordKind);
  if (family == 0) return ChartValue(state.Samples.ChartSample(k), kind, obj);
  if (family == 1 && state.Params.NoCompact == 0)
    return CompactValue(state.Samples.CompactSample(k), kind, obj, state.Params.D1);
  return NoValue;
}

astro::TObjectArray FamilyLongitudes(const TEvalState& state, int family) {
  if (family == 0) return state.Samples.ChartAt().Lon;
  if (family == 1 && state.Params.NoCompact == 0) return astro::Real6ToDoubles(state.Samples.CompactAt().Lon);
  return astro::NoValues<astro::ObjectCount>();
}

}  // namespace events
