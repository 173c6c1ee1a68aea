/*
 * Drives one media player store over its _do/_set engine calls and over the host callbacks in
 * ports, each of which is checked before use. resetSource keeps the first source that parses and
 * opens, and doPlay polls until the engine is ready and then plays. Engine callbacks such as
 * _onPlayingChanged, _onPosition and _onUpdateDuration feed the observable values that listeners
 * watch. Coroutines hold a QPointer to the store and stop after any await at which the store was
 * destroyed. Fire-and-forget work goes through spawn, so its exceptions are logged.
 */
#include "player/my_media_player.h"

#include "builder_vek/manager/tnr_ui_port.h"
#include "database/tnr_data_base.h"
#include "util_vek/log_redact.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The store returned by to(); it is set by setInstance and cleared when that store is destroyed.
MyMediaPlayer_c* g_player = nullptr;

// Both conversions truncate toward zero: 1999 ms gives 1 second.
qint64 toMs(TnrDuration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }
qint64 toSec(TnrDuration d) { return std::chrono::duration_cast<std::chrono::seconds>(d).count(); }

// Sources read from disk or assets; _onUpdateCacheLength treats these as fully buffered.
bool isLocalKind(MySrcType_e t) {
  return t == MySrcType_e::Local || t == MySrcType_e::LocalCache || t == MySrcType_e::LocalCacheId ||
         t == MySrcType_e::Asset;
}

// Awaits the task and logs any exception it throws, so spawned work does not let a failure escape.
QCoro::Task<void> runDetached(QCoro::Task<void> task) {
  try {
    co_await task;
  } catch (...) {
    MyMediaPlayer_c::log().severe("播放器任务失败", {streamvekErrorText(std::current_exception())});
  }
}

// Writes a setting to the single-value table with the given default, and logs a failure together
// with the key.
QCoro::Task<void> runSave(double value, qint64 key, double defaultValue) {
  try {
    auto t = TnrDataBase::setSingle(TnrSingleValue(value), key, TnrSetSingleOptions{TnrSingleValue(defaultValue)});
    co_await t;
  } catch (...) {
    MyMediaPlayer_c::log().severe("播放器设置保存失败",
                                  {QString::number(key), streamvekErrorText(std::current_exception())});
  }
}

// Drops the bool result so the task fits spawn.
QCoro::Task<void> discardBool(QCoro::Task<bool> t) { co_await t; }

}  // namespace

// The store starts paused, at volume, speed and pitch 1.0, with no media type;
// currentThrottleEvent passes positions on to currentEvent through a one-second throttle.
MyMediaPlayer_c::MyMediaPlayer_c(bool enableVideo_, QObject* parent)
    : MyStore(parent),
      enableVideo(enableVideo_),
      volumeEvent(1.0, true),
      speedEvent(1.0, true),
      currentThrottleEvent(std::chrono::seconds(1), [this](const TnrDuration& d) { currentEvent.notify(d); }, true),
      duration(TnrDuration::zero(), true),
      state(TnrPlayState_e::Pause, true),
      pitchEvent(1.0, true),
      mediaSrcType(MyMediaSrcType_e::None, true) {
  // Each observable value calls update with its own id, so listeners can tell which part changed;
  // the ids are used exactly as spelled.
  auto updateOn = [this](const char* id) {
    return [this, id](const auto&, std::optional<bool>) { update(QStringList{QString::fromLatin1(id)}); };
  };
  duration.addListener(updateOn("duration"), {}, true);
  state.addListener(updateOn("state"), {}, true);
  speedEvent.addListener(updateOn("speed"), {}, true);
  volumeEvent.addListener(updateOn("volumn"), {}, true);
  pitchEvent.addListener(updateOn("pitch"), {}, true);
  mediaSrcType.addListener(updateOn("MediaSrcType"), {}, true);
}

MyMediaPlayer_c::~MyMediaPlayer_c() {
  if (g_player == this) g_player = nullptr;
}

MyMediaPlayer_c* MyMediaPlayer_c::to() { return g_player; }
void MyMediaPlayer_c::setInstance(MyMediaPlayer_c* p) { g_player = p; }

const Loggervek& MyMediaPlayer_c::log() {
  static const Loggervek logger(QStringLiteral("AudioStore"));
  return logger;
}

