/*
 * Both entry routines mark one object in the shared scratch chart, recompute it and read a single
 * number back.
 */
#include "astro/body_values.h"

#include "astro/calculation_lock.h"
#include "astro/chart_driver.h"
#include "astro/chart_record.h"
#include "astro/text_utils.h"

namespace astro {

namespace {

// Computes only `object` at t and the place in the scratch chart; null for an object beyond 0..39.
TChartData* ComputeScratch(int object, double t, double longitude, double latitude) {
  if (object < 0 || object >= ObjectCount) return nullptr;
  TChartData* chart = &ChartSlot(5);
  chart->ObjectMarks.fill(0);
  chart->ObjectMarks[object] = 1;
  chart->T = t;
  chart->Birth.Longitude = DegToDms(longitude);
  chart->Birth.Latitude = DegToDms(latitude);
  chart->Birth.Zone = 0.0;
  // Mode 1 keeps T and derives the birth date from it; mode 0 would overwrite T from Birth.
  RecalcChart(*chart, 1, t);
  return chart;
}

}  // namespace

double BodyValueAt(int object, int kind, double t, double longitude, double latitude) {
  // Held until the value is read, because chart points into the shared slot; RecalcChart takes the
  // lock again.
  const CalculationLock lock;
  const TChartData* chart = ComputeScratch(object, t, longitude, latitude);
  return chart ? GetChartValue(*chart, kind, object) : NoValue;
}

double BodySiderealAt(int object, double t, double longitude, double latitude) {
  const CalculationLock lock;
  const TChartData* chart = ComputeScratch(object, t, longitude, latitude);
  // Not reduced to [0, 360): longitude 10 with ayanamsa 24 gives -14.
  return chart ? chart->SiderealLon[object] : NoValue;
}

}  // namespace astro
