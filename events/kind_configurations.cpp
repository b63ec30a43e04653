#include "events/kind_configurations.h"

#include <array>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/derived_points.h"
#include "astro/object_set.h"
#include "events/dispatcher.h"
#include "events/event_object_sets.h"
#include "events/orb_routines.h"

namespace events {

using astro::TObjectSet;

namespace {

using astro::NoValue;

constexpr int kMoon = astro::ObjMoon;

// The values of a coordinate kind at sample k of a family for the objects of a set, NoValue for
// the others.
astro::TObjectArray SampleValues(const TEvalState& state, int family, int k, uint8_t coordKind,
                                 const TObjectSet& objects) {
  astro::TObjectArray values = astro::NoValues<astro::ObjectCount>();
  ForObjects(objects, [&](uint8_t o) { values[o] = CoordinateValue(state, family, k, coordKind, o); });
  return values;
}

// The positions of the members of a set that have one, rising by object; Object the object of
// each.
struct TPresent {
  std::array<double, astro::ObjectCount> Lon;
  std::array<uint8_t, astro::ObjectCount> Object;
  int Count = 0;
};

TPresent PresentPositions(const astro::TObjectArray& positions, const TObjectSet& objects) {
  TPresent present;
  ForObjects(objects, [&](uint8_t o) {
    if (positions[o] == NoValue) return;
    present.Lon[static_cast<std::size_t>(present.Count)] = positions[o];
    present.Object[static_cast<std::size_t>(present.Count++)] = o;
  });
  return present;
}

constexpr uint8_t kNoObject = 255;

// Arcs farther than the orb by this many degrees are decided without ArcDistance.
constexpr double kArcMargin = 1e-6;

// Whether the first step of configuration def on baseLon can add anything to its sum: for some
// direction it tests (forward; with method 0 also the mirror image; any for another method), two
// different objects near its first two vertices, as ObjectsNearLongitude takes them, whose arc
// lies within the orb of their angle. When none does, ConfigurationPresent finds nothing and
// leaves its sum at 0.
// Object skip (none when it is not an object code) is left out of present.
bool FirstStepMayAdd(const TConfigurationDef& def, const TPresent& present, uint8_t skip, double baseLon,
                     double orb) {
  if (def.Method != 0 && def.Method != 1) return true;
  const double angle = def.Angles[1] - def.Angles[0];
  const double screenOrb = orb + kArcMargin;
  for (const int direction : {1, -1}) {
    if (direction == -1 && def.Method == 1) break;
    // Bit k: the k-th present object lies within the orb of the vertex. A position in [0, 360)
    // clearly farther than the orb is passed over before ArcDistance.
    const auto near = [&](double vertex) {
      const double lon = astro::NormalizeAngle(360, baseLon + direction * vertex);
      uint64_t bits = 0;
      for (int k = 0; k < present.Count; ++k) {
        if (present.Object[static_cast<std::size_t>(k)] == skip) continue;
        const double x = present.Lon[static_cast<std::size_t>(k)];
        const double gap = std::fabs(x - lon);
        if (x >= 0.0 && x < 360.0 && std::min(gap, 360.0 - gap) > screenOrb) continue;
        if (astro::ArcDistance(x - lon) <= orb) bits |= uint64_t{1} << k;
      }
      return bits;
    };
    const uint64_t first = near(def.Angles[0]);
    if (first == 0) continue;
    const uint64_t second = near(def.Angles[1]);
    for (uint64_t a = first; a != 0; a &= a - 1) {
      const int i = std::countr_zero(a);
      for (uint64_t b = second & ~(uint64_t{1} << i); b != 0; b &= b - 1) {
        const double d = astro::ArcDistance(present.Lon[static_cast<std::size_t>(i)] -
                                            present.Lon[static_cast<std::size_t>(std::countr_zero(b))]);
        if (!(std::fabs(d - angle) > orb)) return true;
      }
    }
  }
  return false;
}

}  // namespace

bool EvaluateConfiguration(TEvalState& state) {
  const TSingleKind<10>& f = state.Event.As<10>();
  if (f.Mode > 1 || f.F3 > 1 || f.F7 > 1 || !ConfigurationTable.InRange(f.Config)) return false;
  const uint8_t coordKind = f.F7 == 0 ? CoordLongitude : CoordHelioLongitude;
  const double base = CoordinateValue(state, f.Mode, 2, coordKind, f.Obj);
  if (base == NoValue) return false;
  // The search reads the positions of Set2 only.
  const astro::TObjectArray positions = SampleValues(state, f.F3, 2, coordKind, f.Set2);
  const TConfigurationDef& def = ConfigurationTable[f.Config];
  long double sum = 0.0L;
  const bool present =
      FirstStepMayAdd(def, PresentPositions(positions, f.Set2), kNoObject, base, f.F6) &&
      ConfigurationPresent(def, positions, f.Set2, base, f.F6, sum);
  state.Out.Strength = sum;
  return present;
}

bool EvaluateVoidOfCourse(TEvalState& state) {
  const TSingleKind<15>& f = state.Event.As<15>();
  if (f.Mode > 1) return true;
  const double moon2 = CoordinateValue(state, f.Mode, 2, CoordLongitude, kMoon);
  const double moon3 = CoordinateValue(state, f.Mode, 3, CoordLongitude, kMoon);
  if (moon2 == NoValue || moon3 == NoValue) return false;
  for (int i = 0; i < astro::ObjectCount; ++i) {
    if (i == kMoon || !f.VC1.Contains(i)) continue;
    const double other2 = CoordinateValue(state, f.Mode, 2, CoordLongitude, i);
    const double other3 = CoordinateValue(state, f.Mode, 3, CoordLongitude, i);
    if (other2 == NoValue || other3 == NoValue) continue;
    if (MakesAspectBeforeSignChange(f.VC2, moon2, moon3, other2, other3)) return false;
  }
  return true;
}

bool EvaluateMoonNextAspect(TEvalState& state) {
  const TSingleKind<25>& f = state.Event.As<25>();
  TSingleKind<25>& out = state.Out.Output.As<25>();
  if (f.Mode > 1) return false;
  TObjectSet bodies;
  bodies.IncludeRange(0, astro::BodyCount - 1);
  // The search reads the Moon and the scanned bodies only.
  TObjectSet read = f.MA3A & bodies;
  read.Include(kMoon);
  const astro::TObjectArray now = SampleValues(state, f.Mode, 2, CoordLongitude, read);
  astro::TObjectArray next = SampleValues(state, f.Mode, 3, CoordLongitude, read);
  // Cusps, the two parts, the East point and the Vertex are taken as not moving.
  for (const int fixed : {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 35, 36, 38, 39})
    next[static_cast<std::size_t>(fixed)] = now[static_cast<std::size_t>(fixed)];
  if (now[kMoon] == NoValue || now[kMoon] == next[kMoon]) return false;

  const TObjectSet rows{1, 2, 3, 4, 5};
  const TEvalSamples& s = state.Samples;
  uint8_t object = 0, row = 0;
  if (!FindNextAspect(now, next, f.MA2, f.MA3A & bodies, rows, f.MA3, f.MA5, f.Mode, f.MA4, s.ChartAt(), s.ChartNext(),
                      s.CompactAt(), s.CompactNext(), object, row))
    return false;
  out.MA3 = TObjectSet{object};
  out.MA5 = TObjectSet{row};
  return true;
}

void TKind<10>::Expand(TDispatch& d, TSingleEvent& e) {
  e.Flag = 0;
  auto& f = e.As<10>();
  TObjectSet mask = SunAndPlanets;
  if (f.F7 != 1) mask.IncludeRange(0, astro::ObjectCount - 1);
  const TObjectSet objects = d.Def().Get(kind10::F2) & mask;
  const TObjectSet others = d.Def().Get(kind10::F4) & mask;
  // The arm's values, once per event: the base of each object and the positions of F4. The
  // arm finds nothing for a missing base or where the first step of the configuration cannot
  // add to its sum; the pre-filter is all that runs besides it. Unscreened where a value faults.
  const bool screened = d.EvaluatesByArm() && f.Mode <= 1 && f.F3 <= 1 && f.F7 <= 1;
  astro::TObjectArray bases = astro::NoValues<astro::ObjectCount>();
  TPresent present;
  bool valuesRead = false;
  if (screened) {
    const TEvalParams& p = d.Params();
    TEvalOutputs unused;
    const TEvalState state{e, d.Samples(), p, nullptr, unused};
    const uint8_t coordKind = f.F7 == 0 ? CoordLongitude : CoordHelioLongitude;
    try {
      bases = SampleValues(state, f.Mode, 2, coordKind, objects);
      present = PresentPositions(SampleValues(state, f.F3, 2, coordKind, others), others);
      valuesRead = true;
    } catch (const astro::TArithmeticFault&) {
    }
  }
  ForMembers(d.Def().Get(kind10::F5), 1, 10, [&](uint8_t config) {
    f.Config = config;
    const TConfigurationDef& def = ConfigurationTable[config];
    ForObjects(objects, [&](uint8_t o) {
      f.Obj = o;
      f.Set2 = others;
      if (f.Mode == f.F3) f.Set2.Exclude(o);
      if (!d.Condition(o, f.Mode, f.F2A, 0)) return;
      if (valuesRead) {
        if (bases[o] == NoValue) return;
        // A screen that faults leaves the decision to the arm.
        const std::optional<bool> mayAdd = UnlessFault([&] {
          return std::optional<bool>(FirstStepMayAdd(def, present, f.Mode == f.F3 ? o : kNoObject, bases[o], f.F6));
        });
        if (mayAdd && !*mayAdd) return;
      }
      d.Test(e);
    });
  });
}

void TKind<10>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind10::F1), def.Get(kind10::F2));
  c.Add(def.Get(kind10::F3), def.Get(kind10::F4));
  c.CuspsFor(def.Get(kind10::F2A));
}

bool TKind<10>::PreFilter(const F& f, const TAvailability& a) {
  if (f.F7 == 1 && (!SunOrPlanet(f.Obj) || (f.Set2 & SunAndPlanets) != f.Set2)) return false;
  return a.Available(f.Obj, f.Mode) && a.AllAvailable(f.Set2, f.F3);
}

void TKind<15>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind15::VC0), def.Get(kind15::VC1) | OnlyObjects({1}));
}

bool TKind<15>::PreFilter(const F& f, const TAvailability& a) {
  TObjectSet objects = f.VC1;
  objects.Include(1);
  return !ZeroOrOne(f.Mode) || a.AllAvailable(objects, f.Mode);
}

void TKind<25>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind25::MA1), def.Get(kind25::MA3A) | BodyObjects | def.Get(kind25::MA3));
  c.CuspsFor(def.Get(kind25::MA4));
}

bool TKind<25>::PreFilter(const F& f, const TAvailability& a) {
  return !ZeroOrOne(f.Mode) || a.Available(astro::ObjMoon, f.Mode);
}

}  // namespace events
