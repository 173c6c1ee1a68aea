/*
 * Keeps the audio and video settings of the player. `initDo` loads them from the single-value
 * database, and each setter applies its change and persists it. In `onInit` the store installs
 * callback ports and a play listener on the media player and starts the player's own init. The
 * destructor clears those ports and listeners, because the player may outlive the store. Engine
 * changes go through the media-kit adapter and database writes through `writeSetting`. Both run as
 * detached tasks whose failures are logged. The store also owns the cover-animation controllers,
 * created lazily, which `ctrlAnimation` drives from the play state.
 */
#include "store/audio_store.h"

#include "builder_vek/manager/tnr_ui_port.h"
#include "player/my_media_player.h"
#include "player/my_player_media_kit.h"
#include "store/audio_store_keys.h"
#include "store/setting_store.h"
#include "util/tnr_parse.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace AKey = AudioStoreKey;

namespace {

// The store registered by `registerInstance`, returned by `to()`; null when none is registered.
AudioStore*& audioStoreInstance() {
  static AudioStore* s = nullptr;
  return s;
}

// Increased by each `setIconSrc`, so a view can tell that the cover changed.
int& audioStoreIconVersion() {
  static int v = 0;
  return v;
}

// Detached work: a failure is logged, never thrown at the event loop.
QCoro::Task<void> audioStoreDetached(QCoro::Task<void> task, QString what) {
  try {
    co_await task;
  } catch (...) {
    AudioStore::mylog().severe("AudioStore 任务失败", {what, streamvekErrorText(std::current_exception())});
  }
}

QCoro::Task<void> audioStoreWrite(std::optional<TnrSingleValue> value, qint64 key, TnrSetSingleOptions opt) {
  auto t = TnrDataBase::setSingle(std::move(value), key, std::move(opt));
  co_await t;
}

// The batch's stored text of a key; none when the row is absent or holds no text.
std::optional<QString> audioStoreText(const QList<std::optional<SingletionEntityDB>>& rows, qint64 key) {
  // Rows come back in the order of `initBatch()`, so a key's index in that list is its row index.
  // A key not in the batch, a missing row or empty text gives none, and the caller keeps its
  // default.
  const qsizetype i = AKey::initBatch().indexOf(key);
  if (i < 0 || i >= rows.size() || !rows[i]) return std::nullopt;
  const auto& data = rows[i]->info.data;
  if (!data || data->isEmpty()) return std::nullopt;
  return data;
}

void audioStoreLogBad(qint64 key, const QString& text) {
  AudioStore::mylog().severe("设置值无效", {QString::number(key), text});
}

// A finite decimal number; anything else is logged and gives none.
std::optional<double> audioStoreDouble(const std::optional<QString>& text, qint64 key) {
  if (!text) return std::nullopt;
  auto v = TnrParse_c::toDouble(*text);
  if (!v || !std::isfinite(*v)) {
    audioStoreLogBad(key, *text);
    return std::nullopt;
  }
  return v;
}

std::optional<qint64> audioStoreInt(const std::optional<QString>& text, qint64 key) {
  if (!text) return std::nullopt;
  auto v = TnrParse_c::toInt(*text);
  if (!v) audioStoreLogBad(key, *text);
  return v;
}

std::optional<bool> audioStoreBool(const std::optional<QString>& text, qint64 key) {
  if (!text) return std::nullopt;
  // Only the exact texts "true" and "false" count; "1" or "True" is logged and gives none.
  if (*text == QLatin1String("true")) return true;
  if (*text == QLatin1String("false")) return false;
  audioStoreLogBad(key, *text);
  return std::nullopt;
}

template <class ToEnum>
auto audioStoreCode(const std::optional<QString>& text, qint64 key, ToEnum toEnum) -> decltype(toEnum(qint64{})) {
  auto code = audioStoreInt(text, key);
  if (!code) return std::nullopt;
  auto v = toEnum(*code);
  if (!v) audioStoreLogBad(key, *text);
  return v;
}

TnrEqBands audioStoreEngineBands(const QList<MyEQConfigItem_c>& bands) {
  TnrEqBands out;
  out.reserve(size_t(bands.size()));
  for (const auto& b : bands) out.emplace_back(b.centerFrequency, b.gain);
  return out;
}

}  // namespace

// ---- registration, construction ----

