/*
 * Checks the event record, its equality and the list that stores it. OfKind picks the set of
 * fields for a kind, and SameSingleEvent then compares two records by the fields that count for
 * that kind. AddUnique refuses a record that differs from a stored one only in an ignored field,
 * while Add takes it. Both refuse once the list is full.
 */
#include "events/single_events_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace events {
namespace {

TEST(SingleEvent, OfKindHoldsTheFieldsOfThatKind) {
  // Kind and variant index must agree, because As<N>() reaches the fields by number: an event of
  // kind 28 holds alternative 28.
  for (int kind : {0, 2, 28, 41, 42}) {
    const TSingleEvent e = TSingleEvent::OfKind(static_cast<TEventKind>(kind));
    EXPECT_EQ(e.Kind, kind);
    EXPECT_EQ(static_cast<int>(e.Fields.index()), kind);
    EXPECT_EQ(e.Moment, astro::NoValue);
  }
  // Kind 44 has no fields of its own and yields TSingleKindNone instead of an error.
  EXPECT_TRUE(std::holds_alternative<TSingleKindNone>(TSingleEvent::OfKind(44).Fields));
  TSingleEvent e = TSingleEvent::OfKind(21);
  // Asking for another kind's fields throws, so a caller has to check Kind before it picks N.
  EXPECT_THROW(e.As<2>(), std::bad_variant_access);
}

// Two events of one kind that differ only in the field that change() alters.
struct SameCase {
  std::string what;
  TEventKind kind;
  std::function<void(TSingleEvent&)> prepare;  // applied to both
  std::function<void(TSingleEvent&)> change;   // applied to the second
  // Expected result of the comparison, in both directions.
  bool same;
};

TEST(SameSingleEvent, ComparesTheFieldsOfTheKind) {
  const auto none = [](TSingleEvent&) {};
  // A selector field can decide which others count. In kind 21, RS4 counts when RS3 is 0 but not
  // when it is 2, where RS6 does. In kind 30, mode 4 uses NEV4 and ignores NEV2, and NEV8 counts
  // in mode 9 but not in mode 0. The kind 34 case nests the same idea: its value spec has kind 2,
  // which ignores Value, so 1 against 5 still compares equal.
  const SameCase cases[] = {
      {"kind 2 A6", 2, none, [](TSingleEvent& e) { e.As<2>().A6 = 3.0; }, true},
      {"kind 2 Obj2", 2, none, [](TSingleEvent& e) { e.As<2>().Obj2 = 3; }, false},
      {"kind 2 empty conditions", 2, none, [](TSingleEvent& e) { e.As<2>().A11 = ParseCondition("*210,"); }, true},
      {"kind 2 condition", 2, none, [](TSingleEvent& e) { e.As<2>().A44 = ParseCondition("*1,"); }, false},
      {"kind 9 O4", 9, none, [](TSingleEvent& e) { e.As<9>().O4 = 2.0; }, true},
      {"kind 9 Number", 9, none, [](TSingleEvent& e) { e.As<9>().Number = 2; }, false},
      {"kind 4 C5", 4, none, [](TSingleEvent& e) { e.As<4>().C5 = 0.5; }, false},
      {"kind 3 M6", 3, none, [](TSingleEvent& e) { e.As<3>().M6 = 0.5; }, true},
      {"kind 16 PT10", 16, none, [](TSingleEvent& e) { e.As<16>().PT10 = 0.5; }, true},
      {"kind 16 PT100", 16, none, [](TSingleEvent& e) { e.As<16>().PT100 = 0.5; }, false},
      {"kind 26 ATA6", 26, none, [](TSingleEvent& e) { e.As<26>().ATA6 = 0.5; }, true},
      {"kind 21 RS3 2, RS4", 21, [](TSingleEvent& e) { e.As<21>().RS3 = 2; },
       [](TSingleEvent& e) { e.As<21>().RS4.Include(3); }, true},
      {"kind 21 RS3 2, RS6", 21, [](TSingleEvent& e) { e.As<21>().RS3 = 2; },
       [](TSingleEvent& e) { e.As<21>().RS6 = 3; }, false},
      {"kind 21 RS3 0, RS4", 21, none, [](TSingleEvent& e) { e.As<21>().RS4.Include(3); }, false},
      {"kind 21 RS3 3, RS8", 21, [](TSingleEvent& e) { e.As<21>().RS3 = 3; },
       [](TSingleEvent& e) { e.As<21>().RS8.Include(3); }, false},
      {"kind 21 RS3 6, RS10", 21, [](TSingleEvent& e) { e.As<21>().RS3 = 6; },
       [](TSingleEvent& e) { e.As<21>().RS10 = 1; }, true},
      {"kind 30 mode 4, NEV2", 30, [](TSingleEvent& e) { e.As<30>().Mode = 4; },
       [](TSingleEvent& e) { e.As<30>().NEV2 = 1; }, true},
      {"kind 30 mode 4, NEV4", 30, [](TSingleEvent& e) { e.As<30>().Mode = 4; },
       [](TSingleEvent& e) { e.As<30>().NEV4 = 1; }, false},
      {"kind 30 mode 0, NEV8", 30, none, [](TSingleEvent& e) { e.As<30>().NEV8 = 1; }, true},
      {"kind 30 mode 9, NEV8", 30, [](TSingleEvent& e) { e.As<30>().Mode = 9; },
       [](TSingleEvent& e) { e.As<30>().NEV8 = 1; }, false},
      {"kind 30 mode 25, NEV9", 30, [](TSingleEvent& e) { e.As<30>().Mode = 25; },
       [](TSingleEvent& e) { e.As<30>().NEV9 = 1; }, false},
      {"kind 34 value spec", 34, [](TSingleEvent& e) { e.As<34>().PRICE3 = ParseValueSpec("2;1;7;9"); },
       [](TSingleEvent& e) { e.As<34>().PRICE3.Value = 5.0; }, true},
      {"kind 41 terms", 41, none, [](TSingleEvent& e) { e.As<41>().UWAVE.Terms[0].A = 1.0f; }, true},
      {"kind 41 objects", 41, none, [](TSingleEvent& e) { e.As<41>().UWAVE.Obj[0] = 7; }, false},
      {"kind 22 text", 22, none, [](TSingleEvent& e) { e.As<22>().MM3 = "AB"; }, false},
      {"Stamp", 0, none, [](TSingleEvent& e) { e.Stamp = 2; }, false},
      {"Flag", 0, none, [](TSingleEvent& e) { e.Flag = 1; }, false},
      {"Moment", 0, none, [](TSingleEvent& e) { e.Moment = 0.25; }, true},
      {"kind", 28, none, [](TSingleEvent& e) { e = TSingleEvent::OfKind(38); }, false},
  };
  for (const SameCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSingleEvent a = TSingleEvent::OfKind(c.kind);
    c.prepare(a);
    // Copied after prepare(), so both events share the selector. The check that follows shows them
    // equal before change() runs, which leaves change() as the sole cause of a difference.
    TSingleEvent b = a;
    EXPECT_TRUE(SameSingleEvent(a, b));
    c.change(b);
    EXPECT_EQ(SameSingleEvent(a, b), c.same);
    // The comparison must be symmetric, whichever side carries the change.
    EXPECT_EQ(SameSingleEvent(b, a), c.same);
  }
}

TEST(TSingleEventsList, AddUniqueStoresOneCopyPerDistinctEvent) {
  TSingleEventsList list;
  TSingleEvent e = TSingleEvent::OfKind(9);
  e.As<9>().Obj = 3;
  EXPECT_TRUE(list.AddUnique(e));
  TSingleEvent orbOnly = e;
  orbOnly.As<9>().O4 = 7.0;
  // O4 does not count for kind 9, so 7.0 there still makes a duplicate, and the count stays at 1.
  EXPECT_FALSE(list.AddUnique(orbOnly));
  EXPECT_EQ(list.Count(), 1);
  // Add makes no comparison, so the same record now goes in as the second item.
  EXPECT_TRUE(list.Add(orbOnly));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(1).As<9>().O4, 7.0);
  // Items() counts from 0: with two records the last valid index is 1.
  EXPECT_THROW(list.Items(2), std::out_of_range);
}

TEST(TSingleEventsList, HoldsAtMost180000Records) {
  TSingleEventsList list;
  const TSingleEvent e = TSingleEvent::OfKind(0);
  // Stops one short of the capacity, so that the next two calls test the exact limit. ASSERT ends
  // the test at the first early refusal.
  for (int i = 0; i < TSingleEventsList::Capacity - 1; ++i) ASSERT_TRUE(list.Add(e));
  EXPECT_TRUE(list.Add(e));  // the 180000th
  EXPECT_FALSE(list.Add(e));
  EXPECT_EQ(list.Count(), 180000);
  // Kind 1 is not in the list yet, so this refusal comes from the full list and not from the
  // duplicate check.
  TSingleEvent other = TSingleEvent::OfKind(1);
  EXPECT_FALSE(list.AddUnique(other));
  EXPECT_EQ(list.Count(), 180000);
}

}  // namespace
}  // namespace events
