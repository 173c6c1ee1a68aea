/*
 * Implements the application store: a registry of store instances, the window and hook ports
 * filled in by the shell, and the persisted close-button and always-on-top settings. initDo runs
 * the base initialisation, reads both settings rows in one batch, applies them through the same
 * setters the UI uses, then checks server availability unless settings ask for an offline start.
 * Lifecycle handling is static and reads the window port and hooks at each call, toggling the
 * ticker and lyric overlay per state.
 */
#include "store/global_store.h"

#include "builder_vek/manager/tnr_ui_port.h"
#include "database/tnr_data_base.h"
#include "manager/tnr_net_client.h"
#include "player/my_media_player.h"
#include "store/audio_store.h"
#include "store/plugins_store.h"
#include "store/setting_store.h"
#include "store/theme_store.h"
#include "store/user_store.h"
#include "util/tnr_app_context.h"

#include <QPointer>

namespace {

// Filled only by explicit registration; the destructor clears the global slot only when it still
// points at that store.
struct GlobalStoreRegistry {
  GlobalStore* global = nullptr;
  ThemeStore* theme = nullptr;
  TnrNetClient_c* client = nullptr;
};

GlobalStoreRegistry& globalRegistry() {
  static GlobalStoreRegistry r;
  return r;
}

void globalWrite(qint64 key, const QString& value) {
  // Without a database the setting changes only in memory.
  if (!TnrDataBase::singletion) return;
  auto t = TnrDataBase::setSingle(TnrSingleValue(value), key);
}

std::optional<QString> globalRowText(const QList<std::optional<SingletionEntityDB>>& rows, int i) {
  // An index past the batch or an absent row gives none, so callers treat both as "not stored".
  if (i >= rows.size() || !rows[i]) return std::nullopt;
  return rows[i]->info.data;
}

// Runs a port's task, or nothing when the port is not installed.
QCoro::Task<void> globalRun(const std::function<QCoro::Task<void>()>& f) {
  if (!f) co_return;
  // The function is copied so its task keeps a valid callable even if the port is replaced during
  // the await.
  const auto fn = f;
  auto t = fn();
  co_await t;
}

}  // namespace

const Loggervek& GlobalStore::mylog() {
  static const Loggervek log("GlobalStore");
  return log;
}

QStringList& GlobalStore::appArg() { return TnrAppContext::instance().appArg; }

AppLifecycleState_e& GlobalStore::appLifeState() {
  // Starts as resumed until the first lifecycle update.
  static AppLifecycleState_e s = AppLifecycleState_e::resumed;
  return s;
}

GlobalStore* GlobalStore::to() { return globalRegistry().global; }
void GlobalStore::registerInstance(GlobalStore* s) { globalRegistry().global = s; }
void GlobalStore::registerThemeStore(ThemeStore* s) { globalRegistry().theme = s; }
ThemeStore* GlobalStore::theme_s() { return globalRegistry().theme; }
GlobalStore* GlobalStore::global_s() { return globalRegistry().global; }
SettingStore* GlobalStore::setting_s() { return SettingStore::to(); }
UserStore* GlobalStore::user_s() { return UserStore::to(); }
PluginsStore* GlobalStore::plugin_s() { return PluginsStore::to(); }
AudioStore* GlobalStore::audio_s() { return AudioStore::to(); }
MyMediaPlayer_c* GlobalStore::player() { return MyMediaPlayer_c::to(); }

void GlobalStore::initStore(bool isMainApp) {
  if (auto* t = theme_s()) MyGlobalStoreBase::setTheme_s(t);
  // Secondary windows bind only the theme accessor.
  if (!isMainApp) return;
  if (auto* g = global_s()) MyGlobalStoreBase::setGlobal_s(g);
  if (auto* s = setting_s()) MyGlobalStoreBase::setSetting_s(s);
}

// A client given by setClient takes precedence over the application's.
TnrNetClient_c& GlobalStore::client() { return globalRegistry().client ? *globalRegistry().client : TnrNetClient_c::to(); }
void GlobalStore::setClient(TnrNetClient_c* c) { globalRegistry().client = c; }

GlobalStore::WindowPort& GlobalStore::windowPort() {
  static WindowPort p;
  return p;
}

GlobalStore::Hooks& GlobalStore::hooks() {
  static Hooks h;
  return h;
}

GlobalStore::GlobalStore(QObject* parent) : MyGlobalStoreBase(parent) {
  drawerController = new MyDrawerController_c(this);
  buildInstance();
}

GlobalStore::~GlobalStore() {
  if (drawerAnimated_) drawerAnimated_->dispose();
  if (globalRegistry().global == this) globalRegistry().global = nullptr;
}