AudioStore* AudioStore::to() { return audioStoreInstance(); }
// The settings-store hooks capture the raw store pointer. Passing null clears them, and the
// destructor does that when this store is the registered one.
void AudioStore::registerInstance(AudioStore* s) {
  audioStoreInstance() = s;
  // The settings store switches the cover effects off through the registered store.
  auto& h = SettingStore::hooks();
  if (!s) {
    h.disposeWaveController = nullptr;
    h.disposeRectRotationController = nullptr;
    h.disposeCircleRotationController = nullptr;
    return;
  }
  h.disposeWaveController = [s] { s->disposeWaveController(); };
  h.disposeRectRotationController = [s] { s->disposeRectRotationController(); };
  h.disposeCircleRotationController = [s] { s->disposeCircleRotationController(); };
}

const Loggervek& AudioStore::mylog() {
  static const Loggervek log("AudioStore");
  return log;
}

// Reads the stored video flag before the media kit exists, because the kit is built with it. A
// missing database, a missing row or an invalid value leaves video off.
QCoro::Task<std::unique_ptr<MyPlayerMediaKit_c>> AudioStore::initAudioUseLib() {
  bool video = false;
  if (TnrDataBase::singletion) {
    auto t = TnrDataBase::singletion->get(AKey::enableVideo);
    auto row = co_await t;
    if (row && row->info.data) {
      if (auto v = audioStoreBool(row->info.data, AKey::enableVideo)) video = *v;
    }
  }
  enableVideo = video;
  co_return std::make_unique<MyPlayerMediaKit_c>(enableVideo);
}

// A null player falls back to the global `MyMediaPlayer_c::to()`.
AudioStore::AudioStore(MyMediaPlayer_c* player, QObject* parent)
    : MyStore(parent), player_(player ? player : MyMediaPlayer_c::to()) {
  buildInstance();
}

AudioStore::~AudioStore() {
  if (audioStoreInstance() == this) registerInstance(nullptr);
  // The player listeners are removed before anything else is torn down, so no listener runs
  // against a half-destroyed store.
  for (auto& off : playerUnsubscribers_) off();
  playerUnsubscribers_.clear();
  for (auto* c : {&circleRotationController_, &rectRotationController_, &waveController_, &meshController_})
    if (*c) (*c)->dispose();
  if (player_ && portsInstalled_) {
    // A player that outlives this store must not call into it.
    auto& p = player_->ports;
    p.initCurrent = nullptr;
    p.audioGainSendBehavior = nullptr;
    p.hasAudioEffect = nullptr;
    p.clearAudioEffect = nullptr;
    p.audioStoreUpdate = nullptr;
    p.enableAutoBiliVideo = nullptr;
  }
}

// The defaults that hold before `initDo` loads stored values. Several setters pass these same
// defaults as `removeData` when writing.
void AudioStore::buildInstance() {
  enableDeviceInterruption = true;
  forwordRewindStep = 5.0;
  enableEqualizer = false;
  enableAutoBiliMV = false;
  enableMVAnime4K = false;
  autoFullScreen = MyAutoFullScreen_e::WhenFullScreen;
  videoConfig = {};
  audioGainSendBehavior = MyAudioGainSendBehavior_e::SendAndCheck;
  audioGainSendType = MyAudioGainSendType_e::Music;
  audioEffect.reset();
  mpvProperty_hwdec = QStringLiteral("auto-safe");
  mpvProperty_audioSamplerate = 0;
  mpvProperty_AudioPitchCorrection = true;
  isInitCurrent = false;
  isFirstPlay = true;
}

MyPlayerMediaKit_c* AudioStore::playerMk() const { return player_ ? player_->toPlayerMk : nullptr; }

// ---- lifecycle ----

void AudioStore::onInit() {
  if (player_) {
    auto& p = player_->ports;
    // These ports let the player call back into the store. They capture `this`, which is why the
    // destructor resets them.
    p.initCurrent = [this](bool restore) { return initCurrent(restore); };
    p.audioGainSendBehavior = [this] { return audioGainSendBehavior; };
    p.hasAudioEffect = [this] { return audioEffect.has_value(); };
    p.clearAudioEffect = [this] { return setAudioEffect(std::nullopt, false, false); };
    p.audioStoreUpdate = [this](const QStringList& ids) { update(ids); };
    p.enableAutoBiliVideo = [this] { return enableAutoBiliMV; };
    portsInstalled_ = true;
    // Each play event calls `firstPlayDo`, which acts only on the first one.
    auto playing = player_->onPlayingEvent.addListener([this](const Null&, std::optional<bool>) { firstPlayDo(); }, {},
                                                       false);
    playerUnsubscribers_.push_back([playing] { playing->dispose(); });
  }
  onInitFinished_ = false;
  // The running task is kept so `onInitDone` can await it.
  onInitTask_.emplace(runOnInit());
}

