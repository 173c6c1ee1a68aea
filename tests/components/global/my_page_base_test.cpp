/*
 * Widget tests for the page frame, the window frame and its title bar, and the exit sequence, run
 * on the kit test environment with animations off. MyPageBase chooses a full header, a simple
 * header with a footer, or a side bar from the usable window size, and rebuilds when the
 * environment changes. MyWindowBase's title bar handles full screen, pinning and the close choice,
 * working either with a recording host or with the GlobalStore over a temporary database.
 * TnrAppExit_c runs its registered steps before quitting. TearDown empties the popup stack, clears
 * the overlay host and footer slot, and spins the event loop before the next test starts.
 */
#include "builder_vek/componets/global/kit_test_env.h"
#include "builder_vek/componets/global/my_btn.h"
#include "builder_vek/componets/global/my_popup.h"
#include "builder_vek/componets/global/my_popup_route.h"
#include "builder_vek/componets/global/my_text.h"
#include "builder_vek/manager/tnr_app_exit.h"
#include "components/global/my_desk_top_window_host.h"
#include "components/global/my_desk_top_windows_header.h"
#include "components/global/my_page_base.h"
#include "components/global/my_window_base.h"
#include "database/tnr_data_base.h"
#include "player/tnr_mpv_client.h"
#include "store/global_store.h"
#include "store/setting_store.h"
#include "store/setting_store_keys.h"
#include "support/recording_ui_port.h"
#include "support/run_task.h"

#include <QLayout>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records what the title bar asks of the window; the choices stay in memory.
class RecordingWindowHost : public MyDeskTopWindowHost {
public:
  // Installs itself as the window host for its lifetime and reports a tray, so hiding goes through
  // hideWindow, where it is only counted.
  RecordingWindowHost() {
    trayAvailable = [] { return true; };
    MyDeskTopWindowHost::install(this);
  }
  ~RecordingWindowHost() override { MyDeskTopWindowHost::install(nullptr); }
  void hideWindow(QWidget*) override { ++backgrounds; }
  void exitApp() override { ++exits; }
  int backgrounds = 0;
  int exits = 0;
};

}  // namespace

class MyPageBaseTest : public tnrtest::KitTest {
protected:
  void SetUp() override {
    KitTest::SetUp();
    env().setAnimatedLevel(MyAnimatedLevel_e::Disable);
  }
  void TearDown() override {
    // Pops routes until back() reports that nothing was left to pop.
    while (MyPopup::back()) {
    }
    MyPopup::setOverlayHost(nullptr);
    MyPageBaseSlots::footer = nullptr;
    tnrtest::spinFor(5);
    KitTest::TearDown();
  }
  // A portrait window at design scale 1 whose usable height is `h` design px.
  void usableHeight(double h) {
    env().setWindowSize({1080, 1920});
    // The second padding value is a fraction of the height. h = 1200 gives 1 − 1200/1920 = 0.375,
    // which leaves 1200 px at scale 1.
    env().setWindowPadding({0, 1 - h / 1920, 0, 0});
  }
  void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    // Clicks the centre of the widget.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
  }
};

TEST_F(MyPageBaseTest, HeaderOrFooterByContentHeight) {
  MyPageBaseSlots::footer = [] { return new QWidget; };
  usableHeight(1200);
  MyPageBase page(new QWidget, "设置", {});
  // At 1200 usable design px the page has a full header and no footer. One more pixel switches the
  // same page to a simple header with a footer.
  EXPECT_EQ(page.currentLayout(), MyPageBaseLayout_e::FullHeader);
  EXPECT_NE(page.findChild<QWidget*>("pageHeader"), nullptr);
  EXPECT_EQ(page.findChild<QWidget*>("pageFooter"), nullptr);
  usableHeight(1201);
  EXPECT_EQ(page.currentLayout(), MyPageBaseLayout_e::SimpleHeaderWithFooter);
  tnrtest::spinFor(5);
  EXPECT_NE(page.findChild<QWidget*>("pageSimpleHeader"), nullptr);
  EXPECT_NE(page.findChild<QWidget*>("pageFooter"), nullptr);
  // The simple header is 130 px high at scale 1.
  EXPECT_EQ(page.findChild<QWidget*>("pageSimpleHeader")->height(), 130);
  // The body survives every rebuild.
  EXPECT_NE(page.body(), nullptr);
  EXPECT_EQ(page.findChild<MyTextMain*>()->text(), "设置");
}

