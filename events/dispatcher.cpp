/*
 * Expands one event definition into the single events it covers, tests them and adds up the hits.
 * EvaluateEventDefinition builds a TDispatch for one call; Run clears the totals and picks the
 * method of the kind, which copies the fixed fields into one event and loops over the definition's
 * sets, rewriting only the fields that vary. A candidate passes the pre-filter and then the
 * evaluator, and a hit goes to Occurred, which stores it and updates the totals. Kinds 2 and 10
 * add condition checks on the way, while kind 29 makes its own test and goes straight to Occurred.
 */
#include "events/dispatcher.h"

#include <algorithm>
#include <memory>

#include "astro/angles.h"
#include "astro/derived_points.h"
#include "astro/checked_math.h"
#include "astro/real6.h"
#include "astro/settings.h"
#include "astro/tables.h"
#include "events/conditions.h"
#include "events/event_object_sets.h"

namespace events {

namespace {

using astro::NoValue;
using astro::TObjectSet;

// Index 1 and the indexes from 10 up are left out. Kind 10 narrows both of its object sets to this
// when F7 is 1.
constexpr TObjectSet kSunAndPlanets = {0, 2, 3, 4, 5, 6, 7, 8, 9};

// Kinds whose occurrences add their Strength to StrengthTotal; the others add 1.0.
bool WeighsByStrength(TEventKind kind) {
  switch (kind) {
    case 2:
    case 3:
    case 8:
    case 10:
    case 13:
    case 16:
    case 26: return true;
    default: return kind >= 30;
  }
}

// For a kind not listed here the constructor replaces the series by null, so the evaluator cannot
// see it even when the caller passed one.
bool ConsultsDataSeries(TEventKind kind) {
  switch (kind) {
    case 30:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 40:
    case 41:
    case 42: return true;
    default: return false;
  }
}

// Calls f(o) for the members 0..39 of a set, rising.
template <typename F>
void ForObjects(const TObjectSet& set, F&& f) {
  // Set members at or above ObjectCount are skipped, so f may use its argument as an index into
  // the 40-entry object arrays.
  for (int o = 0; o < astro::ObjectCount; ++o)
    if (set.Contains(o)) f(static_cast<uint8_t>(o));
}

// Calls f(n) for the members first..last of a set, rising.
template <typename F>
void ForMembers(const TObjectSet& set, int first, int last, F&& f) {
  for (int n = first; n <= last; ++n)
    if (set.Contains(n)) f(static_cast<uint8_t>(n));
}

// Calls f(row) for the aspect rows 1..AspectCount in the set.
template <typename F>
void ForAspects(const TObjectSet& set, F&& f) {
  // Takes the smaller of the aspect count and the table's last row, so a row handed to f is within
  // both limits.
  const int last = std::min<int>(astro::AspectCount, astro::AspectTable.kLast);
  ForMembers(set, 1, last, f);
}

bool InBoth(const TObjectSet& a, const TObjectSet& b, int o) { return a.Contains(o) && b.Contains(o); }

// Both objects of a pair lie in both sets.
bool PairInBoth(const TObjectSet& a, const TObjectSet& b, int o1, int o2) { return InBoth(a, b, o1) && InBoth(a, b, o2); }

// The samples of kind 2 with mean-motion longitudes: sample 1, 3, 4 := L - m s, L + m s,
// L + 2 m s around the longitude L of sample 2, m the object's mean daily motion.
struct TMeanMotionSamples {
  // The copies that Samples points into. The object therefore has to outlive each use of Samples,
  // and a copy of it would still point into the original.
  std::array<astro::TChartData, 4> Charts;
  std::array<TCompactChart, 4> Compacts;
  TEvalSamples Samples;

  TMeanMotionSamples(const TEvalSamples& source, double step, double compactStep) {
    // The samples are copied whole, but only Lon is changed below; latitudes, distances and the
    // other arrays stay those of the source.
    for (std::size_t k = 0; k < 4; ++k) {
      Charts[k] = *source.Chart[k];
      Compacts[k] = *source.Compact[k];
      Samples.Chart[k] = &Charts[k];
      Samples.Compact[k] = &Compacts[k];
    }
    // In steps from the middle sample; index 1 has offset 0 and is left out of the loop below, so
    // it keeps its true longitude.
    constexpr std::array<int, 4> kOffsets = {-1, 0, 1, 2};
    for (std::size_t i = 0; i < astro::ObjectCount; ++i) {
      const double motion = astro::MeanDailyMotion[i];
      const double lon = source.ChartAt().Lon[i];
      const double sampleLon = astro::WidenReal6(source.CompactAt().Lon[i]);
      // For L = 359, a motion of 1 and a step of 1, indexes 0, 2 and 3 get 358, 0 and 1. The full
      // and the compact charts use their own steps, and an object with a missing longitude keeps
      // the copied entries.
      for (std::size_t k : {0u, 2u, 3u}) {
        if (lon != NoValue) Charts[k].Lon[i] = Shifted(lon, kOffsets[k] * motion * step);
        if (sampleLon != NoValue) {
          const double v = Shifted(sampleLon, kOffsets[k] * motion * compactStep);
          // NoValue is mapped to its Real6 form explicitly instead of going through the narrowing.
          Compacts[k].Lon[i] = v == NoValue ? astro::Real6NoValue : astro::NarrowReal6(v);
        }
      }
    }
  }

