/*
 * Drives start-up through named steps. Each phase calls runStep or askCondition with a name, and
 * the answer comes from one of three places in a fixed order: an installed hook or condition, then
 * the TnrAppStores registry, then the built-in fallback passed at the call. All per-run state
 * lives in one function-local MyAppStartState: hooks, conditions, skipped names, the step log, and
 * the watchdog timer with its delay. resetForTest can therefore replace that state with one
 * assignment. onInitAppStart ends by arming the watchdog and requesting a rebuild. onInitAppLast
 * sets initAppLastDone before its first await, so the watchdog stands down and any second call
 * returns at once.
 */
#include "app/my_app_state.h"

#include "builder_vek/manager/my_rx_ctrl_manager.h"
#include "builder_vek/manager/tnr_ui_port.h"
#include "builder_vek/store/my_global_store_base.h"
#include "database/tnr_data_base.h"
#include "manager/ffmpeg_helper.h"
#include "manager/tnr_desktop_window.h"
#include "manager/tnr_global_util.h"
#include "manager/tnr_route.h"
#include "manager/tnr_view_str.h"
#include "store/msg_store.h"
#include "store/setting_procedure_views.h"
#include "store/setting_store.h"
#include "store/tnr_app_stores.h"
#include "util_vek/loggervek.h"

#include <QCoreApplication>

#include <qcoro/qcorotimer.h>

// Per-run start state behind appStart(). hooks and conditions are keyed by step name, skipped and
// log grow in call order, and watchdogMs defaults to 10000 ms.
struct MyAppStartState {
  std::map<QString, MyAppState::Step> hooks;
  std::map<QString, std::function<QCoro::Task<bool>()>> conditions;
  QStringList skipped;
  QStringList log;
  QPointer<QTimer> watchdog;
  int watchdogMs = 10000;
};

// Function-local static created on first use. resetForTest assigns a fresh value into this same
// object, so references returned earlier by hooks() or conditions() still point at live maps.
static MyAppStartState& appStart() {
  static MyAppStartState s;
  return s;
}

namespace {

// A snack bar with a button, through the installed sheets or the plain port;
// completes when it has closed.
QCoro::Task<void> startSnackBar(QString title, QString text, std::function<void()> onTap) {
  auto& views = SettingProcedureViews_c::instance();
  // With installed sheets the coroutine waits on their task, so an awaiter resumes only after the
  // bar closes. Otherwise the port shows a plain 5000 ms bar, the coroutine finishes at once, and
  // onTap is not used.
  if (views.snackBar) {
    auto t = views.snackBar(title, text, TnrViewStr_e::btn_updateMsg_watch(), onTap);
    co_await t;
  } else {
    TnrUiPort::instance().snackBar(title, text, 5000);
  }
}

// Starts a task without waiting for it; its failure is logged.
void startDetached(QString name, MyAppState::Step fallback = nullptr) {
  // The coroutine lambda takes name and fallback as parameters, not captures, so they live in its
  // coroutine frame and not in the lambda object that ends when startDetached returns.
  auto run = [](QString n, MyAppState::Step fb) -> QCoro::Task<void> {
    try {
      auto t = MyAppState::runStep(n, fb);
      co_await t;
    } catch (const std::exception& e) {
      Loggervek::instance().severe("onInitAppLast 步骤失败", {n, QString::fromUtf8(e.what())});
    } catch (...) {
      Loggervek::instance().severe("onInitAppLast 步骤失败", {n, QStringLiteral("unknown exception")});
    }
  };
  // The task starts on creation and runs up to its first suspension here. Its handle is never
  // awaited, so the caller goes on while the step continues.
  auto t = run(std::move(name), std::move(fallback));
}

// Runs one step of the last phase: a failure is logged at severe and the phase goes on.
QCoro::Task<void> guarded(QString name, MyAppState::Step fallback = nullptr) {
  // runStep is called inside the try, so an exception thrown while resolving the step or while it
  // runs is logged with the step name and goes no further.
  try {
    auto t = MyAppState::runStep(name, std::move(fallback));
    co_await t;
  } catch (const std::exception& e) {
    Loggervek::instance().severe("onInitAppLast 步骤失败", {name, QString::fromUtf8(e.what())});
  } catch (...) {
    Loggervek::instance().severe("onInitAppLast 步骤失败", {name, QStringLiteral("unknown exception")});
  }
}

// The body becomes the fallback of a step with this name, so an installed hook or registry entry
// of the same name replaces the whole body.
QCoro::Task<void> guardedTask(QString name, std::function<QCoro::Task<void>()> body) {
  auto t = guarded(std::move(name), std::move(body));
  co_await t;
}

// The route is captured by value, so the returned Step stays valid after the caller's string is
// gone.
MyAppState::Step navigateTo(QString route) {
  return [route]() -> QCoro::Task<void> {
    // The page stays open: only the push is waited for, not its closing.
    auto t = TnrUiPort::instance().navigate(route, {});
    Q_UNUSED(t);
    co_return;
  };
}

}  // namespace

