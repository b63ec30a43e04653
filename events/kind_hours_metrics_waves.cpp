/*
 * Computes a strength from the compact samples, the metrics table or the user's wave, and returns
 * whether the event occurs. The two results are separate: a metric or a wave can occur with a
 * strength of 0 or below. The wave reads its inputs from CompactAt, so its objects must have been
 * collected by AddObjects before sampling.
 */
#include "events/kind_hours_metrics_waves.h"

#include <cstddef>

#include "astro/derived_points.h"
#include "astro/no_value.h"
#include "astro/object_set.h"
#include "astro/real6.h"
#include "astro/settings.h"
#include "events/dispatcher.h"
#include "events/event_object_sets.h"
#include "events/metrics.h"
#include "events/numeric_routines.h"
#include "events/user_wave.h"

namespace events {

namespace {

using astro::NoValue;

constexpr double kPi = 3.14159265358979323846;

// Whether a header moment lies in [d1, d1 + steps compact steps).
bool InWindow(double moment, double d1, double steps) { return d1 <= moment && moment < d1 + steps; }

// The value of object obj in CompactAt that the wave's Coord selects: 0 Lon, 1 HelioLon,
// 2 Mundane, 3 Extra; 0.0 for any other Coord; NoValue for an object outside the array or when
// the compact samples are absent.
double WaveInput(const TEvalState& state, uint8_t coord, int obj) {
  // An unknown Coord gives 0 before the checks below, so absent samples do not cancel such a wave.
  if (coord > 3) return 0.0;
  const bool inArray = coord <= 1 ? obj < astro::ObjectCount : obj < astro::BodyCount;
  if (!inArray || state.Params.NoCompact != 0) return NoValue;
  const TCompactChart& at = state.Samples.CompactAt();
  const auto i = static_cast<std::size_t>(obj);
  switch (coord) {
    case 0: return astro::WidenReal6(at.Lon[i]);
    case 1: return astro::WidenReal6(at.HelioLon[i]);
    case 2: return astro::WidenReal6(at.Mundane[i]);
    default: return at.Extra[i];
  }
}

}  // namespace

bool EvaluatePlanetaryHour(TEvalState& state) {
  const auto& f = state.Event.As<32>();
  state.Out.Strength = 0.0L;
  const TCompactChart& at = state.Samples.CompactAt();
  const TCompactChart& next = state.Samples.CompactNext();
  const double d1 = state.Params.D1;
  // CompactStep is in days; OneDay brings it to the unit of D1 and the header moments.
  const double step = state.Params.CompactStep * astro::OneDay;
  const uint8_t flag = state.Event.Flag;
  bool occurs = false;
  if (f.PL_HOURS2 == 0) {
    if (flag == 0) {
      occurs = f.PL_HOURS1.Contains(at.Category);
    } else if (flag == 1) {
      // The window is half open: with D1 100 and a step of 1, a next Moment1 of 100 passes and 101
      // does not. The moment of CompactAt is tested for NoValue because it is the one reported.
      occurs = f.PL_HOURS1.Contains(next.Category) && at.Moment1 != NoValue && InWindow(next.Moment1, d1, step);
      if (occurs) state.Out.Output.Moment = at.Moment1;
    }
  } else if (f.PL_HOURS2 == 1) {
    if (flag == 0) {
      occurs = at.Code == f.PL_HOURS3;
    } else if (flag == 1) {
      occurs = next.Code == f.PL_HOURS3 && at.Moment2 != NoValue && InWindow(next.Moment2, d1, 1.2 * step);
      if (occurs) state.Out.Output.Moment = at.Moment2;
    }
  }
  if (occurs) state.Out.Strength = 1.0L;
  return occurs;
}

bool EvaluateMetric(TEvalState& state) {
  const auto& f = state.Event.As<33>();
  state.Out.Strength = 0.0L;
  if (!PlanetaryMetrics) return false;
  double v = PlanetaryMetrics->PairValue(f.METR2, f.METR3, state.Params.D1);
  if (v == NoValue) return false;
  // Reducing first matters when METR4 is not whole: 370 times 0.5 gives 185, but 10 times 0.5
  // gives 5.
  if (f.METR5 == 1) v = AngleMod(360, v);
  const double w = AngleMod(360, v * f.METR4) * kPi / 180.0;
  switch (f.METR11) {
    case 0: state.Out.Strength = SinOfAngle(w); break;
    case 1: state.Out.Strength = CosOfAngle(w); break;
    default: state.Out.Strength = w; break;
  }
  return true;
}

bool EvaluateUserWave(TEvalState& state) {
  const TUserWave& wave = state.Event.As<41>().UWAVE;
  switch (wave.Kind) {
    case 1: {
      // A missing second date has no phase: the wave reads 0 there.
      const double d1 = state.Params.D1;
      state.Out.Strength = d1 == NoValue ? 0.0 : WaveSumAtTime(wave, d1);
      state.Out.Value = 1.0L;
      return true;
    }
    case 0: {
      double x = 0.0;
      for (std::size_t i = 0; i < wave.Coef.size(); ++i) {
        // Skipping a zero coefficient before the read keeps an unused slot from cancelling the
        // wave through a missing value.
        if (wave.Coef[i] == 0) continue;
        const double y = WaveInput(state, wave.Coord, wave.Obj[i]);
        if (y == NoValue) return false;
        x += wave.Coef[i] * y;
      }
      // Only the total is reduced: coefficients 2 and -1 on 200 and 30 give 370, hence 10.
      const double angle = AngleMod(360, x);
      state.Out.Strength = WaveSumAtAngle(wave, angle);
      state.Out.Value = angle;
      return true;
    }
    default: return true;  // Strength 0
  }
}

void TKind<41>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  // The set comes from the same wave that WaveInput later reads, not from a definition field with
  // a chart number.
  c.SetSampleObjects(WaveObjects(def.Get(kind41::UWAVE)));
}

}  // namespace events