  // lon + shift reduced; NoValue when that cannot be computed.
  static double Shifted(double lon, double shift) {
    // One longitude that cannot be reduced becomes a missing value and does not stop the other
    // objects.
    try {
      return astro::NormalizeAngle(360, lon + shift);
    } catch (const astro::ArithmeticFault&) {
      return NoValue;
    }
  }
};

// State of one evaluation. It keeps references to the definition, samples, totals and parameters,
// and a null results list means that hits are counted but not stored.
class TDispatch {
 public:
  TDispatch(const TEventDefinition& def, const TEvalSamples& samples, TSingleEventsList* results,
            TDefinitionTotals& totals, const TEvalParams& params, TDataSeries* dataSeries,
            TSingleEventEvaluator evaluate)
      : def_(def),
        samples_(samples),
        results_(results),
        totals_(totals),
        params_(params),
        series_(ConsultsDataSeries(def.Kind) ? dataSeries : nullptr),
        evaluate_(evaluate) {}

  int Run();

 private:
  // A fresh event of the definition's kind; it carries the Flag because Occurred decides by the
  // event's Flag how to store and sum a hit.
  TSingleEvent Event() const {
    TSingleEvent e = TSingleEvent::OfKind(def_.Kind);
    e.Flag = def_.Flag;
    return e;
  }

  // Pre-filter, evaluator and counting of one single event.
  void Test(TSingleEvent& e) { Test(e, samples_); }
  // The pre-filter looks at the original samples even when the evaluator is given others. The
  // outputs are used only after the evaluator has returned true.
  void Test(TSingleEvent& e, const TEvalSamples& evalSamples) {
    if (!PreFilterEvent(e, samples_.CompactAt(), samples_.ChartAt())) return;
    if (!evaluate_(e, evalSamples, out_, params_, series_)) return;
    Occurred(e, out_.Output, out_.Strength, out_.Value);
  }

  // e is the candidate and stored the event that goes into the list, normally the evaluator's
  // output; both get the hit stamp. Kind 29 passes the same event for both.
  void Occurred(TSingleEvent& e, TSingleEvent& stored, long double strength, long double value) {
    ++hits_;
    e.Stamp = astro::HitStamp;
    stored.Stamp = astro::HitStamp;
    if (results_ != nullptr) {
      // Flag 0 asks the list to keep the event unique, yet the hit count and the sums below grow
      // either way, so hits may exceed the number of stored events.
      if (e.Flag == 0) results_->AddUnique(stored);
      else results_->Add(stored);
    }
    if (e.Flag == 0) {
      totals_.StrengthSum += strength;
      totals_.ValueSum += value;
    }
    // Grows for any Flag, unlike the two sums above. Three hits of strength 0.5 add 1.5 for a kind
    // weighed by strength and 3 for the others.
    totals_.StrengthTotal += WeighsByStrength(def_.Kind) ? strength : 1.0L;
  }

  // Hands the check both the current samples and the next ones, because the motion part compares
  // the two longitudes.
  bool Condition(uint8_t obj, uint8_t chart, const TCondition& cond, uint8_t coord) const {
    return CheckCondition(obj, chart, cond, samples_.ChartAt(), samples_.ChartNext(), samples_.CompactAt(),
                          samples_.CompactNext(), coord);
  }

  void Kind0();
  void Kind1();
  void Kind2();
  void Kind3();
  void Kind4();
  void Kind5();
  void Kind6();
  void Kind7();
  void Kind8();
  void Kind9();
  void Kind10();
  void Kind11();
  void Kind12();
  void Kind13();
  void Kind14();
  void Kind16();
  void Kind24();
  void Kind26();
  void Kind27();
  void Kind29();
  void SingleEventKind();

