/*
 * Reads one quantity of two objects at three successive samples and turns it into a strength and a
 * yes or no. EvaluateChartQuantity fills both triples through ChartQuantity before anything else,
 * then picks a branch of TQuantityRun by measure and, for plain values, by whether the quantity is
 * angular or linear. The branches write Strength and Moment straight into the shared output and
 * return whether their test holds. A last switch on the test number can override that result, so a
 * branch returning false may still have set the Strength of an occurring event.
 */
#include "events/kind_chart_quantity.h"

#include <cmath>
#include <cstddef>

#include "astro/angles.h"
#include "astro/coordinates.h"
#include "astro/derived_points.h"
#include "astro/no_value.h"
#include "astro/object_set.h"
#include "astro/real6.h"
#include "astro/sidereal_time.h"
#include "astro/tables.h"
#include "events/dispatcher.h"
#include "events/event_object_sets.h"
#include "events/numeric_routines.h"

namespace events {

namespace {

using astro::NoValue;

constexpr double kPi = 3.14159265358979323846;

// Angular values wrap at 360 degrees and are differenced with SignedArc; Linear ones are simply
// subtracted. None leaves only test 17 under measure 0.
enum class TQuantityClass { None, Angular, Linear };

// Class of a coordinate kind for the value tests (measure 0).
TQuantityClass ValueClass(uint8_t ck) {
  switch (ck) {
    case CoordLongitude:
    case CoordHelioLongitude:
    case CoordPhaseAngle:
    case CoordMundane: return TQuantityClass::Angular;
    case CoordLatitude:
    case CoordDeclination:
    case CoordHelioLatitude:
    case CoordDistance:
    case CoordHelioDistance: return TQuantityClass::Linear;
    default: return TQuantityClass::None;
  }
}

// Class of a coordinate kind for the change of motion (measure 2).
TQuantityClass AccelerationClass(uint8_t ck) { return ck == CoordMundane ? TQuantityClass::None : ValueClass(ck); }

template <std::size_t N>
double Entry(const std::array<double, N>& values, int obj) {
  return values[static_cast<std::size_t>(obj)];
}

// Overload for arrays stored as Real6, so that Read can serve sample types with either element
// type.
template <std::size_t N>
double Entry(const std::array<astro::Real6, N>& values, int obj) {
  return astro::WidenReal6(values[static_cast<std::size_t>(obj)]);
}

// Whether obj lies in the object range of the quantity of coordinate kind ck.
bool InRange(uint8_t ck, int obj) {
  // This check must precede Read, because Entry indexes without testing. Only longitudes and
  // declination reach past the bodies to all objects, and the phase angle starts at body 1.
  switch (ck) {
    case CoordLongitude:
    case CoordHelioLongitude:
    case CoordDeclination: return obj >= 0 && obj < astro::ObjectCount;
    case CoordRightAscension:
    case CoordLatitude:
    case CoordHelioLatitude:
    case CoordMundane:
    case CoordDistance:
    case CoordHelioDistance: return obj >= 0 && obj < astro::BodyCount;
    case CoordPhaseAngle: return obj >= 1 && obj < astro::BodyCount;
    default: return false;
  }
}

template <typename Sample>
double Read(const Sample& s, uint8_t ck, int obj) {
  // The phase angle has no case here because the two sample types keep it in differently named
  // arrays; ChartQuantity reads it itself.
  switch (ck) {
    case CoordLongitude: return Entry(s.Lon, obj);
    case CoordRightAscension: return Entry(s.RA, obj);
    case CoordHelioLongitude: return Entry(s.HelioLon, obj);
    case CoordLatitude: return Entry(s.Lat, obj);
    case CoordDeclination: return Entry(s.Decl, obj);
    case CoordHelioLatitude: return Entry(s.HelioLat, obj);
    case CoordMundane: return Entry(s.Mundane, obj);
    // With the mean subtracted, a zero crossing of a single body's value marks its passage through
    // the mean distance.
    case CoordDistance: return Entry(s.Dist, obj) - astro::MeanDistances[static_cast<std::size_t>(obj)];
    case CoordHelioDistance: return Entry(s.HelioDist, obj) - astro::SemiMajorAxes[static_cast<std::size_t>(obj)];
    default: return 0.0;
  }
}

// The three samples of one quantity: previous, current, next.
using TTriple = std::array<double, 3>;

// Working state of one evaluation. It holds references, so it must not outlive the caller's state
// and event, and its const methods still write to the output through state. Index i of a triple is
// sample i + 1, so index 1 is the current one.
struct TQuantityRun {
  TEvalState& state;
  const TSingleKind<31>& f;
  int family;
  TTriple a, b;  // objects A and B

