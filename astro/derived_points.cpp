/*
 * Computes chart points and the judgements drawn from them. Aspect deviations first build the
 * exact point nearer to the reference, then measure a signed arc to it; both dignities turn a
 * longitude into a place from 1 to 12 and share one table lookup. The formula functions read one
 * byte coding, but EvaluateFormula takes its text from the caller while ObjectPeriod reads the
 * global FormulaText.
 */
#include "astro/derived_points.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "astro/angles.h"
#include "astro/no_value.h"
#include "astro/settings.h"
#include "astro/text_utils.h"
#include "astro/time_scales.h"

namespace astro {

namespace {

// Period of the formula point when its formula names no object: 365000 days.
constexpr double kFormulaPeriodNone = 9.99315537255;

double Reduce(double x) { return NormalizeAngle(360, x); }

// The one of lon + angle and lon - angle nearer to ref; the second one on a tie.
double NearerPoint(double ref, double lon, double angle) {
  // With ref 10, lon 300 and angle 90 the candidates are 30 and 210; 30 wins, being 20 degrees
  // away against 160.
  const double plus = Reduce(lon + angle);
  const double minus = Reduce(lon - angle);
  return ArcDistance(ref - plus) < ArcDistance(ref - minus) ? plus : minus;
}

// Signed arc from x to its exact point p: positive when p lies up to 180 degrees ahead of x.
double SignedDeviation(double x, double p) {
  const double d = ArcDistance(x - p);
  return IsForwardArc(p, x) ? d : -d;
}

// The first match wins, so a planet listed under several dignities of one place gets the highest
// code.
int DignityLookup(int planet, int place) {
  if (place < 1 || place > 12) return -1;
  if (Dignities[DignityFall][place].Contains(planet)) return 3;
  if (Dignities[DignityDetriment][place].Contains(planet)) return 2;
  if (Dignities[DignityExaltation][place].Contains(planet)) return 1;
  if (Dignities[DignityDomicile][place].Contains(planet)) return 0;
  return -1;
}

}  // namespace

double AspectPoint(int row, double ref, double lon) {
  if (!decltype(AspectTable)::InRange(row)) return NoValue;
  switch (row) {
    case AspectConjunction:
      return lon;
    case AspectOpposition:
      return Reduce(lon + 180.0);
    case AspectAntiscion:
      // Mirrors lon about the 90-270 axis, so 40 becomes 140; the contra-antiscion mirrors it
      // about 0-180, giving 320.
      return Reduce(180.0 - lon);
    case AspectContraAntiscion:
      return Reduce(-lon);
    default:
      return NearerPoint(ref, lon, AspectTable[row].Angle);
  }
}

double AspectDeviation(int row, double a, double b) {
  // Checked here as well, because the NoValue from AspectPoint would otherwise be measured as if
  // it were a longitude.
  if (!decltype(AspectTable)::InRange(row)) return NoValue;
  // The parallels compare declinations, so they must leave before AspectPoint treats a and b as
  // positions on the circle.
  if (row == AspectParallel) return a - b;
  if (row == AspectContraParallel) return a + b;
  return SignedDeviation(a, AspectPoint(row, a, b));
}

double AnglePoint(double ref, double lon, double angle) {
  if (angle == 0.0) return lon;
  // Both sides meet in one point at 180 degrees, so ref plays no part.
  if (angle == 180.0) return Reduce(lon + 180.0);
  return NearerPoint(ref, lon, angle);
}

double AngleDeviation(double ref, double lon, double angle) {
  return SignedDeviation(ref, AnglePoint(ref, lon, angle));
}

int EssentialDignity(int planet, double x) { return DignityLookup(planet, ZodiacSign(x)); }

int AccidentalDignity(int planet, const TObjectArray& positions, double x) {
  return DignityLookup(planet, HouseOfPointDoubles(positions, x));
}

bool AcceptObjectPair(int i, const TObjectSet& setA, int j, const TObjectSet& setB, int mode) {
  if (!setA.Contains(i) || !setB.Contains(j)) return false;
  // Both orders of the pair will be offered, so mode picks one; i == j also lands here and passes
  // in mode 1 only. Other pairs pass whatever the mode.
  if (setB.Contains(i) && setA.Contains(j)) {
    if (mode == 0) return i < j;
    if (mode == 1) return i <= j;
    return false;
  }
  return true;
}

int CountObjectSet(const TObjectSet& set) {
  int count = 0;
  for (int m = 0; m <= 200; ++m)
    if (set.Contains(m)) ++count;
  return count;
}

TObjectSet FormulaObjects(std::string_view formula) {
  TObjectSet set;
  bool inNumber = false;
  for (const char ch : formula) {
    // Where char is signed, codes from 128 up would be negative and match no formula constant.
    const auto code = static_cast<uint8_t>(ch);
    // One flag serves both delimiters. Text between them is skipped, as its characters would
    // otherwise count as objects: the digit 1 is code 49 in ASCII.
    if (code == FormulaRate || code == FormulaConstant)
      inNumber = !inNumber;
    else if (!inNumber && code <= 207)
      set.Include(code);
  }
  return set;
}

// Terms are summed from left to right. A sign holds until the next sign code, so it also applies
// to later terms that carry none.
double EvaluateFormula(std::string_view formula, const TObjectArray& values, double t) {
  double result = 0.0;
  double sign = 1.0;
  bool inConstant = false, inRate = false;
  std::string constantText, rateText;
  // D.MMSS number of text in degrees; false when it cannot be read.
  auto readDegrees = [](const std::string& text, double& degrees) {
    double number = 0.0;
    if (!StrToDoubleChecked(text, number)) return false;
    degrees = DmsToDeg(number);
    return true;
  };
  for (const char ch : formula) {
    const auto code = static_cast<uint8_t>(ch);
    double degrees = 0.0;
    switch (code) {
      case FormulaPlus:
        sign = 1.0;
        break;
      case FormulaMinus:
        sign = -1.0;
        break;
      case FormulaConstant:
        // The opening code finds inConstant false and adds nothing; the closing one adds the
        // collected text, or nothing if it cannot be read.
        if (inConstant && readDegrees(constantText, degrees)) result += sign * degrees;
        inConstant = !inConstant;
        constantText.clear();
        break;
      case FormulaRate:
        // The divisor is a tropical year in the unit of t, so a rate of 1.30 (1.5 degrees) adds 3
        // degrees after two years.
        if (inRate && readDegrees(rateText, degrees))
          result += sign * degrees * (t - DateToCenturies(2000, 1, 1, 0.0)) / (TropicalYear * OneDay);
        inRate = !inRate;
        rateText.clear();
        break;
      default:
        if (inConstant || inRate) {
          if (inConstant) constantText += ch;
          if (inRate) rateText += ch;
        } else {
          // The range test must precede the index, and NoValue must end the sum before it is added
          // as a number.
          if (code >= ObjectCount || values[code] == NoValue) return NoValue;
          result += sign * values[code];
        }
        break;
    }
  }
  return Reduce(result);
}

TObjectPeriod ObjectPeriod(int i) {
  if (i < 0 || i >= ObjectCount) return {NoValue, 0, 0};
  TObjectPeriod period = ObjectPeriods[static_cast<std::size_t>(i)];
  if (i != ObjFormulaPoint) return period;
  const TObjectSet named = FormulaObjects(FormulaText);
  // This start value is also a ceiling: named objects can only shorten it, and a formula naming
  // none keeps it.
  period.Period = kFormulaPeriodNone;
  period.Flag = 0;
  // Stops at ObjectCount because the set may hold codes up to 207, beyond the period table.
  for (int m = 0; m < ObjectCount; ++m) {
    if (!named.Contains(m)) continue;
    const TObjectPeriod& row = ObjectPeriods[static_cast<std::size_t>(m)];
    period.Period = std::min(period.Period, row.Period);
    if (row.Flag == 1) period.Flag = 1;
  }
  return period;
}

}  // namespace astro
