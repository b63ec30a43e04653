#include "events/evaluation_state.h"

#include <optional>

#include "astro/chart_driver.h"
#include "astro/real6.h"
#include "astro/settings.h"

namespace events {

namespace {

using astro::NoValue;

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
std::optional<double> CommonValue(const Sample& c, uint8_t kind, int obj) {
  switch (kind) {
    case 0: return Entry(c.Lon, obj);
    case 1: return Entry(c.RA, obj);
    case 2: return Entry(c.HelioLon, obj);
    case 3: return IsBody(obj) ? Entry(c.Lon, obj) : NoValue;
    case 4: return Entry(c.Lat, obj);
    case 5: return Entry(c.Decl, obj);
    case 6: return Entry(c.HelioLat, obj);
    case 8: return Entry(c.Mundane, obj);
    case 11: return Entry(c.Dist, obj);
    case 12: return Entry(c.HelioDist, obj);
    default: return std::nullopt;
  }
}

double ChartValue(const astro::TChartData& c, uint8_t kind, int obj) {
  if (const std::optional<double> v = CommonValue(c, kind, obj)) return *v;
  switch (kind) {
    case 7: return obj >= 1 ? Entry(c.Phase, obj) : NoValue;
    case 13: return IsBody(obj) ? Entry(c.DeclLon, obj) : NoValue;
    default: return NoValue;
  }
}

double CompactValue(const TCompactChart& c, uint8_t kind, int obj, double d1) {
  if (const std::optional<double> v = CommonValue(c, kind, obj)) return *v;
  if (kind != 13 || !IsBody(obj)) return NoValue;  // 7: the compact samples keep no phase angle
  const double lon = Entry(c.Lon, obj);
  if (lon == NoValue) return NoValue;
  return astro::DeclinationToLongitude(d1, lon, Entry(c.Decl, obj));
}

}  // namespace

double SampleMoment(const TEvalState& state, int family, int k) {
  const double base = family == 0 ? state.Params.T : family == 1 ? state.Params.D1 : NoValue;
  if (base == NoValue) return NoValue;
  const double step = family == 0 ? state.Params.Step : state.Params.CompactStep;
  return base + (k - 2) * step * astro::OneDay;
}

bool IsAngularCoordinate(uint8_t coordKind) {
  switch (coordKind & 0x7F) {
    case 0:
    case 1:
    case 2:
    case 7:
    case 8:
    case 13: return true;
    default: return false;
  }
}

double CoordinateValue(const TEvalState& state, int family, int k, uint8_t coordKind, int obj) {
  if (k < 1 || k > 4) return NoValue;
  const auto kind = static_cast<uint8_t>(coordKind & 0x7F);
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