// The callback starts onInitAppStart and drops the task, so the first phase runs on its own and
// does not hold up whatever fires the once-object.
EventvekOnce_c& MyAppState::initAppStartOnce() {
  static EventvekOnce_c once([] { auto t = onInitAppStart(); });
  return once;
}

std::map<QString, MyAppState::Step>& MyAppState::hooks() { return appStart().hooks; }
std::map<QString, std::function<QCoro::Task<bool>()>>& MyAppState::conditions() { return appStart().conditions; }

// Each slot is an empty std::function until some other part installs it. The calls in this file
// test the slot first, so an empty slot turns the call into a no-op.
std::function<void(QString, QString, QString)>& MyAppState::showErrorScreen() {
  static std::function<void(QString, QString, QString)> f;
  return f;
}

std::function<void()>& MyAppState::removeSplash() {
  static std::function<void()> f;
  return f;
}

std::function<void(QStringList)>& MyAppState::playExternalFilelist() {
  static std::function<void(QStringList)> f;
  return f;
}

// Returned by reference so a test can change the delay. The value is read only when onInitAppStart
// starts the timer.
int& MyAppState::watchdogMs() { return appStart().watchdogMs; }
// Null until the first phase has finished its steps, and null again after resetForTest deletes the
// timer.
QTimer* MyAppState::watchdog() { return appStart().watchdog; }


const QStringList& MyAppState::skippedSteps() { return appStart().skipped; }
const QStringList& MyAppState::stepLog() { return appStart().log; }

// The live timer is deleted before the state is replaced, because the fresh state holds a null
// QPointer and has no other route to the old timer. The once-object is reassigned so the next
// build starts the first phase again.
void MyAppState::resetForTest() {
  appStarted = false;
  initAppLastDone = false;
  disableAnimation = true;
  delete appStart().watchdog;
  appStart() = MyAppStartState{};
  initAppStartOnce() = EventvekOnce_c([] { auto t = onInitAppStart(); });
}

// Resolution order is a non-empty hook, then a registry entry, then the fallback. For example,
// "TnrDataBase.initDataBase" with no hook and no registry entry runs its lambda. A registry entry
// is taken even when it holds an empty function, and in that case the fallback is not tried.
QCoro::Task<void> MyAppState::runStep(QString name, Step fallback) {
  auto& s = appStart();
  Step step;
  if (auto it = s.hooks.find(name); it != s.hooks.end() && it->second) step = it->second;
  else if (auto e = TnrAppStores::startSteps().find(name); e != TnrAppStores::startSteps().end()) step = e->second;
  else step = std::move(fallback);
  // Skipping happens without any suspension, so the name is in skippedSteps as soon as the task is
  // created.
  if (!step) {
    s.skipped << name;
    s.log << name + QStringLiteral(" (skipped)");
    Loggervek::instance().config("启动步骤跳过", {name});
    co_return;
  }
  // The name is logged before the step runs, so a step that throws still appears in stepLog.
  s.log << name;
  auto t = step();
  co_await t;
}

