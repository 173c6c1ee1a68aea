// Start phases: the order of every step with recording stand-ins for the
// stores and pages built elsewhere, the guarded last phase, the error screen
// of the first phase and the watchdog.

#include "app/app_roles.h"
#include "app/my_app.h"
#include "app/my_app_state.h"
#include "builder_vek/manager/my_rx_ctrl_manager.h"
#include "fixtures/fake_server.h"
#include "manager/tnr_net_client.h"
#include "manager/tnr_route.h"
#include "pages/global/my_error_main.h"
#include "store/setting_procedure_views.h"
#include "store/setting_store.h"
#include "store/store_test_env.h"
#include "support/log_capture.h"
#include "support/recording_ui_port.h"

#include <QApplication>
#include <QMimeData>
#include <QUrl>

namespace {

// Exact order initStore must run its steps in; the fixture records every name here, so each step
// only appends itself to ran_.
const QStringList kStoreSetup = {
    "TnrDataBase.initDataBase", "AudioStore.initAudioUseLib", "MyPlayerMediaKit_c.initPlayer", "GlobalStore.register",
    "SrcStore.register",        "SrcStore.initDo",            "SettingStore.register",         "ThemeStore.register",
    "AudioStore.register",      "LyricStore.register",        "UserStore.register",            "PlaylistStore.register",
    "WebdavStore.register",     "MsgStore.register",          "PluginsStore.register",         "GlobalStore.initStore"};

// Steps onInitAppStart runs, in this order, when none fails; a throwing step stops the rest, as a
// failing SettingStore.initDo keeps PluginsStore.initDo from running.
const QStringList kFirstPhase = {"ThemeStore.initDo",      "MyUrl_e.initDo", "SettingStore.initDo",
                                 "PluginsStore.initDo",    "disableAnimation", "TnrRoute_c.initRouteList",
                                 "MyRxCtrlManager_c.to"};

// Steps the last phase runs by name; the composite ones ("firstPage", "autoPlay", the tool check) keep their own logic.
const QStringList kLastPhaseHooks = {
    "initDesktopSystemTray",          "initDesktopWindow",          "SettingStore.initFullScreen",
    "SongsPage.initShowRowIcon",      "MusicPage.initPlaylistContentType", "removeSplash",
    "TnrGlobalUtil_c.initDeviceInfo", "TnrNetServer_c.init",        "TnrBarrageOverlay.init",
    "MsgStore.initDo",                "SettingStore.firstRunDo",    "TabsPage.toTabsPage(0)",
    "PluginsStore.firstRunDo",        "navigate /hello",            "navigate /musicWarp",
    "HelloPage.showType=NewFuture",   "MusicPage.isLoadingPlaylist=true", "UserStore.initDo",
    "WebdavStore.initDo",             "AudioStore.initDo",          "PlaylistStore.initDo",
    "LyricStore.initDo",              "GlobalStore.initDo",         "MusicPage.isLoadingPlaylist=false",
    "player.play",                    "player.pause",               "SettingStore.checkUpdate",
    "SettingStore.checkNotice",       "TnrFileCacheManager_c.subCacheBySize", "navigate /global/initData"};

// Every test starts from reset static app and routing state, a real SettingStore over the test
// database registered as the global instance, and a recorder in place of every known step.
class StartPhaseTest : public tnrstoretest::StoreDbTest {
protected:
  void SetUp() override {
    StoreDbTest::SetUp();
    // Static app and route state outlives a single test, so it is reset before anything else reads
    // it.
    MyAppState::resetForTest();
    TnrRoute_c::resetForTest();
    TnrRoutePage::resetDefaultsForTest();
    settings_ = std::make_unique<SettingStore>();
    // initDo runs to completion before isFirstRun is forced off, so the loaded value cannot
    // override it; false sends the last phase down the ordinary start-page path instead of the
    // first-run steps.
    tnrtest::runTask(settings_->initDo());
    settings_->isFirstRun = false;
    // From here, code reading the registered SettingStore sees this fixture's store, which the
    // tests then change field by field.
    SettingStore::registerInstance(settings_.get());
    // Replaces the hook of every step of all three phases, so no real store, page or window code
    // runs.
    for (const QStringList* names : {&kStoreSetup, &kFirstPhase, &kLastPhaseHooks})
      for (const QString& n : *names) record(n);
  }
  void TearDown() override {
    MyAppState::resetForTest();
    // Unregistered before the reset so no registered pointer outlives the store; the views are
    // cleared because tests install lambdas that capture their own locals by reference.
    SettingStore::registerInstance(nullptr);
    SettingProcedureViews_c::instance() = {};
    settings_.reset();
    StoreDbTest::TearDown();
  }
  void record(const QString& name) {
    // Installs or overwrites the hook under this name; the coroutine captures this, so it is only
    // valid while the fixture lives.
    MyAppState::hooks()[name] = [this, name]() -> QCoro::Task<void> {
      ran_ << name;
      co_return;
    };
  }
  // Step names in the order their hooks ran; tests clear it between phases or cases.
  QStringList ran_;
  std::unique_ptr<SettingStore> settings_;
  tnrtest::RecordingUiPort ui_;
};

// Store setup and the first phase each run exactly their list; only the first phase sets
// appStarted and arms the watchdog, a 10000 ms timer still running when the phase returns.
TEST_F(StartPhaseTest, StoreSetupAndFirstPhaseRunInTheirOrder) {
  tnrtest::runTask(MyAppState::initStore());
  EXPECT_EQ(ran_, kStoreSetup);
  ran_.clear();
  EXPECT_FALSE(MyAppState::appStarted);
  tnrtest::runTask(MyAppState::onInitAppStart());
  EXPECT_EQ(ran_, kFirstPhase);
  EXPECT_TRUE(MyAppState::appStarted);
  ASSERT_TRUE(MyAppState::watchdog());
  EXPECT_TRUE(MyAppState::watchdog()->isActive());
  EXPECT_EQ(MyAppState::watchdog()->interval(), 10000);
}

// A step with no hook is skipped rather than failing: skippedSteps keeps run order
// (SrcStore.initDo at index 5 before LyricStore.register at index 9), and the Config entries under
// the skip prefix, their messages concatenated, name exactly those steps.
TEST_F(StartPhaseTest, MissingStepsAreSkippedWithALogLineNamingThem) {
  tnrtest::LogCapture log;
  MyAppState::hooks().erase("SrcStore.initDo");
  MyAppState::hooks().erase("LyricStore.register");
  tnrtest::runTask(MyAppState::initStore());
  EXPECT_EQ(MyAppState::skippedSteps(), (QStringList{"SrcStore.initDo", "LyricStore.register"}));
  QStringList named;
  for (const auto& e : log.entries)
    if (e.level == LogvekLevel::Config && e.item.prefix == "启动步骤跳过") named << e.item.msg.value_or(QStringList());
  EXPECT_EQ(named, MyAppState::skippedSteps());
}

// With isFirstRun false and startPageName /musicWarp, each composite step picks one branch,
// navigate /musicWarp for the first page and player.pause for playback, so the first-run, hello
// and play hooks never appear; every other step runs once, in order.
TEST_F(StartPhaseTest, LastPhaseRunsEveryStepInOrderOnce) {
  settings_->startPageName = "/musicWarp";
  tnrtest::LogCapture log;
  tnrtest::runTask(MyAppState::onInitAppLast());
  const QStringList want = {"initDesktopSystemTray", "initDesktopWindow", "SettingStore.initFullScreen",
                            "SongsPage.initShowRowIcon", "MusicPage.initPlaylistContentType", "removeSplash",
                            "TnrGlobalUtil_c.initDeviceInfo", "TnrNetServer_c.init", "TnrBarrageOverlay.init",
                            "MsgStore.initDo", "navigate /musicWarp", "MusicPage.isLoadingPlaylist=true",
                            "UserStore.initDo", "WebdavStore.initDo", "AudioStore.initDo", "PlaylistStore.initDo",
                            "LyricStore.initDo", "GlobalStore.initDo", "MusicPage.isLoadingPlaylist=false",
                            "player.pause", "SettingStore.checkUpdate", "SettingStore.checkNotice",
                            "TnrFileCacheManager_c.subCacheBySize"};
  EXPECT_EQ(ran_, want);
  EXPECT_TRUE(MyAppState::initAppLastDone);
  // The phase's first two Info entries mark its own start and then the late-data block.
  const auto infos = log.items(LogvekLevel::Info);
  ASSERT_GE(infos.size(), 2);
  EXPECT_EQ(infos[0].prefix, "Init App last");
  EXPECT_EQ(infos[1].prefix, "Init late data");
  // A second ready callback does nothing.
  ran_.clear();
  tnrtest::runTask(MyAppState::onInitAppLast());
  EXPECT_TRUE(ran_.isEmpty());
}

// Each step's exception is caught on its own and logged as severe under the failure prefix, with
// the step name and what() as the message; later steps still run, and the tray failure is logged
// first because its step comes before UserStore.initDo.
TEST_F(StartPhaseTest, OneFailingStepIsLoggedAndTheRestStillRun) {
  MyAppState::hooks()["UserStore.initDo"] = []() -> QCoro::Task<void> {
    throw std::runtime_error("session store broke");
    co_return;
  };
  MyAppState::hooks()["initDesktopSystemTray"] = []() -> QCoro::Task<void> {
    throw std::runtime_error("no tray");
    co_return;
  };
  tnrtest::LogCapture log;
  tnrtest::runTask(MyAppState::onInitAppLast());
  const auto failures = log.severe("onInitAppLast 步骤失败");
  ASSERT_EQ(failures.size(), 2);
  EXPECT_EQ(failures[0].item.msg, (QStringList{"initDesktopSystemTray", "no tray"}));
  EXPECT_EQ(failures[1].item.msg, (QStringList{"UserStore.initDo", "session store broke"}));
  EXPECT_TRUE(ran_.contains("initDesktopWindow"));
  EXPECT_TRUE(ran_.contains("GlobalStore.initDo"));
  EXPECT_TRUE(ran_.contains("TnrFileCacheManager_c.subCacheBySize"));
}

// The first-page choice is the slice of ran_ strictly between MsgStore.initDo and
// MusicPage.isLoadingPlaylist=true; for /home/user, from is one past MsgStore.initDo, to is the
// loading flag, and mid(from, to - from) holds just TabsPage.toTabsPage(0).
TEST_F(StartPhaseTest, FirstPageDependsOnFirstRunAndTheLastVersion) {
  struct Case {
    const char* name;
    bool firstRun;
    qint64 lastVersion;
    std::optional<QString> startPage;
    QStringList steps;
  };
  // First run wins over any version or start page; otherwise a lastStartAppVersion of 5900, lower
  // than the other cases' 6000, shows what is new instead of the start page; then the start page
  // maps to a tab switch, a navigation, or nothing when it is unknown.
  const Case cases[] = {
      {"first run: agreement, tab 0, plug-ins, help", true, 6000, {},
       {"SettingStore.firstRunDo", "TabsPage.toTabsPage(0)", "PluginsStore.firstRunDo", "navigate /hello"}},
      {"after an update: what is new", false, 5900, "/musicWarp", {"HelloPage.showType=NewFuture", "navigate /hello"}},
      {"start page user tab", false, 6000, "/home/user", {"TabsPage.toTabsPage(0)"}},
      {"start page local songs", false, 6000, "/songs/local", {"navigate /songs/local"}},
      {"unknown start page stays", false, 6000, "/elsewhere", {}},
  };
  record("navigate /songs/local");
  for (const auto& c : cases) {
    // Resetting lets the guarded last phase run again in each case; the hooks are then recorded
    // anew, together with the songs route, which is not in kLastPhaseHooks.
    MyAppState::resetForTest();
    for (const QStringList* names : {&kLastPhaseHooks}) for (const QString& n : *names) record(n);
    record("navigate /songs/local");
    ran_.clear();
    settings_->isFirstRun = c.firstRun;
    settings_->lastStartAppVersion = c.lastVersion;
    settings_->startPageName = c.startPage;
    tnrtest::runTask(MyAppState::onInitAppLast());
    const qsizetype from = ran_.indexOf("MsgStore.initDo") + 1;
    const qsizetype to = ran_.indexOf("MusicPage.isLoadingPlaylist=true");
    EXPECT_EQ(ran_.mid(from, to - from), c.steps) << c.name;
  }
}

// autoStartPlay alone chooses player.play with a toast, or player.pause; when the startWithFiles
// condition answers true, neither step runs and no toast shows.
TEST_F(StartPhaseTest, AutomaticPlayUnlessStartedWithFiles) {
  struct Case {
    const char* name;
    bool autoStart;
    bool withFiles;
    std::optional<QString> step;
    QStringList toasts;
  };
  const Case cases[] = {{"auto play", true, false, "player.play", {"开始自动播放"}},
                        {"pause", false, false, "player.pause", {}},
                        {"started with files", true, true, std::nullopt, {}}};
  for (const auto& c : cases) {
    MyAppState::resetForTest();
    for (const QString& n : kLastPhaseHooks) record(n);
    ran_.clear();
    ui_.toasts.clear();
    settings_->autoStartPlay = c.autoStart;
    const bool files = c.withFiles;
    // files is copied so the lambda captures a plain bool rather than the loop's case object.
    MyAppState::conditions()["PlaylistStore.startWithFiles"] = [files]() -> QCoro::Task<bool> { co_return files; };
    tnrtest::runTask(MyAppState::onInitAppLast());
    EXPECT_EQ(ran_.contains("player.play"), c.step == "player.play") << c.name;
    EXPECT_EQ(ran_.contains("player.pause"), c.step == "player.pause") << c.name;
    EXPECT_EQ(ui_.toasts, c.toasts) << c.name;
  }
}

// Runs the real update and notice checks against a fake server by erasing their recorder hooks and
// pointing the client prefix at it; the prefix is put back at the end.
TEST_F(StartPhaseTest, UpdateAndNoticeFoundAtStartAreAnnouncedBySnackBars) {
  tnrtest::FakeServer fake;
  const QString savedPrefix = TnrNetClient_c::to().prefix;
  TnrNetClient_c::to().prefix = fake.baseUrl();
  MyAppState::hooks().erase("SettingStore.checkUpdate");
  MyAppState::hooks().erase("SettingStore.checkNotice");
  struct Bar {
    QString title, text, button;
    std::function<void()> onTap;
  };
  QList<Bar> bars;
  int sheets = 0;
  auto& views = SettingProcedureViews_c::instance();
  // Snack bars and the update sheet are replaced with recorders; the references they capture stay
  // valid because TearDown clears these views.
  views.snackBar = [&](QString t, QString x, QString b, std::function<void()> tap) -> QCoro::Task<void> {
    bars.append({t, x, b, tap});
    co_return;
  };
  views.updateSheet = [&](SettingUpdateSheet_c) -> QCoro::Task<void> {
    ++sheets;
    co_return;
  };
  // Builds a lastVersion reply with code 2000 for release 6100, shown as 0.61.0; the important
  // value decides between a bar (-1) and the sheet at once (100).
  auto release = [](qint64 important) {
    return tnrtest::FakeReply::envelope(2000, Json{{"version", 6100}, {"version_str", "0.61.0"}, {"important", important}});
  };
  fake.on("/api/procedure/get/lastVersion", release(-1));
  fake.on("/api/procedure/get/lowestVersion", tnrtest::FakeReply::envelope(2000, Json{{"version", 5000}, {"necessary", -1}}));
  fake.on("/api/procedure/get/versionLog", tnrtest::FakeReply::envelope(2000, Json::array()));
  fake.on("/api/procedure/get/lastNotice",
          tnrtest::FakeReply::envelope(2000, Json{{"id", 12}, {"title", "新功能上线"}, {"content", "x"}}));
  tnrtest::runTask(MyAppState::onInitAppLast());
  // With important set to -1, the update is announced by a bar whose text carries version_str,
  // then the notice by a bar with its title; no sheet opens until the update bar is tapped.
  ASSERT_EQ(bars.size(), 2);
  EXPECT_EQ(bars[0].title, "发现新版本");
  EXPECT_EQ(bars[0].text, "可以升级 0.61.0 ");
  EXPECT_EQ(bars[0].button, "查看");
  EXPECT_EQ(bars[1].title, "发现新通知");
  EXPECT_EQ(bars[1].text, "新功能上线");
  EXPECT_EQ(sheets, 0);
  // The notice counts as seen once its bar has closed.
  ASSERT_TRUE(tnrtest::spinUntil([&] { return settings_->ignoreNoticeId == 12; }, 2000));
  // Tapping the update bar opens the sheet asynchronously, hence the longer wait.
  bars[0].onTap();
  ASSERT_TRUE(tnrtest::spinUntil([&] { return sheets == 1; }, 5000));

  // An important release opens the sheet at once, without a bar.
  MyAppState::resetForTest();
  for (const QString& n : kLastPhaseHooks) record(n);
  // Only the update check is real this time; the notice check is a recorder again, so no notice
  // bar can appear and bars must stay empty.
  MyAppState::hooks().erase("SettingStore.checkUpdate");
  fake.on("/api/procedure/get/lastVersion", release(100));
  bars.clear();
  sheets = 0;
  tnrtest::runTask(MyAppState::onInitAppLast());
  EXPECT_EQ(sheets, 1);
  EXPECT_TRUE(bars.isEmpty());
  TnrNetClient_c::to().prefix = savedPrefix;
}

// A throwing first-phase step stops the phase: the error-screen hook gets the stage Start and the
// message, appStarted stays false, no later step runs, no watchdog is created, and one severe
// entry is logged under the stage's error prefix.
TEST_F(StartPhaseTest, FailureInTheFirstPhaseShowsTheErrorScreen) {
  QStringList shown;
  MyAppState::showErrorScreen() = [&](QString where, QString error, QString) { shown << where << error; };
  MyAppState::hooks()["SettingStore.initDo"] = []() -> QCoro::Task<void> {
    throw std::runtime_error("settings table unreadable");
    co_return;
  };
  tnrtest::LogCapture log;
  tnrtest::runTask(MyAppState::onInitAppStart());
  EXPECT_EQ(shown, (QStringList{"Start", "settings table unreadable"}));
  EXPECT_FALSE(MyAppState::appStarted);
  EXPECT_FALSE(ran_.contains("PluginsStore.initDo"));
  EXPECT_FALSE(MyAppState::watchdog());
  EXPECT_EQ(log.severe("严重错误-Start").size(), 1);

  // The screen itself: titled with the stage, 960 x 540.
  tnrShowErrorScreen("Start", "settings table unreadable", "stack");
  MyErrorMain* screen = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* e = qobject_cast<MyErrorMain*>(w); e && e->isVisible()) screen = e;
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->title(), "严重错误-Start");
  EXPECT_EQ(screen->windowTitle(), "严重错误-Start");
  EXPECT_EQ(screen->size(), QSize(960, 540));
  EXPECT_TRUE(screen->blockTexts().contains("settings table unreadable"));
  screen->close();
}

