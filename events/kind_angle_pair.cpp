#include "events/kind_angle_pair.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "astro/angle_relations.h"
#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/closest_approach.h"
#include "astro/derived_points.h"
#include "astro/object_set.h"
#include "astro/real6.h"
#include "astro/tables.h"
#include "events/dispatcher.h"
#include "events/event_object_sets.h"
#include "events/numeric_routines.h"
#include "events/orb_routines.h"

namespace events {

using astro::TObjectSet;

namespace {

using astro::NoValue;

constexpr uint8_t kApplying = 1;    // bit 0 of a phase set
constexpr uint8_t kSeparating = 2;  // bit 1
constexpr double kMinimumOrb = 5.0;

// An object's values at samples 1..3. An object from the chart samples whose partner comes from
// the compact samples keeps its ChartAt value while a second date is present.
TSampleValues PairValues(const TEvalState& state, int family, int partnerFamily, uint8_t coordKind, int obj) {
  const bool frozen = family == 0 && partnerFamily == 1 && state.Params.NoCompact == 0;
  return LoadSampleValues(state, family, frozen, coordKind, obj);
}

double Harmonic(uint8_t h, uint8_t coordKind, double x) {
  // A missing value is passed on unscaled, so that it can still be recognised after the
  // multiplication.
  return x == NoValue ? NoValue : HarmonicValue(h, coordKind, x);
}

// The values in the harmonic chart A9 at samples 1..3.
TSampleValues Harmonics(const TSingleKind<2>& f, const TSampleValues& v) {
  TSampleValues h{};
  for (std::size_t k = 1; k <= 3; ++k) h[k] = Harmonic(f.A9, f.V7, v[k]);
  return h;
}

// With longitude and latitude the conjunction and the opposition are left to the sphere test.
bool IsSphereRow(uint8_t coordKind, uint8_t row) {
  return coordKind == CoordLongitudeLatitude && (row == astro::AspectConjunction || row == astro::AspectOpposition);
}

}  // namespace

bool EvaluateAspectPair(TEvalState& state) {
  const TSingleKind<2>& f = state.Event.As<2>();
  TSingleKind<2>& out = state.Out.Output.As<2>();
  const TEvalParams& p = state.Params;
  const uint8_t flag = state.Event.Flag;
  if (flag > 1 || f.Mode > 1 || f.A3 > 1) return false;

  const TSampleValues v1 = PairValues(state, f.Mode, f.A3, f.V7, f.Obj);
  const TSampleValues v2 = PairValues(state, f.A3, f.Mode, f.V7, f.Obj2);
  if (v1[2] == NoValue || v2[2] == NoValue) return false;
  const TSampleValues h1 = Harmonics(f, v1), h2 = Harmonics(f, v2);
  // Signed deviation of the pair from the exact aspect of row r at sample k.
  const auto dev = [&](int r, std::size_t k) { return astro::AspectDeviation(r, h2[k], h1[k]); };

  const bool bothCharts = f.Mode == 0 && f.A3 == 0;
  const double tA = bothCharts ? p.T : p.D1;
  const double tB = tA + (bothCharts ? p.Step : p.CompactStep) * astro::OneDay;

  uint8_t aspectNo = f.AspectNo;
  int sphereRow = 0;
  if (IsSphereRow(f.V7, aspectNo)) {
    sphereRow = aspectNo;
    aspectNo = 0;
  }
  const TObjectSet rows{aspectNo};

  bool side = true;
  if (f.A8 != 0 && aspectNo != astro::AspectConjunction && aspectNo != astro::AspectOpposition) {
    const double s = astro::SignedArc(v1[2], v2[2]);
    if (f.A8 == 1) side = s <= 0.0;
    if (f.A8 == 2) side = s > 0.0;
  }

  if (flag == 1) {
    if (sphereRow != 0) return false;
    const double wide = f.A9 == 1 ? WideAspectOrb : 120.0;
    const uint8_t r1 = astro::FindAspect(rows, wide, h2[2], h1[2]);
    const uint8_t r2 = astro::FindAspect(rows, wide, h2[3], h1[3]);
    if (r2 == 0 || r1 != r2) return false;
    const double d1 = dev(r1, 2);
    const double d2 = dev(r2, 3);
    const bool exact = d1 * d2 < 0.0 && SameSeparationSide(r1, h2[2], h1[2], h2[3], h1[3]);
    if (exact) {
      state.Out.Strength = 1.0L;
      out.AspectNo = r2;
      if (p.ComputeMoment != 0) state.Out.Output.Moment = CrossingTimeLinear(tA, d1, tB, d2, 0.0);
    }
    return exact && side;
  }

  if (sphereRow != 0) {
    const TSampleValues lat1 = PairValues(state, f.Mode, f.A3, CoordLatitude, f.Obj);
    const TSampleValues lat2 = PairValues(state, f.A3, f.Mode, CoordLatitude, f.Obj2);
    for (const TSampleValues* v : {&v1, &v2, &lat1, &lat2})
      if ((*v)[2] == NoValue || (*v)[3] == NoValue) return false;
    double closest = 0.0;
    const bool found =
        sphereRow == astro::AspectConjunction
            ? astro::FindParallel(closest, astro::SignedArc(v1[2], v2[2]), lat2[2] - lat1[2], tA,
                                  astro::SignedArc(v1[3], v2[3]), lat2[3] - lat1[3], tB, f.A6, WideAspectOrb)
            : astro::FindContraParallel(closest, v1[2], v2[2], lat1[2], lat2[2], tA, v1[3], v2[3], lat1[3], lat2[3],
                                        tB, f.A6, WideAspectOrb);
    if (!found) return false;
    out.A5 = 0;
    state.Out.Value = closest;
    state.Out.Strength = SettingsOrbInfluence(f.A6, closest);
    out.AspectNo = static_cast<uint8_t>(sphereRow);
    return true;
  }

  // Within orb: the same row at samples 1 and 2, first under at least the minimum orb.
  uint8_t r1 = astro::FindAspect(rows, std::max(f.A6, kMinimumOrb), h2[1], h1[1]);
  uint8_t r2 = astro::FindAspect(rows, std::max(f.A6, kMinimumOrb), h2[2], h1[2]);
  if (r2 == 0 || r1 != r2) return false;
  // The phase found among the wanted ones; true when it is wanted (no wish: either).
  const auto phaseWanted = [&] {
    const uint8_t phase = std::fabs(dev(r1, 1)) > std::fabs(dev(r2, 2)) ? kApplying : kSeparating;
    out.A5 = static_cast<uint8_t>(phase & f.A5);
    return f.A5 == 0 || (phase & f.A5) != 0;
  };
  bool phaseOk = phaseWanted();
  if (f.A6 < kMinimumOrb) {
    if (dev(r1, 1) * dev(r2, 2) < 0.0) {
      state.Out.Strength = 1.0L;
      out.AspectNo = r2;
      return phaseOk && side;
    }
    r1 = astro::FindAspect(rows, f.A6, h2[1], h1[1]);
    r2 = astro::FindAspect(rows, f.A6, h2[2], h1[2]);
    if (r2 == 0 || r1 != r2) return false;
    phaseOk = phaseWanted();
  }
  const double deviation = dev(r2, 2);
  state.Out.Value = deviation;
  state.Out.Strength = SettingsOrbInfluence(f.A6, deviation);
  out.AspectNo = r2;
  return phaseOk && side;
}

namespace {

// The samples of kind 2 with mean-motion longitudes: sample 1, 3, 4 := L - m s, L + m s,
// L + 2 m s around the longitude L of sample 2, m the object's mean daily motion.
struct TMeanMotionSamples {
  std::array<astro::TChartData, 4> Charts;
  std::array<TCompactChart, 4> Compacts;
  TEvalSamples Samples;

