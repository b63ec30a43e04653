// The expansions of the aspect kinds 2, 3, 8, 16 and 26 against their straightforward form: every
// combination of their loops loaded, reduced and tested by the arm one by one, as the code was
// before the expansions learned to skip the combinations that cannot occur. Random births, with
// and without a second date, and random definitions of each kind (empty sets, one object, orb 0,
// harmonics, NoValue positions, separations on the orb's edge) must give the same occurrences
// in the same order: flags, strengths, values, outputs and moments bit for bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "astro/angle_relations.h"
#include "astro/angles.h"
#include "astro/chart_driver.h"
#include "astro/chart_record.h"
#include "astro/checked_math.h"
#include "astro/closest_approach.h"
#include "astro/derived_points.h"
#include "astro/midpoints.h"
#include "astro/object_set.h"
#include "astro/real6.h"
#include "astro/settings.h"
#include "astro/swiss_backend.h"
#include "astro/tables.h"
#include "astro/time_scales.h"
#include "events/compact_chart.h"
#include "events/conditions.h"
#include "events/dispatcher.h"
#include "events/event_definition.h"
#include "events/event_object_sets.h"
#include "events/kind_angle_approach.h"
#include "events/kind_angle_pair.h"
#include "events/kind_combined_angle.h"
#include "events/kind_composite_angle.h"
#include "events/kind_midpoint_angle.h"
#include "events/model_evaluate.h"
#include "events/numeric_routines.h"
#include "events/orb_routines.h"
#include "events/single_events_list.h"
#include "tests/support/held_calculation_lock.h"
#include "tests/support/random_evaluation.h"

namespace events {
namespace {

using astro::TObjectSet;

// The dispatcher as the reference expansions see it: every combination handed to the given arm
// through the evaluator frame's resets and fault guard, and counted as TDispatch counts it.
class TReferenceDispatch {
 public:
  // The constructor keeps references to the definition, samples, parameters, list and totals, so
  // all of them must outlive the dispatcher. ReferenceRun creates one per run, which makes Hits()
  // start at 0 each time.
  TReferenceDispatch(const TEventDefinition& def, const TEvalSamples& samples, const TEvalParams& params,
                     TEvaluatorArm arm, TSingleEventsList& results, TDefinitionTotals& totals)
      : def_(def), samples_(samples), params_(params), arm_(arm), results_(results), totals_(totals) {}

  const TEventDefinition& Def() const { return def_; }
  const TEvalSamples& Samples() const { return samples_; }
  const TEvalParams& Params() const { return params_; }
  int Hits() const { return hits_; }

  // The pre-filter reads the samples the dispatcher was built with, even when Evaluate is then
  // handed others, as kind 2 does with its mean-motion samples.
  bool PreFilter(const TSingleEvent& e) const { return PreFilterEvent(e, samples_.CompactAt(), samples_.ChartAt()); }
  bool Condition(uint8_t obj, uint8_t chart, const TCondition& cond, uint8_t coord) const {
    return CheckCondition(obj, chart, cond, samples_.ChartAt(), samples_.ChartNext(), samples_.CompactAt(),
                          samples_.CompactNext(), coord);
  }
  // Kinds 3, 8, 16 and 26 go through here. Kind 2 calls the steps itself, because it checks two
  // conditions after the pre-filter and evaluates on samples of its own choice.
  void Test(TSingleEvent& e) {
    if (PreFilter(e)) Evaluate(e, samples_);
  }
  // Output starts as a copy of the combination, so an arm writes just the fields it changes.
  // Moment is reset to NoValue first: an arm that computes no moment leaves it missing instead of
  // passing on whatever e carried.
  void Evaluate(TSingleEvent& e, const TEvalSamples& evalSamples) {
    TEvalOutputs out;
    out.Output = e;
    out.Output.Moment = astro::NoValue;
    bool occurs = false;
    try {
      TEvalState state{e, evalSamples, params_, nullptr, out};
      occurs = arm_(state);
    } catch (const astro::TArithmeticFault&) {
      // A fault anywhere in the arm turns the combination into no occurrence, and whatever the arm
      // had already written is thrown away. An arm that wants to keep an event despite a fault has
      // to catch it itself, as kinds 3 and 26 do around the strength.
      out = TEvalOutputs{};
      occurs = false;
    }
    if (!occurs) return;
    ++hits_;
    // The loops reuse e for the next combination, so the stamp stays on it. The stored copy was
    // taken before the arm ran and has to be stamped separately.
    e.Stamp = astro::HitStamp;
    out.Output.Stamp = astro::HitStamp;
    // Flag 0 events go through AddUnique and feed the two sums; other flags are added as they are
    // and leave the sums alone. StrengthTotal and the hit count grow in both cases, so hits and
    // stored events are compared as separate numbers.
    if (e.Flag == 0) {
      results_.AddUnique(out.Output);
      totals_.StrengthSum += out.Strength;
      totals_.ValueSum += out.Value;
    } else {
      results_.Add(out.Output);
    }
    totals_.StrengthTotal += out.Strength;  // every kind here weighs by strength
  }