QString MyMediaPlayer_c::redactForLog(const QString& text) {
  static const QRegularExpression re(QStringLiteral(R"((?:https?|tcp|tls|wss?)://[^\s"'<>]+)"),
                                     QRegularExpression::CaseInsensitiveOption);
  QString out;
  qsizetype last = 0;
  auto it = re.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    out += text.mid(last, m.capturedStart() - last);
    out += LogRedact::url(m.captured());
    last = m.capturedEnd();
  }
  out += text.mid(last);
  return out;
}

void MyMediaPlayer_c::spawn(QCoro::Task<void> task) { runDetached(std::move(task)); }

void MyMediaPlayer_c::saveSingle(double value, qint64 key, double defaultValue) {
  // Without a database the setting is skipped without any message.
  if (!TnrDataBase::singletion) return;
  runSave(value, key, defaultValue);
}

// ---- audio session: none on this platform ----

QCoro::Task<std::optional<bool>> MyMediaPlayer_c::getAudioSessionAsync() { co_return std::nullopt; }

// With no audio session on this platform, the lookup yields nothing and activation counts as
// successful.
QCoro::Task<bool> MyMediaPlayer_c::setAudioSessionActive() {
  auto t = getAudioSessionAsync();
  std::optional<bool> session = co_await t;
  if (!session) co_return true;
  co_return *session;
}

QCoro::Task<bool> MyMediaPlayer_c::setAudioSessionConfig() { co_return false; }

QCoro::Task<void> MyMediaPlayer_c::initDo() {
  auto t = setAudioSessionConfig();
  co_await t;
}

// ---- sources ----

std::optional<MyMediaPlayer_c::Src> MyMediaPlayer_c::audioSrc() const {
  // No list, a negative index or an index past the end yields no source.
  if (!srcList || srcIndex < 0 || srcIndex >= srcList->size()) return std::nullopt;
  return srcList->at(srcIndex);
}

QCoro::Task<bool> MyMediaPlayer_c::resetSource(qint64 songId, QList<Src> sources, OnResolved onResolved,
                                               QString artist, std::optional<MySrcImage_c> cover, QString title,
                                               MyAudioQuality_e wantedQuality) {
  Q_UNUSED(artist);
  Q_UNUSED(cover);
  Q_UNUSED(title);
  // Stops the current playback first, so the old source's engine state ends before the new list is
  // stored.
  QPointer<MyMediaPlayer_c> self(this);
  auto st = stop();
  co_await st;
  if (!self) co_return false;
  lastSongId_ = songId;
  srcList = sources;
  isLoading.notify(true);
  const bool autoBili = ports.enableAutoBiliVideo ? ports.enableAutoBiliVideo() : false;
  bool ok = false;
  // Tries the sources in order and leaves srcIndex at the one that opened: with sources [a, b]
  // where a fails, srcIndex ends at 1 and the source-ready event fires once.
  for (int i = 0; i < sources.size(); ++i) {
    srcIndex = i;
    auto t = _resetAudioSource(sources[i], wantedQuality, autoBili, enableVideo, onResolved);
    ok = co_await t;
    if (!self) co_return false;
    if (ok) {
      onSourceReadyEvent.notify(Null{});
      break;
    }
  }
  // When no source opened, loading ends and the error path runs for this song; an empty list takes
  // this path too.
  if (!ok) {
    isLoading.notify(false);
    auto e = _onPlayError(songId, false);
    co_await e;
  }
  co_return ok;
}

