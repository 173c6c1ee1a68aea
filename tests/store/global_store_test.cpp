/*
 * Exercises GlobalStore against a fake window written into its static windowPort, plus the fake
 * HTTP server and settings table of the AccountStoreTest fixture and the static hooks the store
 * calls. Start-up restores the close-button choice and the pin from stored settings and asks the
 * server whether it is available. Pinning, the foreground/background switch and lifecycle changes
 * all go through the window port and the hooks. The port, hooks, launch arguments, lifecycle state
 * and registered instances are static, so the fixture resets some of them and each test
 * unregisters the instances it registered.
 */
#include "store/global_store.h"

#include "account_test_env.h"
#include "store/setting_store.h"
#include "util/tnr_app_context.h"

#include <gtest/gtest.h>

using tnrtest::FakeReply;

namespace {

// The window as the global store sees it through its port.
struct GlobalStoreFakeWindow {
  bool onTop = false;
  bool visible = true;
  bool minimized = false;
  bool focused = false;
  std::optional<AppLifecycleState_e> life;
  // Names of the show, focus and hide calls in arrival order, so tests can check the sequence.
  QStringList calls;

  // Points every window-port function at this object. The lambdas capture this, so the fake must
  // outlive any store call that reaches the port. Tests that null a function call install again to
  // restore it.
  void install() {
    auto& p = GlobalStore::windowPort();
    p.show = [this]() -> QCoro::Task<void> {
      calls << "show";
      visible = true;
      co_return;
    };
    p.focus = [this]() -> QCoro::Task<void> {
      calls << "focus";
      focused = true;
      co_return;
    };
    p.hide = [this]() -> QCoro::Task<void> {
      calls << "hide";
      visible = false;
      co_return;
    };
    p.setAlwaysOnTop = [this](bool on) -> QCoro::Task<void> {
      onTop = on;
      co_return;
    };
    p.isAlwaysOnTop = [this] { return onTop; };
    p.isMinimized = [this] { return minimized; };
    p.isVisible = [this] { return visible; };
    p.lifecycleState = [this] { return life; };
  }
};

class GlobalStoreTest : public tnrstoretest::AccountStoreTest {
protected:
  void SetUp() override {
    AccountStoreTest::SetUp();
    window_.install();
    // Each test starts in the resumed state. The availability reply supplies the 200 that initDo
    // stores.
    GlobalStore::appLifeState() = AppLifecycleState_e::resumed;
    fake_.on("/api/global/available", FakeReply::envelope(2000, 200));
  }
  void TearDown() override {
    // Launch arguments and lifecycle state are static and would otherwise carry into the next
    // test.
    GlobalStore::appArg().clear();
    GlobalStore::appLifeState() = AppLifecycleState_e::resumed;
    AccountStoreTest::TearDown();
  }
  GlobalStoreFakeWindow window_;
};

TEST_F(GlobalStoreTest, StartUpRestoresCloseBehaviourAndPin) {
  struct Case {
    const char* name;
    std::optional<QString> exitStored, topStored;
    ExitAppBtnClickEventType_e type;
    std::optional<QString> exitAfter;
    bool onTop;
  } cases[] = {
      {"nothing stored", std::nullopt, std::nullopt, ExitAppBtnClickEventType_e::AskForUser, std::nullopt, false},
      {"hide to the tray", "3", "true", ExitAppBtnClickEventType_e::HideApp, "3", true},
      {"close", "2", "false", ExitAppBtnClickEventType_e::CloseApp, "2", false},
      {"unknown code", "0", "TRUE", ExitAppBtnClickEventType_e::AskForUser, "0", false},
      {"not a number", "abc", std::nullopt, ExitAppBtnClickEventType_e::AskForUser, "abc", false},
  };
  // Codes 2 and 3 select their type, while "0" and "abc" fall back to AskForUser and stay stored
  // as they were. An empty store writes nothing. Only the exact text "true" pins the window;
  // "TRUE" does not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both keys are written or removed before each case, so the previous case cannot leak into
    // this start-up.
    for (auto [key, v] : {std::pair{GlobalStore::kExitAppBtnKey, c.exitStored}, std::pair{GlobalStore::kAlwaysTopKey, c.topStored}}) {
      if (v) put(key, *v);
      else tnrtest::runTask(TnrDataBase::setSingle(std::nullopt, key, {.doRemove = true}));
    }
    // Cleared so a pin left over from the previous case cannot pass for a restored one.
    window_.onTop = false;
    GlobalStore store;
    tnrtest::runTask(store.initDo());
    EXPECT_TRUE(store.inited);
    EXPECT_EQ(store.exitAppBtnClickEventType, c.type);
    EXPECT_EQ(store.isAlwaysTopWindow, c.onTop);
    EXPECT_EQ(window_.onTop, c.onTop);
    EXPECT_EQ(stored(GlobalStore::kExitAppBtnKey), c.exitAfter);
    if (c.onTop) {
      EXPECT_EQ(stored(GlobalStore::kAlwaysTopKey), "true");
    }
    EXPECT_EQ(store.serverAvailable, 200);
  }
  EXPECT_TRUE(ui_.snackBars.isEmpty());  // the restore gives no tip
}

