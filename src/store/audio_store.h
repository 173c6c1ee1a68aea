#pragma once
// The global store of playback settings: every audio, equalizer, video and
// engine option of the player, restored from the settings table at start-up,
// pushed to the player and its libmpv adapter, and saved at once on each
// change (a value at its default is stored as the absence of its row). It
// creates the player at start-up, pauses playback when the output device
// changes, remembers the position across runs, and holds the cover of the
// current song with the cover views' shared animation controllers.

#include "builder_vek/store/my_animation_controller.h"
#include "builder_vek/store/my_store.h"
#include "builder_vek/store/my_ticker_provider_state_mixin.h"
#include "database/tnr_data_base.h"
#include "player/my_media_player_types.h"
#include "store/audio_store_codes.h"
#include "store/my_eq_config_item.h"
#include "util/my_src.h"
#include "util_vek/eventvek_timer.h"
#include "util_vek/loggervek.h"
#include "util_vek/my_available_obj.h"
#include "util_vek/streamvek.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <array>
#include <chrono>
#include <functional>
#include <vector>
#include <memory>
#include <optional>

class MyMediaPlayer_c;
class MyPlayerMediaKit_c;

class AudioStore : public MyStore {
  Q_OBJECT
public:
  // The registered store (set by the start-up registration). Registering also
  // gives the settings store the disposers of the cover controllers; none clears them.
  static AudioStore* to();
  static void registerInstance(AudioStore* s);
  // The "AudioStore" logger, shared with the player.
  static const Loggervek& mylog();

  // Video output of the player: read once by initAudioUseLib, before the
  // player exists; a change takes effect at the next start.
  static inline bool enableVideo = false;
  // Reads row 1130017 into enableVideo and creates the libmpv player with it.
  // Start-up registers the player, runs its initPlayer, then creates the stores.
  static QCoro::Task<std::unique_ptr<MyPlayerMediaKit_c>> initAudioUseLib();

  // `player` defaults to the registered one; none leaves every engine call out.
  explicit AudioStore(MyMediaPlayer_c* player = nullptr, QObject* parent = nullptr);
  ~AudioStore() override;

  MyMediaPlayer_c* player() const { return player_.data(); }
  // The player's libmpv adapter; none when the player is not the libmpv one.
  MyPlayerMediaKit_c* playerMk() const;

  bool enableDeviceInterruption = true;
  double forwordRewindStep = 5.0;
  bool enableEqualizer = false;
  bool enableAutoBiliMV = false;
  bool enableMVAnime4K = false;
  MyAutoFullScreen_e autoFullScreen = MyAutoFullScreen_e::WhenFullScreen;
  TnrVideoConfig_c videoConfig;
  MyAudioGainSendBehavior_e audioGainSendBehavior = MyAudioGainSendBehavior_e::SendAndCheck;
  MyAudioGainSendType_e audioGainSendType = MyAudioGainSendType_e::Music;
  std::optional<int> audioEffect;
  QString mpvProperty_hwdec = QStringLiteral("auto-safe");
  int mpvProperty_audioSamplerate = 0;
  bool mpvProperty_AudioPitchCorrection = true;
  bool isInitCurrent = false;
  bool isFirstPlay = true;

  // The defaults above.
  void buildInstance();

  // Installs the store's ports on the player and its playing hook, then runs
  // the player's initDo and, after it, initAudioFocusEvent. onInitDone()
  // answers that run.
  void onInit() override;
  QCoro::Task<void> onInitDone();
  // Restores every setting in a fixed order and pushes it to the player.
  QCoro::Task<void> initDo() override;
  // Disposes the player, then the circle-rotation, rect-rotation and wave controllers.
  void onClose() override;

  // Setters: each stores the value, update(), applies it to the engine where
  // it has one and saves its row. A bool setter given none toggles.
  void setEnableLoudnessEnhancer(std::optional<bool> v = std::nullopt);
  void setEnableAudioExclusive(std::optional<bool> v = std::nullopt);
  QCoro::Task<void> setEnableEqualizer(bool v, bool doInitEQ = true);
  // Hands the adapter the bands while the equalizer is on, an empty list while off.
  void setEQlist(const QList<MyEQConfigItem_c>& bands, bool doSetWhenEmpty = true);
  void setMpvProperty_hwdec(const QString& mode);
  void setMpvProperty_audioSamplerate(int rate);
  void setMpvProperty_AudioPitchCorrection(std::optional<bool> v = std::nullopt);
  void setForwordRewindStep(double step);
  void setAutoFullScreen(MyAutoFullScreen_e v);
  void setEnableAutoBiliMV(std::optional<bool> v = std::nullopt);
  void setEnableMVAnime4K(std::optional<bool> v = std::nullopt);
  // The adapter's shader mode: `mode` while Anime4K is on, the empty text while off.
  void setMVAnime4KMode(const QString& mode);
  void setAudioGainSendBehavior(MyAudioGainSendBehavior_e v);
  void setAudioGainSendType(MyAudioGainSendType_e v);
  void setEnableDeviceInterruption(std::optional<bool> v = std::nullopt);
  // Saves videoConfig (the page edits its fit first).
  void saveVideoConfig();
  // Toggles enableVideo for the next start.
  void setEnableVideo();
  // Effect codes 1 to 5 or none; another code is refused (logged).
  QCoro::Task<void> setAudioEffect(std::optional<int> effect, bool doTip = true, bool reset_pitch = true);