QCoro::Task<bool> MyMediaPlayer_c::_resetAudioSource(Src source, MyAudioQuality_e wanted, bool enableAutoBiliVideo,
                                                     bool enableVideo_, OnResolved onResolved) {
  QPointer<MyMediaPlayer_c> self(this);
  const bool doCache = ports.doCacheNetworkMusic ? ports.doCacheNetworkMusic() : false;
  // Positions are reset before parsing so the old source's position does not show against the new
  // one.
  currentThrottleEvent.notify(TnrDuration::zero());
  current.notify(TnrDuration::zero());

  MyMediaPlayerPorts_c::Parsed parsed;
  if (ports.parseAVSrc) {
    auto t = ports.parseAVSrc(source, wanted, enableAutoBiliVideo, enableVideo_);
    parsed = co_await t;
    if (!self) co_return false;
  } else {
    parsed.key = TnrFileCacheKey::fromText(source.toString());
    parsed.audio = source;
  }
  if (!parsed.audio) co_return false;
  Src audio = *parsed.audio;
  std::optional<SongVideoSrc> video = parsed.video;

  // The media type is worked out again only when the parsed audio's hash differs from the previous
  // one's; a file name that the host reports as video marks it Video.
  if (!parsedAudioSrc || parsedAudioSrc->hashCode() != audio.hashCode()) {
    std::optional<QString> name = SongAudioSrcInfo_c::tryGetFileName(source);
    bool isVideo = name && ports.isFileVideo && ports.isFileVideo(*name);
    mediaSrcType.notify(isVideo ? MyMediaSrcType_e::Video : MyMediaSrcType_e::OnlyAudio);
  }
  parsedVideoSrc.reset();
  parsedAudioSrc = audio;
  audioQuality.notify(audio.info().quality);

  const MySrcType_e type = audio.info().type;
  // A looked-up local or cached file that is no longer on disk fails this source, so the next one
  // is tried.
  if (parsed.lookedUp && (type == MySrcType_e::Local || type == MySrcType_e::LocalCache) &&
      !QFileInfo::exists(audio.src))
    co_return false;

  if (onResolved) {
    auto t = onResolved(source, audio);
    co_await t;
    if (!self) co_return false;
  }
  // Pending cache requests left from the previous source are dropped before opening.
  _audioLockCache.reset();
  _videoLockCache.reset();

  try {
    // Handed to _openAVSrc; when it is called with a video stream present, it switches the type to
    // Video and records the video source.
    std::function<void()> onOpen = [this, audio, video] {
      if (video) {
        mediaSrcType.notify(MyMediaSrcType_e::Video);
        parsedVideoSrc = video;
      }
      if (ports.onMediaOpen) ports.onMediaOpen(audio, video);
    };
    auto t = _openAVSrc(audio, video, onOpen);
    auto [opened, isNetwork] = co_await t;
    if (!self) co_return false;
    if (!opened) co_return false;
    // With caching on, audio is queued for keeping only when it came from the network. The video
    // request is always queued, and _armKeepCache drops it when there is no video.
    if (doCache) {
      if (isNetwork)
        _audioLockCache = TnrMediaSrcLockCache_c{parsed.key, audio, std::nullopt,
                                                 QStringLiteral("audio_") + MyAudioQuality_c::toName(wanted)};
      _videoLockCache = TnrMediaSrcLockCache_c{parsed.key, std::nullopt, video, QStringLiteral("video_upper")};
    }
    co_return true;
  } catch (...) {
    log().severe("音乐播放失败", {QStringLiteral("MyAudioPlayer._resetAudioSource - err - 1"),
                                  streamvekErrorText(std::current_exception()), redactForLog(source.toString())});
  }
  co_return false;
}

// ---- start poll ----

void MyMediaPlayer_c::createTimerDoPlay(QTimer* timer) {
  isLoading.notify(true);
  // Only one start poll exists at a time: an older, different timer is stopped and deleted later,
  // and loading is switched on.
  if (_doPlayTimer && _doPlayTimer != timer) {
    _doPlayTimer->stop();
    _doPlayTimer->deleteLater();
  }
  _doPlayTimer = timer;
}

// Also ends the loading state when no timer was running.
void MyMediaPlayer_c::removeTimerDoPlay() {
  if (_doPlayTimer) {
    _doPlayTimer->stop();
    _doPlayTimer->deleteLater();
    _doPlayTimer = nullptr;
  }
  isLoading.notify(false);
}

// Polls isReadyPlay on each tick. The busy flag keeps ticks from overlapping while a check or a
// play is in progress, and ticks of a timer that has since been replaced are ignored.
QCoro::Task<void> MyMediaPlayer_c::doPlay() {
  auto* timer = new QTimer(this);
  timer->setInterval(doPlayInterval);
  QPointer<QTimer> guard(timer);
  connect(timer, &QTimer::timeout, this, [this, guard] {
    if (doPlayTickBusy_ || !guard || _doPlayTimer != guard) return;
    doPlayTickBusy_ = true;
    spawn([](MyMediaPlayer_c* self, QPointer<QTimer> tm) -> QCoro::Task<void> {
      QPointer<MyMediaPlayer_c> me(self);
      auto r = self->isReadyPlay();
      bool ready = co_await r;
      if (!me) co_return;
      // Plays only if this timer is still the current poll, then removes it; a not-ready answer
      // leaves the poll running for the next tick.
      if (ready && tm && me->_doPlayTimer == tm) {
        auto p = me->play();
        co_await p;
        if (!me) co_return;
        if (me->_doPlayTimer == tm) me->removeTimerDoPlay();
      }
      me->doPlayTickBusy_ = false;
    }(this, guard));
  });
  createTimerDoPlay(timer);
  timer->start();
  co_return;
}