 private:
  const TEventDefinition& def_;
  const TEvalSamples& samples_;
  const TEvalParams& params_;
  TEvaluatorArm arm_;
  TSingleEventsList& results_;
  TDefinitionTotals& totals_;
  int hits_ = 0;
};

// --- Kind 2 as it was before the fast paths: events/kind_angle_pair.cpp ---
namespace ref2 {

using TRefDispatch = TReferenceDispatch;
using astro::NoValue;

namespace {

using astro::NoValue;

constexpr uint8_t kApplying = 1;    // bit 0 of a phase set
constexpr uint8_t kSeparating = 2;  // bit 1
constexpr uint8_t kSphereCoordinate = 3;
constexpr uint8_t kLatitudeCoordinate = 4;
// Smallest orb used for the first search of the within-orb test. A definition with a narrower orb
// is searched under 5 degrees first, so that a pair crossing the exact aspect between two samples
// is noticed even when neither sample lies inside the narrow orb.
constexpr double kMinimumOrb = 5.0;

// Values at samples 1..3 (index 0 unused). An object from the chart samples whose partner comes
// from the compact samples keeps its ChartAt value while a second date is present.
using TSampleValues = std::array<double, 4>;

TSampleValues LoadValues(const TEvalState& state, int family, int partnerFamily, uint8_t coordKind, int obj) {
  TSampleValues v{NoValue, NoValue, NoValue, NoValue};
  // Family 0 reads the chart samples and family 1 the compact ones. When frozen, all three entries
  // hold the value of sample 2, so the pair's motion comes from the compact partner alone. Without
  // a second date nothing is frozen.
  const bool frozen = family == 0 && partnerFamily == 1 && state.Params.NoCompact == 0;
  for (int k = 1; k <= 3; ++k)
    v[static_cast<std::size_t>(k)] = CoordinateValue(state, family, frozen ? 2 : k, coordKind, obj);
  return v;
}

double Harmonic(uint8_t h, uint8_t coordKind, double x) {
  // The marker for a missing value must pass through untouched; taken as a position it would come
  // out as an ordinary number and the gap would no longer be recognised.
  return x == NoValue ? NoValue : HarmonicValue(h, coordKind, x);
}

long double Influence(double orb, double deviation) {
  return OrbInfluence(astro::OrbCurveShape, orb, 0.0, astro::OrbCurveParam, deviation);
}

}  // namespace

// Loads both objects at three samples and takes one of three ways. Flag 1 looks for a change of
// sign of the deviation between samples 2 and 3, the sphere test handles rows 1 and 5 with
// longitude and latitude, and the rest asks for the same row within orb at samples 1 and 2.
// Evaluate reads the outputs only on true, so values written before a false return do no harm.
bool Arm(TEvalState& state) {
  const TSingleKind<2>& f = state.Event.As<2>();
  TSingleKind<2>& out = state.Out.Output.As<2>();
  const TEvalParams& p = state.Params;
  const uint8_t flag = state.Event.Flag;
  if (flag > 1 || f.Mode > 1 || f.A3 > 1) return false;

  const TSampleValues v1 = LoadValues(state, f.Mode, f.A3, f.V7, f.Obj);
  const TSampleValues v2 = LoadValues(state, f.A3, f.Mode, f.V7, f.Obj2);
  // Sample 2 is the one every path below reads, so it alone is required here. The sphere test
  // checks sample 3 for itself.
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
  // compact samples, the time base is D1 with CompactStep. For the births below that means a day
  // between samples instead of a quarter of an hour.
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
  // The side is judged on the plain positions, not on the harmonic ones, and it is not asked for
  // rows 1 and 5. Values of A8 other than 1 and 2, such as the 3 that Kind2() can draw, accept
  // either side. The sphere test returns without looking at it.
  if (f.A8 != 0 && aspectNo != 1 && aspectNo != 5) {
    const double s = astro::SignedArc(v1[2], v2[2]);
    if (f.A8 == 1) side = s <= 0.0;
    if (f.A8 == 2) side = s > 0.0;
  }

  if (flag == 1) {
    if (sphereRow != 0) return false;
    // The wide orb serves to name the row at both samples; whether the aspect is exact is decided
    // by the change of sign below. Harmonics other than 1 get 120 degrees, since the multiplied
    // positions also move faster between samples.
    const double wide = f.A9 == 1 ? WideAspectOrb : 120.0;
    const uint8_t r1 = astro::FindAspect(rows, wide, h2[2], h1[2]);
    const uint8_t r2 = astro::FindAspect(rows, wide, h2[3], h1[3]);
    if (r2 == 0 || r1 != r2) return false;
    const double d1 = dev(r1, 2);
    const double d2 = dev(r2, 3);
    // The product is strictly negative, so a deviation of exactly 0 at either sample is not a
    // crossing here: -0.5 and 0.25 pass, 0 and 0.25 do not. The change of sign must also pass
    // SameSeparationSide.
    const bool exact = d1 * d2 < 0.0 && SameSeparationSide(r1, h2[2], h1[2], h2[3], h1[3]);
    if (exact) {
      state.Out.Strength = 1.0L;
      out.AspectNo = r2;
      // When no moment is asked for, the output keeps the NoValue that Evaluate put there.
      if (p.ComputeMoment != 0) state.Out.Output.Moment = CrossingTimeLinear(tA, d1, tB, d2, 0.0);
    }
    return exact && side;
  }

  if (sphereRow != 0) {
    const TSampleValues lat1 = LoadValues(state, f.Mode, f.A3, kLatitudeCoordinate, f.Obj);
    const TSampleValues lat2 = LoadValues(state, f.A3, f.Mode, kLatitudeCoordinate, f.Obj2);
    // The closest approach is sought between samples 2 and 3, so both longitudes and both
    // latitudes must exist at both samples.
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
    // The sphere test determines no phase, so the wanted phases copied from the event are cleared.
    // An event found here counts whatever A5 and A8 ask for.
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
    // A deviation that stays the same size counts as separating because the comparison is strict.
    // The output keeps just the overlap with the wish: deviations 3 then 2 are applying (1), so A5
    // = 3 gives 1, A5 = 2 gives 0 and fails, and A5 = 0 passes but still writes 0.
    const uint8_t phase = std::fabs(dev(r1, 1)) > std::fabs(dev(r2, 2)) ? kApplying : kSeparating;
    out.A5 = static_cast<uint8_t>(phase & f.A5);
    return f.A5 == 0 || (phase & f.A5) != 0;
  };
  bool phaseOk = phaseWanted();
  // With A6 = 1 and deviations of 3 and -2, both samples lie outside the orb but inside 5 degrees,
  // and the product -6 shows that the aspect was exact in between. That counts with full strength.
  // Without a change of sign the definition's own orb decides.
  if (f.A6 < kMinimumOrb) {
    if (dev(r1, 1) * dev(r2, 2) < 0.0) {
      state.Out.Strength = 1.0L;
      out.AspectNo = r2;
      return phaseOk && side;
    }
    r1 = astro::FindAspect(rows, f.A6, h2[1], h1[1]);
    r2 = astro::FindAspect(rows, f.A6, h2[2], h1[2]);
    if (r2 == 0 || r1 != r2) return false;
    // The lambda reads r1 and r2 by reference and both were just searched again, so the phase has
    // to be taken anew from the rows that will be reported.
    phaseOk = phaseWanted();
  }
  const double deviation = dev(r2, 2);
  state.Out.Value = deviation;
  state.Out.Strength = Influence(f.A6, deviation);
  out.AspectNo = r2;
  return phaseOk && side;
}

namespace {

// The samples of kind 2 with mean-motion longitudes: sample 1, 3, 4 := L - m s, L + m s,
// L + 2 m s around the longitude L of sample 2, m the object's mean daily motion.
struct TMeanMotionSamples {
  // Samples holds pointers into Charts and Compacts, so the object has to stay where it was built.
  // Expand keeps it behind a unique_ptr, and a copy would still point into the arrays of its
  // source.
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
    // Array index k holds sample k + 1, so index 1 is sample 2 and needs no shift. With a mean
    // motion of 1 degree a day, a step of 1/96 day and a longitude of 10, index 0 gets 10 - 1/96
    // and index 3 gets 10 + 2/96.
    constexpr std::array<int, 4> kOffsets = {-1, 0, 1, 2};
    for (std::size_t i = 0; i < astro::ObjectCount; ++i) {
      const double motion = astro::MeanDailyMotion[i];
      const double lon = source.ChartAt().Lon[i];
      const double sampleLon = astro::WidenReal6(source.CompactAt().Lon[i]);
      for (std::size_t k : {0u, 2u, 3u}) {
        // Only longitudes are replaced; everything else keeps its copied value. An object whose
        // longitude is missing at sample 2 has nothing to be shifted from, so its other samples
        // stay as they were.
        if (lon != astro::NoValue) Charts[k].Lon[i] = Shifted(lon, kOffsets[k] * motion * step);
        if (sampleLon != astro::NoValue) {
          const double v = Shifted(sampleLon, kOffsets[k] * motion * compactStep);
          // The compact charts store a narrower number type with its own marker for a missing
          // value, so NoValue is translated rather than narrowed.
          Compacts[k].Lon[i] = v == astro::NoValue ? astro::Real6NoValue : astro::NarrowReal6(v);
        }
      }
    }
  }