TEST_F(MyPageBaseTest, SideBarOnlyForWideLowWindows) {
  // 2500 × 1200 at scale 0.625; usable height 750 px = 1200 design px.
  env().setWindowSize({2500, 1200});
  // The scale is 1200/1920 = 0.625. A fraction of 0.25 leaves 1250 px, exactly 2000 design px, and
  // no side bar. A fraction of 0.2498 leaves 1250.5 px, or 2000.8 design px, which is enough for
  // the side bar.
  env().setWindowPadding({0, 0.375, 0.25, 0.25});  // usable width 1250 px = 2000 design px
  EXPECT_FALSE(env().isBuildPageLeftBar());
  env().setWindowPadding({0, 0.375, 0.2498, 0.25});
  EXPECT_TRUE(env().isBuildPageLeftBar());
  MyPageBase page(new QWidget, "歌单", {});
  EXPECT_EQ(page.currentLayout(), MyPageBaseLayout_e::SideBar);
  EXPECT_NE(page.findChild<QWidget*>("pageSideBar"), nullptr);
  EXPECT_EQ(page.findChild<QWidget*>("pageHeader"), nullptr);
  // Tall and wide: never the side bar.
  env().setWindowPadding({0, 0, 0, 0});
  EXPECT_EQ(page.currentLayout(), MyPageBaseLayout_e::SimpleHeaderWithFooter);
}

TEST_F(MyPageBaseTest, FullScreenDropsTheTitleBar) {
  MyWindowBase w(new QWidget, {});
  EXPECT_NE(w.header(), nullptr);
  // The title bar height is dp(130), rounded to whole pixels.
  EXPECT_EQ(w.header()->height(), int(std::lround(env().dp(130))));
  env().setFullScreen(true);
  EXPECT_EQ(w.header(), nullptr);
  // In full screen the title bar is removed and the top margin becomes dp(20).
  EXPECT_EQ(w.layout()->contentsMargins().top(), int(std::lround(env().dp(20))));
  EXPECT_TRUE(w.drawsBackground());
  env().setDrawWindowBackground(false);
  EXPECT_FALSE(w.drawsBackground());
}