  TMeanMotionSamples(const TEvalSamples& source, double step, double compactStep) {
    for (std::size_t k = 0; k < 4; ++k) {
      Charts[k] = *source.Chart[k];
      Compacts[k] = *source.Compact[k];
      Samples.Chart[k] = &Charts[k];
      Samples.Compact[k] = &Compacts[k];
    }
    constexpr std::array<int, 4> kOffsets = {-1, 0, 1, 2};
    for (std::size_t i = 0; i < astro::ObjectCount; ++i) {
      const double motion = astro::MeanDailyMotion[i];
      const double lon = source.ChartAt().Lon[i];
      const double sampleLon = astro::WidenReal6(source.CompactAt().Lon[i]);
      for (std::size_t k : {0u, 2u, 3u}) {
        if (lon != astro::NoValue) Charts[k].Lon[i] = Shifted(lon, kOffsets[k] * motion * step);
        if (sampleLon != astro::NoValue) {
          const double v = Shifted(sampleLon, kOffsets[k] * motion * compactStep);
          Compacts[k].Lon[i] = v == astro::NoValue ? astro::Real6NoValue : astro::NarrowReal6(v);
        }
      }
    }
  }

  // lon + shift reduced; NoValue when that cannot be computed.
  static double Shifted(double lon, double shift) {
    try {
      return astro::NormalizeAngle(360, lon + shift);
    } catch (const astro::TArithmeticFault&) {
      return astro::NoValue;
    }
  }
};

constexpr TSampleValues kMissing{NoValue, NoValue, NoValue, NoValue};

// The arm's harmonic values at samples 1..3 of the objects of one side of e; kMissing where they
// fault or the value at sample 2 is missing (the arm finds nothing then).
std::array<TSampleValues, astro::ObjectCount> SideHarmonics(const TSingleEvent& e, const TEvalSamples& samples,
                                                           const TEvalParams& params, const TObjectSet& objects,
                                                           int family, int partnerFamily) {
  const TSingleKind<2>& f = e.As<2>();
  TEvalOutputs unused;
  const TEvalState state{e, samples, params, nullptr, unused};
  std::array<TSampleValues, astro::ObjectCount> values;
  values.fill(kMissing);
  ForObjects(objects, [&](uint8_t o) {
    try {
      const TSampleValues v = PairValues(state, family, partnerFamily, f.V7, o);
      if (v[2] != NoValue) values[o] = Harmonics(f, v);
    } catch (const astro::TArithmeticFault&) {
    }
  });
  return values;
}

}  // namespace

void TKind<2>::Expand(TDispatch& d, TSingleEvent& e) {
  auto& f = e.As<2>();
  const TEventDefinition& def = d.Def();
  const TObjectSet a1 = def.Get(kind2::A1), a4 = def.Get(kind2::A4), aspects = def.Get(kind2::A2);
  const bool symmetric = f.Mode == f.A3 && SameCondition(f.A11, f.A44);

  std::array<uint8_t, astro::AspectTable.kLast> rows{};
  std::size_t rowCount = 0;
  ForAspects(aspects, [&](uint8_t row) { rows[rowCount++] = row; });
  if (rowCount == 0) return;

  std::unique_ptr<TMeanMotionSamples> meanMotion;
  if (f.A55 == 1)
    meanMotion = std::make_unique<TMeanMotionSamples>(d.Samples(), d.Params().Step, d.Params().CompactStep);
  const TEvalSamples& evalSamples = meanMotion ? meanMotion->Samples : d.Samples();

  // The arm's values, once per object. Outside the sphere test every occurrence has the row at
  // samples 1 and 2 within the orb (at least the minimum orb; within orb), or at samples 2 and 3
  // within the wide orb with the deviation changing sign (exact).
  const bool screened = d.EvaluatesByArm();
  const bool exactness = e.Flag == 1;
  const double orb = exactness ? (f.A9 == 1 ? WideAspectOrb : 120.0) : std::max(f.A6, kMinimumOrb);
  const std::size_t k1 = exactness ? 2 : 1, k2 = k1 + 1;
  std::array<TSampleValues, astro::ObjectCount> first, second;
  first.fill(kMissing);
  second.fill(kMissing);
  if (screened) {
    first = SideHarmonics(e, evalSamples, d.Params(), a1, f.Mode, f.A3);
    second = SideHarmonics(e, evalSamples, d.Params(), a4, f.A3, f.Mode);
  }

  ForObjects(a1, [&](uint8_t o1) {
    f.Obj = o1;
    ForObjects(a4, [&](uint8_t o2) {
      if (symmetric && PairInBoth(a1, a4, o1, o2) && !(o1 < o2)) return;
      f.Obj2 = o2;
      // Neither the pre-filter nor the conditions read the row.
      f.AspectNo = rows[0];
      if (!d.PreFilter(e)) return;
      if (!d.Condition(f.Obj, f.Mode, f.A11, f.V7) || !d.Condition(f.Obj2, f.A3, f.A44, f.V7)) return;
      const TSampleValues& h1 = first[o1];
      const TSampleValues& h2 = second[o2];
      const astro::TAspectScreen atK1(orb, h2[k1], h1[k1]), atK2(orb, h2[k2], h1[k2]);
      for (std::size_t i = 0; i < rowCount; ++i) {
        const uint8_t row = rows[i];
        f.AspectNo = row;
        if (screened && !IsSphereRow(f.V7, row) &&
            !(atK1.MayMatch(row) && atK2.MayMatch(row) &&
              (!exactness || DeviationChangesSign(row, h2[2], h1[2], h2[3], h1[3]))))
          continue;
        d.Evaluate(e, evalSamples);
      }
    });
  });
}

void TKind<2>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind2::A0), def.Get(kind2::A1));
  c.Add(def.Get(kind2::A3), def.Get(kind2::A4));
  c.CuspsFor(def.Get(kind2::A11));
  c.CuspsFor(def.Get(kind2::A44));
}

bool TKind<2>::PreFilter(const F& f, const TAvailability& a) {
  if (!CoordinateDefined(f.V7, f.Obj) || !CoordinateDefined(f.V7, f.Obj2)) return false;
  if (!a.Available(f.Obj, f.Mode) || !a.Available(f.Obj2, f.A3)) return false;
  if (f.V7 == CoordPhaseAngle && !(a.PhaseSet(f.Obj, f.Mode) && a.PhaseSet(f.Obj2, f.A3))) return false;
  if (f.V7 == CoordMundane && !(a.MundaneSet(f.Obj, f.Mode) && a.MundaneSet(f.Obj2, f.A3))) return false;
  switch (f.V7) {
    case CoordLongitude:
    case CoordRightAscension:
    case CoordHelioLongitude:
    case CoordLongitudeLatitude:
    case CoordMundane:
    case CoordDeclinationLongitude: return true;
    default: return !ConditionNotEmpty(f.A11) && !ConditionNotEmpty(f.A44);
  }
}

bool TKind<2>::IsSinglePair(const TEventDefinition& def) {
  return astro::CountObjectSet(def.Get(kind2::A1)) == 1 && astro::CountObjectSet(def.Get(kind2::A4)) == 1;
}

}  // namespace events
