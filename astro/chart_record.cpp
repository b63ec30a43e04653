/*
 * Converts object codes to chart indexes, owns the process-wide chart slots and moves marks,
 * person data and values into and out of chart records. A slot is created by AllocateCharts,
 * reached through ChartSlot under the calculation lock, and null again after ReleaseCharts.
 * SetObjectMarks filters its two selections through DefaultObjectSet, and MapObjectSet sends each
 * member through ObjectCodeToIndex. The value functions work on the records passed to them and
 * take no lock themselves.
 */
#include "astro/chart_record.h"

#include <stdexcept>
#include <string>

#include "astro/calculation_lock.h"

namespace astro {

// The position is the chart index and the entry its code: index 15 holds 35, which
// ObjectCodeToIndex turns back into 15 in mode 1.
const std::array<uint8_t, ObjectCount> IndexToCodeTable = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 35, 36, 37, 38, 39,
    40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59};

uint8_t ObjectCodeToIndex(int mode, int code) {
  switch (mode) {
    case 0:
      return static_cast<uint8_t>(code);
    case 1:
      if (code >= 0 && code <= 14) return static_cast<uint8_t>(code);
      if (code >= 35 && code <= 59) return static_cast<uint8_t>(code - 20);
      return 255;
    default:
      return 0;
  }
}

TObjectSet MapObjectSet(int mode, const TObjectSet& source) {
  TObjectSet target;
  for (int m = 0; m <= 200; ++m) {
    if (!source.Contains(m)) continue;
    const uint8_t i = ObjectCodeToIndex(mode, m);
    // Codes without an index are dropped: in mode 1 the set {14, 20, 35} becomes {14, 15}.
    if (i != 255 && i <= 207) target.Include(i);
  }
  return target;
}

TObjectSet DefaultObjectSet() {
  TObjectSet set;
  set.IncludeRange(0, 9);
  set.IncludeRange(15, 39);
  return set;
}

std::array<std::unique_ptr<TChartData>, 6> Charts;

void AllocateCharts() {
  for (auto& chart : Charts)
    if (!chart) chart = std::make_unique<TChartData>();
}

void ReleaseCharts() {
  for (auto& chart : Charts) chart.reset();
}

TChartData& ChartSlot(std::size_t slot) {
  RequireCalculationLock("ChartSlot");
  // A released slot holds a null pointer, so this test also catches use after ReleaseCharts.
  if (slot >= Charts.size() || !Charts[slot])
    throw std::logic_error("chart slot " + std::to_string(slot) + " used outside start-up to unload");
  return *Charts[slot];
}

namespace {

template <std::size_t N>
double ValueAt(const std::array<double, N>& values, int index) {
  return index >= 0 && index < static_cast<int>(N) ? values[static_cast<std::size_t>(index)] : NoValue;
}

}  // namespace

double GetChartValue(const TChartData& chart, int kind, int index) {
  switch (kind) {
    case 0: return ValueAt(chart.Lon, index);
    case 1: return ValueAt(chart.Lat, index);
    case 2: return ValueAt(chart.RA, index);
    case 3: return index >= 0 && index <= 9 ? chart.Decl[static_cast<std::size_t>(index)] : NoValue;
    case 4:
      // The Moon and the cusps yield NoValue here even when their HelioLon entries are filled.
      if (index == ObjSun || (index >= ObjMercury && index <= ObjPluto) || index == HelioBarycentre || index == ObjFormulaPoint)
        return chart.HelioLon[static_cast<std::size_t>(index)];
      return NoValue;
    case 5: return ValueAt(chart.SiderealLon, index);
    case 6: return ValueAt(chart.NodeLon, index);
    case 7: return ValueAt(chart.Mundane, index);
    case 8: return ValueAt(chart.DeclLon, index);
    case 9: return ValueAt(chart.Phase, index);
    case 10: return index >= 2 && index <= 9 ? chart.HelioLat[static_cast<std::size_t>(index)] : NoValue;
    default: return NoValue;
  }
}

void SetObjectMarks(TChartData& chart, const TObjectSet& primary, const TObjectSet& secondary) {
  chart.ObjectMarks.fill(0);
  const TObjectSet defaults = DefaultObjectSet();
  for (int i = 0; i < ObjectCount; ++i) {
    if (!defaults.Contains(i)) continue;
    auto& mark = chart.ObjectMarks[static_cast<std::size_t>(i)];
    // Primary wins for an index in both sets; 10..14 stay 0 even when selected.
    if (primary.Contains(i))
      mark = 1;
    else if (secondary.Contains(i))
      mark = 9;
  }
}

void SetChartPerson(TChartData& chart, const TPersonRecord& person) {
  // Only the TBirthData part of the person is assigned, so the name needs its own copy.
  chart.Birth = person;
  chart.Name = person.Name;
}

void ClearChartValues(TChartValues& values) {
  // Two loops, because the 40-entry and 10-entry arrays differ in type and cannot share one list.
  for (auto* a : {&values.Lon, &values.HelioLon, &values.DeclLon, &values.Decl, &values.SiderealLon,
                  &values.NodeLon})
    a->fill(NoValue);
  for (auto* a : {&values.Lat, &values.RA, &values.HelioLat, &values.Mundane, &values.Dist, &values.Phase})
    a->fill(NoValue);
}

void CopyChartValues(TChartValues& values, const TChartData& chart) {
  // T, the one-step-later arrays, Speed, HelioDist and Altitude are not carried over.
  values.ObjectMarks = chart.ObjectMarks;
  values.Lon = chart.Lon;
  values.HelioLon = chart.HelioLon;
  values.DeclLon = chart.DeclLon;
  values.Decl = chart.Decl;
  values.Lat = chart.Lat;
  values.RA = chart.RA;
  values.HelioLat = chart.HelioLat;
  values.Mundane = chart.Mundane;
  values.Dist = chart.Dist;
  values.Phase = chart.Phase;
  values.SiderealLon = chart.SiderealLon;
  values.NodeLon = chart.NodeLon;
}

void ClearObjectSets(std::array<TByteSet, 16>& sets) {
  for (auto& set : sets) set.Clear();
}

}  // namespace astro
