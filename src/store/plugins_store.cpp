/*
 * Keeps the installed plug-ins, each feature's enable flag, and the configurations that return
 * when a feature is switched on. Construction resets all state and routes the catalogue's plain
 * items to switchPlugin and setEnableByTag. initDo then restores the stored plug-in rows, runs
 * their onInit hooks and marks the store inited. install and remove keep pluginMap_, pluginOrder_
 * and the database rows in step. Optional hooks supply platform services such as the clock,
 * overlays, notices and media buttons, and they are checked before use; the cloud methods wrap the
 * server's music-cloud endpoints.
 */
#include "store/plugins_store.h"

#include "builder_vek/manager/tnr_ui_port.h"
#include "builder_vek/store/my_global_store_base.h"
#include "database/tnr_data_base.h"
#include "manager/tnr_net_client.h"
#include "store/plugin/plugin_catalogue.h"
#include "store/setting_store.h"
#include "util_vek/my_load_plain.h"
#include "util_vek/streamvek.h"

#include <QDateTime>
#include <QMimeDatabase>
#include <QPointer>

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace {

// This is the registered store; to() returns null until registerInstance has been called.
PluginsStore*& pluginsStoreInstance() {
  static PluginsStore* s = nullptr;
  return s;
}

TnrNetClient_c*& pluginsStoreClient() {
  static TnrNetClient_c* c = nullptr;
  return c;
}

MyErrTipStr_c pluginErrTip(const QMap<int, QString>& entries) {
  MyErrTipStr_c t;
  t.addAll(entries);
  return t;
}

// Without a settings database the read yields nothing, so callers fall back to their defaults.
QCoro::Task<std::optional<SingletionEntityDB>> pluginReadRow(qint64 key) {
  if (!TnrDataBase::singletion) co_return std::nullopt;
  auto t = TnrDataBase::singletion->get(key);
  std::optional<SingletionEntityDB> row = co_await t;
  co_return row;
}

// A row without text reads as nullopt, which compares unequal to any literal, so the boolean reads
// in switchPlugin get their default.
std::optional<QString> pluginRowText(const std::optional<SingletionEntityDB>& row) {
  if (!row || !row->info.data) return std::nullopt;
  return row->info.data;
}

qint64 pluginNowMs() {
  const auto& f = PluginsStore::hooks().nowMs;
  // A nowMs hook replaces the system clock when it is set.
  return f ? f() : QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

PluginsStore* PluginsStore::to() { return pluginsStoreInstance(); }
void PluginsStore::registerInstance(PluginsStore* s) { pluginsStoreInstance() = s; }

const Loggervek& PluginsStore::mylog() {
  static const Loggervek log("PluginsStore");
  return log;
}

// A client given through setClient takes precedence over the shared one.
TnrNetClient_c& PluginsStore::client() { return pluginsStoreClient() ? *pluginsStoreClient() : TnrNetClient_c::to(); }
void PluginsStore::setClient(TnrNetClient_c* c) { pluginsStoreClient() = c; }

const QList<qint64>& PluginsStore::supportPluginTags() { return PluginCatalogue::supportPluginTags(); }
bool PluginsStore::isSupport(qint64 tag) { return PluginCatalogue::isSupport(tag); }

PluginsStore::Hooks& PluginsStore::hooks() {
  static Hooks h;
  return h;
}

PluginsStore::PluginsStore(QObject* parent) : MyStore(parent) {
  buildInstance();
  QPointer<PluginsStore> self(this);
  // The callbacks hold a QPointer, so once this store is destroyed the plain items' hooks do
  // nothing; a store constructed later replaces them.
  PluginCatalogue::setFlagSetter([self](qint64 tag, bool on) {
    if (self) self->setEnableByTag(tag, on);
  });
  PluginCatalogue::setSwitchHook([self](qint64 tag, bool on) -> QCoro::Task<void> {
    if (!self) co_return;
    auto t = self->switchPlugin(tag, on);
    co_await t;
  });
}

PluginsStore::~PluginsStore() {
  // The registration is cleared only if it still points here, so a newer store is not
  // unregistered.
  if (pluginsStoreInstance() == this) pluginsStoreInstance() = nullptr;
}

void PluginsStore::buildInstance() {
  inited = false;
  // Every feature starts disabled; the hooks of the restored items switch them back on.
  for (qint64 tag = 1; tag <= 14; ++tag) setEnableByTag(tag, false);
  musicCloudUploadController.reset();
  musicCloudUserInfo.reset();
  musicCloudRoot.reset();
  screenMaskConfig.reset();
  aliDriveUploadController.reset();
  aliDriveEnableExtendInfo = false;
  aliDriveShowAllFile = false;
  audioWaveController.reset();
  sonavelClockShowIcon = false;
  sonavelClockFeedback = true;
  lanServerConfig_.reset();
  lanServerNotifyId.reset();
  appAnimateConfig_.reset();
  helloYSDConfig.reset();
  pluginMap_.clear();
  pluginOrder_.clear();
}

QList<MyPluginItemPtr> PluginsStore::pluginList() const {
  QList<MyPluginItemPtr> out;
  // The order follows install or restore order, not tag order.
  for (qint64 tag : pluginOrder_) out << pluginMap_.value(tag);
  return out;
}

MyPluginItemPtr PluginsStore::pluginOf(qint64 tag) const { return pluginMap_.value(tag); }

// Installed means present in the map; the item's own isInstalled flag is not consulted.
bool PluginsStore::hasInstall(qint64 tag) const { return pluginMap_.contains(tag); }

MyPluginItemPtr PluginsStore::autoSwitchInitByTag(qint64 tag) const {
  return PluginCatalogue::autoSwitchInitByTag(tag, hasInstall(tag));
}

MyPluginItemPtr PluginsStore::autoSwitchInit(const Json& json) { return PluginCatalogue::autoSwitchInit(json); }

MyPluginItemPtr PluginsStore::autoSwitchInitByJsonStr(const QString& text) {
  return PluginCatalogue::autoSwitchInitByJsonStr(text);
}

bool PluginsStore::isEnableByTag(qint64 tag) const {
  switch (tag) {
    case 1: return enableBilibili;
    case 2: return enableMusicCloud;
    case 3: return enableWebdav;
    case 4: return enableScreenMask;
    case 5: return enableScript;
    case 6: return enableAudioEffect;
    case 7: return enableAliDrive;
    case 8: return enableAudioWave;
    case 9: return enableSonavelClock;
    case 10: return enableBaiduPan;
    case 11: return enableLanServer;
    case 12: return enableAppAnimate;
    case 13: return enableMusicBgWeather;
    case 14: return enableHelloYSD;
    default: return false;
  }
}

void PluginsStore::setEnableByTag(qint64 tag, bool on) {
  switch (tag) {
    case 1: enableBilibili = on; break;
    case 2: enableMusicCloud = on; break;
    case 3: enableWebdav = on; break;
    case 4: enableScreenMask = on; break;
    case 5: enableScript = on; break;
    case 6: enableAudioEffect = on; break;
    case 7: enableAliDrive = on; break;
    case 8: enableAudioWave = on; break;
    case 9: enableSonavelClock = on; break;
    case 10: enableBaiduPan = on; break;
    case 11: enableLanServer = on; break;
    case 12: enableAppAnimate = on; break;
    case 13: enableMusicBgWeather = on; break;
    case 14: enableHelloYSD = on; break;
    default: break;
  }
}

QCoro::Task<void> PluginsStore::switchPlugin(qint64 tag, bool on) {
  // Every await below may outlive the store, so self is checked before any field is written after
  // one.
  QPointer<PluginsStore> self(this);
  // Audio wave and weather background have their own setters, which set the flag themselves, so
  // they return before the generic path.
  if (tag == 8) {
    auto t = setEnableAudioWave(on);
    co_await t;
    co_return;
  }
  if (tag == 13) {
    setEnableMusicBgWeather(on);
    co_return;
  }
  setEnableByTag(tag, on);
  // Switching off only clears the flag; configurations already loaded stay in memory.
  if (!on) {
    update();
    co_return;
  }
  // Each feature's saved configuration comes back with it.
  switch (tag) {
    case 4: {
      auto t = setScreenMaskConfig([](ScreenMaskConfig_c&) {}, false);
      co_await t;
      break;
    }
    case 7: {
      auto a = pluginReadRow(kAliDriveShowAllFileKey);
      auto rowA = co_await a;
      auto b = pluginReadRow(kAliDriveExtendInfoKey);
      auto rowB = co_await b;
      if (!self) co_return;
      aliDriveShowAllFile = pluginRowText(rowA) == QStringLiteral("true");
      aliDriveEnableExtendInfo = pluginRowText(rowB) == QStringLiteral("true");
      break;
    }
    case 9: {
      auto a = pluginReadRow(kClockShowIconKey);
      auto rowA = co_await a;
      auto b = pluginReadRow(kClockFeedbackKey);
      auto rowB = co_await b;
      if (!self) co_return;
      sonavelClockShowIcon = pluginRowText(rowA) == QStringLiteral("true");
      // Icon defaults to off and feedback defaults to on: a missing row reads false for the first
      // and true for the second, matching the default texts their setters pass to writeSetting.
      sonavelClockFeedback = pluginRowText(rowB) != QStringLiteral("false");
      break;
    }
    case 11: {
      auto a = pluginReadRow(kLanServerConfigKey);
      auto row = co_await a;
      if (!self) co_return;
      // Without a saved row, the in-memory configuration is left as it was.
      if (auto t = pluginRowText(row)) lanServerConfig_ = LanServerConfig_c::fromJsonStr(*t);
      break;
    }
    case 12: {
      auto a = pluginReadRow(kAppAnimateConfigKey);
      auto row = co_await a;
      if (!self) co_return;
      if (auto t = pluginRowText(row)) appAnimateConfig_ = AppAnimateConfig_c::fromJsonStr(*t);
      break;
    }
    case 14: {
      auto a = pluginReadRow(kHelloYSDConfigKey);
      auto row = co_await a;
      if (!self) co_return;
      if (auto t = pluginRowText(row)) helloYSDConfig = HelloYSDConfig_c::fromJsonStr(*t);
      break;
    }
    default: break;
  }
  update();
}

// ---------------------------------------------------------------- restore, install, remove

QCoro::Task<void> PluginsStore::initDo() {
  QPointer<PluginsStore> self(this);
  auto base = MyStore::initDo();
  co_await base;
  QList<std::optional<PluginEntityDB>> rows;
  if (TnrDataBase::plugins) {
    // Rows are requested for the supported tags only, so tag 4 is never restored here.
    auto read = TnrDataBase::plugins->gets(supportPluginTags());
    QList<std::optional<PluginEntityDB>> got = co_await read;
    rows = got;
    if (!self) co_return;
  }
  for (const auto& row : rows) {
    if (!row || !row->info.data || row->info.data->isEmpty()) continue;
    MyPluginItemPtr item = autoSwitchInitByJsonStr(*row->info.data);
    if (!item) continue;
    // The first restore of a tag fixes its position; a later row with the same tag replaces the
    // item in place.
    if (!pluginMap_.contains(item->tag)) pluginOrder_ << item->tag;
    pluginMap_.insert(item->tag, item);
    item->isInstalled = true;
    // A failing onInit is logged, and the remaining plug-ins are still restored.
    try {
      auto t = item->onInit();
      co_await t;
    } catch (...) {
      mylog().severe("插件初始化异常", {QString::number(item->tag), item->name, streamvekErrorText(std::current_exception())});
    }
    if (!self) co_return;
  }
  // The script manager starts only if a restored item switched the script feature on, which is why
  // this follows the loop.
  if (enableScript && hooks().scriptManagerInitDo) {
    const auto start = hooks().scriptManagerInitDo;
    auto t = start();
    co_await t;
    if (!self) co_return;
  }
  inited = true;
  update();
}

QCoro::Task<bool> PluginsStore::install(MyPluginItemPtr item) {
  if (!item) co_return false;
  QPointer<PluginsStore> self(this);
  // An incompatible item shows an alert and is neither stored nor initialised.
  if (!item->isCompatible(SettingStore::appVersion)) {
    TnrUiAlert_c a;
    a.title = QStringLiteral("该插件和当前app版本不兼容");
    a.contentStr = PluginCatalogue::incompatibleText(*item, SettingStore::appVersion);
    a.hasConfirm = false;
    auto t = TnrUiPort::instance().alert(a);
    co_await t;
    co_return false;
  }
  bool ok = true;
  // onInstall runs only for a tag not yet installed; installing over an existing tag replaces the
  // item without asking it again.
  if (!hasInstall(item->tag)) {
    try {
      auto t = item->onInstall();
      ok = co_await t;
    } catch (...) {
      mylog().severe("插件安装异常", {QString::number(item->tag), item->name, streamvekErrorText(std::current_exception())});
      ok = false;
    }
    if (!self) co_return false;
  }
  if (!ok) co_return false;
  item->isInstalled = true;
  if (!pluginMap_.contains(item->tag)) pluginOrder_ << item->tag;
  pluginMap_.insert(item->tag, item);
  // The row is written before onInit, so a failing init still leaves the plug-in installed and
  // stored.
  if (TnrDataBase::plugins) {
    // The stored row is the item's full JSON, which initDo later reads back through the catalogue.
    PluginEntityDB row = PluginEntityDB::fromCreate(item->toJsonStr(), item->tag);
    auto w = TnrDataBase::plugins->set(row);
    co_await w;
    if (!self) co_return false;
  }
  try {
    auto t = item->onInit();
    co_await t;
  } catch (...) {
    mylog().severe("插件初始化异常",
                   {"install", QString::number(item->tag), item->name, streamvekErrorText(std::current_exception())});
  }
  // A destroyed store still reports true, because the install itself completed.
  if (!self) co_return true;
  update();
  co_return true;
}

QCoro::Task<void> PluginsStore::remove(MyPluginItemPtr item) {
  // Items with a non-positive tag are ignored.
  if (!item || item->tag <= 0) co_return;
  QPointer<PluginsStore> self(this);
  // A failing onRemove is logged, and the item is removed regardless.
  try {
    auto t = item->onRemove();
    co_await t;
  } catch (...) {
    mylog().severe("插件移除异常", {QString::number(item->tag), item->name, streamvekErrorText(std::current_exception())});
  }
  if (!self) co_return;
  // The map, the order and the flag are cleared after onRemove, so the hook still sees the item as
  // installed.
  pluginMap_.remove(item->tag);
  pluginOrder_.removeAll(item->tag);
  item->isInstalled = false;
  if (TnrDataBase::plugins) auto t = TnrDataBase::plugins->removes({item->tag});
  update();
}

QCoro::Task<void> PluginsStore::firstRunDo() {
  // The first run installs the tag-1 item and then rebuilds the app.
  auto t = install(autoSwitchInitByTag(1));
  co_await t;
  MyGlobalStoreBase::appRebuild();
}

QCoro::Task<std::optional<QList<MyPluginItemPtr>>> PluginsStore::getPluginList(QList<qint64> tags) {
  // An empty tag list answers an empty list without sending a request.
  if (tags.isEmpty()) co_return QList<MyPluginItemPtr>{};
  QString path = QStringLiteral("/api/plugins/get/pluginList?appVersion=") + QString::number(SettingStore::appVersion);
  // Each tag adds its own query value; for example, tags 1 and 7 with version 6000 give
  // ...?appVersion=6000&tag=1&tag=7.
  for (qint64 tag : tags) path += QStringLiteral("&tag=") + QString::number(tag);
  MyNetOpt_c opt;
  opt.errTipObj = pluginErrTip({{4010, "未输入歌单ID"}, {4011, "插件信息获取失败"}});
  auto t = client().myGet(path, true, opt);
  MyNetResp resp = co_await t;
  const MyResponse_c env = MyResponse_c::fromResp(resp.get());
  // A failed request gives nullopt, a non-array payload gives an empty list, and items that fail
  // to build are dropped.
  if (!env.isSuccess()) co_return std::nullopt;
  QList<MyPluginItemPtr> out;
  if (!env.data.is_array()) co_return out;
  for (const auto& j : env.data) {
    if (auto item = autoSwitchInit(j)) out << item;
  }
  co_return out;
}

QCoro::Task<QList<MyPluginItemPtr>> PluginsStore::getSupportPluginList() {
  QPointer<PluginsStore> self(this);
  auto t = getPluginList(supportPluginTags());
  const auto server = co_await t;
  // A failed fetch becomes an empty list, which mergeSupportList fills entirely with built-in
  // items.
  const QList<MyPluginItemPtr> list = server.value_or(QList<MyPluginItemPtr>{});
  if (!self) co_return list;
  // Duplicated tags from the server are merged by tag, never shown twice.
  co_return PluginCatalogue::mergeSupportList(list, [self](qint64 tag) { return self && self->hasInstall(tag); });
}

// ---------------------------------------------------------------- configurations

void PluginsStore::writeSetting(qint64 key, std::optional<QString> value, std::optional<QString> removeWhen) {
  if (!TnrDataBase::singletion) return;
  TnrSetSingleOptions opt;
  // Each caller passes the setting's default text as removeWhen, and it is handed to the database
  // as removeData.
  if (removeWhen) opt.removeData = TnrSingleValue(*removeWhen);
  std::optional<TnrSingleValue> v;
  if (value) v = TnrSingleValue(*value);
  auto t = TnrDataBase::setSingle(v, key, opt);
}

LanServerConfig_c& PluginsStore::lanServerConfig() {
  // The configuration is created with defaults on first access, so the returned reference always
  // has a value.
  if (!lanServerConfig_) lanServerConfig_.emplace();
  return *lanServerConfig_;
}

void PluginsStore::setLanServerConfig(std::optional<LanServerConfig_c> config, bool doSave) {
  // A nullopt config keeps the current one, so the call can just refresh the notice and save.
  if (config) lanServerConfig_ = *config;
  lanServerFlushNotify();
  update();
  if (doSave) writeSetting(kLanServerConfigKey, lanServerConfig().toJsonStr(), LanServerConfig_c().toJsonStr());
}

AppAnimateConfig_c& PluginsStore::appAnimateConfig() {
  if (!appAnimateConfig_) appAnimateConfig_.emplace();
  return *appAnimateConfig_;
}

void PluginsStore::setAppAnimateConfig(std::optional<AppAnimateConfig_c> config, bool doSave) {
  if (config) appAnimateConfig_ = *config;
  update();
  if (doSave) writeSetting(kAppAnimateConfigKey, appAnimateConfig().toJsonStr(), AppAnimateConfig_c().toJsonStr());
}

QCoro::Task<void> PluginsStore::setScreenMaskConfig(std::function<void(ScreenMaskConfig_c&)> edit, bool enableNotifyOverlay) {
  QPointer<PluginsStore> self(this);
  // The configuration is loaded once: through the initScreenMaskConfig hook when it is set,
  // otherwise from its settings row, with defaults when the row is missing.
  if (!screenMaskConfig) {
    if (const auto load = hooks().initScreenMaskConfig) {
      auto t = load();
      co_await t;
    } else {
      auto read = pluginReadRow(kScreenMaskKey);
      const auto row = co_await read;
      // Another call may have loaded the configuration in the meantime; that result is kept.
      if (self && !screenMaskConfig) {
        screenMaskConfig = row && row->info.data ? ScreenMaskConfig_c::fromJsonStr(*row->info.data) : ScreenMaskConfig_c();
      }
    }
    if (!self) co_return;
  }
  if (screenMaskConfig) {
    // edit runs on the loaded configuration; a null edit just re-saves it.
    if (edit) edit(*screenMaskConfig);
    // The edit may set any opacity, so it is clamped again before saving.
    screenMaskConfig->setOpacity(screenMaskConfig->opacity);
    update();
    writeSetting(kScreenMaskKey, screenMaskConfig->toJsonStr());
  }
  const Hooks h = hooks();
  if (h.setMediaExtraButton) {
    // The media button appears only when the notice button is wanted; its icon and action follow
    // the enable flag at the moment it is asked.
    if (screenMaskConfig && screenMaskConfig->showNotifyButton) {
      h.setMediaExtraButton([self]() -> std::optional<QPair<QString, QString>> {
        if (!self || !self->screenMaskConfig) return std::nullopt;
        if (self->screenMaskConfig->enable)
          return QPair<QString, QString>(QStringLiteral("drawable/screen_mask_l"), QStringLiteral("HideScreenMask"));
        return QPair<QString, QString>(QStringLiteral("drawable/screen_mask_d"), QStringLiteral("ShowScreenMask"));
      });
    } else {
      h.setMediaExtraButton(nullptr);
    }
  }
  if (h.updatePlaybackState) h.updatePlaybackState();
  const bool on = screenMaskConfig && screenMaskConfig->enable;
  // While the mask is on, the configuration goes to overlayOut here, and again after
  // overlayScreenMask completes when enableNotifyOverlay is set.
  if (on && h.overlayOut) h.overlayOut(1200, screenMaskConfig->toJson());
  if (enableNotifyOverlay) {
    if (h.overlayScreenMask) {
      // overlayScreenMask is awaited only when enableNotifyOverlay is set; switchPlugin passes
      // false.
      auto t = h.overlayScreenMask(on);
      co_await t;
      if (!self) co_return;
    }
    if (on && screenMaskConfig && h.overlayOut) h.overlayOut(1200, screenMaskConfig->toJson());
  }
}

void PluginsStore::saveHelloYSDConfig() {
  update();
  writeSetting(kHelloYSDConfigKey, helloYSDConfig ? std::optional<QString>(helloYSDConfig->toJsonStr()) : std::nullopt);
}

QCoro::Task<void> PluginsStore::helloYSDShowTip() {
  if (!helloYSDConfig) co_return;
  // The configured time is bounded to 0..60000 ms, so 90000 shows for 60000.
  const int ms = int(std::clamp<qint64>(helloYSDConfig->useTimeMs(), 0, 60000));
  TnrUiPort::instance().snackBar(helloYSDConfig->useTitle(), helloYSDConfig->useDepict(), ms);
  // Completes when the notice has gone.
  if (const auto wait = hooks().waitMs) {
    // The waitMs hook, when set, replaces the Qt timer.
    auto t = wait(ms);
    co_await t;
  } else {
    const std::chrono::milliseconds span(ms);
    auto t = QCoro::sleepFor(span);
    co_await t;
  }
}

void PluginsStore::setSonavelClockShowIcon(std::optional<bool> v) {
  // Passing nullopt toggles the current value.
  sonavelClockShowIcon = v.value_or(!sonavelClockShowIcon);
  update();
  writeSetting(kClockShowIconKey, sonavelClockShowIcon ? "true" : "false", QStringLiteral("false"));
}

void PluginsStore::setSonavelClockFeedback(std::optional<bool> v) {
  sonavelClockFeedback = v.value_or(!sonavelClockFeedback);
  update();
  writeSetting(kClockFeedbackKey, sonavelClockFeedback ? "true" : "false", QStringLiteral("true"));
}

void PluginsStore::setAliDriveShowAllFile(std::optional<bool> v) {
  aliDriveShowAllFile = v.value_or(!aliDriveShowAllFile);
  update();
  writeSetting(kAliDriveShowAllFileKey, aliDriveShowAllFile ? "true" : "false", QStringLiteral("false"));
}

void PluginsStore::setAliDriveEnableExtendInfo(std::optional<bool> v) {
  aliDriveEnableExtendInfo = v.value_or(!aliDriveEnableExtendInfo);
  update();
  writeSetting(kAliDriveExtendInfoKey, aliDriveEnableExtendInfo ? "true" : "false", QStringLiteral("false"));
}

QCoro::Task<void> PluginsStore::setEnableAudioWave(bool enable) {
  QPointer<PluginsStore> self(this);
  enableAudioWave = enable;
  // Any previous controller is dropped first, also when enabling, so each switch-on builds a fresh
  // one.
  audioWaveController.reset();
  if (enable) {
    if (const auto make = hooks().makeAudioWaveController) {
      auto t = make();
      auto controller = co_await t;
      if (!self) co_return;
      // Switched off meanwhile: the new controller goes at once.
      if (enableAudioWave) audioWaveController = std::move(controller);
    }
  }
  update();
}

void PluginsStore::setEnableMusicBgWeather(bool enable) {
  enableMusicBgWeather = enable;
  update();
}

// ---------------------------------------------------------------- LAN notice

void PluginsStore::lanServerFlushNotify() {
  const Hooks h = hooks();
  auto removeMessage = [&] {
    if (lanServerNotifyId && h.msgRemove) h.msgRemove(*lanServerNotifyId);
    lanServerNotifyId.reset();
  };
  const MyAbilityState_e mode = lanServerConfig().showNotify;
  // Disable removes the notice; Auto shows it only while some peer was seen within
  // kLanPeerRecentMs; the remaining mode shows it regardless of peers.
  if (mode == MyAbilityState_e::Disable) {
    removeMessage();
    return;
  }
  const QList<qint64> peers = h.lanPeersLastSeenMs ? h.lanPeersLastSeenMs() : QList<qint64>{};
  if (mode == MyAbilityState_e::Auto) {
    const qint64 now = pluginNowMs();
    // A peer counts as recent when now minus its last-seen time is at most kLanPeerRecentMs; an
    // empty peer list is never recent.
    const bool recent = std::any_of(peers.begin(), peers.end(), [&](qint64 seen) { return now - seen <= kLanPeerRecentMs; });
    if (!recent) {
      removeMessage();
      return;
    }
  }
  // The text counts all peers, recent or not; three peers give 共享与控制『3』.
  const QString text = QStringLiteral("共享与控制") + QStringLiteral("『") + QString::number(peers.size()) + QStringLiteral("』");
  // A notice that still exists only gets its text updated; otherwise a new one is inserted and its
  // id is kept.
  if (lanServerNotifyId && h.msgHas && h.msgHas(*lanServerNotifyId)) {
    if (h.msgSetText) h.msgSetText(*lanServerNotifyId, text);
    return;
  }
  if (!h.msgInsert) return;
  const auto tap = h.lanMessageTap;
  lanServerNotifyId = h.msgInsert(QStringLiteral("server"), text, [tap] {
    if (tap) tap();
  });
}

// ---------------------------------------------------------------- music cloud

int PluginsStore::uploadSendTimeoutMs(qint64 size) {
  // Allows 20 seconds per MiB with a 20-second floor: 5 MiB gives 100000 ms, while 512 KiB gives
  // 10, which is raised to 20000 ms.
  const qint64 perMiB = (size * 20) / (1024 * 1024);
  return int(std::max<qint64>(20, perMiB) * 1000);
}

QCoro::Task<std::optional<MusicCloudEntity_c>> PluginsStore::cloud_netGetRootDir() {
  QPointer<PluginsStore> self(this);
  auto read = pluginReadRow(kMusicCloudRootKey);
  const std::optional<SingletionEntityDB> cached = co_await read;
  if (!self) co_return std::nullopt;
  // An empty cached text counts as no cache.
  const bool hasCache = cached && cached->info.data && !cached->info.data->isEmpty();
  std::optional<MusicCloudEntity_c> answer;

  MyLoadPlain_c::ByNet byNet = [self, cached, hasCache, &answer](std::shared_ptr<Objvek_c<bool>> holder)
      -> QCoro::Task<MyLoadPlainNetResult_e> {
    MyNetOpt_c opt;
    // The sync time is stored in milliseconds and sent in seconds, so 5000 ms is sent as 5.
    if (hasCache) opt.queryParameters = Json{{"cache_time", cached->info.syncTime.value_or(0) / 1000}};
    opt.errTipObj = pluginErrTip({{4011, "云盘根目录获取失败"}});
    auto t = client().myGet("/api/cloud/rootDir/get", true, opt);
    MyNetResp resp = co_await t;
    if (!self) co_return MyLoadPlainNetResult_e::Faild;
    const MyResponse_c env = MyResponse_c::fromResp(resp.get());
    // On success the root goes to the member and to the settings row, with the current time as its
    // sync time.
    if (env.isSuccess(true)) {
      MusicCloudEntity_c root = env.data.is_string() ? MusicCloudEntity_c::fromJsonStr(env.data.get<QString>())
                                                     : MusicCloudEntity_c::fromJson(env.data);
      self->musicCloudRoot = root;
      answer = root;
      if (TnrDataBase::singletion) {
        TnrSetSingleOptions o;
        o.syncTime = pluginNowMs();
        auto w = TnrDataBase::setSingle(TnrSingleValue(jsonvek::dump(root.toJson())), kMusicCloudRootKey, o);
      }
      self->update();
      co_return MyLoadPlainNetResult_e::Success;
    }
    // Code 2304 tells the loader to use the cache; any other failure sets holder to whether the
    // code was -1.
    if (env.code == 2304) co_return MyLoadPlainNetResult_e::UseCache;
    if (holder) holder->value = env.code == -1;
    co_return MyLoadPlainNetResult_e::Faild;
  };
  // The cache loader decodes the row that was read before the request.
  MyLoadPlain_c::ByCache byCache = [self, cached, hasCache, &answer]() -> QCoro::Task<bool> {
    if (!self || !hasCache) co_return false;
    MusicCloudEntity_c root = MusicCloudEntity_c::fromJsonStr(*cached->info.data);
    self->musicCloudRoot = root;
    answer = root;
    self->update();
    co_return true;
  };
  // answer is filled by whichever loader succeeds and is returned only when the load reports
  // success.
  auto load = MyLoadPlain_c::inline_load(byCache, byNet, MyLoadPlain_e::NetOrCache);
  const bool ok = co_await load;
  if (!ok) co_return std::nullopt;
  co_return answer;
}

QCoro::Task<std::optional<MusicCloudUserInfo_c>> PluginsStore::cloud_getVipInfo() {
  QPointer<PluginsStore> self(this);
  MyNetOpt_c opt;
  opt.errTipObj = pluginErrTip({{4011, "云盘信息获取失败"}});
  auto t = client().myGet("/api/cloud/vip/get", true, opt);
  MyNetResp resp = co_await t;
  if (!self) co_return std::nullopt;
  const MyResponse_c env = MyResponse_c::fromResp(resp.get());
  if (!env.isSuccess(true)) co_return std::nullopt;
  // fromJson may throw on a malformed payload; that is logged and gives nullopt.
  try {
    MusicCloudUserInfo_c info = MusicCloudUserInfo_c::fromJson(env.data);
    musicCloudUserInfo = info;
    update();
    co_return info;
  } catch (const std::exception& e) {
    mylog().severe("json 解析错误", {QString::fromUtf8(e.what())});
  }
  co_return std::nullopt;
}

QCoro::Task<MyResponse_c> PluginsStore::cloud_hasFile(QString md5, QString sha1) {
  MyNetOpt_c opt;
  opt.queryParameters = Json{{"hash_md5", md5}, {"hash_sha1", sha1}};
  opt.errTipObj = pluginErrTip({{4010, "缺少文件信息"}, {4004, ""}});
  auto t = client().myGet("/api/proxy/cloud/hasfile", false, opt);
  MyNetResp resp = co_await t;
  co_return MyResponse_c::fromResp(resp.get());
}

QCoro::Task<std::optional<MySrc_c<>>> PluginsStore::cloud_netUpload(MyCancelToken cancelToken, QByteArray bytes, QString md5,
                                                                    QString sha1, QString icon, Json info, qint64 lrcid,
                                                                    MyNetProgress onProgress, QFileInfo file) {
  const qint64 size = file.exists() ? file.size() : 0;
  // A missing or empty file is not uploaded.
  if (size <= 0) co_return std::nullopt;
  Json query = {{"hash_md5", md5}, {"hash_sha1", sha1}, {"size", size}, {"icon", icon}};
  // The lyric id is sent only when it is positive.
  if (lrcid > 0) query["lrcid"] = lrcid;
  MyNetOpt_c opt;
  opt.queryParameters = query;
  opt.data = info.is_null() ? Json::object() : info;
  opt.cancelToken = cancelToken;
  opt.doErrTip = true;
  opt.errTipObj = pluginErrTip(
      {{4013, ""}, {4010, "缺少文件信息"}, {4011, "上传失败"}, {4015, "文件太大，上传失败"}, {4017, "上传次数过多"}});
  auto t = client().myPost_json("/api/proxy/cloud/upload/geturl", opt);
  MyNetResp resp = co_await t;
  const MyResponse_c env = MyResponse_c::fromResp(resp.get());

  std::optional<QString> name;
  // A successful answer supplies an upload url and a name; the bytes are put to that url, and the
  // name counts only on status 200.
  if (env.isSuccess(true) && env.data.is_object()) {
    std::optional<QString> given;
    if (auto it = env.data.find("name"); it != env.data.end() && it->is_string()) given = it->get<QString>();
    QString url;
    if (auto it = env.data.find("url"); it != env.data.end() && it->is_string()) url = it->get<QString>();
    if (!url.isEmpty()) {
      const auto mimeOf = hooks().mimeTypeOf;
      // The mimeTypeOf hook, when set, replaces Qt's MIME lookup.
      const QString mime = mimeOf ? mimeOf(file.filePath()) : QMimeDatabase().mimeTypeForFile(file).name();
      MyNetOpt_c put;
      put.cancelToken = cancelToken;
      put.doErrTip = true;
      put.header = {{"content-length", QString::number(size)}, {"x-cos-meta-md5", md5}};
      auto p = client().put(url, mime, bytes, onProgress, uploadSendTimeoutMs(size), put);
      MyNetResp putResp = co_await p;
      if (putResp && putResp->statusCode == 200) name = given;
    }
  } else if (env.code == 4013 && env.data.is_string()) {
    name = env.data.get<QString>();
  }
  if (!name) co_return std::nullopt;
  // The name becomes a source of type MyId.
  co_return MySrc_c<>(*name, std::make_shared<MySrcInfo_c>(MySrcType_e::MyId));
}

QCoro::Task<bool> PluginsStore::cloud_netSetDir(MusicCloudEntity_c dir) {
  // When the file list is not kept, it is parsed from the folder's content before saving.
  if (!dir.keptFiles()) dir.parseContentFiles();
  const std::optional<QString> files = dir.saveContentFiles();
  if (!files) {
    // Saving a folder whose file list never read would wipe it on the server.
    mylog().warning("cloud_netSetDir", {"file list unreadable: not saved", QString::number(dir.id)});
    co_return false;
  }
  MyNetOpt_c opt;
  opt.data = Json{{"id", dir.id}, {"name", dir.name}, {"size", dir.size}, {"files", *files}, {"dirs", dir.saveContentDirs()}};
  opt.errTipObj = pluginErrTip({{4010, "缺少云盘文件夹信息"}, {4001, "没有权限修改该云盘文件夹"}, {4011, "修改云盘文件夹信息失败"}});
  auto t = client().myPost("/api/cloud/dir/set", opt);
  MyNetResp resp = co_await t;
  co_return MyResponse_c::fromResp(resp.get()).isSuccess();
}

QCoro::Task<std::optional<QString>> PluginsStore::cloud_netGetFileUrl(QString name) {
  // An empty name gives nullopt without sending a request.
  if (name.isEmpty()) co_return std::nullopt;
  MyNetOpt_c opt;
  opt.queryParameters = Json{{"name", name}};
  opt.errTipObj = pluginErrTip({{4010, "缺少文件信息"}, {4011, "读取文件失败"}});
  auto t = client().myGet("/api/proxy/cloud/download/geturl", true, opt);
  MyNetResp resp = co_await t;
  const MyResponse_c env = MyResponse_c::fromResp(resp.get());
  // Only a text payload is accepted as the url.
  if (!env.isSuccess(true) || !env.data.is_string()) co_return std::nullopt;
  co_return env.data.get<QString>();
}

QCoro::Task<bool> PluginsStore::cloud_netRemoveFile(QList<MusicCloudFileEntity_c> files) {
  // An empty list succeeds without sending a request.
  if (files.isEmpty()) co_return true;
  Json hashes = Json::array();
  for (const auto& f : files) hashes.push_back(f.fileNameId);
  MyNetOpt_c opt;
  // Each name is encoded as a query value of its own.
  opt.queryParameters = Json{{"hash", hashes}};
  opt.errTipObj = pluginErrTip({{4010, "缺失要删除的文件信息"}, {5000, "删除失败"}});
  auto t = client().myPost("/api/cloud/file/remove", opt);
  MyNetResp resp = co_await t;
  co_return MyResponse_c::fromResp(resp.get()).isSuccess();
}
