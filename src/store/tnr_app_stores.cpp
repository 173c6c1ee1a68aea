/*
 * Wires the application's stores together. It keeps the ThemeStore pointer, offers named start
 * steps and start conditions, and fills the window, shortcut and message hooks that other stores
 * call. Stores are created parented to the QCoreApplication, and each creating step first checks
 * the store's to(), so a repeated step creates no second store. The player stays in a
 * function-local unique_ptr, and tnrPlayer prefers AudioStore's player once that store exists.
 * Tasks started from the plain functions here are not awaited.
 */
#include "store/tnr_app_stores.h"

#include "builder_vek/store/my_global_store_base.h"
#include "manager/tnr_global_shortcuts.h"
#include "manager/tnr_route.h"
#include "manager/tnr_window_manager.h"
#include "player/my_player_media_kit.h"
#include "store/audio_store.h"
#include "store/audio_wave_controller.h"
#include "store/global_store.h"
#include "store/msg_store.h"
#include "store/plugins_store.h"
#include "store/setting_store.h"
#include "store/theme_store.h"
#include "store/user_store.h"
#include "util_vek/loggervek.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

// A QPointer, so theme() turns null once the store is destroyed.
static QPointer<ThemeStore>& tnrAppTheme() {
  static QPointer<ThemeStore> t;
  return t;
}

ThemeStore* TnrAppStores::theme() { return tnrAppTheme(); }

void TnrAppStores::registerTheme() {
  // The store is created only once, but it is registered with GlobalStore on every call.
  if (!tnrAppTheme()) tnrAppTheme() = new ThemeStore(true, QCoreApplication::instance());
  GlobalStore::registerThemeStore(tnrAppTheme());
}

// The previous store is not deleted here.
void TnrAppStores::setThemeForTest(ThemeStore* store) { tnrAppTheme() = store; }

QCoro::Task<void> TnrAppStores::themeInitDo() {
  if (ThemeStore* t = theme()) {
    auto i = t->initDo();
    co_await i;
  }
}

// Counts as plain when there is no theme store or its style is None.
bool TnrAppStores::themePlainBackground() {
  ThemeStore* t = theme();
  return !t || t->useWindowBackgroundStyle == MyThemeWindowBackgroundStyle_e::None;
}

TnrWindowPaddingShares TnrAppStores::windowPadding() {
  TnrWindowPaddingShares p;
  // Without a theme store, default shares are returned.
  if (ThemeStore* t = theme()) p = {t->windowPadding.top, t->windowPadding.bottom, t->windowPadding.left, t->windowPadding.right};
  return p;
}

void TnrAppStores::toggleLyricOverlay() {
  // Toggles the overlay, since no show argument is given. The task is not awaited.
  if (ThemeStore* t = theme()) auto task = t->showLyricOverlay();
}

QCoro::Task<void> TnrAppStores::updateWindowBackgroundStyle() {
  if (ThemeStore* t = theme()) {
    auto u = t->updateWindowBackgroundStyle();
    co_await u;
  }
}

void TnrAppStores::bindStoreBase() {
  // When GlobalStore exists, binding is left to initStore(true). Otherwise theme and setting are
  // bound only where nothing is bound yet.
  if (GlobalStore::to()) {
    GlobalStore::initStore(true);
    return;
  }
  if (theme() && !MyGlobalStoreBase::theme_s()) MyGlobalStoreBase::setTheme_s(theme());
  if (SettingStore::to() && !MyGlobalStoreBase::setting_s()) MyGlobalStoreBase::setSetting_s(SettingStore::to());
}

// The player lives for the whole process.
static std::unique_ptr<MyPlayerMediaKit_c>& tnrAppPlayer() {
  static std::unique_ptr<MyPlayerMediaKit_c> p;
  return p;
}

// Before AudioStore is registered, this falls back to the player loaded by the start steps. It may
// return null.
static MyMediaPlayer_c* tnrPlayer() {
  if (AudioStore* a = AudioStore::to()) return a->player();
  return tnrAppPlayer().get();
}

// get is called only when the step runs, not when the map is built, so stores registered by
// earlier steps are found. A missing store makes the step a no-op.
static std::function<QCoro::Task<void>()> tnrStoreInit(MyStore* (*get)()) {
  return [get]() -> QCoro::Task<void> {
    if (MyStore* s = get()) {
      auto t = s->initDo();
      co_await t;
    }
  };
}

// The stored settings are read before init, which uses the type they set. *out is filled only
// after both awaits complete.
static QCoro::Task<void> tnrCreateAudioWave(std::shared_ptr<QObject>* out) {
  auto c = std::make_shared<AudioWaveController>();
  auto read = c->initDatabase();
  co_await read;
  auto init = c->init(c->type, false);
  co_await init;
  *out = c;
}