TEST_F(GlobalStoreTest, OfflineStartDoesNotAskForAvailability) {
  SettingStore settings;
  SettingStore::registerInstance(&settings);
  // Offline start is a SettingStore flag, so a settings store is registered for initDo to read and
  // unregistered before the checks.
  tnrtest::runTask(settings.setOfflineInitApp(true));
  GlobalStore store;
  tnrtest::runTask(store.initDo());
  SettingStore::registerInstance(nullptr);
  EXPECT_EQ(fake_.count("/api/global/available"), 0);
  EXPECT_TRUE(store.inited);
}

TEST_F(GlobalStoreTest, AvailabilityIsTheServersCodeOr500) {
  struct Case {
    const char* name;
    FakeReply reply;
    int code;
  } cases[] = {
      {"integer", FakeReply::envelope(2000, 200), 200},
      {"text number", FakeReply::envelope(2000, "200"), 200},
      {"down for maintenance", FakeReply::envelope(2000, 503), 503},
      {"boolean", FakeReply::envelope(2000, true), 500},
      {"no data", FakeReply::envelope(2000, nullptr), 500},
      {"failure code", FakeReply::envelope(4011, nullptr), 500},
      {"no answer", FakeReply::dropped(), 500},
      {"not the server", FakeReply::raw("<html>", 200, "text/html"), 500},
  };
  GlobalStore store;
  // Only an integer or numeric text in a success envelope counts. A boolean, null data, a failure
  // code, a dropped reply or a non-JSON page all give 500, and the result is also kept in
  // serverAvailable.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.on("/api/global/available", c.reply);
    EXPECT_EQ(tnrtest::runTask(store.getServerAvailable()), c.code);
    EXPECT_EQ(store.serverAvailable, c.code);
  }
  // A candidate server is asked at its own address with its own headers.
  client_->jwtUser = "session-token";
  tnrtest::FakeServer candidate;
  candidate.on("/api/global/available", FakeReply::envelope(2000, 200));
  // Given a base URL and headers, the request goes to that server with the given Referer and
  // without the client's JwtUser token.
  EXPECT_EQ(tnrtest::runTask(store.getServerAvailable(candidate.baseUrl(), MyNetHeaders_c{{"Referer", "https://cand.example/"}})), 200);
  EXPECT_EQ(candidate.last("/api/global/available").header("Referer"), "https://cand.example/");
  EXPECT_FALSE(candidate.last("/api/global/available").hasHeader("JwtUser"));  // the session stays home
}

