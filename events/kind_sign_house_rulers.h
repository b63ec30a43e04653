#pragma once
// Event kinds that test where objects stand in the zodiac signs and the houses of one moment and
// which bodies rule them: 17 next body ahead, 18 intercepted signs, 19 mutual reception by sign,
// 20 mutual reception of houses, 21 the rulers of a house, 23 clusters, 24 dignity, 27 sign or
// house distance, 42 ruler of a point. A chart number selects ChartAt (0) or CompactAt (1); a
// larger one, a missing position, or a mode outside the listed values gives no occurrence. Object
// indexes are range-checked: one that names no chart object has no position. Only kind 42 sets
// Strength and Value.

#include <tuple>

#include "astro/object_set.h"
#include "events/evaluation_state.h"
#include "events/event_definition.h"
#include "events/kind_entry.h"
#include "events/single_event.h"

namespace events {

// Kind 17: among the bodies 0..9 other than FPB2 with a position, the nearest ahead of FPB2
// (shorter arc forward, above 0; the lower index on a tie) is FPB3. Chart number Mode (FPB1).
bool EvaluateNextBody(TEvalState& state);

// Kind 18, Mode (IPL4) 0: object IPL2 of chart number IPL1 stands in a sign that lies wholly
// inside its house among the cusps of chart number IPL3 (its sign differs from the signs of the
// house's cusp and of the next one). Mode 1: some house of IPL5 holds an intercepted sign.
bool EvaluateInterceptedSign(TEvalState& state);

// Kind 19: ZR3 rules the sign of ZR2 and ZR2 the sign of ZR3, in chart number Mode (ZR1).
bool EvaluateSignReception(TEvalState& state);

// Kind 20: a ruler of house HR2 stands in house HR3 and a ruler of house HR3 in house HR2, in
// chart number Mode (HR1).
bool EvaluateHouseReception(TEvalState& state);

// Kind 21: a ruler of house RS2 (cusps of chart number RS1A, bodies of chart number Mode, RS1)
// passes test RS3: 0 its sign in RS4; 1 its house in RS5 (Output RS5 becomes that house); 2 for
// Mercury..Pluto, direct (RS6 0) or retrograde (RS6 not 0) from sample 2 to 3; 3 an aspect of
// rows RS8 within orb RS9 between a ruler of RS2 and a ruler of house RS7; 4 and 5 its essential
// or accidental dignity equals RS10; 6 it stands in an intercepted sign. Rulers without a
// position are not tried.
bool EvaluateHouseRulers(TEvalState& state);

// Kind 23: at least IS4 objects of IS3 lie less than IS5 / 2 from one centre, their positions
// (IS7 0 the longitudes of chart number Mode, IS1; 1 the heliocentric longitudes of the Sun's
// entry and Mercury..Pluto) multiplied by the harmonic IS2. The centre is IS6, or with IS6
// NoValue the first of 0.0, 0.1, ..., 359.9 degrees that holds enough.
bool EvaluateCluster(TEvalState& state);

// Kind 24: the essential (PD2 0) or accidental (PD2 1) dignity of Obj in chart number Mode (PD1)
// equals PD3.
bool EvaluateDignity(TEvalState& state);

// Kind 27: after the conditions ZA3 (on Obj, chart number Mode, ZA1) and ZA6 (on Obj2, chart
// number ZA4), the distance (s1 - s2 + 60) mod 12 of their signs (ZA7 0), houses (1; the cusps
// of ChartAt for ZA8 0, of CompactAt otherwise) or sidereal signs (2) equals House.
bool EvaluateSignDistance(TEvalState& state);

// Kind 42: the ruler in table U_R_4 of a point (the position of U_R_2, or when U_R_3 differs its
// arc from U_R_3) in coordinate U_R_6 (0 longitude, 2 heliocentric longitude, 8 mundane angle of
// the bodies) is a member of U_R_5; then Strength and Value are 1.0. The first position comes
// from sample 1 of the family (sample 2 for longitudes of chart number 0), the second from
// sample 2.
bool EvaluatePointRuler(TEvalState& state);

// Entry of kind 17: one single event.
template <>
struct TKind<17> {
  using F = TSingleKind<17>;
  static constexpr std::tuple Copies{Copy(kind17::FPB1, &F::Mode), Copy(kind17::FPB2, &F::FPB2),
                                     Copy(kind17::FPB3, &F::FPB3)};
  // The bodies, FPB2 and FPB3 to chart FPB1.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Mode 0 or 1: FPB2 and FPB3 available in that chart.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateNextBody;
};

// Entry of kind 18: one single event.
template <>
struct TKind<18> {
  using F = TSingleKind<18>;
  static constexpr std::tuple Copies{Copy(kind18::IPL4, &F::Mode), Copy(kind18::IPL5, &F::IPL5),
                                     Copy(kind18::IPL1, &F::IPL1), Copy(kind18::IPL2, &F::IPL2),
                                     Copy(kind18::IPL3, &F::IPL3)};
  // IPL2 to chart IPL1, the cusps to chart 0 (IPL3 0) or 1.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Mode 0 and IPL1 0 or 1: IPL2 available there; IPL3 0 or 1: the ascendant available there.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateInterceptedSign;
};

// Entry of kind 19: one single event.
template <>
struct TKind<19> {
  using F = TSingleKind<19>;
  static constexpr std::tuple Copies{Copy(kind19::ZR1, &F::Mode), Copy(kind19::ZR2, &F::ZR2),
                                     Copy(kind19::ZR3, &F::ZR3)};
  // ZR2 and ZR3 to chart ZR1.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Mode 0 or 1: ZR2 and ZR3 available in that chart.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateSignReception;
};

// Entry of kind 20: one single event.
template <>
struct TKind<20> {
  using F = TSingleKind<20>;
  static constexpr std::tuple Copies{Copy(kind20::HR1, &F::Mode), Copy(kind20::HR2, &F::HR2),
                                     Copy(kind20::HR3, &F::HR3)};
  // The bodies and the cusps to chart HR1.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Mode 0 or 1: the ascendant available in that chart.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateHouseReception;
};

// Entry of kind 21: one single event.
template <>
struct TKind<21> {
  using F = TSingleKind<21>;
  static constexpr std::tuple Copies{
      Copy(kind21::RS1, &F::Mode), Copy(kind21::RS1A, &F::RS1A), Copy(kind21::RS2, &F::RS2),
      Copy(kind21::RS3, &F::RS3),  Copy(kind21::RS4, &F::RS4),   Copy(kind21::RS5, &F::RS5),
      Copy(kind21::RS6, &F::RS6),  Copy(kind21::RS7, &F::RS7),   Copy(kind21::RS8, &F::RS8),
      Copy(kind21::RS9, &F::RS9),  Copy(kind21::RS10, &F::RS10)};
  // The bodies to chart RS1, the cusps to chart RS1A.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // RS1A 0 or 1: the ascendant available in that chart.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateHouseRulers;
};

// Entry of kind 23: one single event.
template <>
struct TKind<23> {
  using F = TSingleKind<23>;
  static constexpr std::tuple Copies{Copy(kind23::IS1, &F::Mode), Copy(kind23::IS2, &F::IS2),
                                     Copy(kind23::IS3, &F::IS3),  Copy(kind23::IS4, &F::IS4),
                                     Copy(kind23::IS5, &F::IS5),  Copy(kind23::IS6, &F::IS6),
                                     Copy(kind23::IS7, &F::IS7)};
  // IS3 to chart IS1.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  static constexpr TEvaluatorArm Arm = EvaluateCluster;
};

// Entry of kind 24: Obj over PD4.
template <>
struct TKind<24> {
  using F = TSingleKind<24>;
  static constexpr std::tuple Copies{Copy(kind24::PD1, &F::Mode), Copy(kind24::PD2, &F::PD2),
                                     Copy(kind24::PD3, &F::PD3)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // PD4 to chart PD1.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Mode 0 or 1: Obj available in that chart.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateDignity;
};

// Entry of kind 27: Obj over ZA2, Obj2 over ZA5, House over the members 0..11 of ZA9; with
// ZA1 = ZA4 a pair lying in both sets only once (Obj < Obj2).
template <>
struct TKind<27> {
  using F = TSingleKind<27>;
  static constexpr std::tuple Copies{Copy(kind27::ZA1, &F::Mode), Copy(kind27::ZA3, &F::ZA3),
                                     Copy(kind27::ZA4, &F::ZA4),  Copy(kind27::ZA6, &F::ZA6),
                                     Copy(kind27::ZA7, &F::ZA7),  Copy(kind27::ZA8, &F::ZA8)};
  static void Expand(TDispatch& d, TSingleEvent& e);
  // ZA2 to chart ZA1, ZA5 to chart ZA4, the cusps for ZA3 and ZA6, and with ZA7 1 to chart ZA8.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  // Mode 0 or 1: Obj available there; ZA4 0 or 1: Obj2 available there.
  static bool PreFilter(const F& f, const TAvailability& a);
  static constexpr TEvaluatorArm Arm = EvaluateSignDistance;
};

// Entry of kind 42: one single event.
template <>
struct TKind<42> {
  using F = TSingleKind<42>;
  static constexpr std::tuple Copies{Copy(kind42::U_R_1, &F::Mode), Copy(kind42::U_R_2, &F::U_R_2),
                                     Copy(kind42::U_R_3, &F::U_R_3), Copy(kind42::U_R_4, &F::U_R_4),
                                     Copy(kind42::U_R_5, &F::U_R_5), Copy(kind42::U_R_6, &F::U_R_6)};
  // U_R_2 and U_R_3 to chart U_R_1.
  static void AddObjects(const TEventDefinition& def, TObjectCollector& objects);
  static constexpr TEvaluatorArm Arm = EvaluatePointRuler;
  static constexpr bool WeighsByStrength = true;
  static constexpr bool ConsultsDataSeries = true;
};

}  // namespace events
