/*
 * Judges one object's motion from three or four successive samples of a coordinate, either as a
 * state at the moment or as a change around it. Expand puts the objects of V1 one by one into the
 * single event and hands it to the dispatcher; EvaluateMotion then works on the arcs between
 * neighbouring samples and writes what it found as bits of the output sets. Signed arcs instead of
 * plain differences keep a passage through 0 degrees from looking like a leap backwards.
 */
#include "events/kind_motion.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/derived_points.h"
#include "astro/no_value.h"
#include "astro/object_set.h"
#include "astro/settings.h"
#include "events/dispatcher.h"
#include "events/event_object_sets.h"
#include "events/numeric_routines.h"

namespace events {

namespace {

using astro::NoValue;
using astro::SignedArc;

// The wanted set (bits of one byte) intersected with the one member found.
uint8_t Meet(uint8_t wanted, int member) { return static_cast<uint8_t>(wanted & (1u << member)); }

// A wanted set passes when it is empty or its intersection with what was found is not.
bool Passes(uint8_t wanted, uint8_t found) { return wanted == 0 || found != 0; }

}  // namespace

bool EvaluateMotion(TEvalState& state) {
  const TSingleKind<1>& f = state.Event.As<1>();
  TSingleKind<1>& out = state.Out.Output.As<1>();
  const TEvalParams& p = state.Params;
  const uint8_t flag = state.Event.Flag;
  if (f.Mode > 1 || f.V5 > CoordRightAscension || flag > 1) return false;

  const uint8_t coord = f.V5;  // longitude or right ascension
  std::array<double, 4> x{};
  const int needed = flag == 0 ? 3 : 4;
  for (int k = 1; k <= needed; ++k) {
    x[static_cast<std::size_t>(k - 1)] = CoordinateValue(state, f.Mode, k, coord, f.Obj);
    if (x[static_cast<std::size_t>(k - 1)] == NoValue) return false;
  }
  const double s = f.Mode == 0 ? p.Step : p.CompactStep;
  const double t2 = f.Mode == 0 ? p.T : p.D1;

  if (flag == 0) {
    if (s == 0.0) return false;
    const double rate = astro::checked::Div(SignedArc(x[0], x[1]), s);
    state.Out.Strength = rate;
    out.V4 = Meet(f.V4, rate > 0.0 ? 0 : 1);
    out.V2 = Meet(f.V2, SpeedClass(f.Mode, f.Obj, std::fabs(rate)));
    // Samples 10, 11 and 11.5 one day apart give rates of 1 and 0.5, so the acceleration is -0.5
    // and the member found for V3 is 1.
    const double accel = astro::checked::Div(astro::checked::Div(SignedArc(x[1], x[2]), s) - rate, s);
    state.Out.Value = accel;
    out.V3 = Meet(f.V3, accel > 0.0 ? 0 : 1);
    return Passes(f.V4, out.V4) && Passes(f.V2, out.V2) && Passes(f.V3, out.V3);
  }

  const double a1 = SignedArc(x[0], x[1]);
  const double a2 = SignedArc(x[1], x[2]);
  const double a3 = SignedArc(x[2], x[3]);
  const double dt = s * astro::OneDay;

  // Arcs of opposite sign mean a turn: samples 10, 10.2 and 10.1 give 0.2 and -0.1, a station
  // turning retrograde (member 1). A zero arc makes the product zero and counts as no station.
  if (a1 * a2 < 0.0) {
    out.V4 = Meet(f.V4, a2 > 0.0 ? 0 : 1);
    if (p.ComputeMoment != 0) state.Out.Output.Moment = CrossingTimeParabolic(t2 - dt, x[0], t2, x[1], t2 + dt, x[2]);
  } else {
    out.V4 = 0;
  }

  const int acc = a2 - a1 > 0.0 ? 1 : 0;  // 1: the rate was growing, a maximum
  // Arcs 0.5, 0.9 and 0.7 change by 0.4 and then by -0.2; the signs differ, so the speed passed a
  // maximum.
  out.V3 = (a2 - a1) * (a3 - a2) < 0.0 ? Meet(f.V3, acc) : uint8_t{0};
  if (a3 == 0.0) out.V3 = 0;
  // When a wanted speed extreme is found along with a station, its moment replaces the station's.
  if (out.V3 != 0 && p.ComputeMoment != 0)
    state.Out.Output.Moment = CrossingTimeCubic(t2 - dt, x[0], t2, x[1], t2 + dt, x[2], t2 + 2.0 * dt, x[3]);

  return (f.V4 != 0 && out.V4 != 0) || (f.V3 != 0 && out.V3 != 0);
}

void TKind<1>::Expand(TDispatch& d, TSingleEvent& e) {
  auto& f = e.As<1>();
  ForObjects(d.Def().Get(kind1::V1), [&](uint8_t o) {
    f.Obj = o;
    d.Test(e);
  });
}

void TKind<1>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind1::V0), def.Get(kind1::V1));
}

bool TKind<1>::PreFilter(const F& f, const TAvailability& a) {
  return a.Available(f.Obj, f.Mode) && CoordinateDefined(f.V5, f.Obj);
}

}  // namespace events
