/*
 * Checks text styles and text widgets. A style keeps a design font size, a weight and a theme
 * colour, and resolves them against the current scale and theme only when they are read, so one
 * style object follows later theme and window changes. Widgets built from these styles cut their
 * text to a line limit with an ellipsis and update their font when the window is resized.
 */
#include "builder_vek/componets/global/my_text.h"
#include "builder_vek/componets/global/kit_test_env.h"

using tnrtest::KitTest;

class MyTextTest : public KitTest {};

TEST_F(MyTextTest, StyleDefaultsResolveWhenRead) {
  // The default main style is 25 design px, which is 14.0625 px at the fixture's scale of 0.5625,
  // with weight 700.
  const MyTextMainStyle main;
  EXPECT_DOUBLE_EQ(*main.fontSize(), 25 * 0.5625);
  EXPECT_EQ(main.resolvedWeight(), 700);
  EXPECT_EQ(main.resolvedColor(), QColor(0xFF3C3C3C));
  // Same object after a switch to the night theme: the colour follows.
  env().setTheme(MyThemeValues_c::night(), false);
  EXPECT_EQ(main.resolvedColor(), QColor(0xFFDDE8FC));

  // A size passed to the cross style replaces its default of 21 design px but still goes through
  // the scale. Setting `fontSizePx` skips the scale entirely.
  MyTextCrossStyle cross(45);
  EXPECT_DOUBLE_EQ(*cross.fontSize(), 45 * 0.5625);
  EXPECT_EQ(cross.resolvedColor(), QColor(0xFF656D78));
  EXPECT_EQ(cross.resolvedWeight(), 400);

  cross.fontSizePx = 14;  // an explicit size ignores the design size
  EXPECT_DOUBLE_EQ(*cross.fontSize(), 14);
  EXPECT_EQ(MyTextInnerLineStyle().resolvedWeight(), 400);
  EXPECT_DOUBLE_EQ(*MyTextInnerLineStyle().fontSize(), 30 * 0.5625);
  EXPECT_DOUBLE_EQ(MyTextMain::defFontSize(), 25 * 0.5625);
  EXPECT_DOUBLE_EQ(MyTextCross::defFontSize(), 21 * 0.5625);
  EXPECT_FALSE(MyTextStyle().fontSize().has_value());
}

TEST_F(MyTextTest, OneLineEllipsisAndLineLimit) {
  // Twenty wide characters cannot fit in 60 px, so the single line allowed is cut and ends with
  // the ellipsis character.
  MyTextMain t("一二三四五六七八九十一二三四五六七八九十", {.maxLines = 1, .overflow = MyTextOverflow::Ellipsis});
  t.resize(60, 30);
  const auto lines = t.shownLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith(QChar(0x2026)));

  // With a limit of two lines, the first line stays whole. The second shows "b" and ends with the
  // ellipsis, standing for the hidden "c" and "d".
  MyTextCross many("a\nb\nc\nd", {.maxLines = 2, .overflow = MyTextOverflow::Ellipsis});
  many.resize(200, 100);
  const auto two = many.shownLines();
  ASSERT_EQ(two.size(), 2);
  EXPECT_EQ(two[0], "a");
  EXPECT_TRUE(two[1].startsWith("b"));
  EXPECT_TRUE(two[1].endsWith(QChar(0x2026)));

  MyTextCross free("a\nb\nc");
  free.resize(200, 100);
  EXPECT_EQ(free.shownLines(), (QStringList{"a", "b", "c"}));
}

// The pixel size starts at 25 × 0.5625, about 14. It must become exactly 25 once the scale is 1,
// without the widget being rebuilt.
TEST_F(MyTextTest, FontFollowsResize) {
  MyTextMain t("搜索");
  const int before = t.font().pixelSize();
  env().setWindowSize({1080, 1920});
  EXPECT_EQ(t.font().pixelSize(), 25);
  EXPECT_LT(before, 25);
}