MyAnimationController_c& GlobalStore::drawerAnimatedController() {
  if (!drawerAnimated_) {
    drawerAnimated_ = std::make_unique<MyAnimationController_c>(this, std::chrono::milliseconds(300), -0.1, 1.1);
    // The starting value follows the drawer at the moment of creation, not at construction of the
    // store.
    drawerAnimated_->setValue(drawerController->isOpen() ? 1.0 : 0.0);
  }
  return *drawerAnimated_;
}

void GlobalStore::buildInstance() {
  inited = false;
  drawerController->close();
  serverAvailable = 200;
  isAlwaysTopWindow = false;
  exitAppBtnClickEventType = ExitAppBtnClickEventType_e::AskForUser;
}

QCoro::Task<void> GlobalStore::initDo() {
  QPointer<GlobalStore> self(this);
  auto base = MyGlobalStoreBase::initDo();
  // The base initialisation finishes before this store's rows are read.
  co_await base;
  QList<std::optional<SingletionEntityDB>> rows;
  if (TnrDataBase::singletion) {
    auto read = TnrDataBase::singletion->gets({kExitAppBtnKey, kAlwaysTopKey});
    QList<std::optional<SingletionEntityDB>> got = co_await read;
    rows = got;
    if (!self) co_return;
  }
  const std::optional<QString> exitText = globalRowText(rows, 0);
  const std::optional<QString> topText = globalRowText(rows, 1);
  if (exitText) {
    bool ok = false;
    // Stored text " 3 " is trimmed and gives HideApp; unparsable or unknown codes keep AskForUser.
    const qint64 code = exitText->trimmed().toLongLong(&ok);
    if (const auto type = ok ? ExitAppBtnClickEventType_c::toEnum(code) : std::nullopt) {
      auto t = setExitAppBtnClickEventType(*type);
      co_await t;
      if (!self) co_return;
    }
  }
  // Only the exact text "true" turns on-top on; anything else leaves it off without calling the
  // window.
  if (topText == QStringLiteral("true")) {
    auto t = setAlwaysTopWindow(true);
    co_await t;
    if (!self) co_return;
  }
  const SettingStore* settings = SettingStore::to();
  // With no settings store the check still runs.
  if (!settings || !settings->offlineInitApp) {
    auto t = getServerAvailable();
    co_await t;
    if (!self) co_return;
  }
  inited = true;
  update();
}

QCoro::Task<int> GlobalStore::getServerAvailable(std::optional<QString> prefix, std::optional<MyNetHeaders_c> header) {
  QPointer<GlobalStore> self(this);
  // Stays 500 on an exception, a non-success response or data that is neither an integer nor a
  // numeric text; data "200 " gives 200.
  int code = 500;
  try {
    MyNetOpt_c opt;
    opt.prefix = prefix;
    if (header) opt.header = *header;
    opt.errTipObj = MyErrTipStr_c();
    auto t = client().myGet("/api/global/available", true, opt);
    MyNetResp resp = co_await t;
    const MyResponse_c env = MyResponse_c::fromResp(resp.get());
    if (env.isSuccess()) {
      if (env.data.is_number_integer()) {
        code = int(env.data.get<qint64>());
      } else if (env.data.is_string()) {
        bool ok = false;
        const int v = env.data.get<QString>().trimmed().toInt(&ok);
        if (ok) code = v;
      }
    }
  } catch (const std::exception& e) {
    mylog().severe("getServerAvailable", {QString::fromUtf8(e.what())});
  }
  // If the store was destroyed during the request the code is returned but not stored.
  if (!self) co_return code;
  serverAvailable = code;
  co_return code;
}

QCoro::Task<void> GlobalStore::setAlwaysTopWindow(std::optional<bool> always, bool doTip) {
  QPointer<GlobalStore> self(this);
  // None toggles the current value: off becomes on.
  const bool on = always.value_or(!isAlwaysTopWindow);
  // The request is what the store holds until a window reads back otherwise.
  isAlwaysTopWindow = on;
  if (const auto set = windowPort().setAlwaysOnTop) {
    auto t = set(on);
    co_await t;
    if (!self) co_return;
  }
  // The flush runs even without a setter, so the stored row and listeners always see the result.
  auto flush = flushAlwaysTopWindow();
  const bool now = co_await flush;
  if (!self) co_return;
  // The tip depends on the state read back, not on the request, so a window that refused stays
  // silent.
  if (doTip && now) TnrUiPort::instance().snackBar(QStringLiteral("窗口已置顶"), QString(), 1500);
}

QCoro::Task<bool> GlobalStore::flushAlwaysTopWindow() {
  // Without a window there is nothing to read back: the last requested state stands.
  const auto& read = windowPort().isAlwaysOnTop;
  if (read) isAlwaysTopWindow = read();
  update();
  // Stored as "true" or "false", the same texts initDo reads.
  globalWrite(kAlwaysTopKey, isAlwaysTopWindow ? QStringLiteral("true") : QStringLiteral("false"));
  co_return isAlwaysTopWindow;
}

