#pragma once
// The libmpv engine behind the player: configures one core, turns its property
// changes and error log lines into the player's state and events, opens a
// source with the request headers its kind needs, and gives the rest of the
// system raw property and command access, the audio-filter chain, effects,
// output switches, upscaling shaders and frame steps.

#include "manager/my_net_types.h"
#include "player/my_media_player.h"
#include "player/tnr_k_property.h"
#include "player/tnr_mpv_client.h"
#include "util_vek/json.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Hardware decoding modes (libmpv "hwdec").
struct MyMpvProperty_hwdec_c {
  static const QStringList& values();  // "no", "auto", "auto-safe", "auto-copy"
  static QString toName(const QString& value);
  static QString toDepict(const QString& value);
};

// Video upscaling modes: ordered shader files per mode.
struct MyMpvProperty_Anime4K_c {
  static const QStringList& modes();  // "low1".."low6", "high1".."high6"
  // "{?}/<folder>/Anime4K_<name>.glsl" joined with ":"; empty for an unknown mode.
  static QString toContent(const QString& mode);
  // The folder the shader files are looked for in (under the private directory).
  static QString shaderFolder();
  // The files of a mode with "{?}" replaced, in order; empty for an unknown mode.
  static QStringList files(const QString& mode, const QString& folder);
  // The modes whose every file exists under `folder` (none are shipped).
  static QStringList availableModes(const QString& folder);
};

// Equalizer bands as the engine takes them: (centre frequency Hz, gain dB).
using TnrEqBands = std::vector<std::pair<double, double>>;

class MyPlayerMediaKit_c : public MyMediaPlayer_c {
  Q_OBJECT
public:
  static constexpr const char* kUserAgent =
      "Mozilla/5.0 (Linux; Android 14; arm64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/119.0.6045.160 Mobile Safari/537.36 SonavelMusic/7";
  static constexpr const char* kWindowTitle = "Velodia";
  // Protocols a network medium may reach (nested opens included).
  static constexpr const char* kNetworkProtocols = "http,https,tcp,tls";

  // buildInstance: the player's fields, then the engine library.
  explicit MyPlayerMediaKit_c(bool enableVideo, QObject* parent = nullptr);
  ~MyPlayerMediaKit_c() override;

  // Creates and wires the engine, once. `extraPreInit` options are set before
  // the core starts (tests pass ao=null). False when the core cannot start.
  bool initPlayer(const TnrMpvClient_c::Options& extraPreInit = {});
  TnrMpvClient_c* engine() const { return _mkPlayer.get(); }

  // Fields of the adapter.
  QObject* videoController = nullptr;
  Json audioParams = Json::object();
  Streamvek_c<std::optional<MyAudioDevice_c>> audioDeviceEvent;
  Streamvek_c<std::optional<QList<MyAudioDevice_c>>> audioDeviceListEvent;
  Json track;   // selected track per type: {"audio": id, "video": id, "sub": id}
  Json tracks;  // every track as libmpv lists it
  TnrKProperty_c mkProperty;

  // Engine primitives.
  QCoro::Task<std::pair<bool, bool>> _openAVSrc(Src audio, std::optional<SongVideoSrc> video,
                                                std::function<void()> onOpen) override;
  QCoro::Task<bool> isReadyPlay() override;
  QCoro::Task<void> _doPlay() override;
  QCoro::Task<void> _doPause() override;
  QCoro::Task<void> _doStop() override;
  QCoro::Task<void> _setCurrent(TnrDuration position) override;
  QCoro::Task<double> _setSpeed(double speed) override;
  QCoro::Task<double> _setVolume(double volume) override;
  QCoro::Task<double> _setPitch(double pitch) override;
  void dispose() override;

  // Raw access.
  QCoro::Task<void> setMPVProperty(QString name, QString value);
  // Runs a command line in the engine without waiting for it; libmpv's queueing
  // status (< 0: not sent), none without an engine.
  std::optional<int> setMPVCommand(const QString& command);
  // Synchronous read for the engine console and tests; none when unavailable.
  std::optional<Json> getMPVProperty(const QString& name) const;

  // Filter chain, effects, output switches.
  QCoro::Task<void> setMPVProperty_af(bool doSetWhenEmpty = true);
  QCoro::Task<void> setEQlist(TnrEqBands bands, bool doSetWhenEmpty = true);
  QCoro::Task<void> setAudioEffect(std::optional<int> effect);
  // The filter of effect codes 1 to 3; empty for others.
  static QString audioEffectFilter(int effect);
  std::optional<int> audioEffect() const { return audioEffect_; }
  QCoro::Task<void> setEnableAudioExclusive(bool on);
  QCoro::Task<void> setEnableLoudnessEnhancer(bool on);
  QCoro::Task<void> setVideoAnime4KMode(QString mode);
  QCoro::Task<void> videoframeStepBack();
  QCoro::Task<void> videoframeStepForward();
  QCoro::Task<void> setAudioTrack(QString trackId);

  // The equalizer part of a band list ("equalizer=f=60.00:g=3.00,..."):
  // 0 dB bands and bands outside (0, 20000] Hz are left out.
  static QString eqPart(const TnrEqBands& bands);
  // "Name: value" lines for the engine; a header with a line break (or a
  // name with a colon) is dropped and logged by name only.
  static QStringList headerLines(const MyNetHeaders_c& headers);
  // A number with two decimals, "NaN" for not-a-number; independent of the C locale.
  static QString fixed2(double v);

  // What the last open did (tests and the engine-information view).
  struct OpenInfo {
    QString url;
    QStringList headers;
    bool isNetwork = false;
    QString lavfOptions;
  };
  const OpenInfo& lastOpen() const { return lastOpen_; }

  // The core's error log prefixes that count as play errors.
  static bool isPlayErrorLog(const QByteArray& prefix, const QString& text);

private:
  struct Medium {
    QString url;
    QStringList headers;
    bool isNetwork = false;
  };
  QCoro::Task<std::optional<Medium>> buildMedium(Src audio);
  void wireEngine();
  void onProperty(const QByteArray& name, const Json& value);
  void onLog(const QByteArray& prefix, const QByteArray& level, const QString& text);
  void setBuffering();
  void loadMedium(const Medium& m, const std::optional<QString>& audioFile);

  std::unique_ptr<TnrMpvClient_c> _mkPlayer;
  std::optional<int> audioEffect_;
  OpenInfo lastOpen_;
  static bool isLocalType(MySrcType_e t);

  bool loadPending_ = false;
  bool fileLoading_ = false;
  bool fileOpen_ = false;
  bool pausedForCache_ = false;
  bool disposed_ = false;
};
