#pragma once
// Which plug-ins are installed and on, and the live configuration of several
// of them. Owns the install/remove flow with its application-version limits,
// the installed items' rows in the plugins collection, the server's plug-in
// list (merged by tag with the built-in catalogue), the first-run install, the
// music-cloud calls and the LAN notice in the message drawer.

#include "builder_vek/store/my_store.h"
#include "entity/music_cloud_entity.h"
#include "manager/my_net_types.h"
#include "store/plugin/app_animate_config.h"
#include "store/plugin/hello_ysd_config.h"
#include "store/plugin/lan_server_config.h"
#include "store/plugin/my_plugin_item.h"
#include "store/plugin/screen_mask_config.h"
#include "util/my_src.h"
#include "util_vek/loggervek.h"

#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QPair>

#include <functional>
#include <memory>
#include <optional>

class TnrNetClient_c;

class PluginsStore : public MyStore {
  Q_OBJECT
public:
  // Settings-table keys.
  static constexpr qint64 kScreenMaskKey = 1230000;
  static constexpr qint64 kClockShowIconKey = 1230001;
  static constexpr qint64 kAliDriveShowAllFileKey = 1230006;
  static constexpr qint64 kClockFeedbackKey = 1230007;
  static constexpr qint64 kLanServerConfigKey = 1230009;
  static constexpr qint64 kAppAnimateConfigKey = 1230010;
  static constexpr qint64 kHelloYSDConfigKey = 1230011;
  static constexpr qint64 kAliDriveExtendInfoKey = 1230012;
  static constexpr qint64 kMusicCloudRootKey = 1500001;
  // A LAN peer counts as present this long after it was last heard.
  static constexpr qint64 kLanPeerRecentMs = 420000;

  static PluginsStore* to();
  static void registerInstance(PluginsStore* s);
  static const Loggervek& mylog();
  static TnrNetClient_c& client();
  static void setClient(TnrNetClient_c* c);

  static const QList<qint64>& supportPluginTags();
  static bool isSupport(qint64 tag);

  explicit PluginsStore(QObject* parent = nullptr);
  ~PluginsStore() override;

  // Enable flags, in tag order; each item's hooks switch its own.
  bool enableBilibili = false;
  bool enableMusicCloud = false;
  bool enableWebdav = false;
  bool enableScreenMask = false;
  bool enableScript = false;
  bool enableAudioEffect = false;
  bool enableAliDrive = false;
  bool enableAudioWave = false;
  bool enableSonavelClock = false;
  bool enableBaiduPan = false;
  bool enableLanServer = false;
  bool enableAppAnimate = false;
  bool enableMusicBgWeather = false;
  bool enableHelloYSD = false;

  std::shared_ptr<QObject> musicCloudUploadController;
  std::optional<MusicCloudUserInfo_c> musicCloudUserInfo;
  std::optional<MusicCloudEntity_c> musicCloudRoot;
  std::optional<ScreenMaskConfig_c> screenMaskConfig;
  std::shared_ptr<QObject> aliDriveUploadController;
  bool aliDriveEnableExtendInfo = false;
  bool aliDriveShowAllFile = false;
  std::shared_ptr<QObject> audioWaveController;  // present exactly while the audio wave is on
  bool sonavelClockShowIcon = false;
  bool sonavelClockFeedback = true;
  std::optional<int> lanServerNotifyId;
  std::optional<HelloYSDConfig_c> helloYSDConfig;
  // Installed items by tag, in insertion order.
  QList<MyPluginItemPtr> pluginList() const;
  MyPluginItemPtr pluginOf(qint64 tag) const;

  void buildInstance();
  // Restores the installed items.
  QCoro::Task<void> initDo() override;
  // First start only: installs the Bilibili item, then rebuilds the application.
  QCoro::Task<void> firstRunDo();

  bool hasInstall(qint64 tag) const;
  MyPluginItemPtr autoSwitchInitByTag(qint64 tag) const;
  static MyPluginItemPtr autoSwitchInit(const Json& json);
  static MyPluginItemPtr autoSwitchInitByJsonStr(const QString& text);
  QCoro::Task<std::optional<QList<MyPluginItemPtr>>> getPluginList(QList<qint64> tags);
  QCoro::Task<QList<MyPluginItemPtr>> getSupportPluginList();
  QCoro::Task<bool> install(MyPluginItemPtr item);
  QCoro::Task<void> remove(MyPluginItemPtr item);