// ---- play, pause, stop ----

bool MyMediaPlayer_c::_handleDurationToNextSong() {
  // Near the end of a known duration, play and pause hand over to the next song instead. For
  // example, a duration of 200000 ms and a position of 199600 ms differ by 400, which is within
  // the 500 ms window.
  if (toSec(duration.value()) <= 0) return false;
  if (toMs(duration.value() - current.value()) > 500) return false;
  if (ports.mustToNextSong) ports.mustToNextSong(false);
  return true;
}

QCoro::Task<void> MyMediaPlayer_c::play(bool autoHandleDurationToNextSong) {
  if (autoHandleDurationToNextSong && _handleDurationToNextSong()) co_return;
  QPointer<MyMediaPlayer_c> self(this);
  // Without a port, the session is activated and awaited; Send activates it without waiting, and
  // any other behaviour skips activation.
  const MyAudioGainSendBehavior_e behavior =
      ports.audioGainSendBehavior ? ports.audioGainSendBehavior() : MyAudioGainSendBehavior_e::SendAndCheck;
  if (behavior == MyAudioGainSendBehavior_e::SendAndCheck) {
    auto t = setAudioSessionActive();
    bool ok = co_await t;
    if (!self || !ok) co_return;
  } else if (behavior == MyAudioGainSendBehavior_e::Send) {
    spawn(discardBool(setAudioSessionActive()));
  }
  auto t = _doPlay();
  co_await t;
  if (!self) co_return;
  if (ports.refreshSystemState) ports.refreshSystemState();
}

void MyMediaPlayer_c::_audioWaveZero() {
  if (ports.audioWaveSetValue) ports.audioWaveSetValue(0.0);
}

QCoro::Task<void> MyMediaPlayer_c::pause(bool autoHandleDurationToNextSong) {
  if (autoHandleDurationToNextSong && _handleDurationToNextSong()) co_return;
  QPointer<MyMediaPlayer_c> self(this);
  // Pause is published and the start poll removed before the engine pauses, so a pending poll does
  // not go on to call play.
  onPauseEvent.notify(Null{});
  removeTimerDoPlay();
  state.notify(TnrPlayState_e::Pause);
  if (ports.refreshSystemState) ports.refreshSystemState();
  auto t = _doPause();
  co_await t;
  if (!self) co_return;
  _audioWaveZero();
}

QCoro::Task<void> MyMediaPlayer_c::playOrPause(bool autoHandleDurationToNextSong) {
  if (state.value() == TnrPlayState_e::Play) {
    auto t = pause(autoHandleDurationToNextSong);
    co_await t;
  } else {
    auto t = play(autoHandleDurationToNextSong);
    co_await t;
  }
}

QCoro::Task<void> MyMediaPlayer_c::stop() {
  QPointer<MyMediaPlayer_c> self(this);
  // Cancels any start poll and publishes Stop before the engine stops.
  removeTimerDoPlay();
  state.notify(TnrPlayState_e::Stop);
  if (ports.refreshSystemState) ports.refreshSystemState();
  auto t = _doStop();
  co_await t;
  if (!self) co_return;
  _audioWaveZero();
}

// ---- seeking ----

QCoro::Task<void> MyMediaPlayer_c::setCurrent(TnrDuration position, bool checkEnd) {
  // Clamps the target: a negative target becomes 0, and with checkEnd a target within 5 s of the
  // end moves back to 5 s before the end, so for 180000 ms, 178000 becomes 175000.
  qint64 ms = toMs(position);
  const qint64 durMs = toMs(duration.value());
  if (ms < 0) {
    ms = 0;
  } else if (checkEnd && durMs - ms < 5000) {
    ms = durMs - 5000;
  }
  // A track shorter than the end margin would give a position before its start.
  if (ms < 0) ms = 0;
  auto t = _setCurrent(std::chrono::milliseconds(ms));
  co_await t;
}