TEST_F(MyPageBaseTest, CloseAsksAndRemembersTheChoice) {
  RecordingWindowHost host;
  QWidget window;
  window.resize(1280, 720);
  env().setWindowSize({1280, 720});
  auto* frame = new MyWindowBase(new QWidget, {}, &window);
  frame->resize(1280, 720);
  window.show();
  MyPopup::setOverlayHost(&window);
  auto* close = frame->header()->findChild<MyBtn*>("cancel");
  ASSERT_NE(close, nullptr);

  // Ask, switch off, "后台播放": hidden, and the next close asks again.
  click(close);
  // The close button opens one alert with two buttons: alertConfirm keeps playing in the
  // background and alertCancel exits.
  ASSERT_EQ(MyPopup::openRouteCount(), 1);
  QStringList texts;
  for (auto* b : window.findChild<QWidget*>("alertButtons")->findChildren<MyBtn*>()) texts << b->args().text;
  EXPECT_EQ(texts, (QStringList{"退出应用", "后台播放"}));
  click(window.findChild<MyBtn*>("alertConfirm"));
  EXPECT_TRUE(tnrtest::spinUntil([&] { return host.backgrounds == 1; }, 2000));
  EXPECT_EQ(MyPopup::openRouteCount(), 0);
  // The remember row was left off, so the choice stays AskForUser.
  EXPECT_EQ(host.exitAppBtnClickEventType(), ExitAppBtnClickEventType_e::AskForUser);
  click(close);
  ASSERT_EQ(MyPopup::openRouteCount(), 1);

  // Switch on, "后台播放": stored, and the next close hides without asking.
  click(window.findChild<QWidget*>("rememberRow"));
  click(window.findChild<MyBtn*>("alertConfirm"));
  EXPECT_TRUE(tnrtest::spinUntil([&] { return host.backgrounds == 2; }, 2000));
  EXPECT_EQ(host.exitAppBtnClickEventType(), ExitAppBtnClickEventType_e::HideApp);
  // With HideApp stored, close hides directly (the third background) and opens no alert.
  click(close);
  EXPECT_EQ(MyPopup::openRouteCount(), 0);
  EXPECT_EQ(host.backgrounds, 3);

  // CloseApp: ends at once.
  tnrtest::runTask(host.setExitAppBtnClickEventType(ExitAppBtnClickEventType_e::CloseApp));
  click(close);
  EXPECT_EQ(host.exits, 1);

  // Ask again, "退出应用": exits; a tap outside only closes the alert.
  tnrtest::runTask(host.setExitAppBtnClickEventType(ExitAppBtnClickEventType_e::AskForUser));
  click(close);
  // A click at (3, 3) on the route lands outside the alert card and closes the alert without
  // exiting.
  QTest::mouseClick(MyPopup::topRoute(), Qt::LeftButton, {}, QPoint(3, 3));
  tnrtest::spinFor(5);
  EXPECT_EQ(MyPopup::openRouteCount(), 0);
  EXPECT_EQ(host.exits, 1);
  click(close);
  // Exiting through alertCancel completes asynchronously, so the test waits for it.
  click(window.findChild<MyBtn*>("alertCancel"));
  EXPECT_TRUE(tnrtest::spinUntil([&] { return host.exits == 2; }, 2000));
}

TEST_F(MyPageBaseTest, PinTogglesAndTipsOnlyWhenTurnedOn) {
  QWidget window;
  window.resize(1280, 720);
  env().setWindowSize({1280, 720});
  auto* frame = new MyWindowBase(new QWidget, {}, &window);
  frame->resize(1280, 720);
  window.show();
  MyPopup::setOverlayHost(&window);
  auto pin = [&] { return frame->header()->pinBtn(); };
  // pin_d shows that pinning is off and pin_l that it is on. Turning pinning on shows a snack bar.
  EXPECT_EQ(pin()->args().svgName, "pin_d");
  click(pin());
  EXPECT_TRUE(tnrtest::spinUntil([&] { return pin()->args().svgName == "pin_l"; }, 2000));
  auto* snack = window.findChild<QWidget*>("snackBar");
  ASSERT_NE(snack, nullptr);
  EXPECT_EQ(snack->findChild<MyText*>("snackTitle")->text(), "窗口已置顶");
  // The first snack bar is removed, so the lookup after turning pinning off would find only a new
  // one.
  delete snack;
  click(pin());
  EXPECT_TRUE(tnrtest::spinUntil([&] { return pin()->args().svgName == "pin_d"; }, 2000));
  EXPECT_EQ(window.findChild<QWidget*>("snackBar"), nullptr);
}

// The shell installs its host after the first frame may exist: the pin follows it.
TEST_F(MyPageBaseTest, PinFollowsAHostInstalledLater) {
  class PinnedHost : public MyDeskTopWindowHost {
  public:
    // Overrides only the pinned state, which it reads from its own flag.
    bool isAlwaysOnTop(QWidget*) const override { return pinned; }
    bool pinned = true;
  };
  QWidget window;
  auto* frame = new MyWindowBase(new QWidget, {}, &window);
  EXPECT_EQ(frame->header()->pinBtn()->args().svgName, "pin_d");
  {
    PinnedHost host;
    MyDeskTopWindowHost::install(&host);
    // The frame adopts a host installed after the frame was created, once the event loop has run.
    tnrtest::spinFor(5);
    EXPECT_EQ(frame->header()->pinBtn()->args().svgName, "pin_l");
    host.pinned = false;
    // The changed signal updates the button without spinning the loop.
    Q_EMIT host.changed();
    EXPECT_EQ(frame->header()->pinBtn()->args().svgName, "pin_d");
    // Uninstalled before host goes out of scope at the closing brace.
    MyDeskTopWindowHost::install(nullptr);
  }
}