  // Read by the subsystems that offer a plug-in's feature (tags 1, 2, 3, 14 are read directly).
  bool isEnableByTag(qint64 tag) const;
  // The switch each item's hooks use: the flag alone, or the flag with the
  // configuration that goes with the feature (loaded when on).
  void setEnableByTag(qint64 tag, bool on);
  QCoro::Task<void> switchPlugin(qint64 tag, bool on);

  // ---- configurations ----
  LanServerConfig_c& lanServerConfig();
  void setLanServerConfig(std::optional<LanServerConfig_c> config, bool doSave = true);
  AppAnimateConfig_c& appAnimateConfig();
  void setAppAnimateConfig(std::optional<AppAnimateConfig_c> config, bool doSave = true);
  QCoro::Task<void> setScreenMaskConfig(std::function<void(ScreenMaskConfig_c&)> edit, bool enableNotifyOverlay = true);
  void saveHelloYSDConfig();
  QCoro::Task<void> helloYSDShowTip();
  void setSonavelClockShowIcon(std::optional<bool> v = std::nullopt);
  void setSonavelClockFeedback(std::optional<bool> v = std::nullopt);
  void setAliDriveShowAllFile(std::optional<bool> v = std::nullopt);
  void setAliDriveEnableExtendInfo(std::optional<bool> v = std::nullopt);
  QCoro::Task<void> setEnableAudioWave(bool enable);
  void setEnableMusicBgWeather(bool enable);

  // ---- music cloud ----
  QCoro::Task<std::optional<MusicCloudEntity_c>> cloud_netGetRootDir();
  QCoro::Task<std::optional<MusicCloudUserInfo_c>> cloud_getVipInfo();
  QCoro::Task<MyResponse_c> cloud_hasFile(QString md5, QString sha1);
  QCoro::Task<std::optional<MySrc_c<>>> cloud_netUpload(MyCancelToken cancelToken, QByteArray bytes, QString md5,
                                                       QString sha1, QString icon, Json info, qint64 lrcid,
                                                       MyNetProgress onProgress, QFileInfo file);
  QCoro::Task<bool> cloud_netSetDir(MusicCloudEntity_c dir);
  QCoro::Task<std::optional<QString>> cloud_netGetFileUrl(QString name);
  QCoro::Task<bool> cloud_netRemoveFile(QList<MusicCloudFileEntity_c> files);
  // The upload's send time-out: 20 s per MiB, at least 20 s.
  static int uploadSendTimeoutMs(qint64 size);

  // ---- LAN notice ----
  void lanServerFlushNotify();

  // What this store asks of parts built elsewhere; unset hooks are skipped.
  struct Hooks {
    std::function<QCoro::Task<void>()> scriptManagerInitDo;
    // Loads the saved screen mask (key 1230000) and hands it back through setScreenMaskConfig.
    std::function<QCoro::Task<void>()> initScreenMaskConfig;
    // Media controls: the extra button's builder (none removes it), then a refresh.
    std::function<void(std::function<std::optional<QPair<QString, QString>>()>)> setMediaExtraButton;
    std::function<void()> updatePlaybackState;
    // Overlay process: a message; show/close the screen-mask user.
    std::function<void(int cmd, const Json& content)> overlayOut;
    std::function<QCoro::Task<void>(bool show)> overlayScreenMask;
    // A new audio-wave controller, loaded and started; dropping it disposes it.
    std::function<QCoro::Task<std::shared_ptr<QObject>>()> makeAudioWaveController;
    // Message drawer: insert (answers the id), whether an id is still there, replace its text, remove.
    std::function<int(QString svgImg, QString text, std::function<void()> onTap)> msgInsert;
    std::function<bool(int id)> msgHas;
    std::function<void(int id, QString text)> msgSetText;
    std::function<void(int id)> msgRemove;
    std::function<void()> lanMessageTap;
    // The LAN server's known peers: last-seen times, milliseconds since the epoch.
    std::function<QList<qint64>()> lanPeersLastSeenMs;
    // The MIME type of a file, by its extension.
    std::function<QString(QString path)> mimeTypeOf;
    std::function<qint64()> nowMs;
    // Waits while a timed notice shows (a timer by default).
    std::function<QCoro::Task<void>(int ms)> waitMs;
  };
  static Hooks& hooks();

private:
  void writeSetting(qint64 key, std::optional<QString> value, std::optional<QString> removeWhen = std::nullopt);
  QMap<qint64, MyPluginItemPtr> pluginMap_;
  QList<qint64> pluginOrder_;
  std::optional<LanServerConfig_c> lanServerConfig_;
  std::optional<AppAnimateConfig_c> appAnimateConfig_;
};