QCoro::Task<void> MyMediaPlayer_c::setCurrentPercent(double fraction, bool checkEnd) {
  if (!(fraction >= 0.0)) fraction = 0.0;  // NaN too
  if (fraction > 1.0) fraction = 1.0;
  // Example: after the fraction is clamped to 0..1, 0.5 of a 201000 ms track seeks to 100500 ms.
  const qint64 ms = qint64(std::trunc(fraction * double(toMs(duration.value()))));
  auto t = setCurrent(std::chrono::milliseconds(ms), checkEnd);
  co_await t;
}

QCoro::Task<void> MyMediaPlayer_c::shiftCurrent(TnrDuration offset, bool checkEnd) {
  auto t = setCurrent(current.value() + offset, checkEnd);
  co_await t;
}

// ---- volume, speed, pitch ----

QCoro::Task<void> MyMediaPlayer_c::setVolume(double volume) {
  if (!(volume >= 0.0)) volume = 0.0;
  // Volume is clamped to 0..1.3; the value the engine returns is the one published and saved.
  if (volume > 1.3) volume = 1.3;
  QPointer<MyMediaPlayer_c> self(this);
  auto t = _setVolume(volume);
  const double v = co_await t;
  if (!self) co_return;
  volumeEvent.notify(v);
  saveSingle(v, 1130009, 1.0);
}

QCoro::Task<void> MyMediaPlayer_c::muteVolume() {
  // Muting a player that is already muted keeps the saved level, so resumeVolume returns to the
  // level from before the first mute.
  if (volumeEvent.value() == 0.0) co_return;
  volumeBeforeMute = volumeEvent.value();
  auto t = setVolume(0.0);
  co_await t;
}

QCoro::Task<void> MyMediaPlayer_c::resumeVolume() {
  // Only a muted player is restored.
  if (volumeEvent.value() != 0.0) co_return;
  auto t = setVolume(volumeBeforeMute);
  co_await t;
}

QCoro::Task<void> MyMediaPlayer_c::setSpeed(double speed, bool doSave) {
  QPointer<MyMediaPlayer_c> self(this);
  // Speed is passed on unclamped, and the engine's answer is what gets published.
  auto t = _setSpeed(speed);
  const double s = co_await t;
  if (!self) co_return;
  speedEvent.notify(s);
  if (doSave) saveSingle(s, 1120002, 1.0);
}

QCoro::Task<void> MyMediaPlayer_c::setPitch(double pitch, bool doSave, bool doTip, bool resetEffect) {
  QPointer<MyMediaPlayer_c> self(this);
  // Pitch and an audio effect exclude each other: with resetEffect, an active effect is cleared
  // first, with a toast when doTip is set.
  if (resetEffect && ports.hasAudioEffect && ports.hasAudioEffect()) {
    if (doTip) {
      const QString tip = QStringLiteral("音效与音调不可同时使用，已移除音效");
      if (ports.toast)
        ports.toast(tip);
      else
        TnrUiPort::instance().toast(tip);
    }
    if (ports.clearAudioEffect) {
      auto c = ports.clearAudioEffect();
      co_await c;
      if (!self) co_return;
    }
  }
  // Pitch is clamped to 0.5..1.5 and published before the engine applies it.
  if (!(pitch >= 0.5)) pitch = 0.5;
  if (pitch > 1.5) pitch = 1.5;
  pitchEvent.notify(pitch);
  auto t = _setPitch(pitch);
  co_await t;
  if (!self) co_return;
  if (doSave) saveSingle(pitch, 1130016, 1.0);
}

// ---- engine events ----

void MyMediaPlayer_c::_onPlayingChanged(bool playing) {
  // Repeated reports are ignored. When playback stops, a Completed state is kept; otherwise a
  // non-zero position gives Pause and position 0 gives Stop.
  if (playing == lastPlaying_) return;
  lastPlaying_ = playing;
  if (playing) {
    state.notify(TnrPlayState_e::Play);
    _onPlaying();
    return;
  }
  if (state.value() == TnrPlayState_e::Completed) return;
  state.notify(toMs(current.value()) != 0 ? TnrPlayState_e::Pause : TnrPlayState_e::Stop);
}

void MyMediaPlayer_c::_onCompletedChanged(bool completed) {
  // Runs the completion handling once each time the completed flag turns on.
  if (completed == lastCompleted_) return;
  lastCompleted_ = completed;
  if (!completed) return;
  state.notify(TnrPlayState_e::Completed);
  _onPlayerCompleteDo();
}