  // lon + shift reduced; NoValue when that cannot be computed.
  static double Shifted(double lon, double shift) {
    // The samples are built in Expand, outside the guard of Evaluate. Catching the fault here
    // makes one longitude missing instead of ending the whole expansion.
    try {
      return astro::NormalizeAngle(360, lon + shift);
    } catch (const astro::TArithmeticFault&) {
      return astro::NoValue;
    }
  }
};

}  // namespace

// One event is reused for all combinations: each loop sets its field before the inner loops run,
// and a return inside a lambda skips to the next object or row. The nesting order fixes the order
// of the stored events, which the comparison checks index by index.
void Expand(TRefDispatch& d, TSingleEvent& e) {
  auto& f = e.As<2>();
  const TEventDefinition& def = d.Def();
  const TObjectSet a1 = def.Get(kind2::A1), a4 = def.Get(kind2::A4), aspects = def.Get(kind2::A2);
  // Swapping the two objects gives the same pair only when both sides read the same family under
  // the same condition. Otherwise 3 with 5 and 5 with 3 are different questions and both are
  // tested.
  const bool symmetric = f.Mode == f.A3 && SameCondition(f.A11, f.A44);

  std::unique_ptr<TMeanMotionSamples> meanMotion;
  if (f.A55 == 1)
    meanMotion = std::make_unique<TMeanMotionSamples>(d.Samples(), d.Params().Step, d.Params().CompactStep);
  const TEvalSamples& evalSamples = meanMotion ? meanMotion->Samples : d.Samples();

  ForObjects(a1, [&](uint8_t o1) {
    f.Obj = o1;
    ForObjects(a4, [&](uint8_t o2) {
      // For pairs that PairInBoth recognises, the strict comparison keeps one of the two orders
      // and also drops an object paired with itself. With 0, 1 and 2 on both sides, 0-1, 0-2 and
      // 1-2 remain.
      if (symmetric && PairInBoth(a1, a4, o1, o2) && !(o1 < o2)) return;
      f.Obj2 = o2;
      ForAspects(aspects, [&](uint8_t row) {
        f.AspectNo = row;
        if (!d.PreFilter(e)) return;
        // Conditions are checked on the dispatcher's real samples even when the aspect itself is
        // evaluated on mean-motion ones.
        if (!d.Condition(f.Obj, f.Mode, f.A11, f.V7) || !d.Condition(f.Obj2, f.A3, f.A44, f.V7)) return;
        d.Evaluate(e, evalSamples);
      });
    });
  });
}

}  // namespace ref2

// --- Kind 3 as it was before the fast paths: events/kind_midpoint_angle.cpp ---
namespace ref3 {

using TRefDispatch = TReferenceDispatch;
using astro::NoValue;

namespace {

using astro::NoValue;

// Value at samples 1..3 (index 0 unused).
using TSampleValues = std::array<double, 4>;

// The caller decides about freezing here, because the two midpoint objects share one family and
// are frozen together or not at all.
TSampleValues LoadValues(const TEvalState& state, int family, bool frozen, uint8_t coordKind, int obj) {
  TSampleValues v{NoValue, NoValue, NoValue, NoValue};
  for (int k = 1; k <= 3; ++k)
    v[static_cast<std::size_t>(k)] = CoordinateValue(state, family, frozen ? 2 : k, coordKind, obj);
  return v;
}

// A value of the harmonic chart h, reduced into [0, 360) (declinations too).
double HarmonicAngle(uint8_t h, uint8_t coordKind, double x) {
  return x == NoValue ? NoValue : AngleMod(360, HarmonicValue(h, coordKind, x));
}

}  // namespace

// Compares the third object with the midpoint of the first two. Flag 0 asks for the same row
// within orb at samples 1 and 2 and reports the deviation at 2; flag 1 asks for a crossing between
// samples 2 and 3.
bool Arm(TEvalState& state) {
  const TSingleKind<3>& f = state.Event.As<3>();
  TSingleKind<3>& out = state.Out.Output.As<3>();
  const TEvalParams& p = state.Params;
  const uint8_t flag = state.Event.Flag;
  if (flag > 1 || f.Mode > 1 || f.M4 > 1) return false;
  // Kind3() also draws 3 and 4, so this rejection is reached in the trials as well.
  if (f.M7 != 0 && f.M7 != 1 && f.M7 != 2 && f.M7 != 5) return false;

  // Chart-sample values beside compact-sample ones stay at ChartAt while a second date exists.
  const bool pairFrozen = f.Mode == 0 && f.M4 != 0 && p.NoCompact == 0;
  const bool thirdFrozen = f.M4 == 0 && f.Mode != 0 && p.NoCompact == 0;
  const TSampleValues a = LoadValues(state, f.Mode, pairFrozen, f.M7, f.Obj);
  const TSampleValues b = LoadValues(state, f.Mode, pairFrozen, f.M7, f.Obj2);
  const TSampleValues c = LoadValues(state, f.M4, thirdFrozen, f.M7, f.Obj3);

  TSampleValues third{NoValue, NoValue, NoValue, NoValue}, mid{NoValue, NoValue, NoValue, NoValue};
  for (std::size_t k = 1; k <= 3; ++k) {
    third[k] = HarmonicAngle(f.M8, f.M7, c[k]);
    // A missing midpoint object leaves mid at NoValue for this sample alone; the other samples and
    // the third object are still filled.
    if (a[k] == NoValue || b[k] == NoValue) continue;
    // The two rules differ in order: mode 0 takes each object into the harmonic chart and then
    // halves, while the other mode passes plain positions and leaves the harmonic to
    // HarmonicMidpoint. CompareTrials switches to mode 0 in every fourth trial so that both are
    // covered.
    if (astro::MidpointHarmonicMode == 0)
      mid[k] = astro::Midpoint(HarmonicAngle(f.M8, f.M7, a[k]), HarmonicAngle(f.M8, f.M7, b[k]));
    else
      mid[k] = astro::HarmonicMidpoint(f.M8, HarmonicAngle(1, f.M7, a[k]), HarmonicAngle(1, f.M7, b[k]));
  }
  const TObjectSet rows{f.AspectNo};
  // A conjunction of the third object with a midpoint object of the same family is no event.
  const auto selfConjunction = [&](int row) {
    return row == 1 && f.Mode == f.M4 && (f.Obj3 == f.Obj || f.Obj3 == f.Obj2);
  };

  if (flag == 0) {
    const uint8_t r1 = astro::FindAspect(rows, f.M6, third[1], mid[1]);
    const uint8_t r2 = astro::FindAspect(rows, f.M6, third[2], mid[2]);
    if (r2 == 0 || r1 != r2) return false;
    // A fault while weighing the deviation leaves an event of strength 0 instead of none. Without
    // this inner guard the fault would reach Evaluate and the occurrence would be lost.
    try {
      state.Out.Value = astro::AspectDeviation(r2, third[2], mid[2]);
      state.Out.Strength = OrbInfluence(astro::OrbCurveShape, f.M6, 0.0, astro::OrbCurveParam,
                                        static_cast<double>(state.Out.Value));
    } catch (const astro::TArithmeticFault&) {
      state.Out.Strength = 0.0L;
    }
    out.AspectNo = r2;
    return !selfConjunction(r1);
  }

  const double wide = f.M8 == 1 ? WideAspectOrb : 120.0;
  const uint8_t r1 = astro::FindAspect(rows, wide, third[2], mid[2]);
  const uint8_t r2 = astro::FindAspect(rows, wide, third[3], mid[3]);
  if (r2 == 0 || r1 != r2) return false;
  const double d2 = astro::AspectDeviation(r2, third[2], mid[2]);
  const double d3 = astro::AspectDeviation(r2, third[3], mid[3]);
  const bool exact = d2 * d3 < 0.0 && SameSeparationSide(r2, third[2], mid[2], third[3], mid[3]);
  // The strength is set before it is known whether there was a crossing, which has no effect
  // unless the function returns true.
  state.Out.Strength = 1.0L;
  if (exact) {
    out.AspectNo = r2;
    if (p.ComputeMoment != 0) {
      // The chart times apply when the pair and the third object both come from the chart samples;
      // with either one compact the crossing is timed from D1 in steps of CompactStep.
      const bool charts = f.Mode == 0 && f.M4 == 0;
      const double t2 = charts ? p.T : p.D1;
      const double step = charts ? p.Step : p.CompactStep;
      state.Out.Output.Moment = CrossingTimeLinear(t2, d2, t2 + step * astro::OneDay, d3, 0.0);
    }
  }
  return exact && !selfConjunction(r1);
}

void Expand(TRefDispatch& d, TSingleEvent& e) {
  auto& f = e.As<3>();
  const TEventDefinition& def = d.Def();
  const TObjectSet m1 = def.Get(kind3::M1), m2 = def.Get(kind3::M2), m5 = def.Get(kind3::M5);
  const TObjectSet aspects = def.Get(kind3::M3);
  ForObjects(m1, [&](uint8_t o1) {
    f.Obj = o1;
    ForObjects(m2, [&](uint8_t o2) {
      if (!astro::AcceptObjectPair(o1, m1, o2, m2, 0)) return;
      f.Obj2 = o2;
      ForObjects(m5, [&](uint8_t o3) {
        // Within one family an object is not compared with a midpoint it belongs to, under any
        // row. In different families the same number names positions of two different dates, so
        // the combination stays.
        if (f.Mode == f.M4 && (o3 == o1 || o3 == o2)) return;
        f.Obj3 = o3;
        ForAspects(aspects, [&](uint8_t row) {
          f.AspectNo = row;
          d.Test(e);
        });
      });
    });
  });
}

}  // namespace ref3

// --- Kind 8 as it was before the fast paths: events/kind_combined_angle.cpp ---
namespace ref8 {

using TRefDispatch = TReferenceDispatch;
using astro::NoValue;

namespace {

using astro::IsInShorterArc;
using astro::NoValue;
using astro::SignedArc;

constexpr uint8_t kApplying = 1;    // bit 0 of a phase set
constexpr uint8_t kSeparating = 2;  // bit 1
constexpr uint8_t kBothPhases = kApplying | kSeparating;
constexpr uint8_t kSpatialAngle = 9;

// These coordinate kinds are measured along a line and not around a circle, so in gapAt their gap
// is a plain difference: target 10 and position 7 give 3.
bool IsLinear(uint8_t coordKind) { return coordKind >= 4 && coordKind <= 6; }

long double Influence(double orb, double gap) {
  return OrbInfluence(astro::OrbCurveShape, orb, 0.0, astro::OrbCurveParam, gap);
}

// The phase, applying when the gap to the target shrank, written into the output's AN8 and
// filtered by the wanted phases (none wanted: either).
bool PhaseWanted(uint8_t& outPhases, uint8_t wanted, double gapBefore, double gapNow) {
  const uint8_t phase = std::fabs(gapBefore) > std::fabs(gapNow) ? kApplying : kSeparating;
  outPhases = phase;
  // Bits beyond the two phases are ignored, so a wish of 4 acts like 0. Without a wish the phase
  // found is still written out, where kind 2 would write 0. Gaps of 2 then 3 are separating:
  // wanted 1 clears the output and fails, wanted 2 or 3 passes.
  wanted &= kBothPhases;
  if (wanted == 0 || wanted == kBothPhases) return true;
  outPhases = static_cast<uint8_t>(phase & wanted);
  return outPhases != 0;
}

bool SpatialAngleAtTarget(TEvalState& state, const TSingleKind<8>& f, TSingleKind<8>& out) {
  // Both angles are read from the compact samples, which carry positions only when there is a
  // second date.
  if (state.Params.NoCompact != 0) return false;
  const double a1 = SpatialAngle(f.Obj, f.Obj2, state.Samples.CompactSample(1));
  const double a2 = SpatialAngle(f.Obj, f.Obj2, state.Samples.CompactSample(2));
  if (a1 == NoValue || a2 == NoValue) return false;
  const double gap = SignedArc(a2, f.AN5);
  // Either the target was passed between the two samples or the present angle lies within the orb.
  // The orb test is written as a negated comparison, so a gap that is not a number counts as
  // outside.
  if (!IsInShorterArc(a2, f.AN5, a1) && !(std::fabs(gap) <= f.AN6)) return false;
  state.Out.Value = gap;
  state.Out.Strength = Influence(f.AN6, gap);
  return PhaseWanted(out.AN8, f.AN8, SignedArc(a1, f.AN5), gap);
}

}  // namespace

bool Arm(TEvalState& state) {
  const TSingleKind<8>& f = state.Event.As<8>();
  TSingleKind<8>& out = state.Out.Output.As<8>();
  const TEvalParams& p = state.Params;
  // This comes before the checks below, so the flag, both families and AN61 play no part for the
  // spatial angle.
  if (f.AN7 == kSpatialAngle) return SpatialAngleAtTarget(state, f, out);
  const uint8_t flag = state.Event.Flag;
  if (flag > 1 || f.Mode > 1 || f.AN3 > 1 || f.AN61 > 1 || f.AN7 > kSpatialAngle) return false;

  // Values at samples 1..3 (index 0 unused); a chart-sample object beside a compact-sample one
  // keeps its ChartAt value. The same object twice is combined with 0.
  const bool sameObject = f.Obj == f.Obj2 && f.Mode == f.AN3;
  // For the same object twice the mode is -1 whatever AN61 says, to go with the 0 that stands in
  // for the first position.
  const int mode = sameObject || f.AN61 == 0 ? -1 : 1;
  const auto value = [&](int family, int partnerFamily, int obj, int k) {
    // Unlike kinds 2 and 3, a chart object beside a compact one is held at sample 2 here without
    // regard to NoCompact.
    return CoordinateValue(state, family, family == 0 && partnerFamily == 1 ? 2 : k, f.AN7, obj);
  };
  // The combination at sample k; NoValue when a value is missing.
  const auto combined = [&](int k) {
    const double first = sameObject ? 0.0 : value(f.Mode, f.AN3, f.Obj, k);
    const double second = value(f.AN3, f.Mode, f.Obj2, k);
    if (first == NoValue || second == NoValue) return NoValue;
    return CombinePositions(f.AN7, mode, second, first);
  };
  const double target = f.AN5;
  const auto gapAt = [&](double position) {
    return IsLinear(f.AN7) ? target - position : SignedArc(position, target);
  };

  if (flag == 0) {
    const double p1 = combined(1), p2 = combined(2);
    if (p1 == NoValue || p2 == NoValue) return false;
    const double gap1 = gapAt(p1), gap2 = gapAt(p2);
    // With target 90, orb 1 and positions 88 then 93, the gap of 3 degrees exceeds the orb, but
    // the target was passed on the way and the event counts. Its strength is still computed from
    // the present gap.
    if (!IsInShorterArc(p1, target, p2) && !(std::fabs(gap2) <= f.AN6)) return false;
    state.Out.Value = gap2;
    state.Out.Strength = Influence(f.AN6, gap2);
    return PhaseWanted(out.AN8, f.AN8, gap1, gap2);
  }

  const double p2 = combined(2), p3 = combined(3);
  if (p2 == NoValue || p3 == NoValue) return false;
  if (!IsInShorterArc(p2, target, p3)) return false;
  const double s2 = SignedArc(p2, target), s3 = SignedArc(p3, target);
  // Landing exactly on the target at one of the samples makes the product 0 and therefore no
  // occurrence, even though the target passed the arc test above.
  const bool exact = s2 * s3 < 0.0;
  if (exact) {
    state.Out.Strength = 1.0L;
    if (p.ComputeMoment != 0) {
      const bool charts = f.Mode == 0 && f.AN3 == 0;
      const double tA = charts ? p.T : p.D1;
      const double tB = tA + (charts ? p.Step : p.CompactStep) * astro::OneDay;
      state.Out.Output.Moment = CrossingTimeLinear(tA, s2, tB, s3, 0.0);
    }
  }
  return exact;
}

void Expand(TRefDispatch& d, TSingleEvent& e) {
  auto& f = e.As<8>();
  const TObjectSet an2 = d.Def().Get(kind8::AN2), an4 = d.Def().Get(kind8::AN4);
  const bool symmetric = f.Mode == f.AN3;
  ForObjects(an2, [&](uint8_t o1) {
    f.Obj = o1;
    ForObjects(an4, [&](uint8_t o2) {
      // Here an object with itself is kept, since Arm has a meaning for it, and of two different
      // objects the order with the larger number first remains. With 0 and 1 on both sides, 0-0,
      // 1-0 and 1-1 are tested. Kind 2 keeps the opposite order, so the two comparisons must not
      // be unified.
      if (symmetric && PairInBoth(an2, an4, o1, o2) && !(o1 >= o2)) return;
      f.Obj2 = o2;
      d.Test(e);
    });
  });
}

}  // namespace ref8

// --- Kind 16 as it was before the fast paths: events/kind_composite_angle.cpp ---
namespace ref16 {

using TRefDispatch = TReferenceDispatch;
using astro::NoValue;

namespace {

using astro::NoValue;

constexpr double kMinimumOrb = 5.0;

long double Influence(double orb, double deviation) {
  return OrbInfluence(astro::OrbCurveShape, orb, 0.0, astro::OrbCurveParam, deviation);
}

}  // namespace

// Compares one object with a composite point, both taken into the harmonic chart. The flags use
// samples as in kind 2: 1 and 2 for an aspect within orb, 2 and 3 for a crossing. Neither a phase
// nor a side is asked for.
bool Arm(TEvalState& state) {
  const TSingleKind<16>& f = state.Event.As<16>();
  TSingleKind<16>& out = state.Out.Output.As<16>();
  const TEvalParams& p = state.Params;
  const uint8_t flag = state.Event.Flag;
  if (flag > 1 || f.PT12 == 3 || f.PT12 > 5) return false;

  // PT9: 0 composite from the compact samples, object from the charts; 1 the reverse; 2 both
  // compact; 3 both charts; above 3 as 1.
  const int objectFamily = f.PT9 == 0 || f.PT9 == 3 ? 0 : 1;
  // The composite and the object in the harmonic chart at samples 1..3 (index 0 unused);
  // NoValue when a value is missing.
  std::array<double, 4> composite{NoValue, NoValue, NoValue, NoValue}, object = composite;
  for (int k = 1; k <= 3; ++k) {
    const double c = CompositePointValue(state, k);
    const double o = CoordinateValue(state, objectFamily, k, f.PT12, f.Obj);
    const auto i = static_cast<std::size_t>(k);
    // The missing value is tested before the multiplication, which would hide it. In harmonic 3 a
    // composite at 150 becomes 450 and is reduced to 90; harmonic 0, which the trials also draw,
    // puts everything at 0.
    if (c != NoValue) composite[i] = AngleMod(360, f.PT11 * c);
    if (o != NoValue) object[i] = AngleMod(360, f.PT11 * o);
  }
  const auto dev = [&](int r, std::size_t k) { return astro::AspectDeviation(r, object[k], composite[k]); };
  const TObjectSet rows{f.AspectNo};
  const auto sameRow = [&](double orb, std::size_t k1, std::size_t k2, uint8_t& r1, uint8_t& r2) {
    // Both rows are handed back through the references, so a second call with another orb replaces
    // those of the first. The result is true only for a row found at the later sample and equal to
    // the earlier one.
    r1 = astro::FindAspect(rows, orb, object[k1], composite[k1]);
    r2 = astro::FindAspect(rows, orb, object[k2], composite[k2]);
    return r2 != 0 && r1 == r2;
  };
  uint8_t r1 = 0, r2 = 0;

  if (flag == 0) {
    if (!sameRow(std::max(f.PT10, kMinimumOrb), 1, 2, r1, r2)) return false;
    if (f.PT10 < kMinimumOrb) {
      // An orb of 2 with deviations of 4 and -3 passes the search under 5 degrees and counts as
      // exact with strength 1 and no deviation reported. With 4 and 3 the search is repeated under
      // 2 degrees and fails.
      if (dev(r1, 1) * dev(r2, 2) < 0.0) {
        state.Out.Strength = 1.0L;
        out.AspectNo = r2;
        return true;
      }
      if (!sameRow(f.PT10, 1, 2, r1, r2)) return false;
    }
    const double deviation = dev(r2, 2);
    state.Out.Value = deviation;
    state.Out.Strength = Influence(f.PT10, deviation);
    out.AspectNo = r2;
    return true;
  }

  const double wide = f.PT11 == 1 ? WideAspectOrb : 120.0;
  if (!sameRow(wide, 2, 3, r1, r2)) return false;
  const double d1 = dev(r1, 2);
  const double d2 = dev(r2, 3);
  const bool exact = d1 * d2 < 0.0 && SameSeparationSide(r1, object[2], composite[2], object[3], composite[3]);
  if (exact) {
    state.Out.Strength = 1.0L;
    out.AspectNo = r2;
    if (p.ComputeMoment != 0) {
      const bool charts = f.PT9 == 3;
      const double tA = charts ? p.T : p.D1;
      const double tB = tA + (charts ? p.Step : p.CompactStep) * astro::OneDay;
      state.Out.Output.Moment = CrossingTimeLinear(tA, d1, tB, d2, 0.0);
    }
  }
  return exact;
}

void Expand(TRefDispatch& d, TSingleEvent& e) {
  auto& f = e.As<16>();
  const TObjectSet aspects = d.Def().Get(kind16::PT7);
  ForObjects(d.Def().Get(kind16::PT8), [&](uint8_t o) {
    f.Obj = o;
    ForAspects(aspects, [&](uint8_t row) {
      f.AspectNo = row;
      d.Test(e);
    });
  });
}

}  // namespace ref16

// --- Kind 26 as it was before the fast paths: events/kind_angle_approach.cpp ---
namespace ref26 {

using TRefDispatch = TReferenceDispatch;
using astro::NoValue;

// Compares a chart object with a body computed by the Swiss backend at the moments of samples 2
// and 3. While SwissLoaded is 0 nothing can occur, which is why CompareTrials asks for no minimum
// of hits for this kind.
bool Arm(TEvalState& state) {
  const TSingleKind<26>& f = state.Event.As<26>();
  if (astro::SwissLoaded == 0 || f.ArrayValue == 0 || f.ATA4 > 1) return false;
  // The sum is formed in 64 bits and checked against the range of int before it is narrowed for
  // the call, so a large array value ends in no event instead of an overflow.
  const int64_t body = static_cast<int64_t>(astro::AsteroidOffset) + f.ArrayValue;
  if (body < std::numeric_limits<int>::min() || body > std::numeric_limits<int>::max()) return false;

  const double oA = CoordinateValue(state, f.ATA4, 2, 0, f.Obj);
  const double oB = CoordinateValue(state, f.ATA4, 3, 0, f.Obj);
  const int family = f.Mode == 0 ? 0 : 1;
  const double tA = SampleMoment(state, family, 2);
  const double tB = SampleMoment(state, family, 3);
  if (tA == NoValue) return false;
  astro::TSwissPosition atA{NoValue, NoValue, NoValue, NoValue, NoValue, NoValue, NoValue, NoValue};
  astro::TSwissPosition atB = atA;
  // The result of this first call is not tested. Both positions start out as NoValue, and a
  // longitude still missing at either moment is caught below.
  astro::SwissCalcBody(static_cast<int>(body), tA, atA);
  if (!astro::SwissCalcBody(static_cast<int>(body), tB, atB)) return false;
  const double aA = atA.Lon, aB = atB.Lon;
  if (aA == NoValue || aB == NoValue) return false;
  const TObjectSet rows{f.AspectNo};

  if (state.Event.Flag == 0) {
    const uint8_t r = astro::FindAspect(rows, f.ATA6, oA, aA);
    if (r != 0) {
      state.Out.Value = astro::AspectDeviation(r, oA, aA);
      try {
        // As in kind 3, a fault in the strength keeps the event with strength 0.
        state.Out.Strength = OrbInfluence(astro::OrbCurveShape, f.ATA6, 0.0, astro::OrbCurveParam,
                                          static_cast<double>(state.Out.Value));
      } catch (const astro::TArithmeticFault&) {
        state.Out.Strength = 0.0L;
      }
    }
    return r == f.AspectNo;
  }
  if (state.Event.Flag != 1) return false;
  const uint8_t r1 = astro::FindAspect(rows, WideAspectOrb, oA, aA);
  const uint8_t r2 = astro::FindAspect(rows, WideAspectOrb, oB, aB);
  if (r2 == 0 || r1 != r2) return false;
  const double d1 = astro::AspectDeviation(r1, oA, aA);
  const double d2 = astro::AspectDeviation(r1, oB, aB);
  if (!(d1 * d2 < 0.0 && SameSeparationSide(r1, oA, aA, oB, aB))) return false;
  state.Out.Strength = 1.0L;
  // The moment is computed here without asking ComputeMoment, unlike in the other kinds.
  state.Out.Output.Moment = CrossingTimeLinear(tA, d1, tB, d2, 0.0);
  return true;
}

void Expand(TRefDispatch& d, TSingleEvent& e) {
  auto& f = e.As<26>();
  const TIntArray70 values = d.Def().Get(kind26::ATA2);
  const TObjectSet aspects = d.Def().Get(kind26::ATA3);
  ForObjects(d.Def().Get(kind26::ATA5), [&](uint8_t o) {
    f.Obj = o;
    ForAspects(aspects, [&](uint8_t row) {
      f.AspectNo = row;
      // A slot holding 0 is unused and skipped. The values form the innermost loop, so events for
      // one object and row follow each other in slot order.
      for (int32_t v : values) {
        if (v == 0) continue;
        f.ArrayValue = v;
        d.Test(e);
      }
    });
  });
}

}  // namespace ref26

// --- Random births ---

using TCharts = std::array<astro::TChartData, 4>;
using TCompacts = std::array<TCompactChart, 4>;

// One computed birth: the chart samples as the model evaluation builds them and, with a second
// date, the four compact samples a day apart.
struct TBirth {
  TCharts Charts;
  TCompacts Compacts;
  TEvalParams Params;
};

// All draws come from one generator in a fixed sequence, so adding, removing or moving one changes
// this birth and every later one.
TBirth ComputeBirth(std::mt19937_64& random, bool secondDate) {
  TBirth b;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  astro::TChartData& at = b.Charts[1];
  at.Birth.Latitude = -60.0 + 120.0 * unit(random);
  at.Birth.Longitude = -180.0 + 360.0 * unit(random);
  astro::SetObjectMarks(at, astro::DefaultObjectSet(), {});
  // Days stop at 28 so that each drawn date exists in any month; the years run from 1900 to 2049.
  at.T = astro::DateToCenturies(1900 + static_cast<int>(random() % 150), 1 + static_cast<int>(random() % 12),
                                1 + static_cast<int>(random() % 28), 24.0 * unit(random));
  astro::RecalcChart(at, 1, astro::NoValue);
  b.Charts[2] = at;
  // The second chart lies 1/96 of a day later, a quarter of an hour, and must agree with
  // Params.Step below, since the arms time their crossings with that step.
  b.Charts[2].T = at.T + astro::OneDay / 96.0;
  astro::RecalcChart(b.Charts[2], 1, astro::NoValue);
  // The two inner samples are calculated and the outer two extrapolated from them, so both inner
  // charts must be complete before this line.
  std::tie(b.Charts[0], b.Charts[3]) = ExtrapolatedCharts(at, b.Charts[2]);
  b.Params.T = at.T;
  b.Params.Step = 1.0 / 96.0;
  b.Params.CompactStep = 1.0;
  b.Params.ComputeMoment = static_cast<uint8_t>(random() % 2);
  if (secondDate) {
    // The second date falls between 1 and 61 years after the birth. Index 1 of the compact samples
    // lies exactly on D1, index 0 a day before it and index 3 two days after.
    b.Params.D1 = at.T + 365.25 * astro::OneDay * (1.0 + 60.0 * unit(random));
    for (int k = 0; k < 4; ++k)
      FillCompactChart(b.Compacts[static_cast<std::size_t>(k)], at.Birth, at.ObjectMarks,
                       b.Params.D1 + (k - 1) * astro::OneDay);
    b.Params.NoCompact = 0;
  } else {
    // Definitions with compact families are also run on births without a second date, so these
    // samples need defined contents.
    for (TCompactChart& c : b.Compacts) ClearCompactChart(c);
    b.Params.NoCompact = 1;
  }
  return b;
}

// Births computed once for the whole program, half of them with a second date.
const std::vector<TBirth>& Births() {
  static const std::vector<TBirth> births = [] {
    // The charts are allocated before the first calculation. Being a static local, the list is
    // built at the first call, whichever test runs first, and its fixed seed gives the same 24
    // births in every run.
    astro::AllocateCharts();
    std::mt19937_64 random(20270103);
    std::vector<TBirth> b;
    for (int i = 0; i < 24; ++i) b.push_back(ComputeBirth(random, i % 2 == 0));
    return b;
  }();
  return births;
}

// Angles, orbs and objects of a definition, at which the trial's samples place objects (some
// angles and offsets of their own besides).
struct TPlacements {
  std::vector<double> Angles{0.0, 90.0, 180.0};
  std::vector<double> Offsets{0.0, 1.0, -8.0, 0.5};
  TObjectSet First, Second, Third;  // where the placed objects come from (empty: anywhere)