  const TEventDefinition& def_;
  const TEvalSamples& samples_;
  TSingleEventsList* results_;
  TDefinitionTotals& totals_;
  const TEvalParams& params_;
  TDataSeries* series_;
  TSingleEventEvaluator evaluate_;
  // Reused for all candidates and not cleared here in between, so its content has meaning only
  // right after a successful evaluation.
  TEvalOutputs out_;
  int hits_ = 0;
};

int TDispatch::Run() {
  // The totals belong to this definition alone; whatever the caller had in them is dropped, even
  // for a kind that tests nothing.
  totals_ = TDefinitionTotals{};
  switch (def_.Kind) {
    case 0: Kind0(); break;
    case 1: Kind1(); break;
    case 2: Kind2(); break;
    case 3: Kind3(); break;
    case 4: Kind4(); break;
    case 5: Kind5(); break;
    case 6: Kind6(); break;
    case 7: Kind7(); break;
    case 8: Kind8(); break;
    case 9: Kind9(); break;
    case 10: Kind10(); break;
    case 11: Kind11(); break;
    case 12: Kind12(); break;
    case 13: Kind13(); break;
    case 14: Kind14(); break;
    case 16: Kind16(); break;
    case 24: Kind24(); break;
    case 26: Kind26(); break;
    case 27: Kind27(); break;
    case 28: break;
    case 29: Kind29(); break;
    default:
      // A kind above LastEventKind falls through with zero hits and cleared totals.
      if (def_.Kind <= LastEventKind) SingleEventKind();  // 15, 17..23, 25, 30..42
      break;
  }
  return hits_;
}

void TDispatch::Kind0() {
  TSingleEvent e = Event();
  // f refers into e, so setting f.Obj in the loop changes the event under test. The other kind
  // methods build on the same pattern.
  auto& f = e.As<0>();
  f.Mode = def_.Get(kind0::P0);
  f.P2 = def_.Get(kind0::P2);
  f.P3 = def_.Get(kind0::P3);
  f.P4 = def_.Get(kind0::P4);
  f.P5 = def_.Get(kind0::P5);
  f.P6 = def_.Get(kind0::P6);
  ForObjects(def_.Get(kind0::P1), [&](uint8_t o) {
    f.Obj = o;
    Test(e);
  });
}

void TDispatch::Kind1() {
  TSingleEvent e = Event();
  auto& f = e.As<1>();
  f.Mode = def_.Get(kind1::V0);
  f.V2 = def_.Get(kind1::V2);
  f.V3 = def_.Get(kind1::V3);
  f.V4 = def_.Get(kind1::V4);
  f.V5 = def_.Get(kind1::V5);
  ForObjects(def_.Get(kind1::V1), [&](uint8_t o) {
    f.Obj = o;
    Test(e);
  });
}

void TDispatch::Kind2() {
  TSingleEvent e = Event();
  auto& f = e.As<2>();
  f.Mode = def_.Get(kind2::A0);
  f.A11 = def_.Get(kind2::A11);
  f.A3 = def_.Get(kind2::A3);
  f.A44 = def_.Get(kind2::A44);
  f.A5 = def_.Get(kind2::A5);
  f.A6 = def_.Get(kind2::A6);
  f.V7 = def_.Get(kind2::V7);
  f.A8 = def_.Get(kind2::A8);
  f.A9 = def_.Get(kind2::A9);
  f.A55 = def_.Get(kind2::A55);
  const TObjectSet a1 = def_.Get(kind2::A1), a4 = def_.Get(kind2::A4), aspects = def_.Get(kind2::A2);
  // When both sides use the same chart and equivalent conditions, the pairs (a, b) and (b, a) ask
  // the same question.
  const bool symmetric = f.Mode == f.A3 && SameCondition(f.A11, f.A44);

  std::unique_ptr<TMeanMotionSamples> meanMotion;
  // Held on the heap and owned until the method ends, so the reference taken on the next line
  // stays valid through all loops.
  if (f.A55 == 1) meanMotion = std::make_unique<TMeanMotionSamples>(samples_, params_.Step, params_.CompactStep);
  const TEvalSamples& evalSamples = meanMotion ? meanMotion->Samples : samples_;

  ForObjects(a1, [&](uint8_t o1) {
    f.Obj = o1;
    ForObjects(a4, [&](uint8_t o2) {
      // With both sets {2, 5} only (2, 5) is tested; (5, 2), (2, 2) and (5, 5) are dropped. With
      // {2} and {2, 5} the pair (2, 5) stays whatever its order, since 5 is in one set only and
      // the mirrored pair cannot come up.
      if (symmetric && PairInBoth(a1, a4, o1, o2) && !(o1 < o2)) return;
      f.Obj2 = o2;
      ForAspects(aspects, [&](uint8_t row) {
        f.AspectNo = row;
        // Spelled out instead of calling Test, because the conditions belong between the
        // pre-filter and the evaluator. They read the original samples, even when the evaluator
        // gets the mean-motion ones.
        if (!PreFilterEvent(e, samples_.CompactAt(), samples_.ChartAt())) return;
        if (!Condition(f.Obj, f.Mode, f.A11, f.V7) || !Condition(f.Obj2, f.A3, f.A44, f.V7)) return;
        if (!evaluate_(e, evalSamples, out_, params_, series_)) return;
        Occurred(e, out_.Output, out_.Strength, out_.Value);
      });
    });
  });
}

void TDispatch::Kind3() {
  TSingleEvent e = Event();
  auto& f = e.As<3>();
  f.Mode = def_.Get(kind3::M0);
  f.M4 = def_.Get(kind3::M4);
  f.M6 = def_.Get(kind3::M6);
  f.M7 = def_.Get(kind3::M7);
  f.M8 = def_.Get(kind3::M8);
  const TObjectSet m1 = def_.Get(kind3::M1), m2 = def_.Get(kind3::M2), m5 = def_.Get(kind3::M5);
  const TObjectSet aspects = def_.Get(kind3::M3);
  ForObjects(m1, [&](uint8_t o1) {
    f.Obj = o1;
    ForObjects(m2, [&](uint8_t o2) {
      // The pair is settled before the third object is looped over, so a rejected pair costs no
      // further tests.
      if (!astro::AcceptObjectPair(o1, m1, o2, m2, 0)) return;
      f.Obj2 = o2;
      ForObjects(m5, [&](uint8_t o3) {
        // The third object may repeat one of the pair only if it is taken from a different chart
        // than Mode names.
        if (f.Mode == f.M4 && (o3 == o1 || o3 == o2)) return;
        f.Obj3 = o3;
        ForAspects(aspects, [&](uint8_t row) {
          f.AspectNo = row;
          Test(e);
        });
      });
    });
  });
}

void TDispatch::Kind4() {
  TSingleEvent e = Event();
  auto& f = e.As<4>();
  f.Mode = def_.Get(kind4::C0);
  f.C3 = def_.Get(kind4::C3);
  f.C4 = def_.Get(kind4::C4);
  f.C5 = def_.Get(kind4::C5);
  TObjectSet numbers;
  // C3 decides what the number loop runs over: the set C2 for 0, 1, 2 and 7, a single pass with
  // Number 1 for 4, 5 and 6, and nothing for other values, which end without a test.
  switch (f.C3) {
    case 0:
    case 1:
    case 2:
    case 7: numbers = def_.Get(kind4::C2); break;
    case 4:
    case 5:
    case 6: numbers = TObjectSet{1}; break;
    default: return;
  }
  ForObjects(def_.Get(kind4::C1), [&](uint8_t o) {
    f.Obj = o;
    // Members of C2 outside 1..12 are ignored.
    ForMembers(numbers, 1, 12, [&](uint8_t n) {
      f.Number = n;
      Test(e);
    });
  });
}

void TDispatch::Kind5() {
  TSingleEvent e = Event();
  auto& f = e.As<5>();
  f.Mode = def_.Get(kind5::V1);
  f.V3 = def_.Get(kind5::V3);
  f.V4 = def_.Get(kind5::V4);
  f.V5 = def_.Get(kind5::V5);
  f.V6 = def_.Get(kind5::V6);
  ForObjects(def_.Get(kind5::V2), [&](uint8_t o) {
    f.Obj = o;
    Test(e);
  });
}

void TDispatch::Kind6() {
  TSingleEvent e = Event();
  auto& f = e.As<6>();
  f.Mode = def_.Get(kind6::D1);
  // The first object is fixed by the definition; the loop varies the second one.
  f.Obj = def_.Get(kind6::D2);
  f.D4 = def_.Get(kind6::D4);
  f.D5 = def_.Get(kind6::D5);
  f.D6 = def_.Get(kind6::D6);
  f.D7 = def_.Get(kind6::D7);
  ForObjects(def_.Get(kind6::D3), [&](uint8_t o) {
    f.Obj2 = o;
    Test(e);
  });
}

void TDispatch::Kind7() {
  TSingleEvent e = Event();
  auto& f = e.As<7>();
  f.Mode = def_.Get(kind7::F0);
  f.Obj = def_.Get(kind7::F1);
  f.F3 = def_.Get(kind7::F3);
  // The object is fixed here, and only the number runs, over 1..8.
  ForMembers(def_.Get(kind7::F2), 1, 8, [&](uint8_t n) {
    f.Number = n;
    Test(e);
  });
}

void TDispatch::Kind8() {
  TSingleEvent e = Event();
  auto& f = e.As<8>();
  f.Mode = def_.Get(kind8::AN1);
  f.AN3 = def_.Get(kind8::AN3);
  f.AN5 = def_.Get(kind8::AN5);
  f.AN6 = def_.Get(kind8::AN6);
  f.AN61 = def_.Get(kind8::AN61);
  f.AN7 = def_.Get(kind8::AN7);
  f.AN8 = def_.Get(kind8::AN8);
  const TObjectSet an2 = def_.Get(kind8::AN2), an4 = def_.Get(kind8::AN4);
  const bool symmetric = f.Mode == f.AN3;
  ForObjects(an2, [&](uint8_t o1) {
    f.Obj = o1;
    ForObjects(an4, [&](uint8_t o2) {
      // Unlike kinds 2 and 27, an object paired with itself is kept and the larger index comes
      // first: two sets {2, 5} give (2, 2), (5, 2) and (5, 5).
      if (symmetric && PairInBoth(an2, an4, o1, o2) && !(o1 >= o2)) return;
      f.Obj2 = o2;
      Test(e);
    });
  });
}

void TDispatch::Kind9() {
  TSingleEvent e = Event();
  auto& f = e.As<9>();
  f.Mode = def_.Get(kind9::O1);
  f.O4 = def_.Get(kind9::O4);
  const TObjectSet objects = def_.Get(kind9::O2);
  // The number is the outer loop, so hits are stored grouped by number and then by object. Its
  // range starts at 0, not 1.
  ForMembers(def_.Get(kind9::O3), 0, 7, [&](uint8_t n) {
    f.Number = n;
    ForObjects(objects, [&](uint8_t o) {
      f.Obj = o;
      Test(e);
    });
  });
}

void TDispatch::Kind10() {
  TSingleEvent e = Event();
  // Overrides the definition's Flag, so hits of this kind are stored as unique events and enter
  // StrengthSum and ValueSum.
  e.Flag = 0;
  auto& f = e.As<10>();
  f.Mode = def_.Get(kind10::F1);
  f.F2A = def_.Get(kind10::F2A);
  f.F3 = def_.Get(kind10::F3);
  f.F6 = def_.Get(kind10::F6);
  f.F7 = def_.Get(kind10::F7);
  TObjectSet mask = kSunAndPlanets;
  // Any F7 other than 1 widens the mask to all objects 0..39, so the intersections below then drop
  // only members beyond them.
  if (f.F7 != 1) mask.IncludeRange(0, astro::ObjectCount - 1);
  const TObjectSet objects = def_.Get(kind10::F2) & mask;
  const TObjectSet others = def_.Get(kind10::F4) & mask;
  ForMembers(def_.Get(kind10::F5), 1, 10, [&](uint8_t config) {
    f.Config = config;
    ForObjects(objects, [&](uint8_t o) {
      f.Obj = o;
      // Set anew for each object, because the next line may remove a member; otherwise the
      // exclusions would pile up from one object to the next.
      f.Set2 = others;
      if (f.Mode == f.F3) f.Set2.Exclude(o);
      // The condition is tested ahead of the pre-filter here, with coordinate 0, so all its parts
      // count.
      if (!Condition(o, f.Mode, f.F2A, 0)) return;
      Test(e);
    });
  });
}

void TDispatch::Kind11() {
  TSingleEvent e = Event();
  auto& f = e.As<11>();
  f.Mode = def_.Get(kind11::LR1);
  f.LR3 = def_.Get(kind11::LR3);
  f.LR4 = def_.Get(kind11::LR4);
  f.LR5 = def_.Get(kind11::LR5);
  f.LR6 = def_.Get(kind11::LR6);
  ForObjects(def_.Get(kind11::LR2), [&](uint8_t o) {
    // Within one chart the object is not tested against itself; with different charts the same
    // index is a valid pair.
    if (f.Mode == f.LR3 && o == f.LR4) return;
    f.Obj = o;
    Test(e);
  });
}

void TDispatch::Kind12() {
  TSingleEvent e = Event();
  auto& f = e.As<12>();
  f.Mode = def_.Get(kind12::BT1);
  f.BT3 = def_.Get(kind12::BT3);
  f.BT4 = def_.Get(kind12::BT4);
  f.BT5 = def_.Get(kind12::BT5);
  f.BT6 = def_.Get(kind12::BT6);
  ForObjects(def_.Get(kind12::BT2), [&](uint8_t o) {
    // Within one chart the object must differ from both fixed ones, BT4 and BT5.
    if (f.Mode == f.BT3 && (o == f.BT4 || o == f.BT5)) return;
    f.Obj = o;
    Test(e);
  });
}

void TDispatch::Kind13() {
  TSingleEvent e = Event();
  auto& f = e.As<13>();
  f.Mode = def_.Get(kind13::CT0);
  f.CT1 = def_.Get(kind13::CT1);
  f.CT3 = def_.Get(kind13::CT3);
  f.CT4 = def_.Get(kind13::CT4);
  f.CT5 = def_.Get(kind13::CT5);
  f.CT6 = def_.Get(kind13::CT6);
  ForObjects(def_.Get(kind13::CT2), [&](uint8_t o) {
    // The varying object goes into Obj2; the first side is the fixed field CT1.
    f.Obj2 = o;
    Test(e);
  });
}

void TDispatch::Kind14() {
  TSingleEvent e = Event();
  auto& f = e.As<14>();
  f.Mode = def_.Get(kind14::DAY1);
  f.DAY5 = def_.Get(kind14::DAY5);
  f.DAY6 = def_.Get(kind14::DAY6);
  // Mode picks which set is expanded: DAY2 as weekdays, DAY3 as days of the month or DAY4 as
  // months. Mode 3 has nothing to expand and is tested once; any other mode tests nothing.
  switch (f.Mode) {
    case 0:
      ForMembers(def_.Get(kind14::DAY2), 1, 7, [&](uint8_t n) {
        f.Weekday = n;
        Test(e);
      });
      break;
    case 1:
      ForMembers(def_.Get(kind14::DAY3), 1, 31, [&](uint8_t n) {
        f.MonthDay = n;
        Test(e);
      });
      break;
    case 2:
      ForMembers(def_.Get(kind14::DAY4), 1, 12, [&](uint8_t n) {
        f.Month = n;
        Test(e);
      });
      break;
    case 3: Test(e); break;
    default: break;
  }
}

void TDispatch::Kind16() {
  TSingleEvent e = Event();
  auto& f = e.As<16>();
  f.Mode = def_.Get(kind16::PT1);
  f.PT2 = def_.Get(kind16::PT2);
  f.PT3 = def_.Get(kind16::PT3);
  f.PT35 = def_.Get(kind16::PT35);
  f.PT4 = def_.Get(kind16::PT4);
  f.PT5 = def_.Get(kind16::PT5);
  f.PT6 = def_.Get(kind16::PT6);
  f.PT65 = def_.Get(kind16::PT65);
  f.PT100 = def_.Get(kind16::PT100);
  f.PT9 = def_.Get(kind16::PT9);
  f.PT10 = def_.Get(kind16::PT10);
  f.PT11 = def_.Get(kind16::PT11);
  f.PT12 = def_.Get(kind16::PT12);
  const TObjectSet aspects = def_.Get(kind16::PT7);
  ForObjects(def_.Get(kind16::PT8), [&](uint8_t o) {
    f.Obj = o;
    // Each object is combined with each chosen aspect row, so 3 objects and 4 rows make up to 12
    // candidates.
    ForAspects(aspects, [&](uint8_t row) {
      f.AspectNo = row;
      Test(e);
    });
  });
}

void TDispatch::Kind24() {
  TSingleEvent e = Event();
  auto& f = e.As<24>();
  f.Mode = def_.Get(kind24::PD1);
  f.PD2 = def_.Get(kind24::PD2);
  f.PD3 = def_.Get(kind24::PD3);
  ForObjects(def_.Get(kind24::PD4), [&](uint8_t o) {
    f.Obj = o;
    Test(e);
  });
}

void TDispatch::Kind26() {
  TSingleEvent e = Event();
  auto& f = e.As<26>();
  f.Mode = def_.Get(kind26::ATA1);
  f.ATA4 = def_.Get(kind26::ATA4);
  f.ATA6 = def_.Get(kind26::ATA6);
  // Read once before the loops, since the same 70 entries are walked for each pair of object and
  // aspect row.
  const TIntArray70 values = def_.Get(kind26::ATA2);
  const TObjectSet aspects = def_.Get(kind26::ATA3);
  ForObjects(def_.Get(kind26::ATA5), [&](uint8_t o) {
    f.Obj = o;
    ForAspects(aspects, [&](uint8_t row) {
      f.AspectNo = row;
      for (int32_t v : values) {
        // Zero entries are empty places and may stand anywhere in the array. A value entered twice
        // is tested twice, and both hits count.
        if (v == 0) continue;
        f.ArrayValue = v;
        Test(e);
      }
    });
  });
}

void TDispatch::Kind27() {
  TSingleEvent e = Event();
  auto& f = e.As<27>();
  f.Mode = def_.Get(kind27::ZA1);
  f.ZA3 = def_.Get(kind27::ZA3);
  f.ZA4 = def_.Get(kind27::ZA4);
  f.ZA6 = def_.Get(kind27::ZA6);
  f.ZA7 = def_.Get(kind27::ZA7);
  f.ZA8 = def_.Get(kind27::ZA8);
  const TObjectSet za2 = def_.Get(kind27::ZA2), za5 = def_.Get(kind27::ZA5), houses = def_.Get(kind27::ZA9);
  const bool symmetric = f.Mode == f.ZA4;
  ForObjects(za2, [&](uint8_t o1) {
    f.Obj = o1;
    ForObjects(za5, [&](uint8_t o2) {
      // Drops mirrored pairs and an object paired with itself when both sides use the same chart:
      // two sets {2, 5} leave only (2, 5).
      if (symmetric && PairInBoth(za2, za5, o1, o2) && !(o1 < o2)) return;
      f.Obj2 = o2;
      // Houses are numbered from 0 here, so a member 12 would not be tested.
      ForMembers(houses, 0, 11, [&](uint8_t h) {
        f.House = h;
        Test(e);
      });
    });
  });
}

void TDispatch::Kind29() {
  const double d1 = params_.D1, t = params_.T;
  // Without both moments there is nothing to compare, and arithmetic on the NoValue mark would
  // give a meaningless answer.
  if (d1 == NoValue || t == NoValue) return;
  TSingleEvent e = Event();
  auto& f = e.As<29>();
  const uint8_t test = def_.Get(kind29::TST1);
  const double y = def_.Get(kind29::TST2), z = def_.Get(kind29::TST3);
  // The length of a year in the unit of D1 and T, so that TST2 and TST3 can be given in years.
  const double year = astro::TropicalYear * astro::OneDay;
  bool holds = false;
  switch (test) {
    case 0: holds = t + y * year >= d1; break;
    case 1: holds = t + y * year < d1; break;
    // The lower bound is excluded and the upper one included. With TST2 = 30 and TST3 = 40, D1
    // must lie more than 30 and at most 40 years after T.
    case 2: holds = t + y * year < d1 && d1 <= t + z * year; break;
    default: break;
  }
  if (!holds) return;
  f.TST1 = test;
  f.TST2 = y;
  f.TST3 = z;
  // The test is already decided, so pre-filter and evaluator are skipped. The event itself is
  // stored, with strength and value 1.
  Occurred(e, e, 1.0L, 1.0L);
}

// These kinds have no set to expand: the fields are copied over one by one and the event is tested
// exactly once, so the result is 0 or 1 hits.
void TDispatch::SingleEventKind() {
  TSingleEvent e = Event();
  switch (def_.Kind) {
    case 15: {
      auto& f = e.As<15>();
      f.Mode = def_.Get(kind15::VC0);
      f.VC1 = def_.Get(kind15::VC1);
      f.VC2 = def_.Get(kind15::VC2);
      break;
    }
    case 17: {
      auto& f = e.As<17>();
      f.Mode = def_.Get(kind17::FPB1);
      f.FPB2 = def_.Get(kind17::FPB2);
      f.FPB3 = def_.Get(kind17::FPB3);
      break;
    }
    case 18: {
      // IPL4 supplies Mode, although the names of the other fields suggest that IPL1 comes first.
      auto& f = e.As<18>();
      f.Mode = def_.Get(kind18::IPL4);
      f.IPL5 = def_.Get(kind18::IPL5);
      f.IPL1 = def_.Get(kind18::IPL1);
      f.IPL2 = def_.Get(kind18::IPL2);
      f.IPL3 = def_.Get(kind18::IPL3);
      break;
    }
    case 19: {
      auto& f = e.As<19>();
      f.Mode = def_.Get(kind19::ZR1);
      f.ZR2 = def_.Get(kind19::ZR2);
      f.ZR3 = def_.Get(kind19::ZR3);
      break;
    }
    case 20: {
      auto& f = e.As<20>();
      f.Mode = def_.Get(kind20::HR1);
      f.HR2 = def_.Get(kind20::HR2);
      f.HR3 = def_.Get(kind20::HR3);
      break;
    }
    case 21: {
      auto& f = e.As<21>();
      f.Mode = def_.Get(kind21::RS1);
      f.RS1A = def_.Get(kind21::RS1A);
      f.RS2 = def_.Get(kind21::RS2);
      f.RS3 = def_.Get(kind21::RS3);
      f.RS4 = def_.Get(kind21::RS4);
      f.RS5 = def_.Get(kind21::RS5);
      f.RS6 = def_.Get(kind21::RS6);
      f.RS7 = def_.Get(kind21::RS7);
      f.RS8 = def_.Get(kind21::RS8);
      f.RS9 = def_.Get(kind21::RS9);
      f.RS10 = def_.Get(kind21::RS10);
      break;
    }
    case 22: {
      auto& f = e.As<22>();
      f.Mode = def_.Get(kind22::MM1);
      f.MM2 = def_.Get(kind22::MM2);
      f.MM3 = def_.Get(kind22::MM3).view();
      f.MM4 = def_.Get(kind22::MM4);
      f.MM5 = def_.Get(kind22::MM5);
      break;
    }
    case 23: {
      auto& f = e.As<23>();
      f.Mode = def_.Get(kind23::IS1);
      f.IS2 = def_.Get(kind23::IS2);
      f.IS3 = def_.Get(kind23::IS3);
      f.IS4 = def_.Get(kind23::IS4);
      f.IS5 = def_.Get(kind23::IS5);
      f.IS6 = def_.Get(kind23::IS6);
      f.IS7 = def_.Get(kind23::IS7);
      break;
    }
    case 25: {
      auto& f = e.As<25>();
      f.Mode = def_.Get(kind25::MA1);
      f.MA2 = def_.Get(kind25::MA2);
      f.MA3 = def_.Get(kind25::MA3);
      f.MA3A = def_.Get(kind25::MA3A);
      f.MA4 = def_.Get(kind25::MA4);
      f.MA5 = def_.Get(kind25::MA5);
      break;
    }
    case 30: {
      auto& f = e.As<30>();
      f.Mode = def_.Get(kind30::NEV1);
      f.NEV2 = def_.Get(kind30::NEV2);
      f.NEV3 = def_.Get(kind30::NEV3);
      f.NEV4 = def_.Get(kind30::NEV4);
      f.NEV5 = def_.Get(kind30::NEV5);
      f.NEV6 = def_.Get(kind30::NEV6);
      f.NEV7 = def_.Get(kind30::NEV7);
      f.NEV8 = def_.Get(kind30::NEV8);
      f.NEV9 = def_.Get(kind30::NEV9);
      break;
    }
    case 31: {
      auto& f = e.As<31>();
      f.Mode = def_.Get(kind31::NUMANGL1);
      f.NUMANGL2 = def_.Get(kind31::NUMANGL2);
      f.NUMANGL3 = def_.Get(kind31::NUMANGL3);
      f.NUMANGL4 = def_.Get(kind31::NUMANGL4);
      f.NUMANGL5 = def_.Get(kind31::NUMANGL5);
      f.NUMANGL6 = def_.Get(kind31::NUMANGL6);
      f.NUMANGL7 = def_.Get(kind31::NUMANGL7);
      f.NUMANGL8 = def_.Get(kind31::NUMANGL8);
      f.NUMANGL9 = def_.Get(kind31::NUMANGL9);
      break;
    }
    case 32: {
      // This kind sets no Mode; the same holds for kinds 34 to 37 and 39 to 41.
      auto& f = e.As<32>();
      f.PL_HOURS1 = def_.Get(kind32::PL_HOURS1);
      f.PL_HOURS2 = def_.Get(kind32::PL_HOURS2);
      f.PL_HOURS3 = def_.Get(kind32::PL_HOURS3);
      break;
    }
    case 33: {
      auto& f = e.As<33>();
      f.Mode = def_.Get(kind33::METR1);
      f.METR11 = def_.Get(kind33::METR11);
      f.METR2 = def_.Get(kind33::METR2);
      f.METR3 = def_.Get(kind33::METR3);
      f.METR4 = def_.Get(kind33::METR4);
      f.METR5 = def_.Get(kind33::METR5);
      break;
    }
    case 34: {
      auto& f = e.As<34>();
      f.PRICE0 = def_.Get(kind34::PRICE0);
      f.PRICE2 = def_.Get(kind34::PRICE2);
      f.PRICE5 = def_.Get(kind34::PRICE5);
      f.PRICE3 = def_.Get(kind34::PRICE3);
      break;
    }
    case 35: {
      auto& f = e.As<35>();
      f.PRICE1 = def_.Get(kind35::PRICE1);
      f.PRICE3 = def_.Get(kind35::PRICE3);
      f.PRICE5 = def_.Get(kind35::PRICE5);
      f.PRICE7 = def_.Get(kind35::PRICE7);
      f.PRICE8 = def_.Get(kind35::PRICE8);
      f.PRICE9 = def_.Get(kind35::PRICE9);
      f.PRICE10 = def_.Get(kind35::PRICE10);
      break;
    }
    case 36: {
      auto& f = e.As<36>();
      f.PRICE1 = def_.Get(kind36::PRICE1);
      f.PRICE2 = def_.Get(kind36::PRICE2);
      f.PRICE3 = def_.Get(kind36::PRICE3);
      f.PRICE4 = def_.Get(kind36::PRICE4);
      f.PRICE5 = def_.Get(kind36::PRICE5);
      f.PRICE6 = def_.Get(kind36::PRICE6);
      f.PRICE7 = def_.Get(kind36::PRICE7);
      f.PRICE8 = def_.Area[kind36::PRICE8.Offset];  // the byte as stored
      // The byte is compared as a number, since it may hold more than 0 or 1. For any other value
      // the ten PRICE_1_ fields stay as the fresh event has them.
      if (f.PRICE8 == 0 || f.PRICE8 == 1) {
        f.PRICE_1_1 = def_.Get(kind36::PRICE_1_1);
        f.PRICE_1_2 = def_.Get(kind36::PRICE_1_2);
        f.PRICE_1_3 = def_.Get(kind36::PRICE_1_3);
        f.PRICE_1_4 = def_.Get(kind36::PRICE_1_4);
        f.PRICE_1_5 = def_.Get(kind36::PRICE_1_5);
        f.PRICE_1_6 = def_.Get(kind36::PRICE_1_6);
        f.PRICE_1_7 = def_.Get(kind36::PRICE_1_7);
        f.PRICE_1_8 = def_.Get(kind36::PRICE_1_8);
        f.PRICE_1_9 = def_.Get(kind36::PRICE_1_9);
        f.PRICE_1_10 = def_.Get(kind36::PRICE_1_10);
      }
      break;
    }
    case 37: {
      auto& f = e.As<37>();
      f.PR_M0 = def_.Get(kind37::PR_M0);
      f.PR_M1 = def_.Get(kind37::PR_M1);
      f.PR_M2 = def_.Get(kind37::PR_M2);
      break;
    }
    case 39: {
      auto& f = e.As<39>();
      f.IMPORTANT_T1 = def_.Get(kind39::IMPORTANT_T1);
      f.IMPORTANT_T2 = def_.Get(kind39::IMPORTANT_T2);
      break;
    }
    case 40: {
      auto& f = e.As<40>();
      f.INTERACT_1 = def_.Get(kind40::INTERACT_1);
      f.INTERACT_2 = def_.Get(kind40::INTERACT_2);
      f.INTERACT_3 = def_.Get(kind40::INTERACT_3);
      f.INTERACT_4 = def_.Get(kind40::INTERACT_4);
      break;
    }
    case 41: e.As<41>().UWAVE = def_.Get(kind41::UWAVE); break;
    case 42: {
      auto& f = e.As<42>();
      f.Mode = def_.Get(kind42::U_R_1);
      f.U_R_2 = def_.Get(kind42::U_R_2);
      f.U_R_3 = def_.Get(kind42::U_R_3);
      f.U_R_4 = def_.Get(kind42::U_R_4);
      f.U_R_5 = def_.Get(kind42::U_R_5);
      f.U_R_6 = def_.Get(kind42::U_R_6);
      break;
    }
    default: break;  // 38: no fields
  }
  Test(e);
}

}  // namespace

int EvaluateEventDefinition(const TEventDefinition& def, const TEvalSamples& samples, TSingleEventsList* results,
                            TDefinitionTotals& totals, const TEvalParams& params, TDataSeries* dataSeries,
                            TSingleEventEvaluator evaluate) {
  // A null evaluator selects the standard one; passing another lets a caller replace the test
  // while keeping the expansion and counting.
  if (evaluate == nullptr) evaluate = EvaluateSingleEvent;
  // The temporary lives until Run has returned, so the references it holds to the arguments stay
  // valid throughout.
  return TDispatch(def, samples, results, totals, params, dataSeries, evaluate).Run();
}

}  // namespace events