  // Naming the same object twice selects the single-object form of the tests, which then use A
  // alone.
  bool Single() const { return f.NUMANGL2 == f.NUMANGL3; }

  // Moment of sample k (1..3) of the family.
  double Moment(int k) const { return SampleMoment(state, family, k); }

  void SetMoment(double moment) const {
    if (state.Params.ComputeMoment != 0) state.Out.Output.Moment = moment;
  }

  // Harmonic 4 turns 100 degrees into 400 and so into 40.
  double Harmonic(double x) const { return AngleMod(360, f.NUMANGL7 * x); }

  double Obliquity() const {
    // The obliquity is taken at the moment belonging to the family: T for chart samples, D1 for
    // compact ones.
    return astro::TrueObliquity(family == 0 ? state.Params.T : state.Params.D1);
  }

  // Test 17: the harmonic difference of A and B at the current sample.
  bool Difference() const {
    const uint8_t ck = f.NUMANGL4;
    const double h = f.NUMANGL7;
    // The difference here is A minus B, while the pair form in LinearValue is B minus A, so the
    // signs are opposite.
    if (ck == CoordLongitude || ck == CoordHelioLongitude || ck == CoordPhaseAngle || ck == CoordMundane)
      state.Out.Strength = AngleFold(Harmonic(a[1]) - Harmonic(b[1]));
    else
      state.Out.Strength = h * a[1] - h * b[1];
    return true;
  }

  // Maximum (3), minimum (4) or either (5) at the current sample; `limit` bounds the jumps of an
  // angular value (0: no bound).
  bool Extreme(const TTriple& p, int test, double limit) const {
    // A wrap would look like a turning point: 350, 358, 6 rises steadily but jumps by 352 in the
    // last step. The bound rejects such triples.
    if (limit > 0.0 && !(std::fabs(p[0] - p[1]) < limit && std::fabs(p[1] - p[2]) < limit)) return false;
    // The product is positive only when the middle value lies strictly above or strictly below
    // both neighbours, so a flat step is no extreme. After this, comparing with p[2] alone tells a
    // maximum from a minimum.
    if (!((p[1] - p[0]) * (p[1] - p[2]) > 0.0)) return false;
    if (test == 3 && !(p[1] > p[2])) return false;
    if (test == 4 && !(p[1] < p[2])) return false;
    state.Out.Strength = 1.0L;
    if (state.Params.ComputeMoment != 0)
      SetMoment(CrossingTimeParabolic(Moment(1), p[0], Moment(2), p[1], Moment(3), p[2]));
    return true;
  }

  bool AngularValue() const {
    TTriple p{};
    for (std::size_t i = 0; i < 3; ++i)
      p[i] = Single() ? Harmonic(a[i]) : astro::SignedArc(Harmonic(a[i]), Harmonic(b[i]));
    // A current value of exactly 0 ends every test, 17 included, and leaves Strength at the 0 set
    // by the caller.
    if (p[1] == 0.0) return false;
    switch (f.NUMANGL6) {
      // The false returned by tests 0, 1, 2, 18 and 19 does not suppress the event:
      // EvaluateChartQuantity reports these as occurring regardless.
      case 0: state.Out.Strength = p[1]; return false;
      case 1: state.Out.Strength = std::sin(kPi * p[1] / 180.0); return false;
      case 2: state.Out.Strength = std::cos(kPi * p[1] / 180.0); return false;
      case 3:
      case 4:
      case 5: return Extreme(p, f.NUMANGL6, 120.0);
      case 6: {
        TTriple q{};
        for (std::size_t i = 0; i < 3; ++i)
          q[i] = Single() ? Harmonic(a[i]) : AngleMod(360, Harmonic(a[i]) - Harmonic(b[i]));
        // The value must pass through 0 between the current and next samples by the short way: 350
        // to 10 is an arc of 20 containing 0 and counts. Steps of 120 degrees or more are refused.
        if (!(std::fabs(astro::SignedArc(q[1], q[2])) < 120.0 && astro::IsInShorterArc(q[1], 0.0, q[2]))) return false;
        state.Out.Strength = 1.0L;
        if (state.Params.ComputeMoment != 0)
          SetMoment(static_cast<double>(astro::InterpolateByArc(Moment(2), Moment(3), q[1], q[2], 0.0)));
        return true;
      }
      case 17: return Difference();
      case 18: state.Out.Strength = astro::PowerWeight(p[1] + f.NUMANGL9, f.NUMANGL8); return false;
      case 19: state.Out.Strength = astro::PowerWeight90(p[1] + f.NUMANGL9, f.NUMANGL8); return false;
      default: return false;
    }
  }

