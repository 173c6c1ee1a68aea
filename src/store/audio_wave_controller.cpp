/*
 * Maps the wave style to and from its stored code and drives the controller that turns the current
 * song's waveform into wave animation state. initDatabase loads the saved style and progress-wave
 * flag; init then sets up the chosen style and subscribes through the shared Source to position
 * changes. Each position goes through levelAt to setValue, which updates the active style's state
 * and emits changed. disposeController undoes init's subscription and state, and init and the
 * destructor both call it first.
 */
#include "store/audio_wave_controller.h"

#include "database/tnr_data_base.h"
#include "util/tnr_parse.h"

#include <algorithm>
#include <cmath>

// None and any value outside the listed cases fall through to code 4.
int AudioWaveType_c::toCode(AudioWaveType_e t) {
  switch (t) {
    case AudioWaveType_e::IOS_Siri_7: return 1;
    case AudioWaveType_e::IOS_Siri_9: return 2;
    case AudioWaveType_e::IconScale: return 3;
    case AudioWaveType_e::None: break;
  }
  return 4;
}

// Any code other than 1 to 4 gives none, so callers keep their own fallback.
std::optional<AudioWaveType_e> AudioWaveType_c::toEnum(qint64 code) {
  switch (code) {
    case 1: return AudioWaveType_e::IOS_Siri_7;
    case 2: return AudioWaveType_e::IOS_Siri_9;
    case 3: return AudioWaveType_e::IconScale;
    case 4: return AudioWaveType_e::None;
    default: return std::nullopt;
  }
}

QString AudioWaveType_c::toString(AudioWaveType_e t) {
  switch (t) {
    case AudioWaveType_e::IOS_Siri_7: return "AudioWaveType_e.IOS_Siri_7";
    case AudioWaveType_e::IOS_Siri_9: return "AudioWaveType_e.IOS_Siri_9";
    case AudioWaveType_e::IconScale: return "AudioWaveType_e.IconScale";
    case AudioWaveType_e::None: break;
  }
  return "AudioWaveType_e.None";
}

// One Source shared by every controller; the player side fills its functions, and an unset
// function makes levelAt give none or init skip the watch.
AudioWaveController::Source& AudioWaveController::source() {
  static Source s;
  return s;
}

AudioWaveController::AudioWaveController(QObject* parent) : QObject(parent) {}

AudioWaveController::~AudioWaveController() { disposeController(); }

QCoro::Task<void> AudioWaveController::initDatabase() {
  // Without a database the fields keep their current values.
  if (!TnrDataBase::singletion) co_return;
  QPointer<AudioWaveController> self(this);
  auto read = TnrDataBase::singletion->gets({kTypeKey, kShowProgressWaveKey});
  const auto rows = co_await read;
  // The controller may have been destroyed while the read was pending.
  if (!self) co_return;
  const std::optional<QString> typeText = rows.size() > 0 && rows[0] ? rows[0]->info.data : std::nullopt;
  const std::optional<QString> waveText = rows.size() > 1 && rows[1] ? rows[1]->info.data : std::nullopt;
  // Reset first so a missing row or an unknown code leaves the style None.
  type = AudioWaveType_e::None;
  TnrParse_c::parseSingletionEntityDB_fromInt(
      typeText, [](qint64 c) { return AudioWaveType_c::toEnum(c); }, [this](AudioWaveType_e t) { type = t; });
  showProgressWave = false;
  TnrParse_c::parseSingletionEntityDB_bool(waveText, [this](bool v) { showProgressWave = v; }, true);
}

