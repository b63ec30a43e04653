/*
 * Judges one pair of objects by comparing their harmonic-scaled coordinates at samples 1 to 3. The
 * values of each object are loaded and scaled first, then one of three exclusive branches decides:
 * exactness between samples 2 and 3, closest approach on the sphere, or an orb test at samples 1
 * and 2. The branches write into state.Out as they go, before the side and phase wishes are
 * applied. So only the return value tells whether the event occurred.
 */
#include "events/kind_angle_pair.h"

#include <algorithm>
#include <cmath>

#include "astro/angles.h"
#include "astro/angle_relations.h"
#include "astro/derived_points.h"
#include "astro/closest_approach.h"
#include "astro/settings.h"
#include "events/orb_routines.h"
#include "events/numeric_routines.h"

namespace events {

namespace {

using astro::NoValue;

constexpr uint8_t kApplying = 1;    // bit 0 of a phase set
constexpr uint8_t kSeparating = 2;  // bit 1
constexpr uint8_t kSphereCoordinate = 3;
constexpr uint8_t kLatitudeCoordinate = 4;
constexpr double kMinimumOrb = 5.0;

// Values at samples 1..3 (index 0 unused). An object from the chart samples whose partner comes
// from the compact samples keeps its ChartAt value while a second date is present.
using TSampleValues = std::array<double, 4>;

TSampleValues LoadValues(const TEvalState& state, int family, int partnerFamily, uint8_t coordKind, int obj) {
  TSampleValues v{NoValue, NoValue, NoValue, NoValue};
  // When frozen, sample 2 is read for all three entries, so the chart object stands still and only
  // its compact partner moves.
  const bool frozen = family == 0 && partnerFamily == 1 && state.Params.NoCompact == 0;
  for (int k = 1; k <= 3; ++k)
    v[static_cast<std::size_t>(k)] = CoordinateValue(state, family, frozen ? 2 : k, coordKind, obj);
  return v;
}

double Harmonic(uint8_t h, uint8_t coordKind, double x) {
  // A missing value is passed on unscaled, so that it can still be recognised after the
  // multiplication.
  return x == NoValue ? NoValue : HarmonicValue(h, coordKind, x);
}

long double Influence(double orb, double deviation) {
  return OrbInfluence(astro::OrbCurveShape, orb, 0.0, astro::OrbCurveParam, deviation);
}

}  // namespace

bool EvaluateAspectPair(TEvalState& state) {
  const TSingleKind<2>& f = state.Event.As<2>();
  TSingleKind<2>& out = state.Out.Output.As<2>();
  const TEvalParams& p = state.Params;
  const uint8_t flag = state.Event.Flag;
  if (flag > 1 || f.Mode > 1 || f.A3 > 1) return false;

  const TSampleValues v1 = LoadValues(state, f.Mode, f.A3, f.V7, f.Obj);
  const TSampleValues v2 = LoadValues(state, f.A3, f.Mode, f.V7, f.Obj2);
  if (v1[2] == NoValue || v2[2] == NoValue) return false;
  TSampleValues h1{}, h2{};
  for (std::size_t k = 1; k <= 3; ++k) {
    h1[k] = Harmonic(f.A9, f.V7, v1[k]);
    h2[k] = Harmonic(f.A9, f.V7, v2[k]);
  }
  // Signed deviation of the pair from the exact aspect of row r at sample k.
  const auto dev = [&](int r, std::size_t k) { return astro::AspectDeviation(r, h2[k], h1[k]); };

  const bool bothCharts = f.Mode == 0 && f.A3 == 0;
  // tA is the moment of sample 2 and tB that of sample 3. As soon as one object comes from the
  // compact samples, the second date and its step set the clock.
  const double tA = bothCharts ? p.T : p.D1;
  const double tB = tA + (bothCharts ? p.Step : p.CompactStep) * astro::OneDay;

  // With longitude and latitude the conjunction and the opposition are left to the sphere test.
  uint8_t aspectNo = f.AspectNo;
  int sphereRow = 0;
  if (f.V7 == kSphereCoordinate && (aspectNo == 1 || aspectNo == 5)) {
    sphereRow = aspectNo;
    aspectNo = 0;
  }
  const TObjectSet rows{aspectNo};

  bool side = true;
  if (f.A8 != 0 && aspectNo != 1 && aspectNo != 5) {
    // The arc runs from Obj to Obj2 on the unscaled values. Objects at 10 and 70 degrees give s =
    // 60, which passes A8 = 2 and fails A8 = 1; an arc of 0 belongs to A8 = 1.
    const double s = astro::SignedArc(v1[2], v2[2]);
    if (f.A8 == 1) side = s <= 0.0;
    if (f.A8 == 2) side = s > 0.0;
  }

  if (flag == 1) {
    if (sphereRow != 0) return false;
    // The wide orb only serves to recognise the row on both sides of the crossing; exactness
    // itself is decided by the sign of the deviation.
    const double wide = f.A9 == 1 ? WideAspectOrb : 120.0;
    const uint8_t r1 = astro::FindAspect(rows, wide, h2[2], h1[2]);
    const uint8_t r2 = astro::FindAspect(rows, wide, h2[3], h1[3]);
    if (r2 == 0 || r1 != r2) return false;
    const double d1 = dev(r1, 2);
    const double d2 = dev(r2, 3);
    // The deviation must change sign strictly, so a deviation of exactly 0 at either sample does
    // not count. With -0.3 at sample 2 and 0.5 at sample 3, a linear crossing lies at 0.3 / 0.8 =
    // 0.375 of the step.
    const bool exact = d1 * d2 < 0.0 && SameSeparationSide(r1, h2[2], h1[2], h2[3], h1[3]);
    if (exact) {
      state.Out.Strength = 1.0L;
      out.AspectNo = r2;
      if (p.ComputeMoment != 0) state.Out.Output.Moment = CrossingTimeLinear(tA, d1, tB, d2, 0.0);
    }
    return exact && side;
  }

  if (sphereRow != 0) {
    const TSampleValues lat1 = LoadValues(state, f.Mode, f.A3, kLatitudeCoordinate, f.Obj);
    const TSampleValues lat2 = LoadValues(state, f.A3, f.Mode, kLatitudeCoordinate, f.Obj2);
    // The closest approach is sought between samples 2 and 3, so all four coordinates are needed
    // at both ends.
    for (const TSampleValues* v : {&v1, &v2, &lat1, &lat2})
      if ((*v)[2] == NoValue || (*v)[3] == NoValue) return false;
    double closest = 0.0;
    const bool found =
        sphereRow == 1
            ? astro::FindParallel(closest, astro::SignedArc(v1[2], v2[2]), lat2[2] - lat1[2], tA,
                                  astro::SignedArc(v1[3], v2[3]), lat2[3] - lat1[3], tB, f.A6, WideAspectOrb)
            : astro::FindContraParallel(closest, v1[2], v2[2], lat1[2], lat2[2], tA, v1[3], v2[3], lat1[3], lat2[3],
                                        tB, f.A6, WideAspectOrb);
    if (!found) return false;
    // The sphere test knows no phase, so A5 is cleared, and neither the phase nor the side wish
    // can reject the event here.
    out.A5 = 0;
    state.Out.Value = closest;
    state.Out.Strength = Influence(f.A6, closest);
    out.AspectNo = static_cast<uint8_t>(sphereRow);
    return true;
  }

  // Within orb: the same row at samples 1 and 2, first under at least the minimum orb.
  uint8_t r1 = astro::FindAspect(rows, std::max(f.A6, kMinimumOrb), h2[1], h1[1]);
  uint8_t r2 = astro::FindAspect(rows, std::max(f.A6, kMinimumOrb), h2[2], h1[2]);
  if (r2 == 0 || r1 != r2) return false;
  // The phase found among the wanted ones; true when it is wanted (no wish: either).
  const auto phaseWanted = [&] {
    // A shrinking deviation, such as 3 then 2 degrees, is applying; an unchanged one counts as
    // separating.
    const uint8_t phase = std::fabs(dev(r1, 1)) > std::fabs(dev(r2, 2)) ? kApplying : kSeparating;
    out.A5 = static_cast<uint8_t>(phase & f.A5);
    return f.A5 == 0 || (phase & f.A5) != 0;
  };
  bool phaseOk = phaseWanted();
  if (f.A6 < kMinimumOrb) {
    // Under a small orb a fast pair can jump across it within one step. With orb 1, deviations of
    // -2 and 2.5 are both outside, yet the sign change proves exactness in between, so the event
    // counts at full strength.
    if (dev(r1, 1) * dev(r2, 2) < 0.0) {
      state.Out.Strength = 1.0L;
      out.AspectNo = r2;
      return phaseOk && side;
    }
    // Without a crossing the real orb applies, again at both samples, and the phase is taken anew
    // from these rows.
    r1 = astro::FindAspect(rows, f.A6, h2[1], h1[1]);
    r2 = astro::FindAspect(rows, f.A6, h2[2], h1[2]);
    if (r2 == 0 || r1 != r2) return false;
    phaseOk = phaseWanted();
  }
  const double deviation = dev(r2, 2);
  state.Out.Value = deviation;
  state.Out.Strength = Influence(f.A6, deviation);
  out.AspectNo = r2;
  return phaseOk && side;
}

}  // namespace events
