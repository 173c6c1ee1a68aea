/*
 * Keeps the application's general settings: at start it restores them from the singleton settings
 * table in one batched read, and each later change is written back by its key. Settings with side
 * effects act through the static Hooks table, and any hook left unset is skipped. The first-run
 * check writes a marker row, then removes it again and exits if the agreement is refused. The
 * second half places windows: it picks the display under the pointer, or the primary one, and
 * aligns a window inside that display's visible area. Most setters set or flip a field, call
 * update(), then persist it.
 */
#include "store/setting_store.h"

#include "builder_vek/manager/tnr_app_exit.h"
#include "builder_vek/manager/tnr_ui_port.h"
#include "builder_vek/store/my_global_store_base.h"
#include "database/tnr_data_base.h"
#include "manager/my_url.h"
#include "store/setting_procedure_views.h"
#include "store/tnr_wakelock.h"
#include "util/tnr_parse.h"
#include "util_vek/utilvek.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <cmath>

namespace {

// A function-local static, so the slot exists before any store registers; to() answers null until
// registerInstance has run.
SettingStore*& settingStoreInstance() {
  static SettingStore* s = nullptr;
  return s;
}

// Writes that nobody waits for own their row: the task outlives the caller.
QCoro::Task<void> settingStorePutRow(SingletionEntityDB row) {
  auto t = TnrDataBase::singletion->set(row);
  co_await t;
}

// Finds a key's row by the key's position in SettingStoreKey::initBatch(), the same list initDo
// reads with gets(), so rows must be that batch's result in that order. Answers nullopt for a key
// outside the batch, a list that is too short, a missing row or a row without data.
std::optional<QString> settingStoreText(const QList<std::optional<SingletionEntityDB>>& rows, qint64 key) {
  const auto& batch = SettingStoreKey::initBatch();
  const qsizetype i = batch.indexOf(key);
  if (i < 0 || i >= rows.size() || !rows[i]) return std::nullopt;
  return rows[i]->info.data;
}

// Same position lookup as settingStoreText but answers the row itself, so a row that exists with
// no data still counts as present; the pointer points into rows and is valid only while that list
// lives.
const SingletionEntityDB* settingStoreRow(const QList<std::optional<SingletionEntityDB>>& rows, qint64 key) {
  const qsizetype i = SettingStoreKey::initBatch().indexOf(key);
  if (i < 0 || i >= rows.size() || !rows[i]) return nullptr;
  return &*rows[i];
}


}  // namespace

QString SettingStore::appBranchName() { return QStringLiteral("Main/Tidewater"); }

const Loggervek& SettingStore::mylog() {
  static const Loggervek log("SettingStore");
  return log;
}

SettingStore* SettingStore::to() { return settingStoreInstance(); }
void SettingStore::registerInstance(SettingStore* s) { settingStoreInstance() = s; }

SettingStore::Hooks& SettingStore::hooks() {
  static Hooks h;
  return h;
}

// The save hook is installed before the read, so URL changes made later are persisted; with no
// open database the hook writes nothing and no stored value is applied.
QCoro::Task<void> SettingStore::initMyUrl() {
  MyUrl_e::setSaveHook([](qint64 key, QString text) {
    if (TnrDataBase::singletion) auto t = TnrDataBase::setSingle(TnrSingleValue(text), key);
  });
  if (!TnrDataBase::singletion) co_return;
  auto read = TnrDataBase::singletion->get(MyUrl_e::kSettingKey);
  const auto row = co_await read;
  // An absent row or a row with no data hands nullopt to applyStored.
  MyUrl_e::applyStored(row ? row->info.data : std::nullopt);
}

SettingStore::SettingStore(QObject* parent) : MySettingStoreBase(parent) { buildInstance(); }

