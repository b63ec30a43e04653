#pragma once
// Event kind 9: a planet at or passing a point of its own orbit (perihelion, aphelion, ascending
// or descending node, in heliocentric longitude), or a body at an extreme of its geocentric
// distance (perigee, apogee). The orbital points come from linear elements.

#include <array>
#include <tuple>

#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// Longitudes of perihelion and of the ascending node of one planet, linear in x = t - 0.5
// (Julian centuries from 1950.0): degrees, and rates in degrees per century.
struct TOrbitalElements {
  double Perihelion;
  double PerihelionRate;
  double Node;
  double NodeRate;
};

// The elements of Mercury (body 2) .. Pluto (body 9), row body - 2.
extern const std::array<TOrbitalElements, 8> OrbitalPoints;

// Quantities of kind 9 (the Number of its single events).
enum TOrbitalQuantity : int {
  QuantityPerihelion = 0,
  QuantityAphelion = 1,
  QuantityAscendingNode = 2,
  QuantityDescendingNode = 3,
  QuantityPerigee = 4,
  QuantityApogee = 5,
};

// Heliocentric longitude in degrees of an orbital point (quantity 0..3) of body 2..9 at moment t
// (Julian centuries, UT): perihelion and node as the elements give them, aphelion and descending
// node the opposite points reduced to [0, 360). NoValue for another body or quantity, or t
// NoValue.
double OrbitalPointLongitude(int body, int quantity, double t);

// The arm of kind 9. Quantities 0..3 for the planets 2..9: with an orb O4 not 0, the heliocentric
// longitude at sample 2 lies less than O4 from the point; with O4 = 0, the point lies on the
// shorter arc from sample 2 to sample 3, ends included (with ComputeMoment, the moment of passage
// in Output Moment). Quantities 4 and 5 for the bodies 0..9: the geocentric distance at sample 2
// is the least (perigee) or the greatest (apogee) of samples 1..3, strictly; with ComputeMoment
// the vertex of the parabola through them goes into Output Moment, refined for the Moon from
// directly computed distances when the step lies between one hour and two days. No occurrence for
// a family above 1, another quantity or body, or a missing value. Strength and Value stay 0.
bool EvaluateOrbitalPoint(TEvalState& state);

// Entry of kind 9: Number over the members 0..7 of O3 (outer), Obj over O2.
template <>
struct TKind<9> {
  using F = TSingleKind<9>;
  static constexpr std::tuple Copies{Copy(kind9::O1, &F::Mode), Copy(kind9::O4, &F::O4)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // O2 to chart O1.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Obj one of 1..9 and available in chart Mode.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateOrbitalPoint;
};

}  // namespace events