// A failed player init is logged and does not stop the audio-device listeners from being installed
// or the task from finishing.
QCoro::Task<void> AudioStore::runOnInit() {
  if (player_) {
    try {
      auto t = player_->initDo();
      co_await t;
    } catch (...) {
      mylog().severe("播放器初始化失败", {streamvekErrorText(std::current_exception())});
    }
  }
  initAudioFocusEvent();
  onInitFinished_ = true;
}

QCoro::Task<void> AudioStore::onInitDone() {
  // Returns at once when `onInit` never ran or the task has already finished.
  if (!onInitTask_ || onInitFinished_) co_return;
  co_await *onInitTask_;
}

void AudioStore::onClose() {
  if (player_) {
    try {
      player_->dispose();
    } catch (...) {
      mylog().severe("播放器释放失败", {streamvekErrorText(std::current_exception())});
    }
  }
  disposeCircleRotationController();
  disposeRectRotationController();
  disposeWaveController();
}

// Reads every key in one batch, then applies each stored value only if it parsed and differs from
// the current state. A setter called here also writes its value back. The equalizer is enabled
// without applying bands; `firstPlayDo` applies them later through its timer. `hwdec` is always
// set, with "auto-safe" when nothing is stored.
QCoro::Task<void> AudioStore::initDo() {
  auto base = MyStore::initDo();
  co_await base;
  QList<std::optional<SingletionEntityDB>> rows;
  if (TnrDataBase::singletion) {
    auto t = TnrDataBase::singletion->gets(AKey::initBatch());
    rows = co_await t;
  }

  if (auto v = audioStoreDouble(audioStoreText(rows, AKey::speed), AKey::speed); v && *v != 1.0 && player_) {
    auto t = player_->setSpeed(*v);
    co_await t;
  }
  if (auto v = audioStoreBool(audioStoreText(rows, AKey::enableLoudnessEnhancer), AKey::enableLoudnessEnhancer);
      v && *v != currentLoudness())
    setEnableLoudnessEnhancer(*v);
  if (auto v = audioStoreBool(audioStoreText(rows, AKey::enableEqualizer), AKey::enableEqualizer); v && *v && !enableEqualizer) {
    auto t = setEnableEqualizer(true, false);
    co_await t;
  }
  if (auto v = audioStoreDouble(audioStoreText(rows, AKey::volume), AKey::volume); v && *v != 1.0 && player_) {
    auto t = player_->setVolume(*v);
    co_await t;
  }
  if (auto v = audioStoreBool(audioStoreText(rows, AKey::enableAudioExclusive), AKey::enableAudioExclusive); v && *v != currentExclusive())
    setEnableAudioExclusive(*v);
  setMpvProperty_hwdec(audioStoreText(rows, AKey::mpvProperty_hwdec).value_or(QStringLiteral("auto-safe")));
  if (auto v = audioStoreInt(audioStoreText(rows, AKey::mpvProperty_audioSamplerate), AKey::mpvProperty_audioSamplerate))
    setMpvProperty_audioSamplerate(int(std::clamp<qint64>(*v, INT_MIN, INT_MAX)));
  if (auto v = audioStoreBool(audioStoreText(rows, AKey::mpvProperty_AudioPitchCorrection), AKey::mpvProperty_AudioPitchCorrection);
      v && *v != mpvProperty_AudioPitchCorrection)
    setMpvProperty_AudioPitchCorrection(*v);
  if (auto v = audioStoreDouble(audioStoreText(rows, AKey::forwordRewindStep), AKey::forwordRewindStep)) setForwordRewindStep(*v);
  if (auto v = audioStoreDouble(audioStoreText(rows, AKey::pitch), AKey::pitch); v && player_) {
    auto t = player_->setPitch(*v, false);
    co_await t;
  }
  if (auto v = audioStoreCode(audioStoreText(rows, AKey::autoFullScreen), AKey::autoFullScreen, &MyAutoFullScreen_c::toEnum))
    setAutoFullScreen(*v);
  if (auto v = audioStoreBool(audioStoreText(rows, AKey::enableAutoBiliMV), AKey::enableAutoBiliMV); v && *v != enableAutoBiliMV)
    setEnableAutoBiliMV(*v);
  if (auto v = audioStoreBool(audioStoreText(rows, AKey::enableMVAnime4K), AKey::enableMVAnime4K); v && *v != enableMVAnime4K)
    setEnableMVAnime4K(*v);
  if (auto v = audioStoreCode(audioStoreText(rows, AKey::audioGainSendBehavior), AKey::audioGainSendBehavior,
                              &MyAudioGainSendBehavior_c::toEnum))
    setAudioGainSendBehavior(*v);
  if (auto v = audioStoreCode(audioStoreText(rows, AKey::audioGainSendType), AKey::audioGainSendType, &MyAudioGainSendType_c::toEnum))
    setAudioGainSendType(*v);
  // Assigned directly rather than through `saveVideoConfig`, so loading does not write it back.
  if (auto t = audioStoreText(rows, AKey::videoConfig)) videoConfig = TnrVideoConfig_c::fromJsonStr(*t, mylog());
  if (auto v = audioStoreBool(audioStoreText(rows, AKey::enableDeviceInterruption), AKey::enableDeviceInterruption);
      v && *v != enableDeviceInterruption)
    setEnableDeviceInterruption(*v);

  inited = true;
  update();
}

