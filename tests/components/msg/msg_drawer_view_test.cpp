// The message drawer's view in the root overlay: the handle takes clicks only
// where it is drawn, opens the panel, and the panel's buttons act on the store.

#include "components/msg/msg_drawer_view.h"

#include "builder_vek/componets/global/kit_test_env.h"
#include "builder_vek/componets/global/my_btn.h"
#include "builder_vek/componets/global/my_popup.h"
#include "support/run_task.h"

#include <QLabel>
#include <QTest>

namespace {

class MsgDrawerViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    tnrtest::resetKitEnv();
    host_.resize(900, 600);
    host_.show();
    MyPopup::setOverlayHost(&host_);
    MsgStore::registerInstance(&store_);
    MsgDrawerView::installOverlayHook();
  }
  void TearDown() override {
    MsgStore::hooks() = {};
    MsgStore::registerInstance(nullptr);
    MyPopup::setOverlayHost(nullptr);
  }
  MsgItem_c item(const QString& text, bool removable) {
    MsgItem_c m;
    m.svgName = "cloud";
    m.text = text;
    m.enableRemove = removable;
    m.onTap = [this, text](int, MsgItem_c&) { tapped_ << text; };
    return m;
  }
  MsgDrawerView* view() { return host_.findChild<MsgDrawerView*>(); }

  QWidget host_;
  MsgStore store_;
  QStringList tapped_;
};

TEST_F(MsgDrawerViewTest, HandleOpensThePanelWhoseButtonsActOnTheStore) {
  tnrtest::runTask(store_.initDo());
  ASSERT_TRUE(store_.isInsert);
  ASSERT_TRUE(view());
  EXPECT_FALSE(view()->isVisible());  // nothing to show yet
  store_.insert(item("上传中", false));
  store_.insert(item("已完成", true));
  ASSERT_TRUE(tnrtest::spinUntil([&] { return view()->isVisible(); }, 2000));
  const QRect handle = view()->handleRect();
  EXPECT_EQ(handle.left(), 0);
  EXPECT_EQ(handle.top(), 300);
  // Only the handle takes clicks; the rest of the window stays usable.
  EXPECT_EQ(view()->mask().boundingRect(), handle);

  QTest::mouseClick(view(), Qt::LeftButton, {}, handle.center());
  ASSERT_TRUE(store_.isSpread);
  ASSERT_TRUE(tnrtest::spinUntil([&] { return view()->isOpen(); }, 2000));
  auto* count = view()->findChild<QLabel*>("msgCount");
  ASSERT_TRUE(count);
  EXPECT_EQ(count->text(), " 2 条消息");
  EXPECT_TRUE(view()->findChild<MyBtn*>("msgRemove_1"));
  EXPECT_FALSE(view()->findChild<MyBtn*>("msgRemove_0"));

  auto* clear = view()->findChild<MyBtn*>("msgClear");
  ASSERT_TRUE(clear);
  QTest::mouseClick(clear, Qt::LeftButton);
  ASSERT_TRUE(tnrtest::spinUntil([&] { return store_.msgMap.size() == 1; }, 2000));
  tnrtest::spinFor(20);
  count = view()->findChild<QLabel*>("msgCount");
  ASSERT_TRUE(count);
  EXPECT_EQ(count->text(), " 1 条消息");

  // A tap on the panel outside the buttons closes it; with one message the handle runs it.
  QTest::mouseClick(view(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(store_.isSpread);
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !view()->isOpen(); }, 2000));
  QTest::mouseClick(view(), Qt::LeftButton, {}, view()->handleRect().center());
  EXPECT_EQ(tapped_, QStringList{"上传中"});
}

TEST_F(MsgDrawerViewTest, WithoutARootOverlayNothingIsInserted) {
  MyPopup::setOverlayHost(nullptr);
  tnrtest::runTask(store_.initDo());
  EXPECT_FALSE(store_.isInsert);
  EXPECT_FALSE(view());
  MyPopup::setOverlayHost(&host_);
  tnrtest::runTask(store_.initDo());
  EXPECT_TRUE(store_.isInsert);
  EXPECT_TRUE(view());
}

}  // namespace