// Resets every field to its start value before initDo reads the stored ones; ignoreVersion starts
// at the running appVersion and ignoreNoticeId at -1. The base class reset runs last.
void SettingStore::buildInstance() {
  lastStartAppVersion = appVersion;
  lastStartTime.reset();
  isFirstRun = false;
  ignoreVersion = appVersion;
  ignoreNoticeId = -1;
  lastVersion.reset();
  lowestVersion.reset();
  versionLog.reset();
  lastNotice.reset();
  enable_icon_wave = false;
  enable_icon_rotate = true;
  autoStartPlay = false;
  autoIntoMusicWarp = false;
  autoResetSongInfo = true;
  startPageName.reset();
  isWakelock = false;
  showSquareIcon = false;
  offlineInitApp = false;
  enableMinuteAudioDuration = false;
  musicWarpBackgroundType = MusicWarpBackgroundType_e::Auto;
  musicWarpMiniLyricShowType = true;
  enableIconUpDownSwitchSong = false;
  autoScrollToCurrentPlaySong = false;
  customShortKeys = {};
  MySettingStoreBase::buildInstance();
}

// When SettingStoreKey::defaultOf knows a default for the key, that default goes to setSingle as
// removeData; a nullopt value is passed on as no value. Without an open database the write is only
// logged.
void SettingStore::writeSetting(qint64 key, const std::optional<QString>& value) {
  if (!TnrDataBase::singletion) {
    mylog().warning("setSingle", {"database not open", QString::number(key)});
    return;
  }
  TnrSetSingleOptions opt;
  if (auto def = SettingStoreKey::defaultOf(key)) opt.removeData = TnrSingleValue(*def);
  std::optional<TnrSingleValue> v;
  if (value) v = TnrSingleValue(*value);
  auto t = TnrDataBase::setSingle(v, key, opt);
}

