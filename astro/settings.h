#pragma once
// Process-wide calculation settings and the constants of the astronomical engine. Settings are
// written only under the calculation lock; tests that change one restore it with SettingGuard.

#include <cstdint>
#include <type_traits>

#include "astro/short_string.h"

namespace astro {

// Constants.
inline constexpr double OneDay = 2.737850787e-05;               // one day in Julian centuries
inline constexpr double TropicalYear = 365.24219879;            // days
inline constexpr double SpeedStep = 1.2675235125e-08;           // speed step in centuries (~40 s)
inline constexpr double SecondToCenturies = 3.16880878125e-10;  // one second in Julian centuries
inline constexpr double DegToRad = 0.017453292519943295;        // pi / 180
inline constexpr double RadToDeg = 57.29577951308232;           // 180 / pi
inline constexpr double PolarLatitudeLimit = 66.0;              // degrees, house systems

// Lunations searched each way by the eclipse search (it sets its own count before use).
extern int32_t EclipseSearchLunations;

// Settings.
extern uint8_t HouseSystem;          // house system 0..11
extern uint8_t PolarPolicy;          // house computation above PolarLatitudeLimit, systems 0..4
extern uint8_t DeltaTMode;           // 0: no Delta-T; 1: add Delta-T
extern uint8_t ApparentPositions;    // 1: apparent positions; 0: true geometric positions
extern uint8_t Topocentric;          // 1: bodies 0..9 seen from the birth place
extern uint8_t MeanNode;             // 1: mean lunar node; 0: true node
extern uint8_t FortuneMode;          // 0: ascendant + Moon - Sun always; 1: reversed at night
extern uint8_t LinearPointMode;      // 0: object 32 is the lunar perigee; 1: the linear point
extern uint8_t CuspHelioMode;        // cusp heliocentric value: 0 none, 1 (i-18)*30, 2 geocentric
extern uint8_t HouseOfPointMode;     // 0: by the arcs between cusps; 1: by the sign of the cusps
extern int32_t AyanamsaIndex;        // column 0..17 of the ayanamsa table
extern double ParallelOrb;           // degrees, parallels and contra-parallels
extern uint8_t EclipseMode;          // 0: visible at the birth place; 1: visible anywhere
extern uint8_t EclipseMinPercent;    // least covered percentage of the solar disc
extern int32_t EphemerisMode;        // outside library: 2 all bodies, 1 Pluto outside 1897..2050
extern uint8_t SwissLoaded;          // the outside ephemeris library is available
extern TShortString<51> FormulaText;  // formula codes of chart object 34
extern uint8_t OrbCurveShape;        // default shape of the orb curve
extern double OrbCurveParam;         // default parameter of the orb curve
extern uint8_t OrbCurveRenormalise;  // rescaling of one orb-curve shape
extern int32_t ApproachStrengthMode;  // strength rule of the angle-approach kind
extern uint8_t MidpointHarmonicMode;  // harmonic rule of the midpoint kind
extern int32_t AsteroidOffset;       // added to an asteroid number for the outside library
extern uint8_t HitStamp;             // stamp of single events
extern uint8_t WaveTimeOrigin;       // 0: wave time from the epoch of T; 1: from the birth moment
extern bool TwelveForZeroHour;       // 12-hour clock shows hour 0 as 12

// Sets a setting for the guard's lifetime and restores its previous value afterwards.
template <typename T>
class SettingGuard {
 public:
  SettingGuard(T& setting, std::type_identity_t<T> value) : setting_(setting), saved_(setting) {
    setting_ = value;
  }
  ~SettingGuard() { setting_ = saved_; }
  SettingGuard(const SettingGuard&) = delete;
  SettingGuard& operator=(const SettingGuard&) = delete;

 private:
  T& setting_;
  T saved_;
};

}  // namespace astro