QCoro::Task<void> AudioWaveController::init(AudioWaveType_e t, bool doSave) {
  // Clears the previous style's state and subscription so a repeated init never leaves two watches
  // running.
  disposeController();
  type = t;
  if (t != AudioWaveType_e::None) {
    if (t == AudioWaveType_e::IOS_Siri_7) siri7 = AudioWaveSiriState_c{0, 0.1, 0xFFA3B4CE, 6};
    if (t == AudioWaveType_e::IOS_Siri_9) siri9 = AudioWaveSiriState_c{0, 0.2, 0, 0};
    if (t == AudioWaveType_e::IconScale) {
      iconScale = new QVariantAnimation(this);
      iconScale->setStartValue(0.5);
      iconScale->setEndValue(0.5);
      iconScaleTarget_ = 0.5;
    }
    if (source().watchPosition) {
      QPointer<AudioWaveController> self(this);
      // The watch holds only a QPointer, so a position arriving after the controller is gone does
      // nothing.
      unwatch_ = source().watchPosition([self](qint64 us) {
        if (!self) return;
        if (auto level = self->levelAt(us)) self->setValue(*level);
      });
    }
  }
  if (doSave && TnrDataBase::singletion) {
    TnrSetSingleOptions opt;
    // None's code 4 is passed as the removal value of the write.
    opt.removeData = TnrSingleValue(qint64(4));
    auto w = TnrDataBase::setSingle(TnrSingleValue(qint64(AudioWaveType_c::toCode(t))), kTypeKey, opt);
    co_await w;
  }
  Q_EMIT changed();
}

std::optional<double> AudioWaveController::levelAt(qint64 positionUs) const {
  const Source& s = source();
  if (!s.isEnterDone || !s.isEnterDone()) return std::nullopt;
  if (!s.isPlaying || !s.isPlaying()) return std::nullopt;
  if (!s.waveform) return std::nullopt;
  const auto wave = s.waveform();
  if (!wave || wave->columns.isEmpty()) return std::nullopt;
  const qint64 n = wave->columns.size();
  // One column per 100 ms, wrapping at the end: position 2,350,000 us gives 23, and with 20
  // columns index 3.
  qint64 index = (positionUs / 100000) % n;
  // A negative position leaves a negative remainder; adding n brings it back into 0..n-1.
  if (index < 0) index += n;
  const double x = wave->maxPoint != 0 ? wave->columns[index] / wave->maxPoint : 0;
  // Any non-zero column is lifted by 0.3 and capped at 1: 0.5 gives 0.8, 0.9 gives 1.0; a zero
  // column, or a maxPoint of 0, gives 0.
  return x > 0 ? std::min(x + 0.3, 1.0) : 0.0;
}

void AudioWaveController::setValue(double level) {
  switch (type) {
    case AudioWaveType_e::None: return;
    case AudioWaveType_e::IOS_Siri_7:
      if (!siri7) return;
      if (level < 0) level = 0;
      // Level 0.8 gives amplitude 0.4 and speed 0.08; speed never exceeds 0.1.
      siri7->amplitude = level / 2;
      siri7->speed = std::min(level / 10, 0.1);
      break;
    case AudioWaveType_e::IOS_Siri_9:
      if (!siri9) return;
      if (level > 0) {
        // Level 0.8 gives amplitude 1.0 and speed about 0.133; speed caps at 0.16.
        siri9->amplitude = std::min(level + 0.3, 1.0);
      } else {
        siri9->amplitude = 0;
        level = 0;
      }
      siri9->speed = std::min(level / 6, 0.16);
      break;
    case AudioWaveType_e::IconScale:
      if (!iconScale) return;
      // Written as a negated comparison so NaN also falls back to the resting scale 0.5.
      if (!(level > 0)) level = 0.5;
      iconScaleTarget_ = level;
      iconScale->stop();
      // Restarting from the animation's current value keeps the icon moving smoothly from wherever
      // it was toward the new level over 100 ms.
      iconScale->setStartValue(iconScale->currentValue().isValid() ? iconScale->currentValue() : QVariant(0.5));
      iconScale->setEndValue(level);
      iconScale->setDuration(100);
      iconScale->start();
      break;
  }
  Q_EMIT changed();
}

void AudioWaveController::setShowProgressWave() {
  showProgressWave = !showProgressWave;
  if (TnrDataBase::singletion) {
    TnrSetSingleOptions opt;
    opt.removeData = TnrSingleValue(false);
    auto w = TnrDataBase::setSingle(TnrSingleValue(showProgressWave), kShowProgressWaveKey, opt);
  }
  Q_EMIT changed();
}

void AudioWaveController::disposeController() {
  if (unwatch_) {
    // The action is moved out and the member cleared before calling it, so a call reached again
    // from inside the unsubscribe finds nothing left to run.
    auto u = std::move(unwatch_);
    unwatch_ = nullptr;
    u();
  }
  siri7.reset();
  siri9.reset();
  if (iconScale) {
    iconScale->stop();
    delete iconScale;
  }
}