TEST_F(StartPhaseTest, WatchdogActsOnlyWhenTheLastPhaseNeverBegan) {
  int splashRemoved = 0;
  MyAppState::removeSplash() = [&] { ++splashRemoved; };
  // At 20 ms the timer fires almost at once: when the last phase never began, it logs one severe
  // retry entry, removes the splash once and stops.
  MyAppState::watchdogMs() = 20;
  tnrtest::LogCapture log;
  tnrtest::runTask(MyAppState::onInitAppStart());
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !MyAppState::watchdog()->isActive(); }, 2000));
  EXPECT_EQ(log.severe("启动超时-重试").size(), 1);
  EXPECT_EQ(splashRemoved, 1);

  MyAppState::resetForTest();
  // Both phases' hooks are recorded again after the reset, since onInitAppStart runs anew.
  for (const QStringList* names : {&kFirstPhase, &kLastPhaseHooks})
    for (const QString& n : *names) record(n);
  MyAppState::hooks().erase("removeSplash");
  MyAppState::removeSplash() = [&] { ++splashRemoved; };
  MyAppState::watchdogMs() = 20;
  log.clear();
  tnrtest::runTask(MyAppState::onInitAppStart());
  tnrtest::runTask(MyAppState::onInitAppLast());
  // The count is taken after the last phase, so the checks below see only what the watchdog does
  // later: no log entry and no further splash removal.
  const int afterLast = splashRemoved;  // the last phase removes it itself
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !MyAppState::watchdog()->isActive(); }, 2000));
  EXPECT_EQ(log.severe("启动超时-重试").size(), 0);
  EXPECT_EQ(splashRemoved, afterLast);
}

