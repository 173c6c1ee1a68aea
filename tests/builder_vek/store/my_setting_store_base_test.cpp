/*
 * Tests MySettingStoreBase. isableAnimated says whether a requested animation level is allowed
 * under the stored one. switchValueAnimatedLevel turns the stored level into a duration. Setting
 * the level pushes it into the MyKitEnv singleton and notifies listeners only once inited is true.
 */
#include "builder_vek/store/my_kit_env.h"
#include "builder_vek/store/my_setting_store_base.h"

#include <gtest/gtest.h>

namespace {

using L = MyAnimatedLevel_e;

TEST(MySettingStoreBase, AnimationGate) {
  MySettingStoreBase s;
  struct Case {
    L store, asked;
    bool ok;
  };
  // An asked level passes when it is at or below the stored one: Medium allows Low and Medium but
  // not Height. Asking for Disable is always false, and a stored Disable allows nothing.
  const Case cases[] = {
      {L::Medium, L::Height, false}, {L::Medium, L::Low, true},     {L::Medium, L::Medium, true},
      {L::Disable, L::Low, false},   {L::Height, L::Disable, false}, {L::Height, L::Height, true},
      {L::Low, L::Medium, false},
  };
  for (const auto& c : cases) {
    s.enableAnimatedLevel = c.store;
    EXPECT_EQ(s.isableAnimated(c.asked), c.ok) << int(c.store) << " " << int(c.asked);
  }
  s.enableAnimatedLevel = L::Disable;
  // Disable maps to 0, and Low to 500.
  EXPECT_EQ(MySettingStoreBase::switchValueAnimatedLevel(s), 0);
  s.enableAnimatedLevel = L::Low;
  EXPECT_EQ(MySettingStoreBase::switchValueAnimatedLevel(s), 500);
}

TEST(MySettingStoreBase, SettingTheLevelReachesTheKitAndListeners) {
  MySettingStoreBase s;
  EXPECT_EQ(s.enableAnimatedLevel, L::Height);
  EXPECT_TRUE(s.isShowIconInSongs);
  EXPECT_FALSE(s.isShowListMask);
  EXPECT_EQ(s.listLayoutType, MyListLayoutType_e::Auto);
  EXPECT_EQ(s.immersionModel, MyImmersionModel_e::OnlyHide);
  int calls = 0;
  s.addListener([&] { ++calls; });
  // The kit environment takes the new level even while listeners stay silent.
  s.setEnableAnimatedLevel(L::Low, false);
  EXPECT_EQ(calls, 0);  // not loaded yet: update() is silent
  EXPECT_EQ(MyKitEnv::instance().animatedLevel(), L::Low);
  s.inited = true;
  s.setEnableAnimatedLevel(L::Medium, false);
  EXPECT_EQ(calls, 1);
  // Puts the shared singleton back to the default level so that later tests see Height.
  MyKitEnv::instance().setAnimatedLevel(L::Height);
}

}  // namespace