// ---- persistence helpers ----

void AudioStore::writeSetting(qint64 key, std::optional<TnrSingleValue> value, std::optional<TnrSingleValue> removeData) {
  if (!TnrDataBase::singletion) {
    mylog().warning("setSingle", {"database not open", QString::number(key)});
    return;
  }
  TnrSetSingleOptions opt;
  opt.removeData = std::move(removeData);
  audioStoreDetached(audioStoreWrite(std::move(value), key, std::move(opt)), QString::number(key));
}

void AudioStore::writeBool(qint64 key, bool value, std::optional<bool> removeWhen) {
  std::optional<TnrSingleValue> remove;
  if (removeWhen) remove = TnrSingleValue(*removeWhen);
  writeSetting(key, TnrSingleValue(value), remove);
}

void AudioStore::setMpv(const QString& name, const QString& value) {
  if (auto* mk = playerMk()) audioStoreDetached(mk->setMPVProperty(name, value), name);
}

bool AudioStore::currentLoudness() const { return player_ ? player_->enableLoudnessEnhancer : false; }
bool AudioStore::currentExclusive() const { return player_ ? player_->enableAudioExclusive : false; }

// ---- setters ----

void AudioStore::setEnableLoudnessEnhancer(std::optional<bool> v) {
  // A none argument toggles: with the enhancer on, `setEnableLoudnessEnhancer(std::nullopt)` turns
  // it off.
  const bool on = v.value_or(!currentLoudness());
  // The flag lives on the player; set it now so a toggle right after sees it.
  if (player_) player_->enableLoudnessEnhancer = on;
  update();
  if (auto* mk = playerMk()) audioStoreDetached(mk->setEnableLoudnessEnhancer(on), "replaygain");
  writeBool(AKey::enableLoudnessEnhancer, on, false);
}

void AudioStore::setEnableAudioExclusive(std::optional<bool> v) {
  const bool on = v.value_or(!currentExclusive());
  if (player_) player_->enableAudioExclusive = on;
  update();
  if (auto* mk = playerMk()) audioStoreDetached(mk->setEnableAudioExclusive(on), "audio-exclusive");
  writeBool(AKey::enableAudioExclusive, on, false);
}

// The flag is stored and persisted before any bands are loaded; with `doInitEQ` false, the bands
// stay as they are until `initEQ` runs.
QCoro::Task<void> AudioStore::setEnableEqualizer(bool v, bool doInitEQ) {
  enableEqualizer = v;
  update();
  writeBool(AKey::enableEqualizer, v, false);
  if (doInitEQ) {
    auto t = initEQ();
    co_await t;
  }
}