const std::map<QString, std::function<QCoro::Task<void>()>>& TnrAppStores::startSteps() {
  using Step = std::function<QCoro::Task<void>()>;
  // std::map sorts the steps by name, so this listing implies no run order.
  static const std::map<QString, Step> steps = {
      {"AudioStore.initAudioUseLib",
       []() -> QCoro::Task<void> {
         // The media library is loaded only once.
         if (tnrAppPlayer()) co_return;
         auto t = AudioStore::initAudioUseLib();
         tnrAppPlayer() = co_await t;
       }},
      {"MyPlayerMediaKit_c.initPlayer",
       []() -> QCoro::Task<void> {
         // An engine that fails to start raises an error. A missing player skips the step.
         if (tnrAppPlayer() && !tnrAppPlayer()->initPlayer())
           throw std::runtime_error("the media engine did not start");
         co_return;
       }},
      {"GlobalStore.register",
       []() -> QCoro::Task<void> {
         if (!GlobalStore::to()) GlobalStore::registerInstance(new GlobalStore(QCoreApplication::instance()));
         co_return;
       }},
      {"AudioStore.register",
       []() -> QCoro::Task<void> {
         if (AudioStore::to()) co_return;
         // AudioStore gets the owned player, which is null if the library step has not run. onInit
         // follows registration at once.
         auto* s = new AudioStore(tnrAppPlayer().get(), QCoreApplication::instance());
         AudioStore::registerInstance(s);
         s->onInit();
         co_return;
       }},
      {"UserStore.register",
       []() -> QCoro::Task<void> {
         if (!UserStore::to()) UserStore::registerInstance(new UserStore(QCoreApplication::instance()));
         co_return;
       }},
      {"PluginsStore.register",
       []() -> QCoro::Task<void> {
         if (!PluginsStore::to()) PluginsStore::registerInstance(new PluginsStore(QCoreApplication::instance()));
         // The message hooks and the wave controller factory are installed every time this step
         // runs, even when the store already existed.
         installMsgHooks();
         PluginsStore::hooks().makeAudioWaveController = []() -> QCoro::Task<std::shared_ptr<QObject>> {
           std::shared_ptr<QObject> c;
           auto t = tnrCreateAudioWave(&c);
           co_await t;
           co_return c;
         };
         co_return;
       }},
      {"PluginsStore.initDo", tnrStoreInit([]() -> MyStore* { return PluginsStore::to(); })},
      {"UserStore.initDo", tnrStoreInit([]() -> MyStore* { return UserStore::to(); })},
      {"AudioStore.initDo", tnrStoreInit([]() -> MyStore* { return AudioStore::to(); })},
      {"GlobalStore.initDo", tnrStoreInit([]() -> MyStore* { return GlobalStore::to(); })},
      {"PluginsStore.firstRunDo",
       []() -> QCoro::Task<void> {
         if (PluginsStore* p = PluginsStore::to()) {
           auto t = p->firstRunDo();
           co_await t;
         }
       }},
      {"PluginsStore.helloYSDShowTip",
       []() -> QCoro::Task<void> {
         if (PluginsStore* p = PluginsStore::to()) {
           auto t = p->helloYSDShowTip();
           co_await t;
         }
       }},
      {"player.play",
       []() -> QCoro::Task<void> {
         if (MyMediaPlayer_c* p = tnrPlayer()) {
           auto t = p->play();
           co_await t;
         }
       }},
      {"player.pause",
       []() -> QCoro::Task<void> {
         if (MyMediaPlayer_c* p = tnrPlayer()) {
           auto t = p->pause();
           co_await t;
         }
       }},
  };
  return steps;
}

const std::map<QString, std::function<QCoro::Task<bool>()>>& TnrAppStores::startConditions() {
  using Ask = std::function<QCoro::Task<bool>()>;
  static const std::map<QString, Ask> asks = {
      {"PluginsStore.isWelcomeActive",
       []() -> QCoro::Task<bool> { co_return PluginsStore::to() && PluginsStore::to()->enableHelloYSD; }},
      {"PluginsStore.isEnableAliDrive",
       []() -> QCoro::Task<bool> { co_return PluginsStore::to() && PluginsStore::to()->enableAliDrive; }},
      {"PluginsStore.isEnableBaiduPan",
       []() -> QCoro::Task<bool> { co_return PluginsStore::to() && PluginsStore::to()->enableBaiduPan; }},
  };
  return asks;
}

