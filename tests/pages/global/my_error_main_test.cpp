/*
 * Checks the fatal error page: the title joins a fixed prefix with the entry point's name, five
 * text blocks appear in order with build info last, and the error text is a selectable plain-text
 * label, so markup shows literally.
 */
#include "pages/global/my_error_main.h"

#include <gtest/gtest.h>

#include <QLabel>

TEST(MyErrorMain, TitleAndFiveBlocksInOrder) {
  MyErrorMain w("_runMain", "boom <b>not markup</b>", "frame 1");
  EXPECT_EQ(w.title(), "严重错误-_runMain");
  const auto blocks = w.blockTexts();
  ASSERT_EQ(blocks.size(), 5);
  EXPECT_EQ(blocks[0], "## 我们遇到了严重错误，请复制下面的错误信息并反馈开发者解决");
  EXPECT_EQ(blocks[2], "boom <b>not markup</b>");
  EXPECT_EQ(blocks[3], "frame 1");
  EXPECT_EQ(blocks[4], "## Info\n- Platform: linux\n- Version: 0.60.0\n- Branch: Main");
  auto* bar = w.findChild<QLabel*>("appBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->text(), "严重错误-_runMain");
  auto* err = w.findChild<QLabel*>("block3");
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->textFormat(), Qt::PlainText);
  EXPECT_TRUE(err->textInteractionFlags() & Qt::TextSelectableByMouse);
}
