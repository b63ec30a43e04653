/*
 * Holds the one definition and starting value of each engine setting; the initialisers are
 * constants, so no other start-up code has to run first.
 */
#include "astro/settings.h"

namespace astro {

int32_t EclipseSearchLunations = 35;

uint8_t HouseSystem = 1;
uint8_t PolarPolicy = 0;
uint8_t DeltaTMode = 1;
uint8_t ApparentPositions = 1;
uint8_t Topocentric = 0;
uint8_t MeanNode = 0;
uint8_t FortuneMode = 1;
uint8_t LinearPointMode = 0;
uint8_t CuspHelioMode = 1;
uint8_t HouseOfPointMode = 0;
int32_t AyanamsaIndex = 1;
double ParallelOrb = 1.0 / 6.0;
uint8_t EclipseMode = 1;
uint8_t EclipseMinPercent = 50;
int32_t EphemerisMode = 0;
uint8_t SwissLoaded = 0;
// The braces pick the code-list constructor, so the leading 0 is stored as a character and the
// length is 5.
TShortString<51> FormulaText = {0, 250, 1, 251, 2};  // Sun + Moon - Mercury
uint8_t OrbCurveShape = 1;
double OrbCurveParam = 2.7;
uint8_t OrbCurveRenormalise = 1;
int32_t ApproachStrengthMode = 1;
uint8_t MidpointHarmonicMode = 1;
int32_t AsteroidOffset = 10000;
uint8_t HitStamp = 1;
uint8_t WaveTimeOrigin = 0;
bool TwelveForZeroHour = true;

}  // namespace astro
