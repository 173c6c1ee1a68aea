#pragma once
// The one player of the process: play state, position, duration, buffering,
// volume, speed and pitch as observable values, and the operations that change
// them. Engine work goes through the primitives its libmpv subclass implements.
// The stores it talks to (queue, audio settings, lyrics, system controls,
// plug-ins, media cache) are reached through ports they install at start-up;
// an absent port means "nobody there" and is skipped.

#include "builder_vek/store/my_store.h"
#include "player/my_media_player_types.h"
#include "util/my_src.h"
#include "util_vek/eventvek_throttle.h"
#include "util_vek/eventvek_timer.h"
#include "util_vek/loggervek.h"
#include "util_vek/streamvek.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <utility>

class MyPlayerMediaKit_c;

// What the player needs of the other stores. Each is optional.
struct MyMediaPlayerPorts_c {
  // Play queue: advance (byUser), the current song's id, and whether the
  // saved position is to be restored (restored song at start, no file arguments).
  std::function<void(bool byUser)> mustToNextSong;
  std::function<std::optional<qint64>()> currentSongId;
  std::function<bool()> restorePositionOnDuration;
  std::function<bool()> enableAutoBiliVideo;
  // Audio settings store.
  std::function<QCoro::Task<void>(bool restore)> initCurrent;
  std::function<MyAudioGainSendBehavior_e()> audioGainSendBehavior;
  std::function<bool()> hasAudioEffect;
  // AudioStore.setAudioEffect(none, doTip: false, reset_pitch: false).
  std::function<QCoro::Task<void>()> clearAudioEffect;
  std::function<void(const QStringList& ids)> audioStoreUpdate;
  // Lyric store: automatic match by the song's identity, and clearing it.
  std::function<bool()> lyricIsAutoMatched;
  std::function<void()> clearLyric;
  // System media controls.
  std::function<void()> refreshSystemState;
  std::function<void(TnrDuration duration)> updateMediaDuration;
  // Called when a medium is built, before the engine opens it (publishes the media item).
  std::function<void(const SongAudioSrc& audio, const std::optional<SongVideoSrc>& video)> onMediaOpen;
  // Audio-wave plug-in.
  std::function<bool()> enableAudioWave;
  std::function<void(double level)> audioWaveSetValue;
  std::function<QCoro::Task<std::optional<TnrAudioWaveImage_c>>(SongAudioSrc songSrc, SongAudioSrc parsed,
                                                                TnrDuration duration)>
      getAudioWave;
  // Media cache: whether network songs are cached, the longest song kept, and the hand-over.
  std::function<bool()> doCacheNetworkMusic;
  std::function<std::optional<TnrDuration>()> cacheSongDurationLimit;
  std::function<QCoro::Task<void>(TnrMediaSrcLockCache_c request)> keepInCache;
  // The audio media cache's folder: a failing cached file is deleted only inside it.
  std::function<QString()> mediaCacheFolder;
  // Source resolution (cache lookup, URL resolver, quality choice). Absent:
  // every source is opened as it is.
  struct Parsed {
    TnrFileCacheKey key;
    bool lookedUp = false;
    std::optional<SongAudioSrc> audio;
    std::optional<SongVideoSrc> video;
  };
  std::function<QCoro::Task<Parsed>(SongAudioSrc source, MyAudioQuality_e wanted, bool enableAutoBiliVideo,
                                    bool enableVideo)>
      parseAVSrc;
  // Decides whether a file name is a video (local file finder).
  std::function<bool(const QString& fileName)> isFileVideo;
  // Toast (the UI port by default when absent).
  std::function<void(const QString& text)> toast;
};

class MyMediaPlayer_c : public MyStore {
  Q_OBJECT
public:
  using Src = SongAudioSrc;
  using OnResolved = std::function<QCoro::Task<void>(Src songSrc, Src opened)>;
  // The play-error policy: (deleteCache, completed), or none.
  using OnPlayErrorFun = std::function<QCoro::Task<std::optional<std::pair<bool, bool>>>(bool fromEngine)>;

  ~MyMediaPlayer_c() override;

  // The registered player (none before start-up created it).
  static MyMediaPlayer_c* to();
  static void setInstance(MyMediaPlayer_c* p);

  // Fields, in the order the rest of the system knows them.
  const MyMediaBaseLib_e baseLib = MyMediaBaseLib_e::MediaKit;
  const bool enableVideo;
  MyPlayerMediaKit_c* toPlayerMk = nullptr;
  std::optional<qint64> _playErrorSid;
  std::optional<QList<Src>> srcList;
  int srcIndex = 0;
  std::optional<Src> parsedAudioSrc;
  std::optional<TnrMediaSrcLockCache_c> _audioLockCache;
  std::optional<SongVideoSrc> parsedVideoSrc;
  std::optional<TnrMediaSrcLockCache_c> _videoLockCache;
  bool enableLoudnessEnhancer = false;
  bool enableAudioExclusive = false;
  Streamvek_c<bool> isLoading{false};
  Streamvek_c<double> cacheRatio{1.0};
  Streamvek_c<double> volumeEvent;
  double volumeBeforeMute = 1.0;
  Streamvek_c<double> speedEvent;
  Streamvek_c<TnrDuration> current{TnrDuration::zero()};
  Streamvek_c<TnrDuration> currentEvent{TnrDuration::zero()};
  EventvekThrottle_c<TnrDuration> currentThrottleEvent;
  Streamvek_c<TnrDuration> duration;
  Streamvek_c<TnrPlayState_e> state;
  Streamvek_c<double> pitchEvent;
  Streamvek_c<MyMediaSrcType_e> mediaSrcType;
  Streamvek_c<MyAudioQuality_e> audioQuality{MyAudioQuality_e::Undefined};
  std::optional<TnrAudioWaveImage_c> audioWave;
  std::optional<double> audioBitrate;
  OnPlayErrorFun onPlayErrorFun;
  Streamvek_c<Null> onPlayerCompleteEvent;
  Streamvek_c<Null> onPlayingEvent;
  Streamvek_c<Null> onPauseEvent;
  Streamvek_c<Null> onSourceReadyEvent;