// build may be called repeatedly; the first phase starts once and asynchronously, hence the wait
// for appStarted and exactly one ThemeStore.initDo.
TEST_F(StartPhaseTest, RootViewRunsTheFirstPhaseOnceAndHandsDropsToThePlayQueue) {
  MyApp app;
  app.build();
  app.build();
  app.build();
  ASSERT_TRUE(tnrtest::spinUntil([] { return MyAppState::appStarted; }, 2000));
  EXPECT_EQ(ran_.count("ThemeStore.initDo"), 1);

  QStringList played;
  MyAppState::playExternalFilelist() = [&](QStringList paths) { played = paths; };
  QMimeData mime;
  // Dropped URLs become local paths in drop order, not sorted; a null mime yields nothing to play.
  mime.setUrls({QUrl::fromLocalFile("/music/b.flac"), QUrl::fromLocalFile("/music/a.mp3")});
  MyApp::handleDropFile(MyApp::dropPaths(&mime));
  EXPECT_EQ(played, (QStringList{"/music/b.flac", "/music/a.mp3"}));
  played.clear();
  MyApp::handleDropFile(MyApp::dropPaths(nullptr));
  EXPECT_TRUE(played.isEmpty());

  // Window padding: shares of the window's height and width.
  EXPECT_EQ(MyApp::paddingFor({0.1, 0, 0, 0}, QSize(1000, 800)), QMargins(0, 80, 0, 0));
  EXPECT_EQ(MyApp::paddingFor({0, 0.05, 0.1, 0.2}, QSize(1000, 800)), QMargins(100, 0, 200, 40));
}

}  // namespace
