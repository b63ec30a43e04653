#pragma once
// Event kinds that test where objects stand in the zodiac signs and the houses of one moment and
// which bodies rule them: 17 next body ahead, 18 intercepted signs, 19 mutual reception by sign,
// 20 mutual reception of houses, 21 the rulers of a house, 23 clusters, 24 dignity, 27 sign or
// house distance, 42 ruler of a point. A chart number selects ChartAt (0) or CompactAt (1); a
// larger one, a missing position, or a mode outside the listed values gives no occurrence. Object
// indexes are range-checked: one that names no chart object has no position. Only kind 42 sets
// Strength and Value.

#include "astro/object_set.h"
#include "events/evaluator_frame.h"

namespace events {

// The domicile rulers of zodiac sign 1..12; empty for another number.
astro::TObjectSet RulersOfSign(int sign);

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

}  // namespace events
