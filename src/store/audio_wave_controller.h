#pragma once
// The live part of the audio-wave plug-in: the chosen wave style with the
// animation state the wave views draw, and the level between 0 and 1 that the
// song's stored waveform gives at the current playback position.

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

enum class AudioWaveType_e { None, IOS_Siri_7, IOS_Siri_9, IconScale };

class AudioWaveType_c {
public:
  static int toCode(AudioWaveType_e t);  // None 4, IOS_Siri_7 1, IOS_Siri_9 2, IconScale 3
  static std::optional<AudioWaveType_e> toEnum(qint64 code);
  static QString toString(AudioWaveType_e t);  // "AudioWaveType_e.IconScale"
};

struct AudioWaveSiriState_c {
  double amplitude = 0;
  double speed = 0.2;
  quint32 color = 0;  // Siri-7 only
  double frequency = 0;  // Siri-7 only
};

// A song's stored waveform: one column per 100 ms of playback.
struct AudioWaveImage_c {
  QList<double> columns;
  double maxPoint = 1;
};

class AudioWaveController : public QObject {
  Q_OBJECT
public:
  static constexpr qint64 kTypeKey = 1130026;
  static constexpr qint64 kShowProgressWaveKey = 1130028;

  // What the position watch reads of the player and the now-playing screen.
  struct Source {
    // Subscribes to every position change (microseconds); answers an unsubscribe action.
    std::function<std::function<void()>(std::function<void(qint64 positionUs)>)> watchPosition;
    std::function<bool()> isEnterDone;  // the now-playing screen has finished entering
    std::function<bool()> isPlaying;
    std::function<std::optional<AudioWaveImage_c>()> waveform;  // of the current song
  };
  static Source& source();

  explicit AudioWaveController(QObject* parent = nullptr);
  ~AudioWaveController() override;

  AudioWaveType_e type = AudioWaveType_e::None;
  std::optional<AudioWaveSiriState_c> siri9;
  std::optional<AudioWaveSiriState_c> siri7;
  QPointer<QVariantAnimation> iconScale;
  bool showProgressWave = false;

  QCoro::Task<void> initDatabase();
  QCoro::Task<void> init(AudioWaveType_e type, bool doSave);
  void setValue(double level);
  void setShowProgressWave();
  void disposeController();
  bool isWatching() const { return bool(unwatch_); }

  // The level the watch passes for a position; none when the wave must not move.
  std::optional<double> levelAt(qint64 positionUs) const;
  // The IconScale animation's target value.
  double iconScaleTarget() const { return iconScaleTarget_; }

Q_SIGNALS:
  // A wave state changed.
  void changed();

private:
  std::function<void()> unwatch_;
  double iconScaleTarget_ = 0.5;
};