void AudioStore::setEQlist(const QList<MyEQConfigItem_c>& bands, bool doSetWhenEmpty) {
  auto* mk = playerMk();
  if (!mk) return;
  // With the equalizer off, an empty band list is sent whatever `bands` holds; `doSetWhenEmpty` is
  // passed on to the adapter.
  TnrEqBands engineBands = enableEqualizer ? audioStoreEngineBands(bands) : TnrEqBands{};
  audioStoreDetached(mk->setEQlist(std::move(engineBands), doSetWhenEmpty), "equalizer");
}

const QStringList& AudioStore::hwdecModes() {
  static const QStringList m = {"no", "auto", "auto-safe", "auto-copy"};
  return m;
}

const QList<int>& AudioStore::audioSamplerates() {
  static const QList<int> r = {0, 44100, 48000, 88200, 96000, 176400, 192000};
  return r;
}

// An unknown mode is logged and replaced by "no". That replacement is what the engine receives and
// what gets stored.
void AudioStore::setMpvProperty_hwdec(const QString& mode) {
  if (!hwdecModes().contains(mode)) {
    mylog().severe("设置值无效", {QString::number(AKey::mpvProperty_hwdec), mode});
    mpvProperty_hwdec = QStringLiteral("no");
  } else {
    mpvProperty_hwdec = mode;
  }
  update();
  setMpv(QStringLiteral("hwdec"), mpvProperty_hwdec);
  writeSetting(AKey::mpvProperty_hwdec, TnrSingleValue(mpvProperty_hwdec), std::nullopt);
}

void AudioStore::setMpvProperty_audioSamplerate(int rate) {
  if (!audioSamplerates().contains(rate))
    mylog().severe("设置值无效", {QString::number(AKey::mpvProperty_audioSamplerate), QString::number(rate)});
  // A rate not in `audioSamplerates()`, such as 22050, becomes 0 and is stored as 0.
  mpvProperty_audioSamplerate = audioSamplerates().contains(rate) ? rate : 0;
  update();
  setMpv(QStringLiteral("audio-samplerate"), QString::number(mpvProperty_audioSamplerate));
  writeSetting(AKey::mpvProperty_audioSamplerate, TnrSingleValue(mpvProperty_audioSamplerate), std::nullopt);
}

void AudioStore::setMpvProperty_AudioPitchCorrection(std::optional<bool> v) {
  mpvProperty_AudioPitchCorrection = v.value_or(!mpvProperty_AudioPitchCorrection);
  update();
  setMpv(QStringLiteral("audio-pitch-correction"),
         mpvProperty_AudioPitchCorrection ? QStringLiteral("yes") : QStringLiteral("no"));
  writeBool(AKey::mpvProperty_AudioPitchCorrection, mpvProperty_AudioPitchCorrection, std::nullopt);
}

void AudioStore::setForwordRewindStep(double step) {
  // A step that is not a number would make every seek button jump nowhere.
  if (!std::isfinite(step)) {
    mylog().severe("设置值无效", {QString::number(AKey::forwordRewindStep), QString::number(step)});
    return;
  }
  // A negative step is stored as 0, so the seek buttons do not move.
  forwordRewindStep = step < 0 ? 0.0 : step;
  update();
  writeSetting(AKey::forwordRewindStep, TnrSingleValue(forwordRewindStep), TnrSingleValue(5.0));
}

void AudioStore::setAutoFullScreen(MyAutoFullScreen_e v) {
  autoFullScreen = v;
  update();
  writeSetting(AKey::autoFullScreen, TnrSingleValue(MyAutoFullScreen_c::toCode(v)),
               TnrSingleValue(MyAutoFullScreen_c::toCode(MyAutoFullScreen_e::WhenFullScreen)));
}

void AudioStore::setEnableAutoBiliMV(std::optional<bool> v) {
  enableAutoBiliMV = v.value_or(!enableAutoBiliMV);
  update();
  writeBool(AKey::enableAutoBiliMV, enableAutoBiliMV, false);
}

void AudioStore::setEnableMVAnime4K(std::optional<bool> v) {
  enableMVAnime4K = v.value_or(!enableMVAnime4K);
  update();
  // "low4" is the mode used when the shaders are switched on; off sends "no".
  setMVAnime4KMode(enableMVAnime4K ? QStringLiteral("low4") : QStringLiteral("no"));
  writeBool(AKey::enableMVAnime4K, enableMVAnime4K, false);
}