void TnrAppStores::installPorts() {
  auto& w = GlobalStore::windowPort();
  // Each port looks up the window manager on every call, so ports installed before it exists do
  // nothing, and the queries return false.
  w.show = []() -> QCoro::Task<void> {
    if (TnrWindowManager* wm = TnrWindowManager::instance()) wm->show();
    co_return;
  };
  w.focus = []() -> QCoro::Task<void> {
    if (TnrWindowManager* wm = TnrWindowManager::instance()) wm->focus();
    co_return;
  };
  w.hide = []() -> QCoro::Task<void> {
    if (TnrWindowManager* wm = TnrWindowManager::instance()) wm->hide();
    co_return;
  };
  w.setAlwaysOnTop = [](bool on) -> QCoro::Task<void> {
    if (TnrWindowManager* wm = TnrWindowManager::instance()) {
      auto t = wm->setAlwaysOnTop(on);
      co_await t;
    }
  };
  w.isAlwaysOnTop = [] { return TnrWindowManager::instance() && TnrWindowManager::instance()->isAlwaysOnTop(); };
  w.isMinimized = [] { return TnrWindowManager::instance() && TnrWindowManager::instance()->isMinimized(); };
  w.isVisible = [] { return TnrWindowManager::instance() && TnrWindowManager::instance()->isVisible(); };
  // Application states outside these four give no value.
  w.lifecycleState = []() -> std::optional<AppLifecycleState_e> {
    switch (QGuiApplication::applicationState()) {
      case Qt::ApplicationActive: return AppLifecycleState_e::resumed;
      case Qt::ApplicationInactive: return AppLifecycleState_e::inactive;
      case Qt::ApplicationHidden: return AppLifecycleState_e::hidden;
      case Qt::ApplicationSuspended: return AppLifecycleState_e::paused;
    }
    return std::nullopt;
  };
  GlobalStore::hooks().currentRoute = [] { return TnrRoute_c::currentRoute(); };

  auto& a = TnrGlobalShortcuts_c::actions();
  a.playOrPause = [] {
    // The shortcut actions start their tasks without awaiting them.
    if (MyMediaPlayer_c* p = tnrPlayer()) auto t = p->playOrPause(true);
  };
  a.play = [] {
    if (MyMediaPlayer_c* p = tnrPlayer()) auto t = p->play();
  };
  a.pause = [] {
    if (MyMediaPlayer_c* p = tnrPlayer()) auto t = p->pause();
  };
  a.stop = [] {
    if (MyMediaPlayer_c* p = tnrPlayer()) auto t = p->stop();
  };
  a.switchGround = [] { auto t = GlobalStore::appSwitchground(); };
}

void TnrAppStores::updateAppLifeState(const QString& state) {
  static const std::map<QString, AppLifecycleState_e> names = {{"detached", AppLifecycleState_e::detached},
                                                               {"resumed", AppLifecycleState_e::resumed},
                                                               {"inactive", AppLifecycleState_e::inactive},
                                                               {"hidden", AppLifecycleState_e::hidden},
                                                               {"paused", AppLifecycleState_e::paused}};
  // Unknown names are ignored, as is any call before GlobalStore is registered. "detached" is
  // accepted here although lifecycleState never reports it.
  auto it = names.find(state);
  if (it == names.end() || !GlobalStore::to()) return;
  auto t = GlobalStore::updateAppLifeState(it->second);
}

void TnrAppStores::showWindow() {
  // Runs when either GlobalStore or a show port exists.
  if (GlobalStore::to() || GlobalStore::windowPort().show) {
    auto t = GlobalStore::desktopShowWindow();
  }
}

void TnrAppStores::hideWindow() {
  if (GlobalStore::to() || GlobalStore::windowPort().hide) {
    auto t = GlobalStore::desktopHideWindow();
  }
}

void TnrAppStores::playOrPause() {
  if (MyMediaPlayer_c* p = tnrPlayer()) auto t = p->playOrPause(true);
}

void TnrAppStores::playExternalFilelist(const QStringList& paths) {
  // The task is started without being awaited. Without a hook, the skipped step is logged.
  if (const auto& play = GlobalStore::hooks().playExternalFilelist) {
    auto t = play(paths);
    return;
  }
  Loggervek::instance().config("启动步骤跳过", {"PlaylistStore.playExternalFilelist"});
}

void TnrAppStores::installMsgHooks() {
  auto& h = PluginsStore::hooks();
  h.msgInsert = [](QString svgImg, QString text, std::function<void()> onTap) -> int {
    MsgStore* m = MsgStore::to();
    // Returns -1 when there is no message store.
    if (!m) return -1;
    MsgItem_c item;
    item.svgImg = svgImg;
    item.text = text;
    // The wrapper ignores the id and item it receives and calls onTap only when onTap is set.
    item.onTap = [onTap](int, MsgItem_c&) {
      // Every message action closes the drawer first.
      if (MsgStore* store = MsgStore::to()) store->spreadClose();
      if (onTap) onTap();
    };
    return m->insert(std::move(item));
  };
  h.msgHas = [](int id) { return MsgStore::to() && MsgStore::to()->getItem(id) != nullptr; };
  h.msgSetText = [](int id, QString text) {
    MsgStore* m = MsgStore::to();
    // An unknown id is ignored. The store is notified only after the text is changed.
    if (MsgItem_c* item = m ? m->getItem(id) : nullptr) {
      item->text = text;
      m->update();
    }
  };
  h.msgRemove = [](int id) {
    if (MsgStore* m = MsgStore::to()) m->remove(id);
  };
}
