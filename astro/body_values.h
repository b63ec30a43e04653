#pragma once
// One chart value of one object at an arbitrary moment and place, computed in the scratch chart
// Charts[5] (overwriting whatever it held) under the calculation lock. Moments in Julian
// centuries from 1900 January 0.5, UT; places in decimal degrees, east and north positive.

namespace astro {

// The value of kind `kind` (the kinds of GetChartValue, 0..10) of object 0..39 at moment t and
// the place; NoValue when the computation gives none or for an object outside 0..39. Takes the
// calculation lock; the chart records must exist (ChartSlot).
double BodyValueAt(int object, int kind, double t, double longitude, double latitude);

// The object's sidereal longitude at moment t and the place; NoValue as for BodyValueAt.
double BodySiderealAt(int object, double t, double longitude, double latitude);

}  // namespace astro
