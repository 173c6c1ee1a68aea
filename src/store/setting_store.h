#pragma once
// Application-level settings: interface and playback switches, the animation
// level, immersion mode, list layout, now-playing background, start page,
// keep-screen-on, version bookkeeping and the custom global shortcuts. Every
// value lives in the settings table under a fixed key; a value at its default
// is stored as the absence of its row.

#include "builder_vek/store/my_setting_store_base.h"
#include "entity/music_warp_background_type.h"
#include "entity/procedure_update_entity.h"
#include "store/custom_shortcut_key.h"
#include "store/music_warp_index.h"
#include "store/setting_store_keys.h"
#include "util_vek/loggervek.h"

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class SettingStore : public MySettingStoreBase {
  Q_OBJECT
public:
  static constexpr qint64 appVersion = 6000;
  static inline const char* const appVersionStr = "0.60.0";
  static inline const char* const appEdition = "Public";
  static inline const char* const appBranchStr = "Main";
  static QString appBranchName();
  static const Loggervek& mylog();

  // The registered instance (set by the start-up registration).
  static SettingStore* to();
  static void registerInstance(SettingStore* s);

  explicit SettingStore(QObject* parent = nullptr);

  // Start-up, before the server client is built: the server addresses from
  // their setting (key 1200007), and the writer their page saves them with.
  static QCoro::Task<void> initMyUrl();

  qint64 lastStartAppVersion = appVersion;
  std::optional<QDateTime> lastStartTime;
  bool isFirstRun = false;
  qint64 ignoreVersion = appVersion;
  qint64 ignoreNoticeId = -1;
  std::optional<ProcedureUpdateEntity_c> lastVersion;
  std::optional<ProcedureUpdateEntity_c> lowestVersion;
  std::optional<QList<ProcedureUpdateEntity_c>> versionLog;
  std::optional<ProcedureNoticeEntity_c> lastNotice;
  bool enable_icon_wave = false;
  bool enable_icon_rotate = true;
  bool autoStartPlay = false;
  bool autoIntoMusicWarp = false;
  bool autoResetSongInfo = true;
  std::optional<QString> startPageName;
  bool isWakelock = false;
  bool showSquareIcon = false;
  bool offlineInitApp = false;
  bool enableMinuteAudioDuration = false;
  MusicWarpBackgroundType_e musicWarpBackgroundType = MusicWarpBackgroundType_e::Auto;
  bool musicWarpMiniLyricShowType = true;
  bool enableIconUpDownSwitchSong = false;
  bool autoScrollToCurrentPlaySong = false;
  CustomShortKeyMap customShortKeys;

  // Defaults only; no storage.
  void buildInstance();
  QCoro::Task<void> initDo() override;

  void setEnableAnimatedLevel(MyAnimatedLevel_e level, bool doRebuild = true) override;

  // Switch setters: none inverts the current value.
  void setAutoStartPlay(std::optional<bool> v = std::nullopt);
  void setAutoIntoMusicWarp(std::optional<bool> v = std::nullopt);
  void setAutoResetSongInfo(std::optional<bool> v = std::nullopt);
  void setAutoScrollToCurrentPlaySong(std::optional<bool> v = std::nullopt);
  QCoro::Task<void> setOfflineInitApp(std::optional<bool> v = std::nullopt);
  void setIsShowListMask(std::optional<bool> v = std::nullopt);
  void setIsShowIconInSongs(std::optional<bool> v = std::nullopt);
  void setEnableIconUpDownSwitchSong(std::optional<bool> v = std::nullopt);
  void setShowSquareIcon(std::optional<bool> v = std::nullopt);
  void setMusicWarpMiniLyricShowType(std::optional<bool> v = std::nullopt);

  void setEnable_icon_wave(std::optional<bool> v, bool doRebuild = true);
  void setEnable_icon_rotate(std::optional<bool> v, bool doRebuild = true);
  void setEnableMinuteAudioDuration(bool v, bool reBuild = true);
  QCoro::Task<void> setImmersionModel(MyImmersionModel_e model);
  void setListLayoutType(MyListLayoutType_e type);
  void setStartPageName(std::optional<QString> name);
  QCoro::Task<void> setMusicWarpBackgroundType(MusicWarpBackgroundType_e type);
  QCoro::Task<void> setWakelock(bool enable);
  QCoro::Task<bool> flushIsWakelock();
  // Nothing to ask on this platform: granted at once.
  QCoro::Task<bool> requestPermission(const QString& permission, bool doErrTip = true, bool openAppSetting = false);

  // Sets (or with none removes) an action's shortcut, stores the map and re-registers.
  void setCustomShortKey(CustomShortcutKey_e action, std::optional<MyHotKey_c> hotKey);

  // ---- update and notice checks ----
  QCoro::Task<std::optional<ProcedureUpdateEntity_c>> getLastVersion(bool doErrTip);
  QCoro::Task<std::optional<ProcedureUpdateEntity_c>> getLowestVersion();
  QCoro::Task<std::optional<QList<ProcedureUpdateEntity_c>>> getVersionLog(qint64 from = 6000);
  QCoro::Task<std::optional<ProcedureUpdateEntity_c>> checkUpdate(bool doErrTip = true, bool enableIgnore = true);
  QCoro::Task<bool> isNecessaryUpdate();
  QCoro::Task<void> showUpdate();
  static QString buildVersionLogToMDText(const std::optional<QList<ProcedureUpdateEntity_c>>& list);
  void setIgnoreVersion(qint64 version);
  QCoro::Task<std::optional<ProcedureNoticeEntity_c>> getLastNotice(bool doErrTip);
  QCoro::Task<std::optional<ProcedureNoticeEntity_c>> checkNotice(bool doErrTip = true, bool enableIgnore = true);
  QCoro::Task<void> showNotice();
  void setIgnoreNotice(qint64 id);
  QCoro::Task<std::optional<QList<ProcedureUpdateEntity_c>>> getDownloadList();
  QCoro::Task<bool> postAddVersion(ProcedureUpdateEntity_c record);
  // Order value of a download entry: platform weight - 10 x branch number + 50.
  static int downloadOrderValue(const ProcedureUpdateEntity_c& record);
  // "2024-01-02 03:04" in local time, from seconds since the epoch.
  static QString dateLine(qint64 createdSeconds);

  MusicWarpBackgroundType_e useMusicWarpBackgroundType();
  bool useMusicWarpMaskStyle();

  // ---- first run ----
  // The agreement; refused, the first-run marker goes and the process ends (code 0).
  QCoro::Task<void> firstRunDo();

  // ---- displays and window placement ----
  // One display: its full rectangle, and its work area when the platform knows it.
  struct Display_c {
    QSize fullSize;
    std::optional<QSize> visibleSize;
    std::optional<QPoint> visiblePosition;
  };
  // The display under the pointer: the first whose rectangle (visible position,
  // full size; left/top edges in, right/bottom out) holds it, else the primary.
  static Display_c displayUnder(const QList<Display_c>& displays, const Display_c& primary, QPoint pointer);
  // Where a window of `size` goes on `display` for an alignment of -1..1 on each axis.
  static QPoint windowPositionOn(const Display_c& display, QSize size, QPointF alignment);
  static QCoro::Task<QSize> getDisplaySize();
  static QCoro::Task<QPoint> calcWindowPosition(QSize windowSize, QPointF alignment);
  static QCoro::Task<void> setWindosAlignment(QPointF alignment);

  // ---- full screen (key 12000033) ----
  QCoro::Task<void> initFullScreen();
  void setFullScreen();

  // What this store asks of stores and pages built elsewhere; each is installed
  // by its owner when it exists and skipped until then.
  struct Hooks {
    std::function<void()> disposeWaveController;           // AudioStore
    std::function<void()> disposeRectRotationController;   // AudioStore
    std::function<void()> disposeCircleRotationController; // AudioStore
    std::function<QCoro::Task<void>(MusicWarpIndex_e, bool movePager)> musicWarpSetCurrentIndex;
    std::function<QCoro::Task<void>()> initUseWeatherType;  // MusicWarpBackgroundType_c
    std::function<void()> themeSetWeatherTypeNone;         // ThemeStore.setWeatherType(none)
    std::function<void()> themeFlushMusicWarpBackground;   // ThemeStore.flushMusicWarpBackground
    // True when the window background style is None and the theme has no now-playing picture.
    std::function<bool()> themeHasPlainBackground;
    // Displays (the platform's screens by default), the primary one and the pointer.
    std::function<QList<Display_c>()> displays;
    std::function<Display_c()> primaryDisplay;
    std::function<QPoint()> pointer;
    // The main window: its size, a move, and its full-screen state.
    std::function<QSize()> windowSize;
    std::function<QCoro::Task<void>(QPoint)> moveWindow;
    std::function<bool()> isFullScreen;
    std::function<void(bool)> applyFullScreen;
    // Ends the process (the graceful exit by default).
    std::function<void(int code)> exitApp;
  };
  static Hooks& hooks();

  // The per-run draw that resolves Auto; tests may fix it.
  void setMusicWarpBackgroundAutoTypeForTest(int v) { musicWarpBackgroundAutoType_ = v; }

private:
  void writeBool(qint64 key, bool value);
  void writeSetting(qint64 key, const std::optional<QString>& value);
  bool toggle(bool& field, std::optional<bool> v);

  std::optional<int> musicWarpBackgroundAutoType_;
};
