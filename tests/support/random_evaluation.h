// Random evaluations for the tests that compare an arm with a reference: the chart and compact
// samples of a random chart (with or without a second date) and the pieces of random event
// definitions, degenerate ones included: empty and one-member sets, members beyond the chart
// objects, NoValue positions, positions on whole degrees, sign boundaries and tenths of a degree,
// widths and orbs of 0, negative, beyond the circle and NaN. The same seed gives the same draws.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "astro/chart_record.h"
#include "astro/no_value.h"
#include "astro/object_set.h"
#include "astro/real6.h"
#include "astro/settings.h"
#include "astro/tables.h"
#include "events/compact_chart.h"
#include "events/conditions.h"
#include "tests/support/eval_fixture.h"

namespace events::testkit {

class TRandomEvaluation {
 public:
  explicit TRandomEvaluation(uint64_t seed) : engine_(seed) {}

  // An integer in lo..hi.
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(engine_); }
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }

  // A byte: mostly 0..typicalMax, now and then any value.
  uint8_t Byte(int typicalMax) { return static_cast<uint8_t>(Chance(0.9) ? Int(0, typicalMax) : Int(0, 255)); }

  // A longitude in [0, 360]: mostly anywhere, often on a whole degree, a tenth of a degree, a sign
  // boundary or the ends of the circle.
  double Longitude() {
    switch (Int(0, 9)) {
      case 0: return Int(0, 3599) / 10.0;
      case 1: return static_cast<double>(Int(0, 359));
      case 2: return 30.0 * Int(0, 11);
      case 3: {
        static constexpr std::array<double, 5> kEnds = {0.0, 360.0, 359.99999999999994, 1e-300, 180.0};
        return kEnds[static_cast<std::size_t>(Int(0, 4))];
      }
      default: return Uniform(0.0, 360.0);
    }
  }

  // A width or an orb around typical: mostly 0..typical, on whole or tenth steps now and then,
  // and the degenerate ones.
  double Width(double typical) {
    switch (Int(0, 11)) {
      case 0: return 0.0;
      case 1: return -Uniform(0.0, typical);
      case 2: {
        static constexpr std::array<double, 6> kWide = {180.0, 358.0, 360.0, 400.0, 1e300,
                                                        std::numeric_limits<double>::quiet_NaN()};
        return kWide[static_cast<std::size_t>(Int(0, 5))];
      }
      case 3: case 4: return static_cast<double>(Int(0, static_cast<int>(typical)));
      case 5: return Int(0, static_cast<int>(typical * 10.0)) / 10.0;
      default: return Uniform(0.0, typical);
    }
  }

  // A set of chart objects: empty, one object, the bodies, a random subset of 0..39, now and then
  // with members beyond 39.
  astro::TObjectSet Objects() {
    astro::TObjectSet set;
    switch (Int(0, 7)) {
      case 0: return set;
      case 1: set.Include(Int(0, 39)); return set;
      case 2: set.IncludeRange(0, 9); return set;
      default: {
        const double p = Uniform(0.05, 0.6);
        for (int o = 0; o < 40; ++o)
          if (Chance(p)) set.Include(o);
        if (Chance(0.1)) set.Include(Int(40, 207));
        return set;
      }
    }
  }

  // A set of aspect rows: empty, the major rows 1..5, or a random subset of 1 to two beyond the
  // rows in use, now and then with member 0.
  astro::TObjectSet Rows() {
    astro::TObjectSet set;
    if (Chance(0.1)) return set;
    if (Chance(0.4)) {
      set.IncludeRange(1, 5);
      return set;
    }
    const int last = std::min<int>(astro::AspectCount + 2, astro::TObjectSet::kMembers - 1);
    for (int r = 1; r <= last; ++r)
      if (Chance(0.3)) set.Include(r);
    if (Chance(0.05)) set.Include(0);
    return set;
  }

  // A condition: mostly empty, else one to three of the sign, house, ruled-house and motion
  // codes, with the chart records' or the samples' cusps.
  TCondition Condition() {
    if (Chance(0.6)) return ParseCondition("");
    std::string text;
    for (int n = Int(1, 3); n > 0; --n) {
      static constexpr std::array<int, 9> kFirst = {1, 13, 25, 100, 101, 150, 151, 200, 201};
      const int first = kFirst[static_cast<std::size_t>(Int(0, 8))];
      const int code = first == 1 || first == 13 || first == 25 ? first + Int(0, 11) : first;
      text += "*" + std::to_string(code) + ",";
    }
    if (Chance(0.2)) text += "*202,";
    return ParseCondition(text);
  }

  // Fills the fixture's eight samples and its parameters from a random chart: bodies, points and
  // cusps (twelve rising cusps in entries 18..29) moving at their own speeds from sample to
  // sample, some missing at one sample or at all. Without a second date the compact samples are
  // cleared as a scoring without one clears them.
  void FillSamples(TEvalFixture& fx, bool secondDate) {
    const bool whole = Chance(0.3);  // positions on whole degrees: exact arcs and orb edges
    const auto position = [&] { return whole ? static_cast<double>(Int(0, 359)) : Longitude(); };
    const auto reduce = [](double x) { return x - 360.0 * std::floor(x / 360.0); };
    std::array<double, astro::ObjectCount> lon{}, speed{}, helio{}, helioSpeed{};
    std::array<bool, astro::ObjectCount> missing{};
    for (std::size_t i = 0; i < astro::ObjectCount; ++i) {
      lon[i] = position();
      helio[i] = position();
      speed[i] = Chance(0.1) ? 0.0 : whole ? Int(-2, 2) : Uniform(-2.0, 2.0);
      helioSpeed[i] = whole ? Int(0, 2) : Uniform(0.0, 2.0);
      missing[i] = Chance(0.05);
    }
    speed[astro::ObjMoon] = Chance(0.1) ? 0.0 : whole ? Int(1, 15) : Uniform(0.05, 15.0);
    // Twelve cusps in rising order from the ascendant.
    std::array<double, 12> gaps{};
    double total = 0.0;
    for (double& g : gaps) total += g = Uniform(5.0, 60.0);
    double cusp = position();
    for (std::size_t h = 0; h < 12; ++h) {
      lon[18 + h] = reduce(cusp);
      speed[18 + h] = Uniform(0.0, 4.0);
      cusp += whole ? std::round(gaps[h] * 360.0 / total) : gaps[h] * 360.0 / total;
    }
    const auto at = [&](const std::array<double, astro::ObjectCount>& base,
                        const std::array<double, astro::ObjectCount>& step, std::size_t i, int k) {
      if (missing[i] || Chance(0.02)) return astro::NoValue;
      return reduce(base[i] + step[i] * (k - 2));
    };

    fx.params = TEvalParams{};
    fx.params.T = Uniform(-2.0, 1.0);
    for (int k = 1; k <= 4; ++k) {
      astro::TChartData& c = fx.charts[static_cast<std::size_t>(k - 1)];
      c = astro::TChartData{};
      c.T = fx.params.T + (k - 2) * fx.params.Step * astro::OneDay;
      for (std::size_t i = 0; i < astro::ObjectCount; ++i) {
        c.ObjectMarks[i] = static_cast<int16_t>(missing[i] ? 0 : Chance(0.8) ? 1 : 9);
        c.Lon[i] = at(lon, speed, i, k);
        c.LonNext[i] = at(lon, speed, i, k + 1);
        c.HelioLon[i] = at(helio, helioSpeed, i, k);
        c.Decl[i] = Uniform(-30.0, 30.0);
      }
      for (std::size_t b = 0; b < astro::BodyCount; ++b) c.Speed[b] = speed[b];
    }

    if (!secondDate) {
      for (TCompactChart& s : fx.compacts) ClearCompactChart(s);
      fx.params.NoCompact = 1;
      return;
    }
    fx.params.D1 = Uniform(-2.0, 1.0);
    for (std::size_t i = 0; i < astro::ObjectCount; ++i) {
      lon[i] = position();
      helio[i] = position();
      speed[i] *= 96.0 / 8.0;  // a compact step is a day
    }
    for (int k = 1; k <= 4; ++k) {
      TCompactChart& s = fx.compacts[static_cast<std::size_t>(k - 1)];
      ClearCompactChart(s);
      std::array<double, astro::ObjectCount> l{}, h{};
      for (std::size_t i = 0; i < astro::ObjectCount; ++i) {
        l[i] = at(lon, speed, i, k);
        h[i] = at(helio, helioSpeed, i, k);
      }
      s.Lon = astro::DoublesToReal6(l);
      s.HelioLon = astro::DoublesToReal6(h);
    }
  }

 private:
  std::mt19937_64 engine_;
};

// Two long doubles alike bit for bit as far as a comparison tells: equal with the same sign, or
// both NaN.
inline bool SameBits(long double a, long double b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}
inline bool SameBits(double a, double b) { return SameBits(static_cast<long double>(a), static_cast<long double>(b)); }

}  // namespace events::testkit