QCoro::Task<void> GlobalStore::setExitAppBtnClickEventType(ExitAppBtnClickEventType_e type) {
  exitAppBtnClickEventType = type;
  update();
  // Stored as the code's text, for example "3" for HideApp.
  globalWrite(kExitAppBtnKey, QString::number(ExitAppBtnClickEventType_c::toCode(type)));
  co_return;
}

QCoro::Task<void> GlobalStore::updateAppLifeState(std::optional<AppLifecycleState_e> state) {
  // With neither a given state nor a port answer, nothing changes.
  if (!state && windowPort().lifecycleState) state = windowPort().lifecycleState();
  if (!state) co_return;
  appLifeState() = *state;
  // A copy of the hooks, taken once for the whole update.
  const Hooks h = hooks();
  if (h.updateWindowsToolbarAvailable) h.updateWindowsToolbarAvailable();
  GlobalStore* g = to();
  const bool overlay = h.isShowLyricOverlay && h.isShowLyricOverlay();
  switch (*state) {
    case AppLifecycleState_e::inactive: {
      const bool minimized = windowPort().isMinimized && windowPort().isMinimized();
      // A missing visibility check counts as visible, so inactive alone leaves the ticker running.
      const bool visible = !windowPort().isVisible || windowPort().isVisible();
      if (g && (minimized || !visible)) g->setTickerEnable(false);
      break;
    }
    case AppLifecycleState_e::resumed:
      if (g) g->setTickerEnable(true);
      // Command 1007 with false, only on the now-playing route when the desktop lyric style hides
      // there.
      if (overlay && h.currentRoute && h.currentRoute() == QStringLiteral("/musicWarp") && h.desktopLyricHidesInMusicWarp &&
          h.desktopLyricHidesInMusicWarp() && h.overlayOut)
        h.overlayOut(1007, false);
      break;
    case AppLifecycleState_e::paused:
      if (g) g->setTickerEnable(false);
      // Pausing sends command 1007 with true whenever the overlay is showing.
      if (overlay && h.overlayOut) h.overlayOut(1007, true);
      break;
    case AppLifecycleState_e::detached:
    case AppLifecycleState_e::hidden: break;
  }
}

QCoro::Task<void> GlobalStore::desktopShowWindow() {
  // Show then focus, in that order; either step is skipped when its port is unset.
  auto show = globalRun(windowPort().show);
  co_await show;
  auto focus = globalRun(windowPort().focus);
  co_await focus;
}

QCoro::Task<void> GlobalStore::desktopHideWindow() {
  auto hide = globalRun(windowPort().hide);
  co_await hide;
  // After hiding, the state is read back from the port rather than assumed.
  auto life = updateAppLifeState();
  co_await life;
}

QCoro::Task<void> GlobalStore::appForeground() {
  auto t = desktopShowWindow();
  co_return;
}

QCoro::Task<void> GlobalStore::appBackground() {
  auto t = desktopHideWindow();
  co_return;
}

QCoro::Task<void> GlobalStore::appSwitchground() {
  // Resumed goes to the background; inactive or paused come to the foreground; detached and hidden
  // do nothing.
  switch (appLifeState()) {
    case AppLifecycleState_e::resumed: {
      auto t = appBackground();
      co_await t;
      break;
    }
    case AppLifecycleState_e::inactive:
    case AppLifecycleState_e::paused: {
      auto t = appForeground();
      co_await t;
      break;
    }
    case AppLifecycleState_e::detached:
    case AppLifecycleState_e::hidden: break;
  }
}

QCoro::Task<std::optional<QString>> GlobalStore::pickDirectory() {
  const auto pick = windowPort().pickDirectory;
  // Without a picker the answer is none, the same as a cancelled pick.
  if (!pick) co_return std::nullopt;
  auto t = pick();
  const std::optional<QString> path = co_await t;
  co_return path;
}

QCoro::Task<void> GlobalStore::openDirectory(QString path) {
  const auto open = windowPort().openPath;
  if (!open) co_return;
  auto t = open(path);
  co_await t;
}

QCoro::Task<bool> GlobalStore::initSongIntent() {
  const QStringList args = appArg();
  // True for any non-empty command line, even when no play-queue hook is installed.
  if (args.isEmpty()) co_return false;
  if (const auto play = hooks().playExternalFilelist) {
    auto t = play(args);
    co_await t;
  }
  co_return true;
}

void GlobalStore::listenLaterStarts() {
  connect(&TnrAppContext::instance(), &TnrAppContext::laterStartArgs, this, [](const QStringList& args) {
    // The hook is looked up at each signal, so one installed after this call is still used.
    if (args.isEmpty()) return;
    const auto play = hooks().playExternalFilelist;
    if (!play) return;
    auto t = play(args);
  });
}
