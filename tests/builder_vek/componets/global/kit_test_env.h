#pragma once
// Puts the kit environment into a known state for a test and restores the
// defaults after it: light theme, scale 1, level Height, a 1920 × 1080 window.

#include "builder_vek/store/my_kit_env.h"

#include <gtest/gtest.h>

namespace tnrtest {

inline void resetKitEnv() {
  auto& env = MyKitEnv::instance();
  env.setTheme(MyThemeValues_c{}, true);
  env.setWindowScale(1.0);
  env.setWindowSize({1920, 1080});
  env.setWindowPadding({});
  env.setAnimatedLevel(MyAnimatedLevel_e::Height);
  env.setFullScreen(false);
  env.setDrawWindowBackground(true);
  env.setBackgroundImgPath({});
  env.setNightImageTint(false);
}

class KitTest : public ::testing::Test {
protected:
  void SetUp() override { resetKitEnv(); }
  void TearDown() override { resetKitEnv(); }
  MyKitEnv& env() { return MyKitEnv::instance(); }
};

}  // namespace tnrtest