TEST_F(GlobalStoreTest, PinTogglesFromTheWindowsOwnState) {
  GlobalStore store;
  // With no requested value, the call toggles from what the window reports. Here it goes off to
  // on, shows a 1.5 s tip and stores "true"; the second call turns the pin off with no tip and
  // stores "false".
  tnrtest::runTask(store.setAlwaysTopWindow(std::nullopt, true));
  EXPECT_TRUE(window_.onTop);
  EXPECT_TRUE(store.isAlwaysTopWindow);
  ASSERT_EQ(ui_.snackBars.size(), 1);
  EXPECT_EQ(ui_.snackBars[0].title, "窗口已置顶");
  EXPECT_EQ(ui_.snackBars[0].durationMs, 1500);
  EXPECT_EQ(stored(GlobalStore::kAlwaysTopKey), "true");

  tnrtest::runTask(store.setAlwaysTopWindow(std::nullopt, true));
  EXPECT_FALSE(window_.onTop);
  EXPECT_FALSE(store.isAlwaysTopWindow);
  EXPECT_EQ(ui_.snackBars.size(), 1);  // no tip when it is no longer on top
  EXPECT_EQ(stored(GlobalStore::kAlwaysTopKey), "false");

  // A window that refuses stays as it is, and the store says so.
  GlobalStore::windowPort().setAlwaysOnTop = [](bool) -> QCoro::Task<void> { co_return; };
  tnrtest::runTask(store.setAlwaysTopWindow(true));
  EXPECT_FALSE(store.isAlwaysTopWindow);
  EXPECT_EQ(stored(GlobalStore::kAlwaysTopKey), "false");

  tnrtest::runTask(store.setExitAppBtnClickEventType(ExitAppBtnClickEventType_e::AskForUser));
  EXPECT_EQ(stored(GlobalStore::kExitAppBtnKey), "1");  // every value is written, the default too
}