// With the global store registered, the pin and the remembered close choice
// are the store's and are saved; hiding goes through the shell's window port.
TEST_F(MyPageBaseTest, PinAndCloseChoiceGoThroughTheGlobalStore) {
  // The store saves to a database in a temporary directory. The recording UI port collects snack
  // bars, and hides are counted through the window port.
  QTemporaryDir dir;
  tnrtest::runTask(TnrDataBase::initDataBaseAt(dir.path()));
  tnrtest::RecordingUiPort ui;
  GlobalStore store;
  GlobalStore::registerInstance(&store);
  int hides = 0;
  GlobalStore::windowPort().hide = [&]() -> QCoro::Task<void> {
    ++hides;
    co_return;
  };
  auto& host = MyDeskTopWindowHost::instance();
  host.trayAvailable = [] { return true; };

  QWidget window;
  window.resize(1280, 720);
  env().setWindowSize({1280, 720});
  auto* frame = new MyWindowBase(new QWidget, {}, &window);
  frame->resize(1280, 720);
  window.show();
  MyPopup::setOverlayHost(&window);

  auto pin = [&] { return frame->header()->pinBtn(); };
  EXPECT_EQ(pin()->args().svgName, "pin_d");
  click(pin());
  // No setAlwaysOnTop port is set yet, so the store's flag turns on and the window gets the
  // stays-on-top flag directly.
  ASSERT_TRUE(tnrtest::spinUntil([&] { return store.isAlwaysTopWindow; }, 2000));
  EXPECT_TRUE(tnrtest::spinUntil([&] { return pin()->args().svgName == "pin_l"; }, 2000));
  ASSERT_EQ(ui.snackBars.size(), 1);
  EXPECT_EQ(ui.snackBars[0].title, "窗口已置顶");
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Once the shell's window port is there, it pins and is read back.
  QList<bool> pinned;
  // From now on the port receives each change: off first, then on.
  GlobalStore::windowPort().setAlwaysOnTop = [&](bool on) -> QCoro::Task<void> {
    pinned << on;
    co_return;
  };
  GlobalStore::windowPort().isAlwaysOnTop = [&] { return !pinned.isEmpty() && pinned.last(); };
  click(pin());
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !store.isAlwaysTopWindow; }, 2000));
  EXPECT_EQ(pinned, QList<bool>{false});
  EXPECT_TRUE(tnrtest::spinUntil([&] { return pin()->args().svgName == "pin_d"; }, 2000));
  // Turning pinning off adds no snack bar.
  EXPECT_EQ(ui.snackBars.size(), 1);  // only when turned on
  click(pin());
  ASSERT_TRUE(tnrtest::spinUntil([&] { return store.isAlwaysTopWindow; }, 2000));
  EXPECT_EQ(pinned, (QList<bool>{false, true}));

  click(frame->header()->findChild<MyBtn*>("cancel"));
  ASSERT_EQ(MyPopup::openRouteCount(), 1);
  // The remember row plus confirm stores HideApp and hides through the port's hide.
  click(window.findChild<QWidget*>("rememberRow"));
  click(window.findChild<MyBtn*>("alertConfirm"));
  ASSERT_TRUE(tnrtest::spinUntil([&] { return hides == 1; }, 2000));
  EXPECT_EQ(store.exitAppBtnClickEventType, ExitAppBtnClickEventType_e::HideApp);
  // Remembered: the next close hides without asking.
  click(frame->header()->findChild<MyBtn*>("cancel"));
  EXPECT_EQ(MyPopup::openRouteCount(), 0);
  EXPECT_TRUE(tnrtest::spinUntil([&] { return hides == 2; }, 2000));

  // The stored rows hold the close choice as a code string and the pin as "true".
  auto closeRow = tnrtest::runTask(TnrDataBase::singletion->get(GlobalStore::kExitAppBtnKey));
  ASSERT_TRUE(closeRow.has_value());
  EXPECT_EQ(closeRow->info.data, QString("3"));
  auto topRow = tnrtest::runTask(TnrDataBase::singletion->get(GlobalStore::kAlwaysTopKey));
  ASSERT_TRUE(topRow.has_value());
  EXPECT_EQ(topRow->info.data, QString("true"));

  // Resets the shared host, window port, store registration and database for the tests that
  // follow.
  host.trayAvailable = nullptr;
  GlobalStore::windowPort() = {};
  GlobalStore::registerInstance(nullptr);
  TnrDataBase::close();
}

