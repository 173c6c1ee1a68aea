// The message drawer store: ids, the handle's tap, clearing, dragging, and
// the insertion into the root overlay with its retry.

#include "store/msg_store.h"

#include "builder_vek/store/my_global_store_base.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace {

class MsgStoreTest : public ::testing::Test {
protected:
  // The hooks are static, so a fake overlay from one test must not reach the next.
  void TearDown() override { MsgStore::hooks() = {}; }
  // removable decides whether clearRemovable drops the message; tap becomes its onTap action.
  static MsgItem_c item(const QString& text, bool removable, std::function<void(int, MsgItem_c&)> tap = nullptr) {
    MsgItem_c m;
    m.svgName = "cloud";
    m.text = text;
    m.enableRemove = removable;
    m.onTap = std::move(tap);
    return m;
  }
  MsgStore store;
};

TEST_F(MsgStoreTest, IdsCountUpAndAreNeverReused) {
  // Ids come from a counter, so removing id 0 does not free it and the third insert gets 2.
  // Removing a missing id or nullopt returns false.
  EXPECT_EQ(store.insert(item("a", true)), 0);
  EXPECT_EQ(store.insert(item("b", true)), 1);
  EXPECT_TRUE(store.remove(0));
  EXPECT_EQ(store.insert(item("c", true)), 2);
  EXPECT_FALSE(store.remove(0));
  EXPECT_FALSE(store.remove(std::nullopt));
  ASSERT_TRUE(store.getItem(2));
  // getItem hands back the stored item itself, so an edit through it shows in newest().
  store.getItem(2)->text = "changed";
  EXPECT_EQ(store.newest()->text, "changed");
  EXPECT_EQ(store.getItem(9), nullptr);
}

TEST_F(MsgStoreTest, HandleTapRunsTheOnlyMessageOrOpensTheDrawer) {
  QList<int> tapped;
  // Set directly so visibility works without the overlay hooks used by initDo.
  store.isInsert = true;
  store.insert(item("a", false, [&](int id, MsgItem_c&) { tapped << id; }));
  // One message: the tap runs its action with its id and leaves the drawer closed. Two messages:
  // the tap opens the drawer, showing the panel and hiding the handle.
  store.tapHandle();
  EXPECT_EQ(tapped, QList<int>{0});
  EXPECT_FALSE(store.isSpread);
  store.insert(item("b", true, [&](int id, MsgItem_c&) { tapped << id; }));
  store.tapHandle();
  EXPECT_TRUE(store.isSpread);
  EXPECT_TRUE(store.isPanelVisible());
  EXPECT_FALSE(store.isHandleVisible());
  // A message action that removes its own message.
  store.getItem(1)->onTap = [&](int id, MsgItem_c&) { store.remove(id); };
  // tapItem must cope with the action removing the very message it was called for.
  store.tapItem(1);
  EXPECT_EQ(store.msgMap.size(), 1u);
}

TEST_F(MsgStoreTest, ClearKeepsFixedMessagesAndEmptyDrawerCloses) {
  int updates = 0;
  QObject::connect(&store, &MyRxControllerBase::updateRequested, [&] { ++updates; });
  store.isInsert = true;
  store.insert(item("removable", true));
  store.insert(item("fixed", false));
  store.spreadOpen();
  updates = 0;
  // The whole clear sends one update request, keeps the fixed message and leaves the panel open.
  store.clearRemovable();
  EXPECT_EQ(updates, 1);
  ASSERT_EQ(store.msgMap.size(), 1u);
  EXPECT_EQ(store.msgMap.begin()->second.text, "fixed");
  EXPECT_TRUE(store.isPanelVisible());
  // Removing the last one hides everything; a later message shows the handle, closed.
  store.remove(1);
  // The rebuild after the last removal closes the drawer; the next message shows only the handle.
  store.onBuild();
  EXPECT_FALSE(store.isSpread);
  EXPECT_FALSE(store.isPanelVisible());
  EXPECT_FALSE(store.isHandleVisible());
  store.insert(item("later", true));
  EXPECT_TRUE(store.isHandleVisible());
  // Hidden while the now-playing page is open, back with the same count.
  store.hide();
  EXPECT_FALSE(store.isHandleVisible());
  store.show();
  EXPECT_TRUE(store.isHandleVisible());
  EXPECT_EQ(store.msgMap.size(), 1u);
}

TEST_F(MsgStoreTest, DroppedHandleMovesToTheNearerEdgeInsideTheSafeArea) {
  struct Case {
    const char* name;
    QPointF drop;
    PositionDirection_e direction;
    double top;
  };
  const QSizeF window(900, 600);
  const Case cases[] = {
      {"right third", {700, 300}, PositionDirection_e::Right, 280},
      {"left half", {100, 300}, PositionDirection_e::Left, 280},
      {"above the top inset", {100, 5}, PositionDirection_e::Left, 20},
      {"below the bottom", {800, 9000}, PositionDirection_e::Right, 600 - 20 - 128},
  };
  for (const auto& c : cases) {
    // Window 900×600, inset 20, handle height 128. An x past the middle goes right, otherwise
    // left. y=300 gives a top of 280, y=5 is raised to 20, and y=9000 is capped at 600−20−128=452.
    store.dropHandle(c.drop, window, 20, 128);
    EXPECT_EQ(store.direction, c.direction) << c.name;
    EXPECT_DOUBLE_EQ(store.top, c.top) << c.name;
  }
  // Without window metrics nothing moves.
  store.dropHandle({10, 10}, std::nullopt, 20, 128);
  // Direction stays Right from the last case.
  EXPECT_EQ(store.direction, PositionDirection_e::Right);
}

TEST_F(MsgStoreTest, WithoutRootOverlayInsertionIsLoggedAndRetriedAtTheNextRebuild) {
  tnrtest::LogCapture log;
  bool overlayReady = false;
  int attempts = 0;
  MsgStore::hooks().insertOverlay = [&] {
    ++attempts;
    return overlayReady;
  };
  MsgStore::hooks().hasOverlayContext = [] { return false; };
  // The overlay hook fails, so initDo logs one severe record with "false" and leaves isInsert
  // unset. The earlier message appears once a rebuild retries successfully.
  store.insert(item("waiting", true));
  tnrtest::runTask(store.initDo());
  EXPECT_FALSE(store.isInsert);
  ASSERT_EQ(log.severe("MsgStore.initDo() 失败").size(), 1);
  EXPECT_EQ(log.severe("MsgStore.initDo() 失败")[0].item.msg, QStringList{"false"});
  overlayReady = true;
  MyGlobalStoreBase::rebuildAppEvent().notify(Null{});
  EXPECT_TRUE(store.isInsert);
  // Messages inserted meanwhile are still there; a later rebuild does not insert twice.
  EXPECT_TRUE(store.isHandleVisible());
  const int before = attempts;
  MyGlobalStoreBase::rebuildAppEvent().notify(Null{});
  tnrtest::runTask(store.initDo());
  // Once inserted, neither a rebuild nor initDo calls insertOverlay again.
  EXPECT_EQ(attempts, before);
}

}  // namespace