// Booleans are stored as the text "true" or "false"; initDo compares the wake-lock row against
// exactly "true".
void SettingStore::writeBool(qint64 key, bool value) {
  writeSetting(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

// Without a value the field flips: true with nullopt becomes false, true with false stays false.
// The new value is returned so a caller can persist it in the same expression.
bool SettingStore::toggle(bool& field, std::optional<bool> v) {
  field = v.value_or(!field);
  return field;
}

// The base init runs first, then every key of initBatch is read in one call and the settings are
// applied in this fixed order. Without a database rows stays empty, every lookup misses and the
// fields keep their buildInstance values.
QCoro::Task<void> SettingStore::initDo() {
  auto base = MyStore::initDo();
  co_await base;
  QList<std::optional<SingletionEntityDB>> rows;
  if (TnrDataBase::singletion) {
    auto read = TnrDataBase::singletion->gets(SettingStoreKey::initBatch());
    rows = co_await read;
  }

  // A missing marker with an open database means a first run, and the marker is written at once
  // without waiting. With no database every start counts as a first run. firstRunDo deletes the
  // marker again when the agreement is refused.
  if (!settingStoreRow(rows, SettingStoreKey::firstRunMarker) && TnrDataBase::singletion) {
    isFirstRun = true;
    SingletionEntityDB marker;
    marker.id = SettingStoreKey::firstRunMarker;
    marker.info.addUseData();
    settingStorePutRow(marker);
  } else if (!TnrDataBase::singletion) {
    isFirstRun = true;
  }

  // lastStartAppVersion is taken only from an existing row; absent or unparsable data keeps
  // appVersion. lastStartTime is the row's change time, or the epoch when it has none. Both must
  // be read before the row is overwritten just below.
  if (const auto* row = settingStoreRow(rows, SettingStoreKey::lastStartAppVersion)) {
    lastStartAppVersion = appVersion;
    if (row->info.data) lastStartAppVersion = TnrParse_c::toInt(*row->info.data).value_or(appVersion);
    lastStartTime = QDateTime::fromMSecsSinceEpoch(row->info.changeTime.value_or(0));
  }
  // An unparsable ignoreVersion falls back to appVersion, an unparsable notice id to -1.
  if (auto t = settingStoreText(rows, SettingStoreKey::ignoreVersion)) ignoreVersion = TnrParse_c::toInt(*t).value_or(appVersion);
  if (auto t = settingStoreText(rows, SettingStoreKey::ignoreNoticeId)) ignoreNoticeId = TnrParse_c::toInt(*t).value_or(-1);

  // Overwrites the last-start row with the running version, so the next start sees this version as
  // the previous one.
  if (TnrDataBase::singletion) {
    auto row = SingletionEntityDB::fromCreate(QString::number(appVersion), SettingStoreKey::lastStartAppVersion);
    row.changeData(QString::number(appVersion));
    settingStorePutRow(row);
  }

  // Passing false to setEnableAnimatedLevel applies the level without an application rebuild
  // during init; the setter still writes the value back.
  TnrParse_c::parseSingletionEntityDB_fromInt(
      settingStoreText(rows, SettingStoreKey::enableAnimatedLevel), [](qint64 c) { return MyAnimatedLevel_c::toEnum(int(c)); },
      [this](MyAnimatedLevel_e l) { setEnableAnimatedLevel(l, false); });

  TnrParse_c::parseSingletionEntityDB_bool(
      settingStoreText(rows, SettingStoreKey::enableIconWave), [this](bool v) { setEnable_icon_wave(v, false); }, !enable_icon_wave);
  TnrParse_c::parseSingletionEntityDB_bool(
      settingStoreText(rows, SettingStoreKey::autoStartPlay), [this](bool v) { setAutoStartPlay(v); }, !autoStartPlay);
  TnrParse_c::parseSingletionEntityDB_bool(
      settingStoreText(rows, SettingStoreKey::autoIntoMusicWarp), [this](bool v) { setAutoIntoMusicWarp(v); }, !autoIntoMusicWarp);

  // Immersion model, background type and offline flag are first caught in locals and applied
  // afterwards, because their setters are coroutines that must be awaited and the parse callbacks
  // cannot await.
  std::optional<MyImmersionModel_e> immersion;
  TnrParse_c::parseSingletionEntityDB_fromInt(
      settingStoreText(rows, SettingStoreKey::immersionModel), [](qint64 c) { return MyImmersionModel_c::toEnum(int(c)); },
      [&](MyImmersionModel_e m) { immersion = m; });
  if (immersion) {
    auto t = setImmersionModel(*immersion);
    co_await t;
  }

  // Applied only for an index within 0..getMaxIndex() and only when the page hook is installed;
  // with a maximum of 3, a stored 5 or -1 is ignored.
  if (auto t = settingStoreText(rows, SettingStoreKey::musicWarpPageIndex)) {
    auto d = TnrParse_c::toInt(*t);
    if (d && *d >= 0 && *d <= MusicWarpIndex_c::getMaxIndex() && hooks().musicWarpSetCurrentIndex)
    {
      const auto setIndex = hooks().musicWarpSetCurrentIndex;
      auto t = setIndex(MusicWarpIndex_c::toEnum(int(*d)), true);
      co_await t;
    }
  }

  // An empty stored start-page name is treated as unset.
  if (auto t = settingStoreText(rows, SettingStoreKey::startPageName); t && !t->isEmpty()) setStartPageName(*t);
  // Only the exact text "true" turns the wake lock on; the setter then stores the lock's actual
  // state.
  if (settingStoreText(rows, SettingStoreKey::isWakelock) == QStringLiteral("true")) setWakelock(true);

  TnrParse_c::parseSingletionEntityDB_bool(
      settingStoreText(rows, SettingStoreKey::enableIconRotate), [this](bool v) { setEnable_icon_rotate(v, false); }, !enable_icon_rotate);
  TnrParse_c::parseSingletionEntityDB_bool(
      settingStoreText(rows, SettingStoreKey::isShowIconInSongs), [this](bool v) { setIsShowIconInSongs(v); }, !isShowIconInSongs);
  TnrParse_c::parseSingletionEntityDB_bool(
      settingStoreText(rows, SettingStoreKey::isShowListMask), [this](bool v) { setIsShowListMask(v); }, !isShowListMask);
  TnrParse_c::parseSingletionEntityDB_bool(
      settingStoreText(rows, SettingStoreKey::showSquareIcon), [this](bool v) { setShowSquareIcon(v); }, !showSquareIcon);

  TnrParse_c::parseSingletionEntityDB_fromInt(
      settingStoreText(rows, SettingStoreKey::listLayoutType), [](qint64 c) { return MyListLayoutType_c::toEnum(int(c)); },
      [this](MyListLayoutType_e t) { setListLayoutType(t); });

  TnrParse_c::parseSingletionEntityDB_bool(
      settingStoreText(rows, SettingStoreKey::musicWarpMiniLyricShowType), [this](bool v) { setMusicWarpMiniLyricShowType(v); },
      !musicWarpMiniLyricShowType);

  std::optional<MusicWarpBackgroundType_e> bg;
  TnrParse_c::parseSingletionEntityDB_fromInt(
      settingStoreText(rows, SettingStoreKey::musicWarpBackgroundType), [](qint64 c) { return MusicWarpBackgroundType_c::toEnum(int(c)); },
      [&](MusicWarpBackgroundType_e t) { bg = t; });
  if (bg) {
    auto t = setMusicWarpBackgroundType(*bg);
    co_await t;
  }

  std::optional<bool> offline;
  TnrParse_c::parseSingletionEntityDB_bool(
      settingStoreText(rows, SettingStoreKey::offlineInitApp), [&](bool v) { offline = v; }, !offlineInitApp);
  if (offline) {
    auto t = setOfflineInitApp(*offline);
    co_await t;
  }
  TnrParse_c::parseSingletionEntityDB_bool(
      settingStoreText(rows, SettingStoreKey::enableIconUpDownSwitchSong), [this](bool v) { setEnableIconUpDownSwitchSong(v); },
      !enableIconUpDownSwitchSong);
  TnrParse_c::parseSingletionEntityDB_bool(
      settingStoreText(rows, SettingStoreKey::enableMinuteAudioDuration), [this](bool v) { setEnableMinuteAudioDuration(v, false); },
      !enableMinuteAudioDuration);
  TnrParse_c::parseSingletionEntityDB_bool(
      settingStoreText(rows, SettingStoreKey::autoScrollToCurrentPlaySong), [this](bool v) { setAutoScrollToCurrentPlaySong(v); },
      !autoScrollToCurrentPlaySong);
  TnrParse_c::parseSingletionEntityDB_bool(
      settingStoreText(rows, SettingStoreKey::autoResetSongInfo), [this](bool v) { setAutoResetSongInfo(v); }, !autoResetSongInfo);

  // Keys are registered only when the stored JSON parses; otherwise the empty map from
  // buildInstance stays and nothing is registered.
  if (auto t = settingStoreText(rows, SettingStoreKey::customShortKeys)) {
    if (auto map = CustomShortcutKey_c::fromJson(*t)) {
      customShortKeys = *map;
      CustomShortcutKey_c::registerKeys();
    }
  }

  mylog().info("Init - SettingStore", {QStringLiteral("lastStartAppVersion ") + QString::number(lastStartAppVersion),
                                       QStringLiteral("nowAppVersion ") + QString::number(appVersion),
                                       QString::fromLatin1(appEdition)});
  // inited is set only after every setting has been applied, and one update() then publishes the
  // loaded state.
  inited = true;
  update();
}

// The base class applies the level and rebuilds when asked; the level's code is persisted
// afterwards.
void SettingStore::setEnableAnimatedLevel(MyAnimatedLevel_e level, bool doRebuild) {
  MySettingStoreBase::setEnableAnimatedLevel(level, doRebuild);
  writeSetting(SettingStoreKey::enableAnimatedLevel, QString::number(MyAnimatedLevel_c::toCode(level)));
}

// The toggle setters below all share one shape: toggle the field, persist the new value, then
// update().
void SettingStore::setAutoStartPlay(std::optional<bool> v) {
  writeBool(SettingStoreKey::autoStartPlay, toggle(autoStartPlay, v));
  update();
}

void SettingStore::setAutoIntoMusicWarp(std::optional<bool> v) {
  writeBool(SettingStoreKey::autoIntoMusicWarp, toggle(autoIntoMusicWarp, v));
  update();
}

void SettingStore::setAutoResetSongInfo(std::optional<bool> v) {
  writeBool(SettingStoreKey::autoResetSongInfo, toggle(autoResetSongInfo, v));
  update();
}

void SettingStore::setAutoScrollToCurrentPlaySong(std::optional<bool> v) {
  writeBool(SettingStoreKey::autoScrollToCurrentPlaySong, toggle(autoScrollToCurrentPlaySong, v));
  update();
}

// Completes at once, as it has no suspension point.
QCoro::Task<void> SettingStore::setOfflineInitApp(std::optional<bool> v) {
  writeBool(SettingStoreKey::offlineInitApp, toggle(offlineInitApp, v));
  update();
  co_return;
}

void SettingStore::setIsShowListMask(std::optional<bool> v) {
  writeBool(SettingStoreKey::isShowListMask, toggle(isShowListMask, v));
  update();
}

void SettingStore::setIsShowIconInSongs(std::optional<bool> v) {
  writeBool(SettingStoreKey::isShowIconInSongs, toggle(isShowIconInSongs, v));
  update();
}

void SettingStore::setEnableIconUpDownSwitchSong(std::optional<bool> v) {
  writeBool(SettingStoreKey::enableIconUpDownSwitchSong, toggle(enableIconUpDownSwitchSong, v));
  update();
}

void SettingStore::setShowSquareIcon(std::optional<bool> v) {
  writeBool(SettingStoreKey::showSquareIcon, toggle(showSquareIcon, v));
  update();
}

void SettingStore::setMusicWarpMiniLyricShowType(std::optional<bool> v) {
  writeBool(SettingStoreKey::musicWarpMiniLyricShowType, toggle(musicWarpMiniLyricShowType, v));
  update();
}

// Turning the wave off disposes the wave and rect-rotation controllers through their hooks before
// any rebuild; the new value is persisted last.
void SettingStore::setEnable_icon_wave(std::optional<bool> v, bool doRebuild) {
  toggle(enable_icon_wave, v);
  if (!enable_icon_wave) {
    if (hooks().disposeWaveController) hooks().disposeWaveController();
    if (hooks().disposeRectRotationController) hooks().disposeRectRotationController();
  }
  if (doRebuild) MyGlobalStoreBase::appRebuild();
  writeBool(SettingStoreKey::enableIconWave, enable_icon_wave);
}

void SettingStore::setEnable_icon_rotate(std::optional<bool> v, bool doRebuild) {
  toggle(enable_icon_rotate, v);
  if (!enable_icon_rotate && hooks().disposeCircleRotationController) hooks().disposeCircleRotationController();
  if (doRebuild) MyGlobalStoreBase::appRebuild();
  writeBool(SettingStoreKey::enableIconRotate, enable_icon_rotate);
}

// The value is set, not toggled, and update() runs before the optional rebuild.
void SettingStore::setEnableMinuteAudioDuration(bool v, bool reBuild) {
  enableMinuteAudioDuration = v;
  update();
  if (reBuild) MyGlobalStoreBase::appRebuild();
  writeBool(SettingStoreKey::enableMinuteAudioDuration, v);
}

QCoro::Task<void> SettingStore::setImmersionModel(MyImmersionModel_e model) {
  immersionModel = model;
  update();
  writeSetting(SettingStoreKey::immersionModel, QString::number(MyImmersionModel_c::toCode(model)));
  co_return;
}

void SettingStore::setListLayoutType(MyListLayoutType_e type) {
  listLayoutType = type;
  update();
  writeSetting(SettingStoreKey::listLayoutType, QString::number(MyListLayoutType_c::toCode(type)));
}

// A nullopt name is written as no value.
void SettingStore::setStartPageName(std::optional<QString> name) {
  startPageName = name;
  update();
  writeSetting(SettingStoreKey::startPageName, name);
}

// WeatherAuto first awaits the weather-type loader hook, then sets the theme's weather type to
// none; every type then refreshes the background through the theme hook before update() and the
// write.
QCoro::Task<void> SettingStore::setMusicWarpBackgroundType(MusicWarpBackgroundType_e type) {
  musicWarpBackgroundType = type;
  if (type == MusicWarpBackgroundType_e::WeatherAuto) {
    if (const auto load = hooks().initUseWeatherType) {
      auto t = load();
      co_await t;
    }
    if (hooks().themeSetWeatherTypeNone) hooks().themeSetWeatherTypeNone();
  }
  if (hooks().themeFlushMusicWarpBackground) hooks().themeFlushMusicWarpBackground();
  update();
  writeSetting(SettingStoreKey::musicWarpBackgroundType, QString::number(MusicWarpBackgroundType_c::toCode(type)));
}

// The stored flag comes from TnrWakelock::isEnabled() after the change rather than from enable, so
// a request the platform did not honour is saved as off.
QCoro::Task<void> SettingStore::setWakelock(bool enable) {
  TnrWakelock::enable(enable);
  auto t = flushIsWakelock();
  co_await t;
}

QCoro::Task<bool> SettingStore::flushIsWakelock() {
  isWakelock = TnrWakelock::isEnabled();
  update();
  writeBool(SettingStoreKey::isWakelock, isWakelock);
  co_return isWakelock;
}

// Answers true for any request; the arguments are not read.
QCoro::Task<bool> SettingStore::requestPermission(const QString&, bool, bool) { co_return true; }

// A nullopt hot key removes the action's binding. An empty map is written as no value rather than
// as JSON, and the keys are registered again after every change.
void SettingStore::setCustomShortKey(CustomShortcutKey_e action, std::optional<MyHotKey_c> hotKey) {
  if (hotKey) customShortKeys.set(action, *hotKey);
  else customShortKeys.remove(action);
  writeSetting(SettingStoreKey::customShortKeys,
               customShortKeys.isEmpty() ? std::nullopt : std::optional<QString>(CustomShortcutKey_c::toJson(customShortKeys)));
  CustomShortcutKey_c::registerKeys();
}

// Auto picks one of three types at random on first use and keeps the pick in
// musicWarpBackgroundAutoType_ for the rest of the run: 0 gives None, 1 a colourful mask (dynamic
// when Medium animation is allowed, static otherwise), 2 WeatherAuto.
MusicWarpBackgroundType_e SettingStore::useMusicWarpBackgroundType() {
  if (musicWarpBackgroundType != MusicWarpBackgroundType_e::Auto) return musicWarpBackgroundType;
  if (!musicWarpBackgroundAutoType_) musicWarpBackgroundAutoType_ = int(Utilvek_c::random().bounded(3));
  switch (*musicWarpBackgroundAutoType_) {
    case 0: return MusicWarpBackgroundType_e::None;
    case 1:
      return isableAnimated(MyAnimatedLevel_e::Medium) ? MusicWarpBackgroundType_e::MaskDynamicColorful
                                                        : MusicWarpBackgroundType_e::MaskStaticColorful;
    default: return MusicWarpBackgroundType_e::WeatherAuto;
  }
}

// Both colourful masks and WeatherAuto use the mask style; None uses it unless the theme hook
// reports a plain background, so an unset hook counts as not plain.
bool SettingStore::useMusicWarpMaskStyle() {
  switch (useMusicWarpBackgroundType()) {
    case MusicWarpBackgroundType_e::MaskStaticColorful:
    case MusicWarpBackgroundType_e::MaskDynamicColorful:
    case MusicWarpBackgroundType_e::WeatherAuto: return true;
    case MusicWarpBackgroundType_e::None:
      return !(hooks().themeHasPlainBackground && hooks().themeHasPlainBackground());
    default: return false;
  }
}

// ---------------------------------------------------------------- first run

QCoro::Task<void> SettingStore::firstRunDo() {
  // Shows the agreement; refusing it deletes the first-run marker and exits the application.
  QPointer<SettingStore> self(this);
  TnrUiAlert_c a;
  a.title = QStringLiteral("用户协议和隐私政策");
  a.contentStr = QStringLiteral(
      "• 欢迎您使用Velodia！我们非常重视您的个人信息和隐私保护，我们将通过隐私政策来帮助您了解我们收集、使用、存储、共享和保护个人信息的情况，以及您的权利。\n"
      "• 在使用Velodia之前，请仔细阅读《用户协议》和《隐私政策》\n"
      "• 我们即将向您申请以下权限以帮助我们向您提供服务：\n"
      "  • 显示悬浮窗: 用于显示歌词弹幕、状态栏歌词、桌面歌词等悬浮歌词功能\n"
      "  • 外部存储读写: 用于读取本地音乐、视频MV\n"
      "  • 显示通知: 用于显示音乐等信息的通知\n");
  a.textConfirm = QStringLiteral("同意并进入");
  a.textCancel = QStringLiteral(" 退出 ");
  a.enableDismissible = false;
  bool accepted = false;
  // The agreement sheet with its two links when the UI installed it; the plain alert otherwise.
  if (const auto& sheet = SettingProcedureViews_c::instance().agreement) {
    auto ask = sheet(a.contentStr);
    accepted = co_await ask;
  } else {
    auto ask = TnrUiPort::instance().alert(a);
    accepted = co_await ask;
  }
  // Accepted: the marker written by initDo stays, so the next start is not a first run.
  if (accepted) co_return;
  // Refused: the next start is a first run again.
  if (TnrDataBase::singletion) {
    TnrSetSingleOptions opt;
    opt.doRemove = true;
    // doRemove with no value deletes the marker row; the removal is awaited before the exit call.
    auto t = TnrDataBase::setSingle(std::nullopt, SettingStoreKey::firstRunMarker, opt);
    co_await t;
  }
  // The exitApp hook, when set, replaces the default exit; either way the exit code is 0.
  if (const auto exit = hooks().exitApp) exit(0);
  else TnrAppExit_c::instance().exitApp(0);
}

// ---------------------------------------------------------------- displays and window placement

namespace {

// An installed hook replaces the QScreen query entirely. Each display carries its full size, its
// visible size and the visible area's top-left corner.
QList<SettingStore::Display_c> settingDisplays() {
  if (const auto& f = SettingStore::hooks().displays) return f();
  QList<SettingStore::Display_c> out;
  for (const QScreen* s : QGuiApplication::screens()) {
    const QRect avail = s->availableGeometry();
    out << SettingStore::Display_c{s->geometry().size(), avail.size(), avail.topLeft()};
  }
  return out;
}

SettingStore::Display_c settingPrimaryDisplay() {
  if (const auto& f = SettingStore::hooks().primaryDisplay) return f();
  const QScreen* s = QGuiApplication::primaryScreen();
  // With no primary screen an empty Display_c is returned.
  if (!s) return {};
  const QRect avail = s->availableGeometry();
  return SettingStore::Display_c{s->geometry().size(), avail.size(), avail.topLeft()};
}

QPoint settingPointer() {
  if (const auto& f = SettingStore::hooks().pointer) return f();
  return QCursor::pos();
}

// The display under the pointer, or the primary one when the pointer is over none of them.
SettingStore::Display_c settingCurrentDisplay() {
  const SettingStore::Display_c primary = settingPrimaryDisplay();
  const QList<SettingStore::Display_c> all = settingDisplays();
  return SettingStore::displayUnder(all, primary, settingPointer());
}

}  // namespace

// The hit test uses the full size anchored at the visible position, or at the origin when that is
// unset. Right and bottom edges are exclusive, so x equal to origin.x + width misses this display.
// The first match wins; with no match the primary is returned.
SettingStore::Display_c SettingStore::displayUnder(const QList<Display_c>& displays, const Display_c& primary, QPoint pointer) {
  for (const auto& d : displays) {
    const QPoint origin = d.visiblePosition.value_or(QPoint(0, 0));
    if (pointer.x() >= origin.x() && pointer.x() < origin.x() + d.fullSize.width() && pointer.y() >= origin.y() &&
        pointer.y() < origin.y() + d.fullSize.height())
      return d;
  }
  return primary;
}

// Each alignment axis runs from -1 to 1 and maps to 0..1 of the free space. With a visible area of
// 1920x1040 at (0,40), a window of 800x600 and alignment (0,0): x = 0 + 1120*1/2 = 560 and y = 40
// + 440*1/2 = 260. Alignment (1,1) puts the window in the bottom-right corner; std::lround rounds
// halves away from zero.
QPoint SettingStore::windowPositionOn(const Display_c& display, QSize size, QPointF alignment) {
  const QSize area = display.visibleSize.value_or(display.fullSize);
  const QPoint origin = display.visiblePosition.value_or(QPoint(0, 0));
  const double x = origin.x() + (area.width() - size.width()) * (alignment.x() + 1) / 2;
  const double y = origin.y() + (area.height() - size.height()) * (alignment.y() + 1) / 2;
  return QPoint(int(std::lround(x)), int(std::lround(y)));
}

// The full size of the display under the pointer, not its visible area.
QCoro::Task<QSize> SettingStore::getDisplaySize() {
  const QSize size = settingCurrentDisplay().fullSize;
  co_return size;
}

QCoro::Task<QPoint> SettingStore::calcWindowPosition(QSize windowSize, QPointF alignment) {
  co_return windowPositionOn(settingCurrentDisplay(), windowSize, alignment);
}

// Needs both window hooks and does nothing without either; the window size is read once, before
// the position is computed.
QCoro::Task<void> SettingStore::setWindosAlignment(QPointF alignment) {
  const auto sizeOf = hooks().windowSize;
  const auto move = hooks().moveWindow;
  if (!sizeOf || !move) co_return;
  auto calc = calcWindowPosition(sizeOf(), alignment);
  const QPoint at = co_await calc;
  auto t = move(at);
  co_await t;
}

// ---------------------------------------------------------------- full screen

QCoro::Task<void> SettingStore::initFullScreen() {
  // Only a stored "true" turns full screen on at start; a missing row or database leaves the
  // window as it is.
  if (!TnrDataBase::singletion) co_return;
  auto read = TnrDataBase::singletion->get(SettingStoreKey::fullScreen);
  const std::optional<SingletionEntityDB> row = co_await read;
  if (row && row->info.data == QStringLiteral("true") && hooks().applyFullScreen) hooks().applyFullScreen(true);
}

void SettingStore::setFullScreen() {
  // The new state is the opposite of what isFullScreen reports; with that hook unset the window
  // counts as not full screen, so the call turns full screen on. The state is saved even when
  // applyFullScreen is unset.
  const bool now = !(hooks().isFullScreen && hooks().isFullScreen());
  if (hooks().applyFullScreen) hooks().applyFullScreen(now);
  update();
  writeBool(SettingStoreKey::fullScreen, now);
}