void AudioStore::setMVAnime4KMode(const QString& mode) {
  // The adapter leaves the shaders off when a mode's files are not installed.
  if (auto* mk = playerMk()) audioStoreDetached(mk->setVideoAnime4KMode(enableMVAnime4K ? mode : QString()), "glsl-shaders");
}

void AudioStore::setAudioGainSendBehavior(MyAudioGainSendBehavior_e v) {
  audioGainSendBehavior = v;
  update();
  writeSetting(AKey::audioGainSendBehavior, TnrSingleValue(MyAudioGainSendBehavior_c::toCode(v)),
               TnrSingleValue(MyAudioGainSendBehavior_c::toCode(MyAudioGainSendBehavior_e::SendAndCheck)));
}

void AudioStore::setAudioGainSendType(MyAudioGainSendType_e v) {
  audioGainSendType = v;
  update();
  if (player_) {
    // The coroutine takes the player pointer as an argument, not by capture, so the running task
    // does not depend on the lambda object, which is a temporary.
    auto t = [](MyMediaPlayer_c* p) -> QCoro::Task<void> {
      auto c = p->setAudioSessionConfig();
      co_await c;
    }(player_);
    audioStoreDetached(std::move(t), "audio session");
  }
  writeSetting(AKey::audioGainSendType, TnrSingleValue(MyAudioGainSendType_c::toCode(v)),
               TnrSingleValue(MyAudioGainSendType_c::toCode(MyAudioGainSendType_e::Music)));
}

void AudioStore::setEnableDeviceInterruption(std::optional<bool> v) {
  enableDeviceInterruption = v.value_or(!enableDeviceInterruption);
  update();
  writeBool(AKey::enableDeviceInterruption, enableDeviceInterruption, true);
}

void AudioStore::saveVideoConfig() {
  update();
  writeSetting(AKey::videoConfig, TnrSingleValue(videoConfig.toJsonStr()), std::nullopt);
}

// Toggles and persists the flag; `initAudioUseLib` reads it when it builds the media kit.
void AudioStore::setEnableVideo() {
  enableVideo = !enableVideo;
  update();
  writeBool(AKey::enableVideo, enableVideo, false);
}

QCoro::Task<void> AudioStore::setAudioEffect(std::optional<int> effect, bool doTip, bool reset_pitch) {
  // Codes 1 to 5 are accepted and none clears the effect; 0 or 6 is logged and nothing changes.
  if (effect && (*effect < 1 || *effect > 5)) {
    mylog().severe("音效代码无效", {QString::number(*effect)});
    co_return;
  }
  const std::optional<int> before = audioEffect;
  if (player_) {
    // Leaving effect 4 or 5 always resets the pitch to 1.0, without a toast. Otherwise, a new
    // effect with `reset_pitch` resets a pitch that is not 1.0, and `doTip` adds a toast. Example:
    // going from 2 to 3 at pitch 1.2 with both flags true shows the toast and resets the pitch.
    if (before == 4 || before == 5) {
      auto t = player_->setPitch(1.0, true, false, false);
      co_await t;
    } else if (effect && reset_pitch && player_->pitchEvent.value() != 1.0) {
      if (doTip) TnrUiPort::instance().toast(QStringLiteral("音效与音调不可同时使用，已恢复音调"));
      auto t = player_->setPitch(1.0, true, false, false);
      co_await t;
    }
  }
  if (auto* mk = playerMk()) {
    auto t = mk->setAudioEffect(effect);
    co_await t;
  }
  // The field changes only after the adapter has applied the effect, so until then the
  // `hasAudioEffect` port reports the previous state.
  audioEffect = effect;
  update();
  std::optional<TnrSingleValue> value;
  if (effect) value = TnrSingleValue(*effect);
  writeSetting(AKey::audioEffect, value, std::nullopt);
}

// ---- equalizer, first play, saved position, device changes ----

QCoro::Task<void> AudioStore::initEQ(bool doSetWhenEmpty) {
  // With the equalizer off, an empty band list is sent. With it on, a missing database, a missing
  // row or band data that fails to parse leaves the engine unchanged.
  if (!enableEqualizer) {
    setEQlist({}, doSetWhenEmpty);
    co_return;
  }
  if (!TnrDataBase::singletion) co_return;
  auto t = TnrDataBase::singletion->get(AKey::eqList);
  auto row = co_await t;
  if (!row || !row->info.data) co_return;
  auto bands = MyEQConfigItem_c::listFromJsonStr(*row->info.data, mylog());
  if (!bands) co_return;
  setEQlist(*bands, doSetWhenEmpty);
}