  void Add(const TObjectSet& rows, double orb) {
    // Rows whose table angle is 500 or more are left out, as no position can be placed at such an
    // angle.
    for (int r = 1; r <= astro::AspectTable.kLast; ++r)
      if (rows.Contains(r) && astro::AspectTable[r].Angle < 500.0) Angles.push_back(astro::AspectTable[r].Angle);
    // The orb and its negative are listed twice to be drawn more often: 4 of the 12 offsets then
    // put a pair on the orb's edge. The 5 and 17 degree offsets do not depend on the definition.
    for (double o : {orb, -orb, orb, -orb, 5.0, -5.0, 17.0, -17.0}) Offsets.push_back(o);
  }
};

// A birth's samples, changed for one trial: missing positions, and positions placed so that two
// objects (or a third object and the midpoint of two) stand exactly at an angle, on an orb's
// edge, or opposite each other.
struct TTrialSamples {
  TCharts Charts;
  TCompacts Compacts;
  TEvalParams Params;
  TEvalSamples View;

  TTrialSamples(const TBirth& birth, const TPlacements& placements, std::mt19937_64& random)
      : Charts(birth.Charts), Compacts(birth.Compacts) {
    Params = birth.Params;
    for (std::size_t k = 0; k < 4; ++k) {
      // The view points into this object's own copies, so the shared births stay unchanged and the
      // trial's samples must not be copied or moved while the view is in use.
      View.Chart[k] = &Charts[k];
      View.Compact[k] = &Compacts[k];
    }
    const auto pick = [&](uint64_t n) { return static_cast<int>(random() % n); };
    // Objects of the trials: mostly the bodies, now and then a cusp or a point.
    const auto object = [&] { return pick(4) != 0 ? pick(10) : pick(astro::ObjectCount); };
    // Up to two positions are removed, each at a single sample, so that an object may be present
    // at one sample and missing at the next. A placement further down can fill the gap again.
    for (int n = pick(3); n > 0; --n) {
      const auto o = static_cast<std::size_t>(object());
      const auto k = static_cast<std::size_t>(pick(4));
      if (pick(2) == 0) Charts[k].Lon[o] = astro::NoValue;
      else Compacts[k].Lon[o] = astro::Real6NoValue;
    }
    const auto oneOf = [&](const std::vector<double>& v) { return v[static_cast<std::size_t>(pick(v.size()))]; };
    // A member of the set (any object when it is empty).
    const auto member = [&](const TObjectSet& set) -> std::size_t {
      std::vector<std::size_t> members;
      for (int o = 0; o < astro::ObjectCount; ++o)
        if (set.Contains(o)) members.push_back(static_cast<std::size_t>(o));
      return members.empty() ? static_cast<std::size_t>(object()) : members[static_cast<std::size_t>(pick(members.size()))];
    };
    for (int n = pick(5); n > 0; --n) {
      const std::size_t i = member(placements.First), j = member(placements.Second);
      const std::size_t third = member(placements.Third);
      const double angle = oneOf(placements.Angles);
      const double offset = oneOf(placements.Offsets);
      // Quarter degrees and eighths of a degree per sample: sums stay exact in binary. With a
      // half width, i and j lie either side of their midpoint and the third object is placed.
      const double base = 0.25 * pick(1440);
      // The drift runs from -0.25 to 0.25 degrees per sample. It is shared by the placed objects,
      // so what changes the separation between samples is the wobble.
      const double drift = 0.125 * (pick(5) - 2);
      const double halfWidth = pick(2) == 0 ? 0.0 : 0.25 * pick(360);
      const bool compact = pick(3) == 0;
      for (std::size_t k = 0; k < 4; ++k) {
        const double a = astro::NormalizeAngle(360, base + drift * static_cast<double>(k));
        // Drawn anew for each sample: the separation changes by an eighth of a degree or stays
        // equal, which moves a pair across an orb's edge or the exact aspect between two samples.
        const double wobble = pick(2) == 0 ? 0.0 : 0.125;
        const auto place = [&](std::size_t o, double lon) {
          if (compact) Compacts[k].Lon[o] = astro::NarrowReal6(astro::NormalizeAngle(360, lon));
          else Charts[k].Lon[o] = astro::NormalizeAngle(360, lon);
        };
        place(i, a);
        if (halfWidth == 0.0) {
          place(j, a + angle + offset + wobble);
        } else {
          place(j, a + 2.0 * halfWidth);
          // With i at 10 and a half width of 20, j stands at 50 and the midpoint at 30. Angle 90
          // and offset 1 put the third object at 121, one degree from the exact aspect. If the
          // same object was drawn twice, the later placement wins.
          place(third, a + halfWidth + angle + offset + wobble);
        }
      }
    }
  }
};

// --- Random definitions ---

class TDefinitionMaker {
 public:
  // The generator is shared by reference with CompareTrials, which draws the birth and the samples
  // from it in between. Every draw made here therefore shifts all later trials of the run.
  explicit TDefinitionMaker(std::mt19937_64& random) : random_(random) {}

