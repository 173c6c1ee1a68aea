/*
 * Checks the conversion from design pixels to screen pixels. The environment's window size and
 * window scale set a design scale. Sized boxes, radii, insets, shadows and text read their values
 * through that scale each time they are read. The file also checks the animation-level rule, the
 * choice made by the animated builder, and the layout flags and usable sizes of the page frame.
 * Every test works on the shared `KitTest` environment through `env()`.
 */
#include "builder_vek/componets/global/my_animated.h"
#include "builder_vek/componets/global/my_screen.h"
#include "builder_vek/componets/global/kit_test_env.h"

#include <QWidget>

using tnrtest::KitTest;

class MyScreenTest : public KitTest {};

TEST_F(MyScreenTest, DesignScaleForWindowSizesAndScales) {
  // Every expected scale in the table is the window height divided by 1920, then divided by the
  // window scale. Heights under 700 count as 700. For example, 1920x1080 at scale 1.5 gives 1080 /
  // 1920 / 1.5 = 0.375.
  struct Case {
    double w, h, s, scale;
  } cases[] = {
      {1920, 1080, 1.0, 0.5625},
      {1280, 720, 1.0, 0.375},
      {960, 540, 1.0, 700.0 / 1920},
      {1080, 1920, 1.0, 1.0},
      {1920, 1080, 1.5, 0.5625 / 1.5},
      {1920, 1080, 0.5, 1.125},
      // Lower than 700 counts as 700 high.
      {1920, 400, 1.0, 700.0 / 1920},
  };
  for (const auto& c : cases) {
    env().setWindowScale(c.s);
    env().setWindowSize({c.w, c.h});
    EXPECT_NEAR(env().designScale(), c.scale, 1e-9) << c.w << "x" << c.h << " s=" << c.s;
  }
}

// Zero, negative and NaN scales must each be ignored, so the scale is still 1.0 after all three
// calls.
TEST_F(MyScreenTest, BadWindowScaleIsRefused) {
  env().setWindowScale(0);
  env().setWindowScale(-1);
  env().setWindowScale(std::nan(""));
  EXPECT_EQ(env().windowScale(), 1.0);
}

// The fixture starts at scale 0.5625, so 128 becomes 72, a radius of 12 becomes 6.75, and shadow
// values of 10 and 4 become 5.625 and 2.25. The objects keep their design values and convert them
// on every read, which is why the same `box` gives new widths after the scale changes.
TEST_F(MyScreenTest, ValuesConvertWhenReadAndFollowLaterChanges) {
  const MySizedBox box(128);
  const MyRadius r(12);
  const auto ins = MyEdgeInsets::symmetric(30, 50);
  const MyShadow shadow(Qt::black, MyOffset(4, 4), 10);
  const MyBoxShadow bs(Qt::black, MyOffset(0, 8), 16, 4);
  EXPECT_DOUBLE_EQ(*box.width(), 72);
  EXPECT_FALSE(box.height().has_value());
  EXPECT_EQ(r.x(), 6);  // 6.75 truncated
  EXPECT_DOUBLE_EQ(ins.left(), 30 * 0.5625);
  EXPECT_DOUBLE_EQ(ins.top(), 50 * 0.5625);
  EXPECT_DOUBLE_EQ(shadow.blurRadius(), 5.625);
  EXPECT_DOUBLE_EQ(shadow.offset().dx(), 2.25);
  EXPECT_DOUBLE_EQ(bs.spreadRadius(), 2.25);
  EXPECT_EQ(MyBorderRadius::circularRInt(12).topLeft().x(), 6);
  // At scale 1.5 the width is 128 × 0.5625 / 1.5 = 48. At scale 0.5 it is 128 × 1.125 = 144.
  env().setWindowScale(1.5);
  EXPECT_DOUBLE_EQ(*box.width(), 48);
  env().setWindowScale(0.5);
  EXPECT_DOUBLE_EQ(*box.width(), 144);
}

