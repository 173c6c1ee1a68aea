/*
 * Tests the theme records. These are the colour tables of MyThemeData_c for the base, light and
 * night looks, the decoration builders of MyTheme_c, colour interpolation with lerp, and the JSON
 * form of MyThemeBackgroundImg_c. SetUp sets the MyKitEnv singleton to a 1080 × 1920 window at
 * scale 1 before each test.
 */
#include "builder_vek/store/my_theme.h"

#include "builder_vek/store/my_kit_env.h"

#include <gtest/gtest.h>

namespace {

class ThemeRecordsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Design px equal logical px: 1080 × 1920 at scale 1.
    MyKitEnv::instance().setWindowScale(1.0);
    MyKitEnv::instance().setWindowSize(QSizeF(1080, 1920));
  }
};

TEST_F(ThemeRecordsTest, ColoursOfTheThreeLooks) {
  const auto base = MyThemeData_c::getBaseTheme();
  const auto light = MyThemeData_c::sonavelLight();
  const auto night = MyThemeData_c::sonavelNight();
  // Colours are compared as rgba, so alpha counts too. 0xB3 is 179 of 255, about 70%, and 0x33 is
  // 51, exactly 20%.
  struct Row {
    const char* what;
    QColor got, want;
  } rows[] = {
      {"base background", base.ext.backgroundColor, QColor(0xFFF2F2F9)},
      {"light background", light.ext.backgroundColor, QColor(Qt::white)},
      {"night background", night.ext.backgroundColor, QColor(0xFF2F363E)},
      {"light line", light.ext.lineColor, QColor::fromRgba(0x2666CCFF)},
      {"night barrier 70%", night.ext.barrierColor, QColor::fromRgba(0xB3000000)},
      {"night cover border 20%", night.ext.coverBorderColor, QColor::fromRgba(0x33BAE2F4)},
      {"night scaffold", night.scaffoldBackgroundColor, QColor(0xFF2F363E)},
      {"night card", night.cardColor, QColor(Qt::black)},
      {"light search bar", light.ext.searchBarColor, QColor(0xFFF5F5F5)},
      {"night track", night.ext.switchDecoration.trackColor, QColor(0xFF23282D)},
      {"light content block", light.ext.contentDecoration.blockColor, QColor(0xFFFAFAFA)},
      {"night now-playing", night.ext.musicWarp.backgroundColor, QColor(0xFF2F363E)},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got.rgba(), r.want.rgba()) << r.what;
  EXPECT_EQ(light.ext.loadingStyle, MyLoadingStyle_e::Light);
  EXPECT_EQ(night.ext.loadingStyle, MyLoadingStyle_e::Dark);
  EXPECT_EQ(night.brightness, MyBrightness_e::Dark);
  // Each call builds a new object, so equality is checked through the palettes.
  EXPECT_EQ(MyThemeData_c::sonavelNight().toPalette(), night.toPalette());  // fresh, equal objects
}

TEST_F(ThemeRecordsTest, BuildersFollowTheirTables) {
  const auto light = MyTheme_c::light();
  const auto night = MyTheme_c::night();
  for (const MyTheme_c* t : {&light, &night}) {
    // Without the flag, neither the list nor the grid items get a decoration. With it, the list
    // item does, in both looks.
    EXPECT_FALSE(t->listItemDecoration(false).has_value());
    EXPECT_FALSE(t->gridItemDecoration(false).has_value());
    EXPECT_TRUE(t->listItemDecoration(true).has_value());
  }
  struct Ring {
    double size, last;
  } rings[] = {{300, -2}, {600, -3}, {60, -1.5}};
  for (const auto& r : rings) {
    const auto d = light.iconDecoration.photoCircleDecoration(r.size);
    ASSERT_EQ(d.boxShadow.size(), 3);
    EXPECT_DOUBLE_EQ(d.boxShadow[2].offset.x(), r.last) << r.size;
    EXPECT_DOUBLE_EQ(d.borderRadius->topLeft, std::trunc(r.size / 2));
  }
  // Normal style (no store bound): the light input carries the three raised shadows.
  auto input = light.inputDecoration(60, false);
  // At height 60 the light input has a corner radius of 10 and three shadows. Passing true removes
  // the shadows.
  ASSERT_TRUE(input);
  EXPECT_EQ(input->boxShadow.size(), 3);
  EXPECT_DOUBLE_EQ(input->borderRadius->topLeft, 10);
  EXPECT_TRUE(light.inputDecoration(60, true)->boxShadow.isEmpty());
  // A circle shape sets the circle flag and leaves the corner radius empty.
  auto circleBtn = night.btnSelectDecoration(40, 40, MyBtnShape_e::Circle, false);
  EXPECT_TRUE(circleBtn->circle);
  EXPECT_FALSE(circleBtn->borderRadius.has_value());
  // The base look has no button, input, list or favourite surfaces.
  MyTheme_c base;
  // The default-constructed theme yields no button decoration and no favourite-list decoration.
  EXPECT_FALSE(base.btnDecoration(40, 40, MyBtnShape_e::Rect, false).has_value());
  EXPECT_FALSE(base.favoryListDecoration.decoration().has_value());
}

TEST_F(ThemeRecordsTest, LerpMixesColoursOnly) {
  const auto a = MyTheme_c::light();
  const auto b = MyTheme_c::night();
  const auto mid = a.lerp(b, 0.5);
  // This is halfway between white and the night background 2F363E of the data table, with halves
  // rounded up: (255+47)/2 = 151, 154.5 becomes 155, and 158.5 becomes 159.
  EXPECT_EQ(mid.backgroundColor, QColor(0x97, 0x9B, 0x9F));
  // Fields that are not colours are taken from the theme lerp is called on.
  EXPECT_EQ(mid.loadingStyle, a.loadingStyle);
  EXPECT_EQ(a.lerp(b, 0).textMainColor, a.textMainColor);
}

TEST_F(ThemeRecordsTest, BackgroundImageJson) {
  // An empty record writes both keys as null. Empty or invalid JSON reads back as an empty record
  // instead of failing.
  EXPECT_EQ(MyThemeBackgroundImg_c().toJson().dump(), R"({"img":null,"musicWarpImg":null})");
  EXPECT_TRUE(MyThemeBackgroundImg_c::fromJsonStr("{}").isEmpty());
  EXPECT_TRUE(MyThemeBackgroundImg_c::fromJsonStr("not json").isEmpty());
  auto r = MyThemeBackgroundImg_c::fromJsonStr(R"({"img":"/home/me/bg.png","musicWarpImg":null})");
  ASSERT_TRUE(r.img);
  EXPECT_EQ(r.img->src, "/home/me/bg.png");
  EXPECT_FALSE(r.musicWarpImg);
  // A path that is read in is written out unchanged.
  EXPECT_EQ(r.toJson().dump(), R"({"img":"/home/me/bg.png","musicWarpImg":null})");
}

}  // namespace