// Same order as runStep: a non-empty hook, then a registry entry, then the fallback. For example,
// "PluginsStore.isWelcomeActive" with neither resolves to false.
QCoro::Task<bool> MyAppState::askCondition(QString name, bool fallback) {
  auto& s = appStart();
  if (auto it = s.conditions.find(name); it != s.conditions.end() && it->second) {
    auto t = it->second();
    co_return co_await t;
  }
  if (auto e = TnrAppStores::startConditions().find(name); e != TnrAppStores::startConditions().end()) {
    auto t = e->second();
    co_return co_await t;
  }
  co_return fallback;
}

// The database opens first, bindStoreBase runs last once every store exists, and the steps in
// between keep their listed order. None of these steps is guarded: an exception stops initStore at
// that step and reaches its awaiter.
QCoro::Task<void> MyAppState::initStore() {
  {
    auto t = runStep("TnrDataBase.initDataBase", [] { return TnrDataBase::initDataBase(); });
    co_await t;
  }
  for (const char* name : {"AudioStore.initAudioUseLib", "MyPlayerMediaKit_c.initPlayer", "GlobalStore.register",
                           "SrcStore.register", "SrcStore.initDo"}) {
    auto t = runStep(name);
    co_await t;
  }
  {
    auto t = runStep("SettingStore.register", []() -> QCoro::Task<void> {
      // Registers only when no SettingStore exists, so an instance registered earlier or by a hook
      // is kept. qApp becomes the parent and owner.
      if (!SettingStore::to()) SettingStore::registerInstance(new SettingStore(qApp));
      co_return;
    });
    co_await t;
  }
  {
    auto t = runStep("ThemeStore.register", []() -> QCoro::Task<void> {
      TnrAppStores::registerTheme();
      co_return;
    });
    co_await t;
  }
  for (const char* name : {"AudioStore.register", "LyricStore.register", "UserStore.register",
                           "PlaylistStore.register", "WebdavStore.register"}) {
    auto t = runStep(name);
    co_await t;
  }
  {
    auto t = runStep("MsgStore.register", []() -> QCoro::Task<void> {
      if (!MsgStore::to()) MsgStore::registerInstance(new MsgStore(qApp));
      co_return;
    });
    co_await t;
  }
  {
    auto t = runStep("PluginsStore.register");
    co_await t;
  }
  {
    auto t = runStep("GlobalStore.initStore", []() -> QCoro::Task<void> {
      TnrAppStores::bindStoreBase();
      co_return;
    });
    co_await t;
  }
}