  int Pick(uint64_t n) { return static_cast<int>(random_() % n); }
  template <typename T, std::size_t N>
  T OneOf(const std::array<T, N>& values) {
    return values[static_cast<std::size_t>(Pick(N))];
  }

  // Empty, one object, a few bodies, the ten bodies, or bodies with cusps and points.
  TObjectSet Objects() {
    TObjectSet s;
    switch (Pick(7)) {
      case 0: break;
      case 1: s.Include(Pick(4) != 0 ? Pick(10) : Pick(astro::ObjectCount)); break;
      case 2:
        for (int n = 1 + Pick(4); n > 0; --n) s.Include(Pick(10));
        break;
      case 3:
      case 4:
        for (int o = 0; o < 10; ++o) s.Include(o);
        break;
      default:
        for (int o = 0; o < astro::ObjectCount; ++o)
          if (Pick(o < 10 ? 2 : 8) == 0) s.Include(o);
    }
    return s;
  }
  // Empty, one row, the major aspects, or rows anywhere in the table (antiscia, parallels and
  // rows beyond those in use among them).
  TObjectSet Rows() {
    TObjectSet s;
    switch (Pick(6)) {
      case 0: break;
      case 1: s.Include(1 + Pick(24)); break;
      case 2:
      case 3:
        for (int r = 1; r <= 5; ++r) s.Include(r);
        break;
      default:
        for (int r = 1; r <= 30; ++r)
          if (Pick(4) == 0) s.Include(r);
    }
    return s;
  }
  // 4.999 and 5.0 lie on either side of the arms' minimum orb, and 120 equals the wide orb used
  // for harmonics.
  double Orb() { return OneOf(std::array{0.0, 1.0, 2.0, 4.999, 5.0, 8.0, 17.0, 0.5, 120.0}); }
  // One time in eight the value is 2, a family that the arms of kinds 2, 3 and 8 reject, so that
  // both expansions must agree on finding nothing.
  uint8_t Family() { return Pick(8) != 0 ? static_cast<uint8_t>(Pick(2)) : uint8_t{2}; }
  uint8_t Flag() { return Pick(8) != 0 ? static_cast<uint8_t>(Pick(2)) : uint8_t{2}; }
  uint8_t Harmonic() { return OneOf(std::array<uint8_t, 7>{1, 1, 1, 2, 3, 0, 7}); }
  TCondition Condition() {
    return ParseCondition(OneOf(std::array<const char*, 5>{"", "", "", "*1,*2,*3,*4,*5,*6,", "*7,"}));
  }