TEST_F(GlobalStoreTest, PinWithoutAWindowKeepsAndSavesTheRequest) {
  struct Case {
    const char* name;
    bool canSet, canRead;
  } cases[] = {
      {"no window at all", false, false},
      {"a window that cannot read back", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window_.install();
    window_.onTop = false;
    auto& p = GlobalStore::windowPort();
    // Without a setter or a getter the store cannot read the window back. It toggles its own flag
    // and saves each request: on, then off via the default argument, then on again.
    if (!c.canSet) p.setAlwaysOnTop = nullptr;
    if (!c.canRead) p.isAlwaysOnTop = nullptr;
    ui_.snackBars.clear();
    GlobalStore store;
    tnrtest::runTask(store.setAlwaysTopWindow(std::nullopt, true));
    EXPECT_TRUE(store.isAlwaysTopWindow);
    EXPECT_EQ(stored(GlobalStore::kAlwaysTopKey), "true");
    EXPECT_EQ(ui_.snackBars.size(), 1);
    tnrtest::runTask(store.setAlwaysTopWindow());
    EXPECT_FALSE(store.isAlwaysTopWindow);
    EXPECT_EQ(stored(GlobalStore::kAlwaysTopKey), "false");
    tnrtest::runTask(store.setAlwaysTopWindow(true));
    EXPECT_TRUE(store.isAlwaysTopWindow);
    EXPECT_EQ(stored(GlobalStore::kAlwaysTopKey), "true");
  }
  // A stored pin is restored at start-up with no window to show it yet.
  put(GlobalStore::kAlwaysTopKey, "true");
  GlobalStore::windowPort().setAlwaysOnTop = nullptr;
  GlobalStore::windowPort().isAlwaysOnTop = nullptr;
  GlobalStore store;
  tnrtest::runTask(store.initDo());
  EXPECT_TRUE(store.isAlwaysTopWindow);
  EXPECT_EQ(stored(GlobalStore::kAlwaysTopKey), "true");
}

TEST_F(GlobalStoreTest, ForegroundBackgroundAndLifecycle) {
  GlobalStore store;
  // Registered so the static lifecycle and switch functions reach this store and its ticker.
  GlobalStore::registerInstance(&store);
  QList<QPair<int, bool>> overlay;
  int toolbarChecks = 0;
  QString route = "/musicWarp";
  auto& h = GlobalStore::hooks();
  h.updateWindowsToolbarAvailable = [&] { ++toolbarChecks; };
  h.isShowLyricOverlay = [] { return true; };
  h.currentRoute = [&] { return route; };
  h.desktopLyricHidesInMusicWarp = [] { return true; };
  h.overlayOut = [&](int cmd, const Json& content) { overlay.append(QPair<int, bool>(cmd, content.get<bool>())); };
  int ticks = 0;
  MyWidgetTicker* ticker = store.createTicker([&](std::chrono::milliseconds) { ++ticks; });
  ticker->start();

  // In front: the switch hides the window, and the hidden window's state is read back.
  window_.life = AppLifecycleState_e::hidden;
  // While resumed, the switch hides the window and the new state is taken from the port's
  // lifecycleState; the test waits for both with spinUntil.
  tnrtest::runTask(GlobalStore::appSwitchground());
  ASSERT_TRUE(tnrtest::spinUntil([&] { return window_.calls.contains("hide"); }));
  ASSERT_TRUE(tnrtest::spinUntil([&] { return GlobalStore::appLifeState() == AppLifecycleState_e::hidden; }));

  struct Case {
    const char* name;
    AppLifecycleState_e state;
    bool minimized;
    bool tickersMuted;
    QList<QPair<int, bool>> overlay;
  } cases[] = {
      {"paused mutes and hides the overlay", AppLifecycleState_e::paused, false, true, {{1007, true}}},
      {"resumed unmutes and shows it outside the now-playing page", AppLifecycleState_e::resumed, false, false, {{1007, false}}},
      {"inactive but visible keeps ticking", AppLifecycleState_e::inactive, false, false, {}},
      {"inactive and minimised mutes", AppLifecycleState_e::inactive, true, true, {}},
      {"detached changes nothing else", AppLifecycleState_e::detached, false, true, {}},
  };
  // Every update calls the toolbar hook once. paused and detached mute the ticker, inactive mutes
  // only while minimised, and resumed unmutes. With the route at "/musicWarp", paused sends
  // command 1007 with true and resumed sends it with false.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    overlay.clear();
    window_.minimized = c.minimized;
    window_.visible = true;
    const int before = toolbarChecks;
    tnrtest::runTask(GlobalStore::updateAppLifeState(c.state));
    EXPECT_EQ(GlobalStore::appLifeState(), c.state);
    EXPECT_EQ(toolbarChecks, before + 1);
    EXPECT_EQ(ticker->muted(), c.tickersMuted);
    EXPECT_EQ(overlay, c.overlay);
  }
  // With the route at "/", the resume sends no overlay command.
  route = "/";
  overlay.clear();
  tnrtest::runTask(GlobalStore::updateAppLifeState(AppLifecycleState_e::resumed));
  EXPECT_TRUE(overlay.isEmpty());

  // Behind: the switch shows and focuses the window.
  for (auto state : {AppLifecycleState_e::paused, AppLifecycleState_e::inactive}) {
    window_.calls.clear();
    GlobalStore::appLifeState() = state;
    tnrtest::runTask(GlobalStore::appSwitchground());
    ASSERT_TRUE(tnrtest::spinUntil([&] { return window_.calls.size() == 2; }));
    EXPECT_EQ(window_.calls, (QStringList{"show", "focus"}));
  }
  window_.calls.clear();
  GlobalStore::appLifeState() = AppLifecycleState_e::hidden;
  tnrtest::runTask(GlobalStore::appSwitchground());
  // Waits briefly so any late call would arrive; a hidden app gets neither show nor hide.
  tnrtest::spinFor(10);
  EXPECT_TRUE(window_.calls.isEmpty());
  ticker->dispose();
  GlobalStore::registerInstance(nullptr);
}