void MyMediaPlayer_c::_onPosition(TnrDuration position) {
  current.notify(position);
  currentThrottleEvent.notify(position);
}

void MyMediaPlayer_c::_onPlaying() {
  isLoading.notify(false);
  onPlayingEvent.notify(Null{});
}

void MyMediaPlayer_c::_onPlayerCompleteDo() {
  // Completion is suppressed while a play error is being handled.
  if (_playErrorSid) return;
  onPlayerCompleteEvent.notify(Null{});
}

void MyMediaPlayer_c::_onUpdateDuration(std::optional<TnrDuration> d) {
  const TnrDuration value = d.value_or(TnrDuration::zero());
  duration.notify(value);
  // The work below needs a real duration; a zero or sub-second duration only updates the value.
  if (toSec(value) <= 0) return;
  if (ports.initCurrent) {
    const bool restore = ports.restorePositionOnDuration ? ports.restorePositionOnDuration() : false;
    spawn(ports.initCurrent(restore));
  }
  // An auto-matched lyric is cleared for tracks of 900000 ms or more.
  if (ports.lyricIsAutoMatched && toMs(value) >= 900000 && ports.lyricIsAutoMatched() && ports.clearLyric)
    ports.clearLyric();
  if (ports.updateMediaDuration) ports.updateMediaDuration(value);
  _tryCacheSource();
  spawn(_tryGetAudioWave());
}

void MyMediaPlayer_c::_onUpdateCacheLength(TnrDuration buffered) {
  // Local audio counts as fully cached when there is no video or the video is local too.
  if (parsedAudioSrc && isLocalKind(parsedAudioSrc->info().type) &&
      (!parsedVideoSrc || isLocalKind(parsedVideoSrc->info().type))) {
    cacheRatio.notify(1.0);
    return;
  }
  const qint64 durMs = toMs(duration.value());
  if (durMs <= 0) {
    cacheRatio.notify(0.0);
    return;
  }
  // Example: 30 s buffered of a 120 s track gives 0.25; NaN or a negative ratio gives 0, and a
  // ratio above 1 gives 1.
  const double x = double(toMs(buffered)) / double(durMs);
  cacheRatio.notify(!(x > 0.0) ? 0.0 : (x > 1.0 ? 1.0 : x));
}

void MyMediaPlayer_c::_onEngineError(const QString& text) {
  log().severe("播放事件错误", {redactForLog(text)});
  // The error is attributed to the host's current song, or to the last song loaded when the host
  // offers none.
  const std::optional<qint64> sid = ports.currentSongId ? ports.currentSongId() : lastSongId_;
  spawn(_onPlayError(sid, true));
}

QCoro::Task<void> MyMediaPlayer_c::_onPlayError(std::optional<qint64> sid, bool fromEngine) {
  const std::optional<qint64> currentSid = ports.currentSongId ? ports.currentSongId() : lastSongId_;
  // Only errors of the current song are handled, and each song id only once until the handler
  // returns.
  if (!sid || sid != currentSid) co_return;
  if (_playErrorSid == sid) co_return;
  QPointer<MyMediaPlayer_c> self(this);
  _playErrorSid = sid;
  removeTimerDoPlay();
  const std::optional<Src> src = audioSrc();
  log().severe("音乐播放失败", {src ? redactForLog(src->toString()) : QStringLiteral("null")});
  std::optional<std::pair<bool, bool>> answer;
  if (onPlayErrorFun) {
    try {
      auto t = onPlayErrorFun(fromEngine);
      answer = co_await t;
    } catch (...) {
      log().severe("播放错误处理失败", {streamvekErrorText(std::current_exception())});
    }
    if (!self) co_return;
  }
  // The marker is cleared before the answer is acted on, so the completion call below is not
  // suppressed.
  _playErrorSid.reset();
  if (!answer) co_return;
  if (answer->second) _onPlayerCompleteDo();
  // In the answer pair, second asks for the song to be treated as completed. First, for engine
  // errors only, deletes the cached files of the current sources.
  if (!(answer->first && fromEngine)) co_return;
  const QString folder = ports.mediaCacheFolder ? ports.mediaCacheFolder() : QString();
  std::function<void(const QString&, const char*)> dropCached = [&folder](const QString& path, const char* prefix) {
    log().warning(QString::fromUtf8(prefix), {path});
    // Only a plain file inside the media cache is ever deleted.
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QFileInfo fi(path);
    const QString canon = fi.canonicalFilePath();
    // Skips paths that do not resolve, are not regular files, or lie outside the resolved cache
    // folder; an empty folder deletes nothing.
    if (root.isEmpty() || canon.isEmpty() || !fi.isFile() || !canon.startsWith(root + QLatin1Char('/'))) return;
    QFile::remove(canon);
  };
  if (parsedAudioSrc && parsedAudioSrc->info().type == MySrcType_e::LocalCache)
    dropCached(parsedAudioSrc->src, "删除音乐缓存");
  if (parsedVideoSrc && parsedVideoSrc->info().type == MySrcType_e::LocalCache)
    dropCached(parsedVideoSrc->src, "删除视频缓存");
}