  TEventDefinition Kind2() {
    TEventDefinition d = Def(2);
    d.Set(kind2::A0, Family());
    d.Set(kind2::A1, Objects());
    d.Set(kind2::A3, Family());
    // Independent random sets seldom coincide, so one time in four the first set is used again to
    // give pairs that appear in both orders. The shared condition below serves the same end,
    // because the expansion treats a pair as symmetric only when the conditions match too.
    d.Set(kind2::A4, Pick(4) == 0 ? d.Get(kind2::A1) : Objects());
    d.Set(kind2::A2, Rows());
    d.Set(kind2::A5, static_cast<uint8_t>(Pick(4)));
    d.Set(kind2::A6, Orb());
    d.Set(kind2::V7, OneOf(std::array<uint8_t, 14>{0, 0, 0, 0, 1, 2, 3, 3, 4, 5, 7, 8, 13, 11}));
    d.Set(kind2::A8, static_cast<uint8_t>(Pick(4)));
    d.Set(kind2::A9, Harmonic());
    d.Set(kind2::A55, static_cast<uint8_t>(Pick(4) == 0));
    const TCondition c = Condition();
    d.Set(kind2::A11, c);
    d.Set(kind2::A44, Pick(2) == 0 ? c : Condition());
    return d;
  }
  TEventDefinition Kind3() {
    TEventDefinition d = Def(3);
    d.Set(kind3::M0, Family());
    d.Set(kind3::M1, Objects());
    d.Set(kind3::M2, Pick(3) == 0 ? d.Get(kind3::M1) : Objects());
    d.Set(kind3::M3, Rows());
    d.Set(kind3::M4, Family());
    d.Set(kind3::M5, Objects());
    d.Set(kind3::M6, Orb());
    d.Set(kind3::M7, OneOf(std::array<uint8_t, 8>{0, 0, 0, 1, 2, 5, 3, 4}));
    d.Set(kind3::M8, Harmonic());
    return d;
  }
  TEventDefinition Kind8() {
    TEventDefinition d = Def(8);
    d.Set(kind8::AN1, Family());
    d.Set(kind8::AN2, Objects());
    d.Set(kind8::AN3, Family());
    d.Set(kind8::AN4, Pick(4) == 0 ? d.Get(kind8::AN2) : Objects());
    // 359.5 and -10 test targets next to and beyond the start of the circle.
    d.Set(kind8::AN5, OneOf(std::array{0.0, 90.0, 180.0, 120.0, 30.0, 359.5, -10.0, 45.0}));
    d.Set(kind8::AN6, Orb());
    d.Set(kind8::AN61, static_cast<uint8_t>(Pick(8) != 0 ? Pick(2) : 2));
    d.Set(kind8::AN7, OneOf(std::array<uint8_t, 12>{0, 0, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10}));
    d.Set(kind8::AN8, static_cast<uint8_t>(Pick(4)));
    return d;
  }
  TEventDefinition Kind16() {
    TEventDefinition d = Def(16);
    const auto object = [&] { return static_cast<uint8_t>(Pick(4) != 0 ? Pick(10) : Pick(astro::ObjectCount)); };
    // Now and then 7 or 8, beyond the table.
    const auto coefficient = [&] { return static_cast<uint8_t>(Pick(8) != 0 ? Pick(7) : 7 + Pick(2)); };
    d.Set(kind16::PT1, object());
    d.Set(kind16::PT2, object());
    d.Set(kind16::PT3, object());
    d.Set(kind16::PT35, object());
    d.Set(kind16::PT4, coefficient());
    d.Set(kind16::PT5, coefficient());
    d.Set(kind16::PT6, coefficient());
    d.Set(kind16::PT65, coefficient());
    d.Set(kind16::PT100, OneOf(std::array{0.0, 0.0, 30.0, -90.0, 180.0}));
    d.Set(kind16::PT7, Rows());
    d.Set(kind16::PT8, Objects());
    // 4 stands for the values above 3, which the arm reads like 1.
    d.Set(kind16::PT9, static_cast<uint8_t>(Pick(5)));
    d.Set(kind16::PT10, Orb());
    d.Set(kind16::PT11, Harmonic());
    d.Set(kind16::PT12, OneOf(std::array<uint8_t, 8>{0, 0, 0, 1, 2, 3, 4, 5}));
    return d;
  }
  TEventDefinition Kind26() {
    TEventDefinition d = Def(26);
    TIntArray70 values{};
    // At most three of the 70 slots are filled, and a slot drawn twice keeps the later number.
    // With none filled the expansion has nothing to test.
    for (int n = Pick(4); n > 0; --n) values[static_cast<std::size_t>(Pick(70))] = 1 + Pick(3000);
    d.Set(kind26::ATA1, Family());
    d.Set(kind26::ATA2, values);
    d.Set(kind26::ATA3, Rows());
    d.Set(kind26::ATA4, Family());
    d.Set(kind26::ATA5, Objects());
    d.Set(kind26::ATA6, Orb());
    return d;
  }

