// The demo model of data/demo: every section is read as the event kind it was written for, and
// every event of the kinds beyond sign and house occurs in at least one of a few charts of the
// page, so none of its network inputs is dead.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "astro/calculation_lock.h"
#include "astro/chart_record.h"
#include "astro/no_value.h"
#include "astro/packed_person.h"
#include "astro/settings.h"
#include "events/event_definition.h"
#include "events/model.h"
#include "events/user_wave.h"
#include "neural/natal_person.h"
#include "tests/web/packed_birth.h"
#include "tests/web/process_support.h"

namespace web {
namespace {

using namespace web::testing;

// Checks the demo model in three steps that build on one order of events. The first test proves
// that the loaded list is 240 events of kind 0 followed by the table's entries in file order. The
// second looks single events up by name and reads their fields. The third computes the flags of
// seven births and adds them up for each table entry. The tests find an entry's event at 240 plus
// its place in the table, so table and model file must change together.
constexpr int kSignAndHouseEvents = 240;

// One table entry. Name must equal the section's name to the letter, since the tests compare it
// and also look events up by it.
struct ExpectedEvent {
  int Kind;
  const char* Name;
};

// The events after the 240 of kind 0, in file order.
const ExpectedEvent kOtherEvents[] = {
    {2, "The Sun or the Moon in a major aspect to a body"},
    {3, "A planet in aspect to the midpoint of the Sun and the Moon"},
    {10, "A configuration of the bodies"},
    {15, "The Moon void of course"},
    {25, "The Moon's next aspect"},
    {8, "The Moon a square from the Sun"},
    {13, "The Moon approaching a square"},
    {16, "A body in aspect to a composite point"},
    {1, "Mercury retrograde"},
    {1, "Mars slow"},
    {4, "The Moon in the first ten degrees of a sign"},
    {4, "The Moon beyond 23.44 degrees north"},
    {5, "The Moon fast"},
    {6, "The Moon moving 12 to 13 degrees a day from the Sun"},
    {7, "The Moon waxing"},
    {9, "Mars near its perihelion"},
    {9, "A planet near a node of its orbit"},
    {11, "The Moon just behind the Sun"},
    {12, "Venus between the Sun and Mercury"},
    {17, "The Moon the next body ahead of the Sun"},
    {18, "An intercepted sign"},
    {19, "Venus and Mars in reception by sign"},
    {20, "Houses 1 and 10 in reception"},
    {21, "The ruler of house 1 in houses 10 to 12"},
    {21, "The ruler of house 7 direct"},
    {21, "The ruler of house 10 in its own sign"},
    {23, "Three bodies within ten degrees"},
    {24, "The Sun in its own sign"},
    {27, "The Sun and the Moon three or nine houses apart"},
    {42, "The ascendant in a term of Mercury"},
    {14, "The second date on the first of a month"},
    {14, "The second date in the first hour of a day"},
    {30, "The distance of the barycentre from the Sun"},
    {30, "The direction of the barycentre against Jupiter"},
    {30, "The barycentre outside the Sun"},
    {31, "The Moon north of the equator"},
    {31, "The Moon out of bounds north"},
    {31, "The Moon's motion in longitude"},
    {32, "The planetary day of category 0 at the second date"},
    {32, "The planetary hour of code 0 at the second date"},
    {41, "A wave of thirty days at the second date"},
};
// Taken from the table itself, so a new entry raises the expected model size by one with no second
// number to keep in step.
constexpr int kOtherCount = static_cast<int>(std::size(kOtherEvents));

// Each test loads its own copy. References to its events stay usable only as long as that copy
// lives.
events::TEvList DemoModel() {
  events::TEvList model;
  model.LoadFromFile((DemoDir() / "Natal.NN2").string());
  return model;
}

TEST(DemoModel, EverySectionIsReadAsItsKind) {
  const events::TEvList model = DemoModel();
  // Fatal, because the loops below index by position. One section too few would shift the later
  // names and run past the end of the list.
  ASSERT_EQ(model.Count(), kSignAndHouseEvents + kOtherCount) << "a section was skipped or added";
  for (int i = 0; i < kSignAndHouseEvents; ++i) EXPECT_EQ(model.EventAt(i).Def.Kind, 0) << "event " << i;
  for (int i = 0; i < kOtherCount; ++i) {
    const events::TModelEvent& e = model.EventAt(kSignAndHouseEvents + i);
    EXPECT_EQ(e.Def.Kind, kOtherEvents[i].Kind) << kOtherEvents[i].Name;
    EXPECT_EQ(e.Name.value_or(""), kOtherEvents[i].Name);
    // Every entry of the table is expected with Flag 0, whatever its kind.
    EXPECT_EQ(e.Def.Flag, 0) << kOtherEvents[i].Name;
  }
}

// Fields that keys left out would have taken from the section before: each demo section writes
// its own.
TEST(DemoModel, SectionsDoNotInheritTheFieldsBeforeThem) {
  const events::TEvList model = DemoModel();
  ASSERT_EQ(model.Count(), kSignAndHouseEvents + kOtherCount);
  // Returns the first event with that name, as a reference into model. An event without a name
  // matches nothing, and an unknown name throws, which fails the test instead of reading some
  // other event.
  const auto event = [&model](const char* name) -> const events::TEventDefinition& {
    for (int i = 0; i < model.Count(); ++i)
      if (model.EventAt(i).Name == name) return model.EventAt(i).Def;
    throw std::out_of_range(name);
  };
  const events::TEventDefinition& seventh = event("The ruler of house 7 direct");
  EXPECT_EQ(seventh.Get(events::kind21::RS2), 7);
  EXPECT_EQ(seventh.Get(events::kind21::RS3), 2);
  EXPECT_EQ(seventh.Get(events::kind21::RS6), 1);
  EXPECT_TRUE(seventh.Get(events::kind21::RS5).Empty()) << "RS5 of the section before";
  const events::TEventDefinition& tenth = event("The ruler of house 10 in its own sign");
  // The section before this one is the ruler of house 7, whose RS6 is 1. An inherited field would
  // therefore show up here as 1 instead of 0.
  EXPECT_EQ(tenth.Get(events::kind21::RS6), 0);
  EXPECT_EQ(tenth.Get(events::kind21::RS10), 0);
  const events::TEventDefinition& composite = event("A body in aspect to a composite point");
  EXPECT_EQ(composite.Get(events::kind16::PT1), 1);
  EXPECT_EQ(composite.Get(events::kind16::PT6), 2);
  EXPECT_EQ(composite.Get(events::kind16::PT10), 6.0);
  EXPECT_EQ(composite.Get(events::kind16::PT8), (astro::TObjectSet{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  const events::TEventDefinition& wave = event("A wave of thirty days at the second date");
  const events::TUserWave w = wave.Get(events::kind41::UWAVE);
  EXPECT_EQ(w.Kind, 1);
  EXPECT_EQ(w.Period, 30.0);
  // Exact comparison is sound here, as 1.0 and 0.0 have exact float values.
  EXPECT_EQ(w.Terms[0].B, 1.0f);
  EXPECT_EQ(w.Terms[1].B, 0.0f);
}

struct Birth {
  int32_t Year, Month, Day;
  double Time, Zone, Latitude, Longitude;  // D.MM
};

// Charts of the page (Topocentric houses, below 66 degrees of latitude): two ordinary births and
// five that between them show every event, the rare receptions among them.
const Birth kBirths[] = {
    {2000, 1, 1, 12.00, 0.0, 51.30, -0.07},    {1990, 6, 15, 9.30, -5.0, 40.43, -74.00},
    {2020, 10, 11, 5.19, 9.0, -4.23, 133.19},  {1900, 8, 3, 6.05, 9.0, -35.19, 139.26},
    {1986, 9, 25, 16.24, 2.0, -5.24, 26.10},   {1982, 2, 22, 18.22, -11.0, 4.55, -167.26},
    {2017, 3, 20, 12.33, 1.0, -4.36, 8.59},
};

using web::testing::PackedBirth;

// The lock is declared first, so it is taken before the settings are changed and released after
// they are put back. SetUp and TearDown run between construction and destruction, so the charts
// too are allocated and released under it.
class DemoModelCharts : public ::testing::Test {
 protected:
  void SetUp() override { astro::AllocateCharts(); }
  void TearDown() override { astro::ReleaseCharts(); }
  astro::CalculationLock lock_;
  astro::SettingGuard<uint8_t> houses_{astro::HouseSystem, 0};
  astro::SettingGuard<uint8_t> topocentric_{astro::Topocentric, 0};
};

// The flags as the scorer computes them: no second date, the chart samples around the birth.
TEST_F(DemoModelCharts, EveryOtherEventOccursForSomeBirth) {
  const events::TEvList model = DemoModel();
  ASSERT_EQ(model.Count(), kSignAndHouseEvents + kOtherCount);
  // One counter for each table entry, summed over all births. A single chart with the event is
  // enough.
  std::vector<int> hits(static_cast<std::size_t>(kOtherCount), 0);
  for (const Birth& b : kBirths) {
    neural::TNatalPerson person(PackedBirth(b), astro::NoValue, 0.0, 0.0);
    person.ComputeEvents(model);
    // Flags has one element for each model event, in model order. The offset of 240 used below
    // relies on that.
    ASSERT_EQ(person.Flags.size(), static_cast<std::size_t>(model.Count()));
    for (int i = 0; i < kOtherCount; ++i)
      hits[static_cast<std::size_t>(i)] += person.Flags[static_cast<std::size_t>(kSignAndHouseEvents + i)];
  }
  const int births = static_cast<int>(std::size(kBirths));
  for (int i = 0; i < kOtherCount; ++i) {
    // Not fatal, so one run lists all the events that occur in none of the charts.
    EXPECT_GT(hits[static_cast<std::size_t>(i)], 0)
        << kOtherEvents[i].Name << " (kind " << kOtherEvents[i].Kind << ") occurs in none of " << births << " charts";
  }
}

}  // namespace
}  // namespace web