TEST_F(GlobalStoreTest, DrawerStartsClosedAndItsAnimationStartsWhereTheDrawerIs) {
  GlobalStore closed;
  // A fresh store's drawer is closed and its animation starts at 0. If the drawer is opened first,
  // the animation starts at 1, with bounds reaching 0.1 past each end. It is created on first
  // access and then reused.
  EXPECT_FALSE(closed.drawerController->isOpen());
  EXPECT_DOUBLE_EQ(closed.drawerAnimatedController().value(), 0.0);
  GlobalStore open;
  open.drawerController->open();
  auto& a = open.drawerAnimatedController();
  EXPECT_DOUBLE_EQ(a.value(), 1.0);
  EXPECT_DOUBLE_EQ(a.lowerBound, -0.1);
  EXPECT_DOUBLE_EQ(a.upperBound, 1.1);
  EXPECT_EQ(&a, &open.drawerAnimatedController());  // made once
}

TEST_F(GlobalStoreTest, FilesFromTheCommandLineAndLaterStartsGoToThePlayQueue) {
  QList<QStringList> played;
  // Returns whether playback started: false with no hook, false with a hook but no launch
  // arguments, and true once arguments exist, passed on as one ordered list.
  EXPECT_FALSE(tnrtest::runTask(GlobalStore::initSongIntent()));  // nothing given, nothing started

  GlobalStore::hooks().playExternalFilelist = [&](QStringList files) -> QCoro::Task<void> {
    played << files;
    co_return;
  };
  EXPECT_FALSE(tnrtest::runTask(GlobalStore::initSongIntent()));
  EXPECT_TRUE(played.isEmpty());
  GlobalStore::appArg() = {"/music/a.flac", "/music/b.mp3"};
  EXPECT_TRUE(tnrtest::runTask(GlobalStore::initSongIntent()));
  EXPECT_EQ(played, QList<QStringList>{(QStringList{"/music/a.flac", "/music/b.mp3"})});

  GlobalStore store;
  // After listenLaterStarts, a later start with files goes to the same hook; the empty one is
  // ignored, so only one more list arrives.
  store.listenLaterStarts();
  TnrAppContext::instance().receiveLaterStart({});
  TnrAppContext::instance().receiveLaterStart({"/music/c.ogg"});
  EXPECT_EQ(played.size(), 2);
  EXPECT_EQ(played.last(), QStringList{"/music/c.ogg"});
}

TEST_F(GlobalStoreTest, AccessorsBindTheKitAndCloseCodesHaveNames) {
  // Base-class bindings are static, so they are cleared before and after to keep this test
  // isolated.
  MyGlobalStoreBase::resetBindingsForTest();
  GlobalStore global;
  SettingStore settings;
  GlobalStore::registerInstance(&global);
  SettingStore::registerInstance(&settings);
  EXPECT_EQ(GlobalStore::global_s(), &global);
  EXPECT_EQ(GlobalStore::setting_s(), &settings);
  // initStore(false) leaves the base binding empty; initStore(true) binds the base accessors to
  // the registered global and setting stores.
  GlobalStore::initStore(false);
  EXPECT_EQ(MyGlobalStoreBase::global_s(), nullptr);
  GlobalStore::initStore(true);
  EXPECT_EQ(MyGlobalStoreBase::global_s(), &global);
  EXPECT_EQ(MyGlobalStoreBase::setting_s(), &settings);
  MyGlobalStoreBase::resetBindingsForTest();
  GlobalStore::registerInstance(nullptr);
  SettingStore::registerInstance(nullptr);

  struct Case {
    qint64 code;
    std::optional<ExitAppBtnClickEventType_e> type;
    const char* name;
  } cases[] = {{1, ExitAppBtnClickEventType_e::AskForUser, "询问"},
               {2, ExitAppBtnClickEventType_e::CloseApp, "退出"},
               {3, ExitAppBtnClickEventType_e::HideApp, "后台播放"},
               {0, std::nullopt, ""},
               {4, std::nullopt, ""}};
  // Codes 1–3 map both ways and have display names; 0 and 4 give no type.
  for (const auto& c : cases) {
    EXPECT_EQ(ExitAppBtnClickEventType_c::toEnum(c.code), c.type) << c.code;
    if (c.type) {
      EXPECT_EQ(ExitAppBtnClickEventType_c::toName(*c.type), c.name);
      EXPECT_EQ(ExitAppBtnClickEventType_c::toCode(*c.type), c.code);
    }
  }
}

}  // namespace