  // Collaborators; installed by the stores at start-up.
  MyMediaPlayerPorts_c ports;
  // The start poll's interval (200 ms); tests shorten it.
  std::chrono::milliseconds doPlayInterval{200};
  // First wait of the keep-in-cache step (5 s), before the duration ÷ 20 tail.
  std::chrono::milliseconds keepCacheFirstWait{5000};

  // The logger the player writes to ("AudioStore").
  static const Loggervek& log();
  // A log text with every web address inside it cut to scheme, host and path,
  // query values as lengths: engine lines and source texts carry signed links.
  static QString redactForLog(const QString& text);

  // Operations.
  QCoro::Task<void> initDo();
  QCoro::Task<bool> resetSource(qint64 songId, QList<Src> sources, OnResolved onResolved = {},
                                QString artist = QString(), std::optional<MySrcImage_c> cover = std::nullopt,
                                QString title = QString(), MyAudioQuality_e wantedQuality = MyAudioQuality_e::Undefined);
  QCoro::Task<void> doPlay();
  QCoro::Task<void> play(bool autoHandleDurationToNextSong = false);
  QCoro::Task<void> pause(bool autoHandleDurationToNextSong = false);
  QCoro::Task<void> playOrPause(bool autoHandleDurationToNextSong = false);
  QCoro::Task<void> stop();
  QCoro::Task<void> setCurrent(TnrDuration position, bool checkEnd = false);
  QCoro::Task<void> setCurrentPercent(double fraction, bool checkEnd);
  QCoro::Task<void> shiftCurrent(TnrDuration offset, bool checkEnd = false);
  QCoro::Task<void> setVolume(double volume);
  QCoro::Task<void> muteVolume();
  QCoro::Task<void> resumeVolume();
  QCoro::Task<void> setSpeed(double speed, bool doSave = true);
  QCoro::Task<void> setPitch(double pitch, bool doSave = true, bool doTip = true, bool resetEffect = true);
  std::optional<Src> audioSrc() const;
  void createTimerDoPlay(QTimer* timer);
  void removeTimerDoPlay();
  bool isDoPlayPolling() const { return _doPlayTimer != nullptr; }

  // Audio-session hooks: this platform has no audio session.
  QCoro::Task<std::optional<bool>> getAudioSessionAsync();
  QCoro::Task<bool> setAudioSessionActive();
  QCoro::Task<bool> setAudioSessionConfig();

  // Engine primitives.
  virtual QCoro::Task<std::pair<bool, bool>> _openAVSrc(Src audio, std::optional<SongVideoSrc> video,
                                                        std::function<void()> onOpen) = 0;
  virtual QCoro::Task<bool> isReadyPlay() = 0;
  virtual QCoro::Task<void> _doPlay() = 0;
  virtual QCoro::Task<void> _doPause() = 0;
  virtual QCoro::Task<void> _doStop() = 0;
  virtual QCoro::Task<void> _setCurrent(TnrDuration position) = 0;
  virtual QCoro::Task<double> _setSpeed(double speed) = 0;
  virtual QCoro::Task<double> _setVolume(double volume) = 0;
  virtual QCoro::Task<double> _setPitch(double pitch) = 0;
  virtual void dispose() = 0;

  // Handlers the engine adapter calls.
  void _onPlayingChanged(bool playing);
  void _onCompletedChanged(bool completed);
  void _onPosition(TnrDuration position);
  void _onPlaying();
  void _onPlayerCompleteDo();
  void _onUpdateDuration(std::optional<TnrDuration> d);
  void _onUpdateCacheLength(TnrDuration buffered);
  void _onEngineError(const QString& text);
  QCoro::Task<void> _onPlayError(std::optional<qint64> sid, bool fromEngine);

  // The near-end rule: true when the queue was told to move on instead.
  bool _handleDurationToNextSong();

protected:
  explicit MyMediaPlayer_c(bool enableVideo, QObject* parent = nullptr);

  // Keeps a detached task alive and logs what escapes it.
  void spawn(QCoro::Task<void> task);
  // Writes a settings row unless the database is not open.
  static void saveSingle(double value, qint64 key, double defaultValue);

private:
  QCoro::Task<bool> _resetAudioSource(Src source, MyAudioQuality_e wanted, bool enableAutoBiliVideo,
                                      bool enableVideo, OnResolved onResolved);
  void _tryCacheSource();
  void _armKeepCache(TnrMediaSrcLockCache_c request, bool isAudio);
  QCoro::Task<void> _tryGetAudioWave();
  void _audioWaveZero();

  QPointer<QTimer> _doPlayTimer;
  bool doPlayTickBusy_ = false;
  bool lastPlaying_ = false;
  bool lastCompleted_ = false;
  std::list<std::unique_ptr<EventvekTimer_c>> keepCacheTimers_;
  // The song of the last resetSource: the current song when the queue installed no port.
  std::optional<qint64> lastSongId_;
};