  bool LinearValue() const {
    TTriple p{};
    // The harmonic is not applied to linear values; it enters only through test 17.
    for (std::size_t i = 0; i < 3; ++i) p[i] = Single() ? a[i] : b[i] - a[i];
    const uint8_t ck = f.NUMANGL4;
    const bool latitudeLike = ck == CoordLatitude || ck == CoordDeclination || ck == CoordHelioLatitude;
    const int test = f.NUMANGL6;
    switch (test) {
      // Sine and cosine have no meaning here, so tests 1 and 2 give the plain value just as test 0
      // does.
      case 0:
      case 1:
      case 2: state.Out.Strength = p[1]; return false;
      case 3:
      case 4:
      case 5: return Extreme(p, test, 0.0);
      case 14:
      case 15:
      case 16:
        // Tests 14, 15 and 16 are the extremes 3, 4 and 5 with the added condition that the value
        // reaches the obliquity; subtracting 11 maps them back.
        if (!(std::fabs(p[1]) >= Obliquity())) return false;
        return Extreme(p, test - 11, 0.0);
      case 6:
      case 7:
      case 8: {
        // The sign must change between the current and next samples. Test 7 accepts only a rise,
        // such as -1 to 3, and test 8 only a fall.
        if (!(p[1] * p[2] < 0.0)) return false;
        if (test == 7 && !(p[2] > 0.0)) return false;
        if (test == 8 && !(p[2] < 0.0)) return false;
        state.Out.Strength = 1.0L;
        if (state.Params.ComputeMoment != 0)
          SetMoment(static_cast<double>(astro::Interpolate(Moment(2), Moment(3), p[1], p[2], 0.0)));
        return true;
      }
      case 9:
        if (!latitudeLike || !(p[1] > 0.0)) return false;
        state.Out.Strength = std::fabs(p[1]);
        return true;
      case 10:
        if (!latitudeLike || !(p[1] < 0.0)) return false;
        state.Out.Strength = std::fabs(p[1]);
        return true;
      case 11:
      case 12:
      case 13: {
        // Coordinate kind 5 is the declination, the only one these three tests accept.
        if (ck != 5) return false;
        const double e = Obliquity();
        const bool holds = test == 11 ? std::fabs(p[1]) >= e : test == 12 ? p[1] >= e : p[1] <= -e;
        if (!holds) return false;
        const double excess = std::fabs(p[1]) - e;
        // Test 11 covers both hemispheres and keeps the side in the sign: declination -24 with
        // obliquity 23.4 gives -0.6, whereas test 13 gives 0.6.
        state.Out.Strength = test == 11 && p[1] < 0.0 ? -excess : excess;
        return true;
      }
      case 17: return Difference();
      default: return false;
    }
  }

  // Measure 1: the motion over one step (single object), or the change of the relative motion.
  void Motion() const {
    // For a pair this is a second difference. If A moves 1 in both steps and B moves 2 and then 3,
    // the result is (3 - 1) - (2 - 1) = 1. Kinds without a branch leave Strength at 0.
    const uint8_t ck = f.NUMANGL4;
    if (ck == CoordLongitude || ck == CoordHelioLongitude || ck == CoordPhaseAngle) {
      using astro::SignedArc;
      if (Single())
        state.Out.Strength = SignedArc(a[1], a[2]);
      else
        state.Out.Strength =
            (SignedArc(b[1], b[2]) - SignedArc(a[1], a[2])) - (SignedArc(b[0], b[1]) - SignedArc(a[0], a[1]));
    } else if (ck == CoordDeclination) {
      if (Single())
        state.Out.Strength = a[2] - a[1];
      else
        state.Out.Strength = ((b[2] - b[1]) - (a[2] - a[1])) - ((b[1] - b[0]) - (a[1] - a[0]));
    }
  }