// ---- keep in cache, audio wave ----

void MyMediaPlayer_c::_tryCacheSource() {
  // Songs longer than the host's limit are not kept in cache.
  if (ports.cacheSongDurationLimit) {
    const std::optional<TnrDuration> limit = ports.cacheSongDurationLimit();
    if (limit && duration.value() > *limit) return;
  }
  // Timers that already fired are dropped here, never from inside their own callback.
  keepCacheTimers_.remove_if([](const std::unique_ptr<EventvekTimer_c>& t) { return !t->isActive(); });
  // Each pending request is armed at most once, because it is moved out and its slot cleared.
  if (_audioLockCache) {
    TnrMediaSrcLockCache_c r = std::move(*_audioLockCache);
    _audioLockCache.reset();
    _armKeepCache(std::move(r), true);
  }
  if (_videoLockCache) {
    TnrMediaSrcLockCache_c r = std::move(*_videoLockCache);
    _videoLockCache.reset();
    _armKeepCache(std::move(r), false);
  }
}

void MyMediaPlayer_c::_armKeepCache(TnrMediaSrcLockCache_c request, bool isAudio) {
  // A request with nothing to fetch would do nothing.
  if (!request.audio && !request.video) return;
  auto hashNow = [this, isAudio]() -> std::optional<qint64> {
    if (isAudio) return parsedAudioSrc ? std::optional<qint64>(parsedAudioSrc->hashCode()) : std::nullopt;
    return parsedVideoSrc ? std::optional<qint64>(parsedVideoSrc->hashCode()) : std::nullopt;
  };
  const std::optional<qint64> hash = hashNow();
  keepCacheTimers_.push_back(std::make_unique<EventvekTimer_c>());
  EventvekTimer_c* first = keepCacheTimers_.back().get();
  auto req = std::make_shared<TnrMediaSrcLockCache_c>(std::move(request));
  // After the first wait, the request goes on only if the same source is still loaded. It then
  // waits one twentieth of the duration, so a 200 s track waits 10 s more before keepInCache runs.
  first->start(keepCacheFirstWait, [this, hash, hashNow, req] {
    if (hashNow() != hash) return;
    const qint64 tailSec = toSec(duration.value()) / 20;
    keepCacheTimers_.push_back(std::make_unique<EventvekTimer_c>());
    keepCacheTimers_.back()->start(std::chrono::seconds(tailSec), [this, req] {
      if (ports.keepInCache) spawn(ports.keepInCache(*req));
    });
  });
}

QCoro::Task<void> MyMediaPlayer_c::_tryGetAudioWave() {
  // The old wave is reset and the store told before the new one is fetched, so a failed fetch
  // leaves the reset wave in place.
  if (!ports.enableAudioWave || !ports.enableAudioWave()) co_return;
  QPointer<MyMediaPlayer_c> self(this);
  audioWave = TnrAudioWaveImage_c{};
  if (ports.audioStoreUpdate) ports.audioStoreUpdate(QStringList{QStringLiteral("audioWave")});
  const std::optional<Src> song = audioSrc();
  if (!song || !parsedAudioSrc || !ports.getAudioWave) co_return;
  auto t = ports.getAudioWave(*song, *parsedAudioSrc, duration.value());
  std::optional<TnrAudioWaveImage_c> w = co_await t;
  if (!self || !w) co_return;
  audioWave = std::move(w);
  if (ports.audioStoreUpdate) ports.audioStoreUpdate(QStringList{QStringLiteral("audioWave")});
}