TEST_F(MyPageBaseTest, HideWithoutTrayMinimises) {
  // Also for a host of the shell's that hides in its own way.
  RecordingWindowHost host;
  QWidget w;
  w.show();
  host.trayAvailable = [] { return false; };
  // Without a tray the window is minimised and stays visible, and hideWindow is not called.
  host.appBackground(&w);
  EXPECT_TRUE(w.windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(host.backgrounds, 0);
  QWidget w2;
  w2.show();
  host.trayAvailable = [] { return true; };
  host.appBackground(&w2);
  EXPECT_EQ(host.backgrounds, 1);
  EXPECT_TRUE(w2.isVisible());
  // A plain host that is never installed uses its own hiding, which makes the widget invisible.
  MyDeskTopWindowHost stand;
  stand.trayAvailable = [] { return true; };
  stand.appBackground(&w2);
  EXPECT_FALSE(w2.isVisible());
}

TEST_F(MyPageBaseTest, GracefulExitRunsEveryStepInOrder) {
  TnrAppExit_c exit;
  QStringList ran;
  int quitCode = -1;
  exit.quit = [&](int code) { quitCode = code; };
  // The steps are registered as db, engine, settings. They run as settings, engine, db, and the
  // throwing engine step stops neither the db step nor the quit.
  exit.addStep(TnrAppExit_c::CloseDatabase, "db", [&]() -> QCoro::Task<void> {
    ran << "db";
    co_return;
  });
  exit.addStep(TnrAppExit_c::DisposeEngine, "engine", [&]() -> QCoro::Task<void> {
    ran << "engine";
    throw std::runtime_error("mpv gone");
    co_return;
  });
  exit.addStep(TnrAppExit_c::FlushSettings, "settings", [&]() -> QCoro::Task<void> {
    ran << "settings";
    co_return;
  });
  exit.exitApp(0);
  exit.exitApp(0);  // a second request while exiting does nothing
  EXPECT_TRUE(tnrtest::spinUntil([&] { return quitCode == 0; }, 2000));
  EXPECT_EQ(ran, (QStringList{"settings", "engine", "db"}));
}

// Leaving from the title bar (at once, or through the exit alert) must not
// lose a settings write still queued, must free the engine and the overlay
// and close the database before the loop ends with 0.
TEST_F(MyPageBaseTest, ExitFromTitleBarFlushesWritesAndClosesEverything) {
  struct Case {
    const char* name;
    ExitAppBtnClickEventType_e behaviour;
    bool viaAlert;
  };
  // The same exit is checked on its two paths: closing at once, and the alert's exit button.
  const Case cases[] = {{"close at once", ExitAppBtnClickEventType_e::CloseApp, false},
                        {"exit alert", ExitAppBtnClickEventType_e::AskForUser, true}};
  auto& host = MyDeskTopWindowHost::instance();
  auto& exit = TnrAppExit_c::instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    tnrtest::runTask(TnrDataBase::initDataBaseAt(dir.path()));
    ASSERT_NE(TnrDataBase::database, nullptr);

    TnrMpvClient_c engine;
    ASSERT_TRUE(engine.create({{"vid", "no"}, {"ao", "null"}, {"vo", "null"}}, {}));
    bool overlayDisposed = false;
    int quitCode = -1;
    // Clears the steps and exit state of the shared instance, so each case registers its own steps
    // and captures its own quit.
    exit.resetForTest();
    exit.quit = [&](int code) { quitCode = code; };
    exit.addStep(TnrAppExit_c::DisposeEngine, "engine", [&]() -> QCoro::Task<void> {
      engine.destroy();
      co_return;
    });
    exit.addStep(TnrAppExit_c::DisposeOverlay, "overlay", [&]() -> QCoro::Task<void> {
      overlayDisposed = true;
      co_return;
    });
    tnrtest::runTask(host.setExitAppBtnClickEventType(c.behaviour));

    QWidget window;
    window.resize(1280, 720);
    env().setWindowSize({1280, 720});
    auto* frame = new MyWindowBase(new QWidget, {}, &window);
    frame->resize(1280, 720);
    window.show();
    MyPopup::setOverlayHost(&window);

    // Written the way every setter writes: queued, not awaited.
    SettingStore settings;
    settings.setIsShowListMask(true);
    click(frame->header()->findChild<MyBtn*>("cancel"));
    if (c.viaAlert) {
      // When exiting through the alert, nothing quits until its exit button is clicked.
      EXPECT_EQ(quitCode, -1);
      click(window.findChild<MyBtn*>("alertCancel"));
    }
    ASSERT_TRUE(tnrtest::spinUntil([&] { return quitCode != -1; }, 5000));
    EXPECT_EQ(quitCode, 0);
    EXPECT_FALSE(engine.isValid());
    EXPECT_TRUE(overlayDisposed);
    // Closing the database during the exit leaves the pointer null.
    EXPECT_EQ(TnrDataBase::database, nullptr);

    // The database is reopened on the same directory to show that the queued setting write was
    // saved before quitting.
    tnrtest::runTask(TnrDataBase::initDataBaseAt(dir.path()));
    auto row = tnrtest::runTask(TnrDataBase::singletion->get(SettingStoreKey::isShowListMask));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->info.data, QString("true"));
    TnrDataBase::close();
  }
  // Leaves the shared exit and the close choice as the other tests expect them.
  exit.resetForTest();
  tnrtest::runTask(host.setExitAppBtnClickEventType(ExitAppBtnClickEventType_e::AskForUser));
}

