/*
 * Computes a strength in one of three ways chosen by Mode: from the mass centre of the Sun and
 * planets, from the distance of one body, or from a wave over time or a data series.
 * EvaluateBarycentre only selects the branch; the branch writes Out.Strength and returns whether
 * the event occurred, so a strength of 0 can still be an occurrence. The mass-centre branch
 * collects body values from the samples, forms mass-weighted sums and derives its measures from
 * them.
 */
#include "events/kind_barycentre.h"

#include <cmath>
#include <cstddef>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/coordinates.h"
#include "astro/derived_points.h"
#include "astro/no_value.h"
#include "astro/object_set.h"
#include "astro/settings.h"
#include "astro/tables.h"
#include "events/data_series.h"
#include "events/dispatcher.h"
#include "events/event_object_sets.h"
#include "events/numeric_routines.h"

namespace events {

namespace {

namespace ck = astro::checked;
using astro::NoValue;

constexpr double kPi = 3.14159265358979323846;

// 1 (the Sun) plus the masses of the Earth with the Moon and of Mercury..Pluto.
long double TotalMass() {
  long double m = 1.0L;
  for (int i = 1; i <= 9; ++i) m += astro::PlanetMasses[i];
  return m;
}

// Mass of body i in the mass-centre sums: the Earth with the Moon for entry 0, entries 2..9 the
// planets.
long double BodyMass(std::size_t i) { return astro::PlanetMasses[i == 0 ? 1 : static_cast<int>(i)]; }

// Mass-weighted sum over bodies 0 and 2..9 of r f(angle), divided by the total mass.
template <typename Projection>
long double WeightedSum(const astro::TBodyArray& angle, const astro::TBodyArray& r, Projection projection) {
  long double sum = 0.0L;
  for (std::size_t i = 0; i < astro::BodyCount; ++i) {
    // Entry 0 already uses mass entry 1, so taking body 1 too would count the Earth with the Moon
    // twice.
    if (i == 1) continue;
    sum += BodyMass(i) * r[i] * projection(angle[i] * astro::DegToRad);
  }
  // The Sun is the origin and adds nothing to the sum, yet its mass belongs in the divisor. A lone
  // body of mass 0.001 at 5 AU would give 0.005 / 1.001, just under 0.005 AU.
  return sum / TotalMass();
}

// The mass centre relative to the Sun in the ecliptic plane, AU, from the heliocentric longitudes
// (degrees) and distances (AU) of bodies 0..9, entry 0 the Earth.
struct TMassCentre {
  double X = 0.0;
  double Y = 0.0;
};

TMassCentre MassCentre(const astro::TBodyArray& helioLon, const astro::TBodyArray& helioDist) {
  const auto cosine = [](double a) { return std::cos(a); };
  const auto sine = [](double a) { return std::sin(a); };
  return {static_cast<double>(WeightedSum(helioLon, helioDist, cosine)),
          static_cast<double>(WeightedSum(helioLon, helioDist, sine))};
}

astro::TBodyArray SampleValues(const TEvalState& state, int family, int k, TCoordKind coordKind) {
  astro::TBodyArray values{};
  for (int i = 0; i < astro::BodyCount; ++i)
    values[static_cast<std::size_t>(i)] = CoordinateValue(state, family, k, coordKind, i);
  return values;
}

bool MassCentreStrength(TEvalState& state, uint8_t subMode) {
  const auto& f = state.Event.As<30>();
  const int family = f.NEV2;
  if (family > 1) return false;
  const double step = family == 0 ? state.Params.Step : state.Params.CompactStep;
  const astro::TBodyArray lon = SampleValues(state, family, 2, CoordHelioLongitude);
  const astro::TBodyArray dist = SampleValues(state, family, 2, CoordHelioDistance);
  const TMassCentre c = MassCentre(lon, dist);
  const TMassCentre c2 = MassCentre(SampleValues(state, family, 3, CoordHelioLongitude),
                                    SampleValues(state, family, 3, CoordHelioDistance));
  const double rho = ck::Sqrt(c.X * c.X + c.Y * c.Y);
  const double rho2 = ck::Sqrt(c2.X * c2.X + c2.Y * c2.Y);
  // Distance of the mass centre in solar radii: 1.0 lies on the Sun's surface, smaller values
  // inside it.
  const double radii = rho * AstronomicalUnitKm / SolarRadiusKm;

  long double strength = 0.0L;
  switch (subMode) {
    // Mode 1 maps 0 to 2 radii onto 0 to 1, with the surface at 0.5; mode 19 keeps the height
    // above the surface unscaled. At 1.5 radii they give 0.75 and 0.5.
    case 1: strength = astro::Interpolate(0, 1, -1, 1, radii - 1.0); break;
    case 19: strength = radii > 1.0 ? radii - 1.0 : 0.0; break;
    case 2: {
      const double b = astro::VectorAngle(c.Y, c.X) * astro::RadToDeg;
      // Body 5 is Jupiter. The arc between it and the mass centre is mapped onto 0 to 1, so
      // alignment gives 0.5 and an arc of 90 gives 0.75.
      strength = astro::Interpolate(0, 1, -180, 180, astro::SignedArc(lon[5], b));
      break;
    }
    case 3: {
      // Speed at which the centre leaves the Sun, in solar radii per day of step; a constant
      // distance gives 0.5.
      const double v = ck::Div(ck::Div((rho2 - rho) * AstronomicalUnitKm, SolarRadiusKm), step);
      strength = astro::Interpolate(0, 1, -0.00123, 0.00123, v);
      break;
    }
    case 18: {
      // Latitudes and distances of ChartNext for the charts, of CompactAt for the compact samples.
      const int k = family == 0 ? 3 : 2;
      // In this mode alone a fault becomes strength 0 and the event still occurs; in the others it
      // leaves the function.
      try {
        const long double z = WeightedSum(SampleValues(state, family, k, CoordHelioLatitude),
                                          SampleValues(state, family, k, CoordHelioDistance),
                                          [](double a) { return std::sin(a); });
        double direction = ck::ArcTan2(static_cast<double>(z), rho) * astro::RadToDeg;
        // Folds the angle to a signed one, 350 becoming -10, so a centre south of the ecliptic
        // gets a negative strength. The result stays in degrees.
        if (direction > 180.0) direction -= 360.0;
        strength = direction;
      } catch (const astro::TArithmeticFault&) {
        strength = 0.0L;
      }
      break;
    }
    default: break;  // 20
  }
  state.Out.Strength = strength;
  return true;
}

bool DistanceStrength(TEvalState& state, uint8_t subMode) {
  const auto& f = state.Event.As<30>();
  const int b = f.NEV8;
  if (b > 9) return false;
  const bool helio = subMode >= 12;
  const TCoordKind coordKind = helio ? CoordHelioDistance : CoordDistance;
  // The distance is read from the compact samples whatever NEV2 says, which is why AddObjects
  // requests NEV8 for chart 1.
  const double now = CoordinateValue(state, 1, 2, coordKind, b);
  if (now == 0.0 || now == NoValue) return false;
  const double mean = helio ? astro::SemiMajorAxes[static_cast<std::size_t>(b)]
                            : astro::MeanDistances[static_cast<std::size_t>(b)];
  // Modes 6..11 and 12..17 are three pairs each: the pair picks the power, the odd offset the
  // change. Mode 9 has offset 3, so 3 / 2 = 1 selects cubes and the remainder 1 the change.
  const int power = (subMode - (helio ? 12 : 6)) / 2;  // 0 squares, 1 cubes, 2 plain
  const bool change = (subMode - (helio ? 12 : 6)) % 2 == 1;
  auto raised = [power](long double x) { return power == 0 ? x * x : power == 1 ? x * x * x : x; };
  const long double a = raised(mean);
  long double strength = 0.0L;
  if (!change) {
    // Is 0 at the mean distance and grows as the body comes nearer: at half the mean distance,
    // squares give 4 - 1 = 3.
    strength = ck::Div(a, raised(now)) - 1.0L;
  } else {
    const double before = CoordinateValue(state, 1, 1, coordKind, b);
    // Difference of the same ratio between samples 2 and 1, the -1 cancelling out; it is positive
    // when the body has come nearer.
    strength = a * (ck::Div(1.0L, raised(now)) - ck::Div(1.0L, raised(before)));
  }
  state.Out.Strength = strength;
  return true;
}

bool WaveStrength(TEvalState& state, uint8_t subMode) {
  const auto& f = state.Event.As<30>();
  const double phase = f.NEV4 * kPi / 180.0;
  double w = 0.0;
  // The sign of NEV3 chooses the clock: a positive value is a period in days, otherwise its size
  // is a period in entries of the data series.
  if (f.NEV3 > 0.0) {
    double t = 0.0;
    if (astro::WaveTimeOrigin == 0)
      t = state.Params.D1;
    else if (astro::WaveTimeOrigin == 1)
      t = state.Params.D1 - state.Params.T;
    else
      return true;  // Strength stays 0
    // One turn takes NEV3 days. A quarter of that time gives pi / 2, and a NEV4 of 90 degrees adds
    // as much again.
    w = ck::Div(2.0 * kPi * t, f.NEV3 * astro::OneDay) + phase;
  } else {
    const int32_t index = DataSeriesIndex(state);
    // Without a series position there is no occurrence, unlike an unknown time origin, which
    // occurs with strength 0.
    if (index == -1) return false;
    w = ck::Div(2.0 * kPi * index, std::fabs(f.NEV3)) + phase;
  }
  // The angle w is in radians, so it is turned back into degrees for PowerWeight.
  state.Out.Strength = subMode == 4 ? SinOfAngle(w) : astro::PowerWeight(w * 180.0 / kPi, f.NEV9);
  return true;
}

}  // namespace

bool EvaluateBarycentre(TEvalState& state) {
  const uint8_t subMode = state.Event.As<30>().Mode;
  switch (subMode) {
    case 0: state.Out.Strength = 1.0L; return true;
    case 1:
    case 2:
    case 3:
    case 18:
    case 19:
    case 20: return MassCentreStrength(state, subMode);
    case 4:
    case 25: return WaveStrength(state, subMode);
    default:
      if (subMode >= 6 && subMode <= 17) return DistanceStrength(state, subMode);
      return false;  // 5, 21..24, above 25
  }
}

void TKind<30>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  const uint8_t mode = def.Get(kind30::NEV1);
  if (mode >= 1 && mode <= 3) c.Add(def.Get(kind30::NEV2), SunAndPlanets);
  else if (mode == 5) c.Add(def.Get(kind30::NEV2), BodyObjects);
  else if (mode >= 6 && mode <= 17) c.Add(1, OnlyObjects({def.Get(kind30::NEV8)}));
}

bool TKind<30>::PreFilter(const F& f, const TAvailability& a) {
  const bool bodies = f.Mode == 1 || f.Mode == 2 || f.Mode == 3 || f.Mode == 5;
  // The sums of modes 1 to 3 do not test for missing values, so one unavailable body rules the
  // event out here.
  return !bodies || !ZeroOrOne(f.NEV2) || a.AllAvailable(SunAndPlanets, f.NEV2);
}

}  // namespace events
