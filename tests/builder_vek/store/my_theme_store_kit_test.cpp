#include "builder_vek/componets/global/kit_test_env.h"
#include "builder_vek/store/my_theme_store_base.h"
#include "support/run_task.h"

#include <algorithm>
#include <cmath>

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

namespace {
// Contrast ratio of two opaque colours (relative luminance, 1 to 21).
double kitContrast(QColor a, QColor b) {
  auto lum = [](QColor c) {
    auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
  };
  const double la = lum(a), lb = lum(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
}  // namespace

// Labels and texts of alerts and sheets stay readable on their faces in both looks:
// a light button face under the night theme's light label was all but blank.
TEST_F(MyThemeStoreKitTest, AlertTextsAndButtonLabelsStandOutInBothThemes) {
  for (auto index : {MyThemeIndex_e::sonavelLight, MyThemeIndex_e::sonavelNight}) {
    SCOPED_TRACE(MyThemeIndex_c::toCode(index).value_or(-1));
    MyThemeStoreBase store(true);
    tnrtest::runTask(store.setIndex(index, false));
    const auto& t = env().theme();
    const struct {
      const char* what;
      QColor fg, bg;
    } pairs[] = {
        {"raised button label", t.raisedBtnContentColor, t.raisedBtnColor},
        {"icon on a raised button", t.iconColor, t.raisedBtnColor},
        {"alert text on the alert card", t.mainTextColor, t.contentBlockColor2},
        {"alert title on the alert card", t.innerLineTextColor, t.contentBlockColor2},
        {"text in a content block", t.mainTextColor, t.contentBlockColor1},
        {"text on a sheet", t.mainTextColor, t.sheetBackgroundColor},
    };
    for (const auto& c : pairs) EXPECT_GE(kitContrast(c.fg, c.bg), 4.5) << c.what;
  }
}
