// The benchmark models of tools/scale_data.h: every section is accepted as the kind it was
// written for, so the benchmarks measure what they name.

#include <gtest/gtest.h>

#include <string>

#include "events/model.h"
#include "tools/scale_data.h"

namespace {

TEST(ScaleModel, EverySectionOfEachKindIsAccepted) {
  for (const int kind : tools::WideKinds()) {
    SCOPED_TRACE(kind);
    events::TEvList model;
    model.LoadFromText(tools::KindModelText(kind, 48), "kind.NN2");
    ASSERT_EQ(model.Count(), 48);
    for (int i = 0; i < model.Count(); ++i) EXPECT_EQ(model.EventAt(i).Def.Kind, kind) << i;
  }
}

TEST(ScaleModel, ModelsHoldTheirEventsInTurn) {
  events::TEvList mixed;
  mixed.LoadFromText(tools::ScaleModelText(1000, tools::TScaleModel::Mixed), "mixed.NN2");
  ASSERT_EQ(mixed.Count(), 1000);
  const auto kinds = tools::WideKinds();
  for (int i = 0; i < mixed.Count(); ++i)
    EXPECT_EQ(mixed.EventAt(i).Def.Kind, kinds[static_cast<std::size_t>(i) % kinds.size()]) << i;

  events::TEvList kindZero;
  kindZero.LoadFromText(tools::ScaleModelText(1000), "kind0.NN2");
  EXPECT_EQ(kindZero.Count(), 1000);
}

}  // namespace