TEST_F(MyScreenTest, SizedBoxConstrainsOnlyGivenAxesAndFollowsResize) {
  // Only the height is given, so only the height is fixed at 72. The width keeps Qt's default
  // range of 0 to QWIDGETSIZE_MAX.
  QWidget* w = MySizedBox(std::nullopt, 128).build();
  EXPECT_EQ(w->minimumHeight(), 72);
  EXPECT_EQ(w->maximumHeight(), 72);
  EXPECT_EQ(w->minimumWidth(), 0);
  EXPECT_EQ(w->maximumWidth(), QWIDGETSIZE_MAX);
  // At 1080x1920 the scale becomes 1, and the built widget must pick that up by itself: its height
  // limit becomes 128.
  env().setWindowSize({1080, 1920});
  EXPECT_EQ(w->maximumHeight(), 128);
  // The built widget has no parent here, so the test deletes it itself.
  delete w;
}

TEST_F(MyScreenTest, AnimationRule) {
  using L = MyAnimatedLevel_e;
  // In the Medium rows a request is allowed up to the global level and not above it. A global
  // Disable or Undefined refuses a Low request, Height refuses a Disable request, and an Undefined
  // request is accepted under Low.
  struct Case {
    L global, requested;
    bool allowed;
  } cases[] = {
      {L::Medium, L::Low, true},     {L::Medium, L::Medium, true}, {L::Medium, L::Height, false},
      {L::Disable, L::Low, false},   {L::Height, L::Disable, false}, {L::Height, L::Height, true},
      {L::Undefined, L::Low, false}, {L::Low, L::Undefined, true},
  };
  for (const auto& c : cases) {
    env().setAnimatedLevel(c.global);
    EXPECT_EQ(MyAnimated::isAllowed(c.requested), c.allowed)
        << int(c.global) << " asks " << int(c.requested);
  }
  env().setAnimatedLevel(L::Disable);
  EXPECT_EQ(env().switchValueAnimatedLevel(), 0);
  env().setAnimatedLevel(L::Low);
  EXPECT_EQ(env().switchValueAnimatedLevel(), 500);

  // The builder gets the flag; the animated form only when allowed.
  std::function<QString(bool, const int&)> plain = [](bool a, const int& v) { return QString("%1:%2").arg(a).arg(v); };
  std::function<QString(const std::function<QString(bool, const int&)>&, bool, const int&)> anim =
      [](const auto& b, bool a, const int& v) { return "anim(" + b(a, v) + ")"; };
  // The global level is still Low from the last `setAnimatedLevel` call. A Low request is allowed,
  // so the builder calls `anim` with the flag true. A Medium request is refused, so only
  // `plain(false, 3)` runs.
  EXPECT_EQ((MyAnimated::MyAnimatedBuilder<QString, int>(anim, 3, plain, L::Low)), "anim(1:3)");
  EXPECT_EQ((MyAnimated::MyAnimatedBuilder<QString, int>(anim, 3, plain, L::Medium)), "0:3");
}

// The expected layout flags depend on the window size alone. A 1920x400 window counts as 700 high,
// which is about 1097 design px, and it gets the left bar. A 1000x1080 window is set as a column.
TEST_F(MyScreenTest, LayoutFactsOfThePageFrame) {
  // 1920 × 1080 is 1920 design px high: a tall window, no side bar.
  env().setWindowSize({1920, 1080});
  EXPECT_FALSE(env().isColumn());
  EXPECT_FALSE(env().isBuildPageLeftBar());
  // A low window (counted as 700 high) is at most 1200 design px high and wide enough.
  env().setWindowSize({1920, 400});
  EXPECT_TRUE(env().isBuildPageLeftBar());
  env().setWindowSize({1000, 1080});
  EXPECT_TRUE(env().isColumn());
  EXPECT_FALSE(env().isBuildPageLeftBar());
  // Padding fractions shrink the usable size.
  env().setWindowSize({2000, 1000});
  env().setWindowPadding({0.1, 0.1, 0.25, 0.25});
  EXPECT_DOUBLE_EQ(env().windowWidth(), 1000);
  EXPECT_DOUBLE_EQ(env().windowHeight(), 800);
  env().setFullScreen(true);
  // In full screen the content height is the padded height minus 130 design px at the current
  // scale.
  EXPECT_DOUBLE_EQ(env().windowContentHeight(), 800 - env().dp(130));
}
