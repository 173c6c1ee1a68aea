// The stores reach the real window through the installed ports: the global
// shortcut that switches the window and the tray's show and hide.

#include "store/tnr_app_stores.h"

#include "app/tnr_widget_window_manager.h"
#include "manager/tnr_global_shortcuts.h"
#include "store/global_store.h"
#include "store/msg_store.h"
#include "store/plugins_store.h"
#include "store/store_test_env.h"

#include <QWidget>

namespace {

// Fixture that wires a real QWidget, hidden until a test shows it, through a widget window manager
// into the stores' ports, with GlobalStore registered for each test.
class AppStoresPortTest : public tnrstoretest::StoreDbTest {
protected:
  void SetUp() override {
    StoreDbTest::SetUp();
    window_.resize(400, 400);
    TnrWindowManager::install(&manager_);
    TnrAppStores::installPorts();
    GlobalStore::registerInstance(&global_);
  }
  // Clears every port, hook and registration that SetUp or a test set, so later tests never reach
  // this fixture's destroyed window or its stale callbacks.
  void TearDown() override {
    GlobalStore::registerInstance(nullptr);
    GlobalStore::windowPort() = {};
    GlobalStore::hooks() = {};
    TnrGlobalShortcuts_c::actions() = {};
    TnrWindowManager::install(nullptr);
    StoreDbTest::TearDown();
  }
  QWidget window_;
  // Declared after window_, so it is built with a pointer to an already constructed widget and
  // destroyed before that widget.
  TnrWidgetWindowManager manager_{&window_};
  GlobalStore global_;
};

TEST_F(AppStoresPortTest, SwitchShortcutAndTrayActionsMoveTheRealWindow) {
  window_.show();
  // With the app marked resumed, switchGround sends the window to the background, which hides it.
  GlobalStore::appLifeState() = AppLifecycleState_e::resumed;
  TnrGlobalShortcuts_c::actions().switchGround();
  // Window changes may go through the event loop, so each check spins for up to 2000 ms instead of
  // reading visibility at once.
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !window_.isVisible(); }, 2000));
  TnrAppStores::showWindow();
  ASSERT_TRUE(tnrtest::spinUntil([&] { return window_.isVisible(); }, 2000));
  TnrAppStores::hideWindow();
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !window_.isVisible(); }, 2000));
  // From the background the same shortcut brings it back.
  GlobalStore::appLifeState() = AppLifecycleState_e::paused;
  TnrGlobalShortcuts_c::actions().switchGround();
  ASSERT_TRUE(tnrtest::spinUntil([&] { return window_.isVisible(); }, 2000));
  // Pinning goes through the window too.
  tnrtest::runTask(global_.setAlwaysTopWindow(true));
  EXPECT_TRUE(window_.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(global_.isAlwaysTopWindow);
}

TEST_F(AppStoresPortTest, DroppedFilesGoToThePlayQueueWhenThereIsOne) {
  QStringList played;
  // Called before any playExternalFilelist hook exists, so it must return quietly and leave played
  // empty.
  TnrAppStores::playExternalFilelist({"/a.mp3"});  // no play queue yet: nothing happens
  GlobalStore::hooks().playExternalFilelist = [&](QStringList p) -> QCoro::Task<void> {
    played = p;
    co_return;
  };
  TnrAppStores::playExternalFilelist({"/a.mp3", "/b.flac"});
  // The hook receives the whole list in its original order, not one call per file.
  EXPECT_EQ(played, (QStringList{"/a.mp3", "/b.flac"}));
}

TEST_F(AppStoresPortTest, PluginMessagesAppearInTheDrawerAndCloseItWhenTapped) {
  MsgStore msgs;
  MsgStore::registerInstance(&msgs);
  // Fills PluginsStore's message hooks so that plugin inserts, text changes and removals land in
  // the registered MsgStore.
  TnrAppStores::installMsgHooks();
  auto& h = PluginsStore::hooks();
  int taps = 0;
  const int id = h.msgInsert("server", "共享与控制『1』", [&] { ++taps; });
  ASSERT_TRUE(h.msgHas(id));
  h.msgSetText(id, "共享与控制『2』");
  EXPECT_EQ(msgs.getItem(id)->text, "共享与控制『2』");
  EXPECT_EQ(msgs.getItem(id)->svgImg, "server");
  msgs.spreadOpen();
  // Tapping an item runs its callback once and also closes the drawer that spreadOpen opened.
  msgs.tapItem(id);
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(msgs.isSpread);
  h.msgRemove(id);
  EXPECT_FALSE(h.msgHas(id));
  PluginsStore::hooks() = {};
  MsgStore::registerInstance(nullptr);
}

}  // namespace