 private:
  TEventDefinition Def(TEventKind kind) {
    TEventDefinition d;
    d.Kind = kind;
    d.Flag = Flag();
    return d;
  }

  std::mt19937_64& random_;
};

// --- The comparison ---

using testkit::SameBits;

// The reference expansion: the definition's fields copied into one single event as the
// dispatcher copies them, then the loops.
template <int K>
int ReferenceRun(void (*expand)(TReferenceDispatch&, TSingleEvent&), TEvaluatorArm arm, const TEventDefinition& def,
                 const TEvalSamples& samples, const TEvalParams& params, TSingleEventsList& results,
                 TDefinitionTotals& totals) {
  TSingleEvent e = TSingleEvent::Of<K>();
  e.Flag = def.Flag;
  auto& f = e.As<K>();
  // Each entry of Copies pairs a member of the single event with a field of the definition, and
  // the fold assigns them one after another. This must happen before expand, which reads families
  // and conditions from the event and the object and row sets from the definition.
  std::apply([&](const auto&... c) { ((f.*(c.Member) = def.Get(c.Field)), ...); }, TKind<K>::Copies);
  TReferenceDispatch d(def, samples, params, arm, results, totals);
  expand(d, e);
  return d.Hits();
}

// Runs one definition both ways on one trial's samples: the number of occurrences when they
// agree, -1 when they do not (failures name what differs).
template <int K>
int SameAsReference(void (*expand)(TReferenceDispatch&, TSingleEvent&), TEvaluatorArm arm,
                     const TEventDefinition& def, const TTrialSamples& s) {
  TSingleEventsList fast, reference;
  TDefinitionTotals fastTotals, referenceTotals;
  // Both runs get the same definition, view and parameters but separate lists and totals, so
  // neither can influence the other.
  const int fastHits = EvaluateEventDefinition(def, s.View, &fast, fastTotals, s.Params, nullptr);
  const int referenceHits = ReferenceRun<K>(expand, arm, def, s.View, s.Params, reference, referenceTotals);
  bool same = true;
  // A failed check is reported without ending the comparison, so one trial shows every total that
  // differs.
  const auto expect = [&same](bool ok, const char* what) {
    EXPECT_TRUE(ok) << what;
    same = same && ok;
  };
  expect(fastHits == referenceHits, "occurrences");
  // Floating-point sums depend on the order of the additions, so equal bits here also need the
  // strengths added in the same sequence.
  expect(SameBits(fastTotals.StrengthSum, referenceTotals.StrengthSum), "strength sum");
  expect(SameBits(fastTotals.ValueSum, referenceTotals.ValueSum), "value sum");
  expect(SameBits(fastTotals.StrengthTotal, referenceTotals.StrengthTotal), "strength total");
  expect(fast.Count() == reference.Count(), "stored events");
  // Stops after the first event that differs, and is skipped altogether when a total or a count
  // already did.
  for (int i = 0; same && i < std::min(fast.Count(), reference.Count()); ++i) {
    expect(SameSingleEvent(fast.Items(i), reference.Items(i)), "stored event's fields");
    expect(SameBits(fast.Items(i).Moment, reference.Items(i).Moment), "stored event's moment");
  }
  return same ? fastHits : -1;
}

// Trials of one kind over the births; each failure names its trial. occurring counts the
// trials with at least one occurrence, so that a generator that seldom hits shows.
template <int K>
void CompareTrials(void (*expand)(TReferenceDispatch&, TSingleEvent&), TEvaluatorArm arm,
                   TEventDefinition (TDefinitionMaker::*make)(), void (*place)(const TEventDefinition&, TPlacements&),
                   int trials, uint64_t seed) {
  // The fixed seed makes a failing trial number reproducible, as long as no draw before it
  // changes.
  std::mt19937_64 random(seed);
  TDefinitionMaker maker(random);
  int occurring = 0;
  for (int trial = 0; trial < trials; ++trial) {
    const TEventDefinition def = (maker.*make)();
    TPlacements placements;
    place(def, placements);
    const std::vector<TBirth>& births = Births();
    const TTrialSamples samples(births[static_cast<std::size_t>(random() % births.size())], placements, random);
    // The midpoint kind also under its other harmonic rule.
    astro::SettingGuard<uint8_t> rule(astro::MidpointHarmonicMode,
                                      K == 3 && trial % 4 == 0 ? uint8_t{0} : astro::MidpointHarmonicMode);
    SCOPED_TRACE("trial " + std::to_string(trial));
    const int hits = SameAsReference<K>(expand, arm, def, samples);
    // The first disagreement ends the run, so one mistake does not flood the log with thousands of
    // trials.
    if (hits < 0) return;
    occurring += hits > 0 ? 1 : 0;
  }
  if (K != 26) {
    // Agreement on no events proves little, so more than one trial in forty must produce one: over
    // 75 of 3000, or over 250 of 10000.
    EXPECT_GT(occurring, trials / 40);
  }
}

TEST(AspectFastPaths, AspectBetweenTwoObjectsAsEveryCombinationTestedInTurn) {
  // The lambda captures nothing and so converts to the plain function pointer that CompareTrials
  // takes. The placements draw from the definition's own sets, since objects outside them would
  // never be combined.
  const auto place = [](const TEventDefinition& d, TPlacements& p) {
    p.Add(d.Get(kind2::A2), d.Get(kind2::A6));
    p.First = d.Get(kind2::A1);
    p.Second = d.Get(kind2::A4);
  };
  CompareTrials<2>(ref2::Expand, ref2::Arm, &TDefinitionMaker::Kind2, place, 3000, 2);
}

TEST(AspectFastPaths, AspectToAMidpointAsEveryCombinationTestedInTurn) {
  const auto place = [](const TEventDefinition& d, TPlacements& p) {
    p.Add(d.Get(kind3::M3), d.Get(kind3::M6));
    p.First = d.Get(kind3::M1);
    p.Second = d.Get(kind3::M2);
    // The third set is where the object facing the midpoint comes from, used when a placement
    // draws a half width above 0.
    p.Third = d.Get(kind3::M5);
  };
  CompareTrials<3>(ref3::Expand, ref3::Arm, &TDefinitionMaker::Kind3, place, 3000, 3);
}

TEST(AspectFastPaths, CombinedPositionsAsEveryCombinationTestedInTurn) {
  const auto place = [](const TEventDefinition& d, TPlacements& p) {
    // The usual angles are replaced rather than extended. The second object then stands at the
    // target angle from the first, apart from the offset and wobble.
    p.Angles.assign(3, d.Get(kind8::AN5));
    p.Offsets = {0.0, d.Get(kind8::AN6), -d.Get(kind8::AN6), 0.5};
    p.First = d.Get(kind8::AN2);
    p.Second = d.Get(kind8::AN4);
  };
  CompareTrials<8>(ref8::Expand, ref8::Arm, &TDefinitionMaker::Kind8, place, 10000, 8);
}

TEST(AspectFastPaths, AspectToACompositePointAsEveryCombinationTestedInTurn) {
  const auto place = [](const TEventDefinition& d, TPlacements& p) {
    p.Add(d.Get(kind16::PT7), d.Get(kind16::PT10));
    // The composite point is not placed itself, so the first object stays free and only the
    // compared object is taken from the definition.
    p.Second = d.Get(kind16::PT8);
  };
  CompareTrials<16>(ref16::Expand, ref16::Arm, &TDefinitionMaker::Kind16, place, 3000, 16);
}

TEST(AspectFastPaths, AsteroidAspectsAsEveryCombinationTestedInTurn) {
  // Nothing is added from the definition, so the samples use the default angles and offsets with
  // objects from anywhere.
  const auto place = [](const TEventDefinition&, TPlacements&) {};
  CompareTrials<26>(ref26::Expand, ref26::Arm, &TDefinitionMaker::Kind26, place, 300, 26);
}

}  // namespace
}  // namespace events