QCoro::Task<void> MyAppState::onInitAppStart() {
  // One try around the whole phase: the first step that throws ends the phase, leaves appStarted
  // false and shows the "Start" error screen.
  try {
    {
      auto t = runStep("ThemeStore.initDo", [] { return TnrAppStores::themeInitDo(); });
      co_await t;
    }
    {
      auto t = runStep("MyUrl_e.initDo", [] { return SettingStore::initMyUrl(); });
      co_await t;
    }
    {
      auto t = runStep("SettingStore.initDo", []() -> QCoro::Task<void> {
        if (SettingStore* s = SettingStore::to()) {
          auto i = s->initDo();
          co_await i;
        }
      });
      co_await t;
    }
    {
      auto t = runStep("PluginsStore.initDo");
      co_await t;
    }
    {
      auto t = runStep("disableAnimation", []() -> QCoro::Task<void> {
        // Animations stay on only when the theme has a plain background and the settings allow the
        // Low level. Without a SettingStore, allowed is false, so disableAnimation becomes true
        // and the default transition becomes None with duration 0.
        const bool plain = TnrAppStores::themePlainBackground();
        const bool allowed = SettingStore::to() && SettingStore::to()->isableAnimated(MyAnimatedLevel_e::Low);
        disableAnimation = !(plain && allowed);
        if (disableAnimation) TnrRoutePage::setDefTransition(MyRouteTransition_e::None, 0);
        co_return;
      });
      co_await t;
    }
    {
      auto t = runStep("TnrRoute_c.initRouteList", []() -> QCoro::Task<void> {
        // The route list is built only when it is empty, so a repeated phase keeps the existing
        // routes.
        if (TnrRoute_c::routes().empty()) TnrRoute_c::initRouteList();
        co_return;
      });
      co_await t;
    }
    {
      auto t = runStep("MyRxCtrlManager_c.to", []() -> QCoro::Task<void> {
        // Called only for what first access sets up. The result is discarded.
        MyRxCtrlManager_c::to();
        co_return;
      });
      co_await t;
    }
    // appStarted turns true only after every step has returned. The old timer is deleted so a
    // repeated phase leaves a single watchdog, and appRebuild comes last so the rebuild already
    // sees appStarted set.
    appStarted = true;
    auto& s = appStart();
    delete s.watchdog;
    s.watchdog = new QTimer;
    s.watchdog->setSingleShot(true);
    // Connected without a context object, so the lambda can fire for as long as the timer exists.
    QObject::connect(s.watchdog, &QTimer::timeout, [] { onWatchdog(); });
    s.watchdog->start(s.watchdogMs);
    MyGlobalStoreBase::appRebuild();
  } catch (const std::exception& e) {
    appStarted = false;
    Loggervek::instance().severe("严重错误-Start", {QString::fromUtf8(e.what())});
    if (showErrorScreen()) showErrorScreen()("Start", QString::fromUtf8(e.what()), QString());
  } catch (...) {
    appStarted = false;
    Loggervek::instance().severe("严重错误-Start", {QStringLiteral("unknown exception")});
    if (showErrorScreen()) showErrorScreen()("Start", QStringLiteral("unknown exception"), QString());
  }
}

void MyAppState::onWatchdog() {
  // The flag is set at the start of onInitAppLast, not at its end, so a slow last phase does not
  // trigger a retry. The timer is single-shot and is not restarted here, so there is at most one
  // retry per first phase.
  if (initAppLastDone) return;
  Loggervek::instance().severe("启动超时-重试", {});
  if (removeSplash()) removeSplash()();
  MyGlobalStoreBase::appRebuild();
}

