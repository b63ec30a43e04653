#pragma once
// The parser of one event-definition section of a model file.

#include <string>
#include <string_view>

#include "astro/ini_values.h"
#include "events/event_definition.h"

namespace events {

// The default and the test of the "_H" key: a section without a name.
inline constexpr std::string_view AbsentName = "The string absent";

// Parses section sectionName (its first 255 characters) of ini into def, which is not cleared
// first: a per-kind field whose key is absent and whose default is its present value keeps the
// bytes an earlier parse left there, whatever kind that parse had. name receives the "_H" text
// (AbsentName when the key is missing). False when the section has no name (then def, weight,
// orbProp and orbShift are untouched) or names an object code that names no object, or (kind
// 16) translates "PT8" to the empty set; the fields read before the failure keep their new
// values. weight, orbProp and orbShift ("WEIGHT", "Orb_Prop", "Orb_Shift") are NoValue when
// absent. objectCodeMode is the model's "NObjMod": 0 takes object codes as indexes, 1 translates
// them by ObjectCodeToIndex and MapObjectSet.
bool ReadEventDefinition(TEventDefinition& def, double& weight, const astro::TSpecIniFile& ini,
                         std::string_view sectionName, std::string& name, double& orbProp, double& orbShift,
                         int objectCodeMode);

}  // namespace events