TEST_F(MyPageBaseTest, SvgImgSideAndVhBodies) {
  env().setWindowSize({1080, 1920});
  // Page content 1080 × 1720: side min(540, 1720) / 1.5 = 360, radius trunc(360 / 7) = 51.
  EXPECT_DOUBLE_EQ(MyPageSvgImg::side(), 360);
  EXPECT_EQ(MyPageSvgImg::radius(), 51);

  int columnBuilds = 0, rowBuilds = 0;
  // Each builder is called only when its layout is first shown: column in portrait, row in
  // landscape.
  MyPageBaseVH vh("双栏", {.columnBuilder = [&] { ++columnBuilds; return new QWidget; },
                         .rowBuilder = [&] { ++rowBuilds; return new QWidget; },
                         .rowSecondaryBuilder = [] { return new QWidget; }});
  EXPECT_TRUE(vh.showsColumn());
  EXPECT_EQ(columnBuilds, 1);
  env().setWindowSize({1920, 1080});
  EXPECT_FALSE(vh.showsColumn());
  EXPECT_EQ(rowBuilds, 1);
  // A change of scale that keeps the orientation rebuilds nothing.
  env().setWindowScale(1.2);  // same layout: no new bodies
  EXPECT_EQ(rowBuilds, 1);
  EXPECT_FALSE(vh.isSwitchAnimating());  // animations are off in these tests

  // Animated switching: by the level when not given, never when switched off.
  env().setAnimatedLevel(MyAnimatedLevel_e::Medium);
  env().setWindowSize({1080, 1920});
  EXPECT_TRUE(vh.showsColumn());
  EXPECT_TRUE(vh.isSwitchAnimating());
  MyPageBaseVH still("双栏", {.columnBuilder = [] { return new QWidget; },
                            .rowBuilder = [] { return new QWidget; },
                            .enableAnimated = false});
  env().setWindowSize({1920, 1080});
  EXPECT_FALSE(still.isSwitchAnimating());
  EXPECT_FALSE(vh.showsColumn());
  // vh animates its switch back to the row layout as well.
  EXPECT_TRUE(vh.isSwitchAnimating());
}
