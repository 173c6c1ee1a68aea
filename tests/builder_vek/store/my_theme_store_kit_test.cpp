#include "builder_vek/componets/global/kit_test_env.h"
#include "builder_vek/store/my_theme_store_base.h"
#include "support/run_task.h"

class MyThemeStoreKitTest : public tnrtest::KitTest {};

// The window frame shows the picture of the theme in use, and none for a theme without one.
TEST_F(MyThemeStoreKitTest, BackgroundPictureFollowsTheActiveTheme) {
  MyThemeStoreBase store(true);
  store.lightBackgroundImg.img = MySrcImage_c::fromString("/home/u/Pictures/day.png");
  tnrtest::runTask(store.setIndex(MyThemeIndex_e::sonavelLight, false));
  EXPECT_EQ(env().backgroundImgPath(), "/home/u/Pictures/day.png");
  EXPECT_TRUE(env().isLight());
  tnrtest::runTask(store.setIndex(MyThemeIndex_e::sonavelNight, false));
  EXPECT_EQ(env().backgroundImgPath(), QString());
  EXPECT_FALSE(env().isLight());
}
