#include "events/kind_midpoint_angle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "astro/angle_relations.h"
#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/derived_points.h"
#include "astro/midpoints.h"
#include "astro/object_set.h"
#include "astro/settings.h"
#include "events/dispatcher.h"
#include "events/event_object_sets.h"
#include "events/numeric_routines.h"
#include "events/orb_routines.h"

namespace events {

using astro::TObjectSet;

namespace {

using astro::NoValue;

// A value of the harmonic chart h, reduced into [0, 360) (declinations too).
double HarmonicAngle(uint8_t h, uint8_t coordKind, double x) {
  return x == NoValue ? NoValue : AngleMod(360, HarmonicValue(h, coordKind, x));
}

// The midpoint of the values a and b in the harmonic chart h by MidpointHarmonicMode; NoValue
// when either is missing.
double HarmonicMidpointOf(uint8_t h, uint8_t coordKind, double a, double b) {
  if (a == NoValue || b == NoValue) return NoValue;
  if (astro::MidpointHarmonicMode == 0)
    return astro::Midpoint(HarmonicAngle(h, coordKind, a), HarmonicAngle(h, coordKind, b));
  return astro::HarmonicMidpoint(h, HarmonicAngle(1, coordKind, a), HarmonicAngle(1, coordKind, b));
}

constexpr TSampleValues kMissing{NoValue, NoValue, NoValue, NoValue};

// The third object's values in the harmonic chart h at samples 1..3.
TSampleValues ThirdValues(uint8_t h, uint8_t coordKind, const TSampleValues& c) {
  TSampleValues third = kMissing;
  for (std::size_t k = 1; k <= 3; ++k) third[k] = HarmonicAngle(h, coordKind, c[k]);
  return third;
}

// The midpoints of a and b in the harmonic chart h at samples 1..3.
TSampleValues MidpointValues(uint8_t h, uint8_t coordKind, const TSampleValues& a, const TSampleValues& b) {
  TSampleValues mid = kMissing;
  for (std::size_t k = 1; k <= 3; ++k) mid[k] = HarmonicMidpointOf(h, coordKind, a[k], b[k]);
  return mid;
}

// Chart-sample values beside compact-sample ones stay at ChartAt while a second date exists:
// the midpoint objects', and the third object's.
bool PairFrozen(const TSingleKind<3>& f, const TEvalParams& p) { return f.Mode == 0 && f.M4 != 0 && p.NoCompact == 0; }
bool ThirdFrozen(const TSingleKind<3>& f, const TEvalParams& p) { return f.M4 == 0 && f.Mode != 0 && p.NoCompact == 0; }

// An object's values at samples 1..3 as HarmonicMidpointOf reduces them before taking a midpoint,
// once per object: Faulted[k] where that reduction faults.
struct TMidpointInputs {
  TSampleValues Raw = kMissing;
  TSampleValues Reduced = kMissing;
  std::array<bool, 4> Faulted{};
};

TMidpointInputs MidpointInputs(uint8_t h, uint8_t coordKind, const TSampleValues& raw) {
  TMidpointInputs in;
  in.Raw = raw;
  const uint8_t reduceBy = astro::MidpointHarmonicMode == 0 ? h : 1;
  for (std::size_t k = 1; k <= 3; ++k) {
    if (raw[k] == NoValue) continue;
    try {
      in.Reduced[k] = HarmonicAngle(reduceBy, coordKind, raw[k]);
    } catch (const astro::TArithmeticFault&) {
      in.Faulted[k] = true;
    }
  }
  return in;
}

// MidpointValues(h, coordKind, a.Raw, b.Raw) guarded (kMissing when it faults), from the
// reductions made once per object.
TSampleValues MidpointValuesOf(uint8_t h, const TMidpointInputs& a, const TMidpointInputs& b) {
  TSampleValues mid = kMissing;
  for (std::size_t k = 1; k <= 3; ++k) {
    if (a.Raw[k] == NoValue || b.Raw[k] == NoValue) continue;
    if (a.Faulted[k] || b.Faulted[k]) return kMissing;
    try {
      mid[k] = astro::MidpointHarmonicMode == 0 ? astro::Midpoint(a.Reduced[k], b.Reduced[k])
                                                : astro::HarmonicMidpoint(h, a.Reduced[k], b.Reduced[k]);
    } catch (const astro::TArithmeticFault&) {
      return kMissing;
    }
  }
  return mid;
}

// compute(), or kMissing when it faults.
template <typename F>
TSampleValues Guarded(F&& compute) {
  try {
    return compute();
  } catch (const astro::TArithmeticFault&) {
    return kMissing;
  }
}

// The arm's preconditions on the event's fields.
bool ArmApplies(const TSingleEvent& e) {
  const TSingleKind<3>& f = e.As<3>();
  return e.Flag <= 1 && f.Mode <= 1 && f.M4 <= 1 && (f.M7 == 0 || f.M7 == 1 || f.M7 == 2 || f.M7 == 5);
}

// Offsets below this many degrees leave the sign of AspectDeviation to the full test.
constexpr double kSignMargin = 1e-7;

// The signed arc from point p to the separation s, in (-180, 180].
double OffsetFrom(double p, double s) {
  const double d = s - p;
  return d > 180.0 ? d - 360.0 : d <= -180.0 ? d + 360.0 : d;
}

// Whether AspectDeviation(row, a, b) surely keeps its sign from sample 2 to sample 3, given the
// separations s2, s3 = FloatMod(360, a - b) in [0, 360) near the row's angle: the same aspect
// point (b + angle or b - angle) lies within the orb at both samples, and a clearly on one side
// of it at both. False (left to the full test) for the antiscia and parallels, for aspect points
// closer together than twice the orb, for an orb of 90 or more, and for offsets within
// kSignMargin of 0.
bool KeepsDeviationSign(int row, double orb, double s2, double s3) {
  const double angle = astro::AspectTable[row].Angle;
  if (!(angle >= 0.0 && angle <= 360.0) || !(orb < 90.0)) return false;
  const double mirror = 360.0 - angle;
  const double gap = std::fabs(OffsetFrom(angle, mirror));
  if (gap != 0.0 && !(gap > 2.0 * orb + 1.0)) return false;
  // The aspect point within the orb (0 forward, 1 mirrored, -1 neither) and a's offset from it.
  const auto near = [&](double s) {
    const double forward = OffsetFrom(angle, s), mirrored = OffsetFrom(mirror, s);
    if (std::fabs(forward) <= orb) return std::pair{0, forward};
    if (std::fabs(mirrored) <= orb) return std::pair{1, mirrored};
    return std::pair{-1, 0.0};
  };
  const auto [point2, d2] = near(s2);
  const auto [point3, d3] = near(s3);
  return point2 >= 0 && point2 == point3 &&
         ((d2 > kSignMargin && d3 > kSignMargin) || (d2 < -kSignMargin && d3 < -kSignMargin));
}

// Never reported by FindAspect.
constexpr int kParallelRow = 22, kContraParallelRow = 23;

struct TScreenRow {
  uint8_t Row;
  double Angle;
};

// FloatMod(360, a - b) as TAspectScreen reduces it: kNone for a missing value, kFaulted when the
// reduction faults (only the antiscia rows may then match).
struct TSeparation {
  enum TState : uint8_t { kNone, kFaulted, kReduced };
  TState State = kNone;
  double Degrees = 0.0;
};

TSeparation SeparationOf(double a, double b) {
  TSeparation s;
  if (a == NoValue || b == NoValue) return s;
  s.State = TSeparation::kFaulted;
  try {
    s.Degrees = astro::NormalizeAngle(360, a - b);  // FloatMod inline
    s.State = TSeparation::kReduced;
  } catch (const astro::TArithmeticFault&) {
  }
  return s;
}

}  // namespace

bool EvaluateMidpointAspect(TEvalState& state) {
  const TSingleKind<3>& f = state.Event.As<3>();
  TSingleKind<3>& out = state.Out.Output.As<3>();
  const TEvalParams& p = state.Params;
  const uint8_t flag = state.Event.Flag;
  if (!ArmApplies(state.Event)) return false;

  const TSampleValues a = LoadSampleValues(state, f.Mode, PairFrozen(f, p), f.M7, f.Obj);
  const TSampleValues b = LoadSampleValues(state, f.Mode, PairFrozen(f, p), f.M7, f.Obj2);
  const TSampleValues c = LoadSampleValues(state, f.M4, ThirdFrozen(f, p), f.M7, f.Obj3);
  const TSampleValues third = ThirdValues(f.M8, f.M7, c);
  const TSampleValues mid = MidpointValues(f.M8, f.M7, a, b);
  const TObjectSet rows{f.AspectNo};
  // A conjunction of the third object with a midpoint object of the same family is no event.
  const auto selfConjunction = [&](int row) {
    return row == astro::AspectConjunction && f.Mode == f.M4 && (f.Obj3 == f.Obj || f.Obj3 == f.Obj2);
  };

  if (flag == 0) {
    const uint8_t r1 = astro::FindAspect(rows, f.M6, third[1], mid[1]);
    const uint8_t r2 = astro::FindAspect(rows, f.M6, third[2], mid[2]);
    if (r2 == 0 || r1 != r2) return false;
    try {
      state.Out.Value = astro::AspectDeviation(r2, third[2], mid[2]);
      state.Out.Strength = SettingsOrbInfluence(f.M6, static_cast<double>(state.Out.Value));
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
  state.Out.Strength = 1.0L;
  if (exact) {
    out.AspectNo = r2;
    if (p.ComputeMoment != 0) {
      const bool charts = f.Mode == 0 && f.M4 == 0;
      const double t2 = charts ? p.T : p.D1;
      const double step = charts ? p.Step : p.CompactStep;
      state.Out.Output.Moment = CrossingTimeLinear(t2, d2, t2 + step * astro::OneDay, d3, 0.0);
    }
  }
  return exact && !selfConjunction(r1);
}

void TKind<3>::Expand(TDispatch& d, TSingleEvent& e) {
  auto& f = e.As<3>();
  const TEventDefinition& def = d.Def();
  const TObjectSet m1 = def.Get(kind3::M1), m2 = def.Get(kind3::M2), m5 = def.Get(kind3::M5);
  const TObjectSet aspects = def.Get(kind3::M3);
  // The pre-filter is all that runs besides the arm; it neither writes nor raises anything.
  const bool screened = d.EvaluatesByArm();
  if (screened && !ArmApplies(e)) return;

  // The arm's values, once per object and once per pair (kMissing where they fault, when the
  // arm finds nothing either). Every occurrence has the row at samples 1 and 2 within the orb
  // (within orb), or at samples 2 and 3 within the wide orb with the deviation changing sign
  // (exact).
  const TEvalParams& p = d.Params();
  TEvalOutputs unused;
  const TEvalState state{e, d.Samples(), p, nullptr, unused};
  std::array<TMidpointInputs, astro::ObjectCount> pairValues;
  std::array<TSampleValues, astro::ObjectCount> thirdValues;
  thirdValues.fill(kMissing);
  if (screened) {
    ForObjects(m1 | m2, [&](uint8_t o) {
      pairValues[o] = MidpointInputs(
          f.M8, f.M7, Guarded([&] { return LoadSampleValues(state, f.Mode, PairFrozen(f, p), f.M7, o); }));
    });
    ForObjects(m5, [&](uint8_t o) {
      thirdValues[o] = Guarded([&] { return ThirdValues(f.M8, f.M7, LoadSampleValues(state, f.M4, ThirdFrozen(f, p), f.M7, o)); });
    });
  }
  const bool exactness = e.Flag == 1;
  const double orb = exactness ? (f.M8 == 1 ? WideAspectOrb : 120.0) : f.M6;
  const std::size_t k1 = exactness ? 2 : 1, k2 = k1 + 1;
  // The rows TAspectScreen::MayMatch can pass, in the order of ForAspects.
  std::array<TScreenRow, astro::AspectTable.kLast> screenRows;
  std::size_t rowCount = 0;
  ForAspects(aspects, [&](uint8_t row) {
    if (row != kParallelRow && row != kContraParallelRow)
      screenRows[rowCount++] = {row, astro::AspectTable[row].Angle};
  });
  const std::span<const TScreenRow> rowsInUse(screenRows.data(), rowCount);
  const bool separationRowsOnly =
      std::all_of(rowsInUse.begin(), rowsInUse.end(), [](const TScreenRow& r) { return r.Angle < 500.0; });

  ForObjects(m1, [&](uint8_t o1) {
    f.Obj = o1;
    ForObjects(m2, [&](uint8_t o2) {
      if (!astro::AcceptObjectPair(o1, m1, o2, m2, 0)) return;
      f.Obj2 = o2;
      const TSampleValues mid =
          screened ? MidpointValuesOf(f.M8, pairValues[o1], pairValues[o2]) : kMissing;
      ForObjects(m5, [&](uint8_t o3) {
        if (f.Mode == f.M4 && (o3 == o1 || o3 == o2)) return;
        f.Obj3 = o3;
        const TSampleValues& third = thirdValues[o3];
        if (!screened) {
          ForAspects(aspects, [&](uint8_t row) {
            f.AspectNo = row;
            d.Test(e);
          });
          return;
        }
        const TSeparation first = SeparationOf(third[k1], mid[k1]);
        if (first.State == TSeparation::kNone) return;
        // With separation rows only, the second sample is read when a row holds at the first.
        if (separationRowsOnly && (first.State != TSeparation::kReduced ||
                                   std::none_of(rowsInUse.begin(), rowsInUse.end(), [&](const TScreenRow& r) {
                                     return astro::SeparationWithinOrb(first.Degrees, r.Angle, orb);
                                   })))
          return;
        const TSeparation second = SeparationOf(third[k2], mid[k2]);
        if (second.State == TSeparation::kNone) return;
        const bool bothReduced = first.State == TSeparation::kReduced && second.State == TSeparation::kReduced;
        for (const TScreenRow& r : rowsInUse) {
          // TAspectScreen::MayMatch of both samples, then the sign change of exactness.
          if (r.Angle < 500.0 && !(bothReduced && astro::SeparationWithinOrb(first.Degrees, r.Angle, orb) &&
                                   astro::SeparationWithinOrb(second.Degrees, r.Angle, orb)))
            continue;
          if (exactness && ((bothReduced && KeepsDeviationSign(r.Row, orb, first.Degrees, second.Degrees)) ||
                            !DeviationChangesSign(r.Row, third[2], mid[2], third[3], mid[3])))
            continue;
          f.AspectNo = r.Row;
          d.Test(e);
        }
      });
    });
  });
}

void TKind<3>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind3::M0), def.Get(kind3::M1) | def.Get(kind3::M2));
  c.Add(def.Get(kind3::M4), def.Get(kind3::M5));
}

bool TKind<3>::PreFilter(const F& f, const TAvailability& a) {
  return a.Available(f.Obj, f.Mode) && a.Available(f.Obj2, f.Mode) && a.Available(f.Obj3, f.M4) &&
         CoordinateDefined(f.M7, f.Obj) && CoordinateDefined(f.M7, f.Obj2) && CoordinateDefined(f.M7, f.Obj3);
}

bool TKind<3>::IsSinglePair(const TEventDefinition& def) {
  const auto one = [](const TObjectSet& s) { return astro::CountObjectSet(s) == 1; };
  return one(def.Get(kind3::M1)) && one(def.Get(kind3::M2)) && one(def.Get(kind3::M5));
}

}  // namespace events