  // Loads the stored band list and applies it.
  QCoro::Task<void> initEQ(bool doSetWhenEmpty = true);
  // On each playing event; acts once per run.
  void firstPlayDo();
  // On each known duration; acts once per run.
  QCoro::Task<void> initCurrent(bool restore);
  // Pauses the player on a later change of the output device or device list.
  void initAudioFocusEvent();

  // Accepted values of the checked setters; another value is logged and replaced by "no" / 0.
  static const QStringList& hwdecModes();
  static const QList<int>& audioSamplerates();

  // Delay of the equalizer after the first playing event (tests shorten it).
  std::chrono::milliseconds firstPlayEqDelay{500};

  // ---- cover of the current song and its animations ----
  std::optional<MySrcImage_c> iconSrc;
  // Raised by one on every cover change: the cover views' rebuild key.
  static int iconVersion();
  // The decoded cover shared by the cover views.
  static MyAvailableObj_c<QImage>& cacheImageObj();
  // The cover the views are loading, so a late decode of an old cover is dropped.
  static std::optional<QString>& iconLoadingKey();

  void setIconSrc(std::optional<MySrcImage_c> src);

  // Periods of the four cover animations.
  static constexpr std::chrono::milliseconds kCircleRotationPeriod{15000};
  static constexpr std::chrono::milliseconds kRectRotationPeriod{15000};
  static constexpr std::chrono::milliseconds kWavePeriod{5000};
  static constexpr std::chrono::milliseconds kMeshPeriod{10000};

  std::shared_ptr<MyAnimationController_c> initCircleRotationController();
  // Also brings every cover animation in line with the player's state.
  std::shared_ptr<MyAnimationController_c> initRectRotationController();
  std::shared_ptr<MyAnimationController_c> initWaveController();
  // Created repeating back and forth; never disposed.
  std::shared_ptr<MyAnimationController_c> initMeshController();
  void disposeCircleRotationController();
  void disposeRectRotationController();
  void disposeWaveController();

  // Animations derived from the controllers: one turn of the square cover's
  // ring, and the two wave rings (the second eased).
  std::shared_ptr<MyAnimationTween_c> rectRotationAnimation();
  std::array<std::shared_ptr<MyAnimationTween_c>, 2> waveAnimations();

  // On Play the circle, rect and wave controllers repeat; otherwise the circle
  // eases to its nearer end in 2 s, the rect to 0 in 700 ms, the wave to 0 in 650 ms.
  void ctrlAnimation(TnrPlayState_e state);

  // Where the controllers take their frame ticks from (the global store,
  // which mutes them while the window is hidden); the store's own until set.
  void setTickerProvider(MyTickerProviderStateMixin* provider);
  MyTickerProviderStateMixin* tickerProvider() const { return tickerProvider_; }

private:
  void writeSetting(qint64 key, std::optional<TnrSingleValue> value, std::optional<TnrSingleValue> removeData);
  void writeBool(qint64 key, bool value, std::optional<bool> removeWhen);
  void setMpv(const QString& name, const QString& value);
  QCoro::Task<void> runOnInit();
  bool currentLoudness() const;
  bool currentExclusive() const;

  QPointer<MyMediaPlayer_c> player_;
  bool portsInstalled_ = false;
  std::optional<QCoro::Task<void>> onInitTask_;
  bool onInitFinished_ = false;
  EventvekTimer_c firstPlayTimer_;
  // Disposers of the listeners this store added to the player's streams.
  std::vector<std::function<void()>> playerUnsubscribers_;

  MyTickerProviderStateMixin ownTickers_;
  MyTickerProviderStateMixin* tickerProvider_ = &ownTickers_;
  std::shared_ptr<MyAnimationController_c> circleRotationController_;
  std::shared_ptr<MyAnimationController_c> rectRotationController_;
  std::shared_ptr<MyAnimationController_c> waveController_;
  std::shared_ptr<MyAnimationController_c> meshController_;
  std::shared_ptr<MyAnimationTween_c> rectRotationAnimation_;
  std::array<std::shared_ptr<MyAnimationTween_c>, 2> waveAnimations_;
};