// Runs once per store. It re-applies the current speed to the engine, then loads the equalizer
// after `firstPlayEqDelay`.
void AudioStore::firstPlayDo() {
  if (!isFirstPlay) return;
  isFirstPlay = false;
  if (player_) {
    auto t = [](MyMediaPlayer_c* p) -> QCoro::Task<void> {
      auto s = p->setSpeed(p->speedEvent.value());
      co_await s;
    }(player_);
    audioStoreDetached(std::move(t), "speed");
  }
  firstPlayTimer_.start(firstPlayEqDelay, [this] { audioStoreDetached(initEQ(false), "equalizer"); });
}

QCoro::Task<void> AudioStore::initCurrent(bool restore) {
  // Runs once per store, even if called again with a different `restore`.
  if (isInitCurrent) co_return;
  isInitCurrent = true;
  if (restore && player_ && TnrDataBase::singletion) {
    auto t = TnrDataBase::singletion->get(AKey::current);
    auto row = co_await t;
    if (row && row->info.data && !row->info.data->isEmpty()) {
      if (auto ms = audioStoreInt(row->info.data, AKey::current)) {
        // The stored value is milliseconds; 90500 seeks to 90.5 s.
        auto s = player_->setCurrent(std::chrono::duration_cast<TnrDuration>(std::chrono::milliseconds(*ms)));
        co_await s;
      }
    }
  }
  if (!player_) co_return;
  // From here on every position event writes the position in milliseconds to the database.
  auto saver = player_->currentEvent.addListener(
      [this](const TnrDuration& p, std::optional<bool>) {
        const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(p).count();
        writeSetting(AKey::current, TnrSingleValue(ms), std::nullopt);
      },
      {}, false);
  playerUnsubscribers_.push_back([saver] { saver->dispose(); });
}

void AudioStore::initAudioFocusEvent() {
  auto* mk = playerMk();
  if (!mk) return;
  struct Seen {
    std::optional<MyAudioDevice_c> device;
    bool deviceReported = false;
    bool listReported = false;
  };
  // The listeners share one record, so each compares a report with what was seen before. A report
  // is compared only if one came before it, whether ahead of subscribing or since then. A first
  // report therefore just records the state, and only later changes pause playback.
  auto seen = std::make_shared<Seen>();
  seen->device = mk->audioDeviceEvent.value();
  seen->deviceReported = mk->audioDeviceEvent.hasNotified();
  seen->listReported = mk->audioDeviceListEvent.hasNotified();
  const auto pausePlayer = [this] {
    if (!enableDeviceInterruption || !player_) return;
    audioStoreDetached(player_->pause(), "pause on device change");
  };
  auto dev = mk->audioDeviceEvent.addListener(
      [seen, pausePlayer](const std::optional<MyAudioDevice_c>& d, std::optional<bool>) {
        // Pauses only when the device differs from the last one seen; a repeat of the same device
        // is ignored.
        if (seen->deviceReported && d != seen->device) pausePlayer();
        seen->device = d;
        seen->deviceReported = true;
      },
      {}, false);
  auto list = mk->audioDeviceListEvent.addListener(
      [seen, pausePlayer](const std::optional<QList<MyAudioDevice_c>>&, std::optional<bool>) {
        // Any later list report pauses, whatever the list contains.
        if (seen->listReported) pausePlayer();
        seen->listReported = true;
      },
      {}, false);
  playerUnsubscribers_.push_back([dev] { dev->dispose(); });
  playerUnsubscribers_.push_back([list] { list->dispose(); });
}

// ---- cover and its animations ----

int AudioStore::iconVersion() { return audioStoreIconVersion(); }

// Static, so the cover cache and loading key are shared by all stores; `setIconSrc` clears both.
MyAvailableObj_c<QImage>& AudioStore::cacheImageObj() {
  static MyAvailableObj_c<QImage> o;
  return o;
}

std::optional<QString>& AudioStore::iconLoadingKey() {
  static std::optional<QString> k;
  return k;
}