  // Measure 2: the change of motion (single object), or the relative motion.
  void Acceleration() const {
    using astro::SignedArc;
    // The roles are reversed from Motion: a single object gets the second difference over three
    // samples, a pair the difference of their latest steps, B minus A.
    switch (AccelerationClass(f.NUMANGL4)) {
      case TQuantityClass::Angular:
        state.Out.Strength =
            Single() ? SignedArc(a[1], a[2]) - SignedArc(a[0], a[1]) : SignedArc(b[1], b[2]) - SignedArc(a[1], a[2]);
        break;
      case TQuantityClass::Linear:
        state.Out.Strength = Single() ? (a[2] - a[1]) - (a[1] - a[0]) : (b[2] - b[1]) - (a[2] - a[1]);
        break;
      case TQuantityClass::None: break;
    }
  }
};

}  // namespace

double ChartQuantity(const TEvalState& state, int family, int k, uint8_t coordKind, int obj) {
  if (!InRange(coordKind, obj) || k < 1 || k > 4) return 0.0;
  if (family == 0) {
    const astro::TChartData& chart = state.Samples.ChartSample(k);
    return coordKind == CoordPhaseAngle ? chart.Phase[static_cast<std::size_t>(obj)] : Read(chart, coordKind, obj);
  }
  if (family != 1) return 0.0;
  // Without compact samples none is touched. The distance kinds still subtract their mean, as if
  // the missing value had been read, so their result need not compare equal to NoValue.
  if (state.Params.NoCompact != 0) {
    if (coordKind == CoordDistance) return NoValue - astro::MeanDistances[static_cast<std::size_t>(obj)];
    if (coordKind == CoordHelioDistance) return NoValue - astro::SemiMajorAxes[static_cast<std::size_t>(obj)];
    return NoValue;
  }
  const TCompactChart& sample = state.Samples.CompactSample(k);
  return coordKind == CoordPhaseAngle ? sample.Extra[static_cast<std::size_t>(obj)] : Read(sample, coordKind, obj);
}

bool EvaluateChartQuantity(TEvalState& state) {
  const auto& f = state.Event.As<31>();
  // Cleared first because the tests that always occur report whatever is left here, even when no
  // branch writes a strength.
  state.Out.Strength = 0.0L;
  if (f.Mode > 1) return false;
  TQuantityRun run{state, f, f.Mode, {}, {}};
  // No value is tested for NoValue: a missing quantity (an object the chart did not compute, the
  // never-filled phase array of the compact samples, cleared compact samples) enters the branch's
  // arithmetic as the number it is, on chart and compact samples alike; an arithmetic fault there
  // means no occurrence, otherwise the final rule below decides.
  for (int k = 1; k <= 3; ++k) {
    run.a[static_cast<std::size_t>(k - 1)] = ChartQuantity(state, f.Mode, k, f.NUMANGL4, f.NUMANGL2);
    run.b[static_cast<std::size_t>(k - 1)] = ChartQuantity(state, f.Mode, k, f.NUMANGL4, f.NUMANGL3);
  }
  bool occurs = false;
  switch (f.NUMANGL5) {
    case 0:
      switch (ValueClass(f.NUMANGL4)) {
        case TQuantityClass::Angular: occurs = run.AngularValue(); break;
        case TQuantityClass::Linear: occurs = run.LinearValue(); break;
        case TQuantityClass::None: occurs = f.NUMANGL6 == 17 && run.Difference(); break;
      }
      break;
    // Measures 1 and 2 leave occurs false, so under them the event occurs only with the tests
    // listed in the final switch.
    case 1: run.Motion(); break;
    case 2: run.Acceleration(); break;
    default: break;
  }
  switch (f.NUMANGL6) {
    case 0:
    case 1:
    case 2:
    case 18:
    case 19: return true;
    default: return occurs;
  }
}

void TKind<31>::AddObjects(const TEventDefinition& def, TObjectCollector& c) {
  c.Add(def.Get(kind31::NUMANGL1), OnlyObjects({def.Get(kind31::NUMANGL2), def.Get(kind31::NUMANGL3)}));
}

bool TKind<31>::PreFilter(const F& f, const TAvailability& a) {
  if (!CoordinateDefined(f.NUMANGL4, f.NUMANGL2) || !CoordinateDefined(f.NUMANGL4, f.NUMANGL3)) return false;
  // A Mode above 1 passes here without an availability check; EvaluateChartQuantity then returns
  // false for it.
  return !ZeroOrOne(f.Mode) || (a.Available(f.NUMANGL2, f.Mode) && a.Available(f.NUMANGL3, f.Mode));
}

}  // namespace events