QCoro::Task<void> MyAppState::onInitAppLast() {
  // initAppLastDone is set before the first await, so a call made while the phase is still running
  // also returns here.
  if (initAppLastDone) co_return;
  Loggervek::instance().info("Init App last", {});
  initAppLastDone = true;

  // The tray is started detached, so the window set-up below does not wait for it.
  startDetached("initDesktopSystemTray");
  {
    auto t = guarded("initDesktopWindow", [] { return TnrDesktopWindow_c::initDesktopWindow(true); });
    co_await t;
  }
  {
    auto t = guarded("SettingStore.initFullScreen", []() -> QCoro::Task<void> {
      if (SettingStore* s = SettingStore::to()) {
        auto i = s->initFullScreen();
        co_await i;
      }
    });
    co_await t;
  }
  {
    // Two page statics, awaited together.
    auto a = guarded("SongsPage.initShowRowIcon");
    auto b = guarded("MusicPage.initPlaylistContentType");
    // Both tasks began running when they were created, so awaiting a and then b orders only the
    // waiting, not the work.
    co_await a;
    co_await b;
  }
  {
    // The splash goes only after the desktop window, full screen and page statics are handled.
    // With no removeSplash slot installed, the step does nothing.
    auto t = guarded("removeSplash", []() -> QCoro::Task<void> {
      if (removeSplash()) removeSplash()();
      co_return;
    });
    co_await t;
  }
  Loggervek::instance().info("Init late data", {});
  {
    auto t = guarded("TnrGlobalUtil_c.initDeviceInfo", [] { return TnrGlobalUtil_c::initDeviceInfo(); });
    co_await t;
  }
  {
    auto welcome = askCondition("PluginsStore.isWelcomeActive", false);
    if (co_await welcome) {
      // The timer lives in the coroutine frame, so it survives the 1000 ms wait. A hook named
      // "greeting" replaces both the wait and the tip.
      auto t = guardedTask("greeting", []() -> QCoro::Task<void> {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(1000);
        co_await timer;
        auto g = runStep("PluginsStore.helloYSDShowTip");
        co_await g;
      });
      // Not awaited: the greeting waits its second on its own.
      Q_UNUSED(t);
    }
  }
  {
    // All three start at once and are awaited in order; each one catches its own failures.
    auto a = guarded("TnrNetServer_c.init");
    auto b = guarded("TnrBarrageOverlay.init");
    auto c = guarded("MsgStore.initDo", []() -> QCoro::Task<void> {
      if (MsgStore* m = MsgStore::to()) {
        auto i = m->initDo();
        co_await i;
      }
    });
    co_await a;
    co_await b;
    co_await c;
  }
  {
    // No SettingStore means no page change. On a first run the order is agreement, tab 0, plug-in
    // first run, then /hello. With the same version as the last start, the saved start page
    // decides. With a different version, the new-feature hello page opens, for example after an
    // update.
    auto t = guardedTask("firstPage", []() -> QCoro::Task<void> {
      SettingStore* s = SettingStore::to();
      if (!s) co_return;
      if (s->isFirstRun) {
        auto agree = runStep("SettingStore.firstRunDo", [s] { return s->firstRunDo(); });
        co_await agree;
        auto tab = runStep("TabsPage.toTabsPage(0)");
        co_await tab;
        auto plug = runStep("PluginsStore.firstRunDo");
        co_await plug;
        auto hello = runStep("navigate /hello", navigateTo("/hello"));
        co_await hello;
      } else if (s->lastStartAppVersion == SettingStore::appVersion) {
        // value_or yields an empty string for a missing name, which matches no branch, so the
        // current page stays.
        const QString page = s->startPageName.value_or(QString());
        if (page == "/home/user") {
          auto tab = runStep("TabsPage.toTabsPage(0)");
          co_await tab;
        } else if (page == "/musicWarp" || page == "/songs/local") {
          auto nav = runStep("navigate " + page, navigateTo(page));
          co_await nav;
        }
      } else {
        auto type = runStep("HelloPage.showType=NewFuture");
        co_await type;
        auto hello = runStep("navigate /hello", navigateTo("/hello"));
        co_await hello;
      }
    });
    co_await t;
  }
  {
    auto t = guardedTask("FFMpegHelper.isFFMpegPresent", []() -> QCoro::Task<void> {
      // The default is true, so without a hook or registry entry the set-up never runs. When the
      // answer is false, the set-up step runs under the name "navigate /global/initData" and shows
      // a toast when it fails.
      auto present = askCondition("FFMpegHelper.isFFMpegPresent", true);
      if (co_await present) co_return;
      auto setup = runStep("navigate /global/initData", []() -> QCoro::Task<void> {
        auto ok = FFMpegHelper::to().setupFFMpegOnWindows();
        if (!co_await ok) TnrUiPort::instance().toast(QStringLiteral("ffmpeg 初始化失败"));
      });
      co_await setup;
    });
    co_await t;
  }
  {
    // This flag and the one set after the loop bracket the store initialisation. Both names have
    // no fallback, so without hooks they are only logged as skipped.
    auto t = guarded("MusicPage.isLoadingPlaylist=true");
    co_await t;
  }
  {
    auto t = guarded("UserStore.initDo");
    co_await t;
  }
  {
    // Both default to false. The drive requests run detached, so a slow account lookup does not
    // hold up the store initialisation.
    auto ali = askCondition("PluginsStore.isEnableAliDrive", false);
    if (co_await ali) startDetached("AliDrivePlugin_c.getUserVipInfo");
    auto baidu = askCondition("PluginsStore.isEnableBaiduPan", false);
    if (co_await baidu) startDetached("BaiduPanPlugin_c.getUserInfo");
  }
  // Each store's init is awaited before the next starts, in this order.
  for (const char* name : {"WebdavStore.initDo", "AudioStore.initDo", "PlaylistStore.initDo", "LyricStore.initDo",
                           "GlobalStore.initDo"}) {
    auto t = guarded(name);
    co_await t;
  }
  {
    auto t = guarded("MusicPage.isLoadingPlaylist=false");
    co_await t;
  }
  {
    auto t = guardedTask("autoPlay", []() -> QCoro::Task<void> {
      // Starting with files skips autoplay entirely. Otherwise the player plays only when
      // autoStartPlay is set, and without a SettingStore it pauses.
      auto withFiles = askCondition("PlaylistStore.startWithFiles", false);
      if (co_await withFiles) co_return;
      if (SettingStore::to() && SettingStore::to()->autoStartPlay) {
        TnrUiPort::instance().toast(QStringLiteral("开始自动播放"));
        auto play = runStep("player.play");
        co_await play;
      } else {
        auto pause = runStep("player.pause");
        co_await pause;
      }
    });
    co_await t;
  }
  {
    auto t = guarded("SettingStore.checkUpdate", []() -> QCoro::Task<void> {
      SettingStore* s = SettingStore::to();
      if (!s) co_return;
      // The QPointer guards every await: if the store is destroyed while a check runs, the
      // remaining code stops.
      QPointer<SettingStore> self(s);
      auto check = s->checkUpdate(false);
      const auto record = co_await check;
      if (!record || !self) co_return;
      auto nec = self->isNecessaryUpdate();
      const bool necessary = co_await nec;
      if (!self) co_return;
      // A necessary update or a record with important equal to 100 opens the full update view and
      // waits for it. Any other record gets a snack bar that is not awaited and opens the update
      // view when tapped.
      if (necessary || record->important == 100) {
        auto show = self->showUpdate();
        co_await show;
      } else {
        auto bar = startSnackBar(TnrViewStr_e::tip_update_msgTitle(),
                                 TnrViewStr_e::tip_update_msgContent() + " " + record->version_str + " ", [self] {
                                   // The tap handler starts showUpdate and drops its task.
                                   if (self) auto t = self->showUpdate();
                                 });
        Q_UNUSED(bar);
      }
    });
    co_await t;
  }
  {
    auto t = guarded("SettingStore.checkNotice", []() -> QCoro::Task<void> {
      SettingStore* s = SettingStore::to();
      if (!s) co_return;
      QPointer<SettingStore> self(s);
      auto check = s->checkNotice(false);
      const auto notice = co_await check;
      if (!notice || !self) co_return;
      // After update(), a snack bar offers the notice. The after coroutine waits for the bar to
      // close and then marks lastNotice as ignored, whether or not the bar was tapped. With the
      // plain port bar, that mark follows at once.
      self->update();
      auto bar = startSnackBar(TnrViewStr_e::tip_notice_msgTitle(), notice->title, [self] {
        if (self) auto t = self->showNotice();
      });
      // The bar task and the pointer are parameters, so they live in the coroutine frame after
      // this lambda returns.
      auto after = [](QCoro::Task<void> closed, QPointer<SettingStore> st) -> QCoro::Task<void> {
        co_await closed;
        if (st && st->lastNotice) st->setIgnoreNotice(st->lastNotice->id);
      };
      auto t2 = after(std::move(bar), self);
      Q_UNUSED(t2);
    });
    co_await t;
  }
  // The cache trim runs detached, so it is still running when the closing line below is logged.
  startDetached("TnrFileCacheManager_c.subCacheBySize");

  // Lists skipped names joined by ", ", for example "skipped: A, B".
  Loggervek::instance().config("Init App done", {QStringLiteral("skipped: ") + appStart().skipped.join(", ")});
}