void AudioStore::setIconSrc(std::optional<MySrcImage_c> src) {
  iconLoadingKey().reset();
  cacheImageObj().clearValue();
  iconSrc = std::move(src);
  ++audioStoreIconVersion();
  // Notifies only "iconSrc" listeners.
  update(QStringList{QStringLiteral("iconSrc")});
}

void AudioStore::setTickerProvider(MyTickerProviderStateMixin* provider) {
  // A null provider selects the store's own tickers. Controllers that already exist keep the
  // provider they were built with.
  tickerProvider_ = provider ? provider : &ownTickers_;
}

std::shared_ptr<MyAnimationController_c> AudioStore::initCircleRotationController() {
  if (!circleRotationController_)
    circleRotationController_ = std::make_shared<MyAnimationController_c>(tickerProvider_, kCircleRotationPeriod);
  return circleRotationController_;
}

std::shared_ptr<MyAnimationController_c> AudioStore::initRectRotationController() {
  if (!rectRotationController_)
    rectRotationController_ = std::make_shared<MyAnimationController_c>(tickerProvider_, kRectRotationPeriod);
  auto c = rectRotationController_;
  // Each call brings the rect controller in line with the current play state; without a player it
  // is treated as paused.
  ctrlAnimation(player_ ? player_->state.value() : TnrPlayState_e::Pause);
  return c;
}

std::shared_ptr<MyAnimationController_c> AudioStore::initWaveController() {
  if (!waveController_) waveController_ = std::make_shared<MyAnimationController_c>(tickerProvider_, kWavePeriod);
  return waveController_;
}

std::shared_ptr<MyAnimationController_c> AudioStore::initMeshController() {
  if (!meshController_) {
    meshController_ = std::make_shared<MyAnimationController_c>(tickerProvider_, kMeshPeriod);
    // Only the mesh controller repeats from creation; the others start repeating when
    // `ctrlAnimation` sees Play.
    meshController_->repeat(true);
  }
  return meshController_;
}

void AudioStore::disposeCircleRotationController() {
  if (circleRotationController_) circleRotationController_->dispose();
  circleRotationController_.reset();
}

void AudioStore::disposeRectRotationController() {
  if (rectRotationController_) rectRotationController_->dispose();
  rectRotationController_.reset();
  // The tweens are dropped with their controller, so the next access builds both again.
  rectRotationAnimation_.reset();
}

void AudioStore::disposeWaveController() {
  if (waveController_) waveController_->dispose();
  waveController_.reset();
  waveAnimations_ = {};
}

std::shared_ptr<MyAnimationTween_c> AudioStore::rectRotationAnimation() {
  if (!rectRotationAnimation_) rectRotationAnimation_ = std::make_shared<MyAnimationTween_c>(initRectRotationController(), 0.0, 1.0);
  return rectRotationAnimation_;
}

std::array<std::shared_ptr<MyAnimationTween_c>, 2> AudioStore::waveAnimations() {
  if (!waveAnimations_[0]) {
    auto c = initWaveController();
    waveAnimations_[0] = std::make_shared<MyAnimationTween_c>(c, 0.0, 1.0);
    // Both tweens run on one controller; the second eases out.
    waveAnimations_[1] = std::make_shared<MyAnimationTween_c>(c, 0.0, 1.0, MyAnimationCurve_e::easeOut);
  }
  return waveAnimations_;
}

void AudioStore::ctrlAnimation(TnrPlayState_e state) {
  using namespace std::chrono_literals;
  if (state == TnrPlayState_e::Play) {
    // Play starts repeating each existing controller that is not repeating yet; the mesh
    // controller is left as it is.
    for (auto* c : {&circleRotationController_, &rectRotationController_, &waveController_})
      if (*c && !(*c)->isRepeating()) (*c)->repeat();
    return;
  }
  if (auto& c = circleRotationController_) {
    // Pausing settles the circle to the nearer bound over 2 s: a value of 0.3 goes to `lowerBound`
    // and 0.7 to `upperBound`.
    c->animateTo(c->value() < 0.5 ? c->lowerBound : c->upperBound, 2000ms, MyAnimationCurve_e::easeOut);
  }
  // The rect and wave controllers go back to 0 when not playing.
  if (auto& c = rectRotationController_) c->animateTo(0.0, 700ms, MyAnimationCurve_e::easeOut);
  if (auto& c = waveController_) c->animateTo(0.0, 650ms, MyAnimationCurve_e::easeOut);
}
