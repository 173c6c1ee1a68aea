// The audio settings store on its own values and the settings table: what
// each setter stores, defaults as absence, the restore at start, bad rows.
#include "store/audio_store.h"

#include "player/my_player_media_kit.h"
#include "store/audio_store_keys.h"
#include "store/setting_store.h"
#include "store_test_env.h"
#include "support/log_capture.h"
#include "support/recording_ui_port.h"

#include <functional>

namespace {

namespace AKey = AudioStoreKey;

// enableVideo is a static shared by every store, so it is cleared before and after each test to
// keep tests from leaking into each other.
class AudioStoreValuesTest : public tnrstoretest::StoreDbTest {
protected:
  void SetUp() override {
    StoreDbTest::SetUp();
    AudioStore::enableVideo = false;
  }
  void TearDown() override {
    AudioStore::enableVideo = false;
    StoreDbTest::TearDown();
  }
  // A store as the next start makes it, without a player.
  std::unique_ptr<AudioStore> start() {
    // With a null player the store works on its values and rows alone; nothing is pushed to an
    // engine.
    auto s = std::make_unique<AudioStore>(nullptr);
    tnrtest::runTask(s->initDo());
    return s;
  }
};

TEST_F(AudioStoreValuesTest, FreshStartKeepsDefaultsAndWritesOnlyTheDecodingMode) {
  auto s = start();
  EXPECT_TRUE(s->inited);
  EXPECT_TRUE(s->enableDeviceInterruption);
  // Defaults of a fresh store: step 5, interruption on, decoding mode auto-safe, sample rate 0 and
  // pitch correction on.
  EXPECT_EQ(s->forwordRewindStep, 5.0);
  EXPECT_FALSE(s->enableEqualizer);
  EXPECT_EQ(s->autoFullScreen, MyAutoFullScreen_e::WhenFullScreen);
  EXPECT_EQ(s->audioGainSendBehavior, MyAudioGainSendBehavior_e::SendAndCheck);
  EXPECT_EQ(s->audioGainSendType, MyAudioGainSendType_e::Music);
  EXPECT_FALSE(s->videoConfig.fit);
  EXPECT_FALSE(s->audioEffect);
  EXPECT_EQ(s->mpvProperty_hwdec, QString("auto-safe"));
  EXPECT_EQ(s->mpvProperty_audioSamplerate, 0);
  EXPECT_TRUE(s->mpvProperty_AudioPitchCorrection);
  EXPECT_EQ(stored(AKey::mpvProperty_hwdec), QString("auto-safe"));
  // table() lists every key, so any row written by the restore, apart from the decoding mode,
  // would fail here.
  for (const auto& e : AKey::table()) {
    if (e.key == AKey::mpvProperty_hwdec) continue;
    EXPECT_FALSE(row(e.key)) << e.name;
  }
}

// The cases run in order on a single store. Each toggle therefore depends on the case before it:
// "bili mv on" and "bili mv off" make the same call.
TEST_F(AudioStoreValuesTest, SettersStoreValuesAndDefaultsAsAbsence) {
  auto s = start();
  struct Case {
    const char* what;
    std::function<void(AudioStore&)> act;
    qint64 key;
    // A want that is empty means no row should exist.
    std::optional<QString> want;  // none: the row is absent
  };
  // Worked cases: step -2 is clamped and stored as "0.0", and step 5 equals the default, so its
  // row is deleted. Enums are stored as integer codes (Never "1", Send "2", Call "3"). The
  // decoding mode "vaapi; rm" becomes "no", and rate 22050 becomes "0". Pitch correction switched
  // back on still leaves a "true" row. The effect and equalizer setters are tasks, so they are run
  // to completion.
  const Case cases[] = {
      {"step 2.5", [](AudioStore& a) { a.setForwordRewindStep(2.5); }, AKey::forwordRewindStep, "2.5"},
      {"step -2 is 0", [](AudioStore& a) { a.setForwordRewindStep(-2); }, AKey::forwordRewindStep, "0.0"},
      {"step 5", [](AudioStore& a) { a.setForwordRewindStep(5); }, AKey::forwordRewindStep, std::nullopt},
      {"full screen never", [](AudioStore& a) { a.setAutoFullScreen(MyAutoFullScreen_e::Never); }, AKey::autoFullScreen,
       "1"},
      {"full screen default", [](AudioStore& a) { a.setAutoFullScreen(MyAutoFullScreen_e::WhenFullScreen); },
       AKey::autoFullScreen, std::nullopt},
      {"bili mv on", [](AudioStore& a) { a.setEnableAutoBiliMV(); }, AKey::enableAutoBiliMV, "true"},
      {"bili mv off", [](AudioStore& a) { a.setEnableAutoBiliMV(); }, AKey::enableAutoBiliMV, std::nullopt},
      {"anime4k on", [](AudioStore& a) { a.setEnableMVAnime4K(true); }, AKey::enableMVAnime4K, "true"},
      {"gain send", [](AudioStore& a) { a.setAudioGainSendBehavior(MyAudioGainSendBehavior_e::Send); },
       AKey::audioGainSendBehavior, "2"},
      {"gain type call", [](AudioStore& a) { a.setAudioGainSendType(MyAudioGainSendType_e::Call); },
       AKey::audioGainSendType, "3"},
      {"gain type music", [](AudioStore& a) { a.setAudioGainSendType(MyAudioGainSendType_e::Music); },
       AKey::audioGainSendType, std::nullopt},
      {"interruption off", [](AudioStore& a) { a.setEnableDeviceInterruption(); }, AKey::enableDeviceInterruption,
       "false"},
      {"interruption on", [](AudioStore& a) { a.setEnableDeviceInterruption(true); }, AKey::enableDeviceInterruption,
       std::nullopt},
      {"hwdec auto", [](AudioStore& a) { a.setMpvProperty_hwdec("auto"); }, AKey::mpvProperty_hwdec, "auto"},
      {"hwdec unknown is no", [](AudioStore& a) { a.setMpvProperty_hwdec("vaapi; rm"); }, AKey::mpvProperty_hwdec,
       "no"},
      {"rate 48000", [](AudioStore& a) { a.setMpvProperty_audioSamplerate(48000); },
       AKey::mpvProperty_audioSamplerate, "48000"},
      {"rate 22050 is 0", [](AudioStore& a) { a.setMpvProperty_audioSamplerate(22050); },
       AKey::mpvProperty_audioSamplerate, "0"},
      {"pitch correction off", [](AudioStore& a) { a.setMpvProperty_AudioPitchCorrection(); },
       AKey::mpvProperty_AudioPitchCorrection, "false"},
      {"pitch correction on", [](AudioStore& a) { a.setMpvProperty_AudioPitchCorrection(); },
       AKey::mpvProperty_AudioPitchCorrection, "true"},
      {"replay gain on", [](AudioStore& a) { a.setEnableLoudnessEnhancer(); }, AKey::enableLoudnessEnhancer, "true"},
      {"exclusive on", [](AudioStore& a) { a.setEnableAudioExclusive(true); }, AKey::enableAudioExclusive, "true"},
      {"exclusive off", [](AudioStore& a) { a.setEnableAudioExclusive(false); }, AKey::enableAudioExclusive,
       std::nullopt},
      {"video toggled", [](AudioStore& a) { a.setEnableVideo(); }, AKey::enableVideo, "true"},
      {"video toggled back", [](AudioStore& a) { a.setEnableVideo(); }, AKey::enableVideo, std::nullopt},
      {"video fit cover",
       [](AudioStore& a) {
         a.videoConfig.fit = MyBoxFit_e::cover;
         a.saveVideoConfig();
       },
       AKey::videoConfig, R"({"fit":1})"},
      {"video fit unset",
       [](AudioStore& a) {
         a.videoConfig.fit.reset();
         a.saveVideoConfig();
       },
       AKey::videoConfig, "{}"},
      {"effect 2", [](AudioStore& a) { tnrtest::runTask(a.setAudioEffect(2)); }, AKey::audioEffect, "2"},
      {"effect none", [](AudioStore& a) { tnrtest::runTask(a.setAudioEffect(std::nullopt)); }, AKey::audioEffect,
       std::nullopt},
      {"equalizer on", [](AudioStore& a) { tnrtest::runTask(a.setEnableEqualizer(true)); }, AKey::enableEqualizer,
       "true"},
      {"equalizer off", [](AudioStore& a) { tnrtest::runTask(a.setEnableEqualizer(false)); }, AKey::enableEqualizer,
       std::nullopt},
  };
  for (const auto& c : cases) {
    c.act(*s);
    // Compares optionals, so a missing row against a wanted value fails, and the reverse fails
    // too.
    EXPECT_EQ(stored(c.key), c.want) << c.what;
  }
  // The leftover values come from the last case of each key. The step's last value is 5, the
  // rate's last value is 0 from 22050, and the decoding mode's is "no". Video was toggled twice,
  // back to off.
  EXPECT_EQ(s->forwordRewindStep, 5.0);
  EXPECT_EQ(s->mpvProperty_audioSamplerate, 0);
  EXPECT_EQ(s->mpvProperty_hwdec, QString("no"));
  EXPECT_FALSE(AudioStore::enableVideo);
}

TEST_F(AudioStoreValuesTest, StoredValuesComeBackAtTheNextStart) {
  {
    auto s = start();
    s->setForwordRewindStep(10);
    s->setAutoFullScreen(MyAutoFullScreen_e::Awaly);
    s->setEnableAutoBiliMV(true);
    s->setEnableMVAnime4K(true);
    s->setAudioGainSendBehavior(MyAudioGainSendBehavior_e::None);
    s->setAudioGainSendType(MyAudioGainSendType_e::Tip);
    s->setEnableDeviceInterruption(false);
    s->setMpvProperty_hwdec("auto-copy");
    s->setMpvProperty_audioSamplerate(96000);
    s->setMpvProperty_AudioPitchCorrection(false);
    s->videoConfig.fit = MyBoxFit_e::fitWidth;
    s->saveVideoConfig();
    tnrtest::runTask(s->setEnableEqualizer(true));
  }
  auto s = start();
  EXPECT_EQ(s->forwordRewindStep, 10.0);
  EXPECT_EQ(s->autoFullScreen, MyAutoFullScreen_e::Awaly);
  EXPECT_TRUE(s->enableAutoBiliMV);
  EXPECT_TRUE(s->enableMVAnime4K);
  EXPECT_EQ(s->audioGainSendBehavior, MyAudioGainSendBehavior_e::None);
  EXPECT_EQ(s->audioGainSendType, MyAudioGainSendType_e::Tip);
  EXPECT_FALSE(s->enableDeviceInterruption);
  EXPECT_EQ(s->mpvProperty_hwdec, QString("auto-copy"));
  EXPECT_EQ(s->mpvProperty_audioSamplerate, 96000);
  EXPECT_FALSE(s->mpvProperty_AudioPitchCorrection);
  EXPECT_EQ(s->videoConfig.fit, MyBoxFit_e::fitWidth);
  EXPECT_TRUE(s->enableEqualizer);
}

// Each bad row is tried alone beside one good row. Examples: "nan" is refused for the step, "9" is
// outside the full-screen enum, "yes", "0" and "TRUE" are not accepted booleans, "4.8e4" is not an
// integer rate, and a truncated object fails as JSON.
TEST_F(AudioStoreValuesTest, BadStoredValuesAreLoggedAndKeepTheirDefaultWithoutLosingTheOthers) {
  struct Case {
    qint64 key;
    const char* text;
    const char* prefix;
  };
  const Case bad[] = {
      {AKey::forwordRewindStep, "fast", "设置值无效"},   {AKey::forwordRewindStep, "nan", "设置值无效"},
      {AKey::autoFullScreen, "9", "设置值无效"},         {AKey::autoFullScreen, "x", "设置值无效"},
      {AKey::enableAutoBiliMV, "yes", "设置值无效"},     {AKey::enableDeviceInterruption, "0", "设置值无效"},
      {AKey::audioGainSendType, "7", "设置值无效"},      {AKey::audioGainSendBehavior, "-1", "设置值无效"},
      {AKey::mpvProperty_audioSamplerate, "4.8e4", "设置值无效"},
      {AKey::enableEqualizer, "TRUE", "设置值无效"},     {AKey::videoConfig, "{\"fit\":", "Json 解析失败"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.text);
    put(c.key, c.text);
    // The good row must still be restored even though another row fails.
    put(AKey::mpvProperty_AudioPitchCorrection, "false");  // a good row beside the bad one
    tnrtest::LogCapture logs;
    auto s = start();
    EXPECT_EQ(logs.countPrefix(c.prefix, "AudioStore"), 1);
    EXPECT_EQ(s->forwordRewindStep, 5.0);
    EXPECT_EQ(s->autoFullScreen, MyAutoFullScreen_e::WhenFullScreen);
    EXPECT_FALSE(s->enableAutoBiliMV);
    EXPECT_TRUE(s->enableDeviceInterruption);
    EXPECT_EQ(s->audioGainSendType, MyAudioGainSendType_e::Music);
    EXPECT_EQ(s->audioGainSendBehavior, MyAudioGainSendBehavior_e::SendAndCheck);
    EXPECT_EQ(s->mpvProperty_audioSamplerate, 0);
    EXPECT_FALSE(s->enableEqualizer);
    EXPECT_FALSE(s->videoConfig.fit);
    EXPECT_FALSE(s->mpvProperty_AudioPitchCorrection);
    EXPECT_EQ(stored(c.key), QString(c.text));  // the bad row is left as it was
    // Deleting the bad row means the next case starts with only its own bad row present.
    tnrtest::runTask(TnrDataBase::setSingle(std::nullopt, c.key));
  }
}

TEST_F(AudioStoreValuesTest, EffectCodesOutsideTheTableAreRefused) {
  auto s = start();
  tnrtest::runTask(s->setAudioEffect(3));
  tnrtest::LogCapture logs;
  // Codes 0, 6 and -1 are each refused with one log line, and each leaves effect 3 in the store
  // and in its row.
  for (int code : {0, 6, -1}) tnrtest::runTask(s->setAudioEffect(code));
  EXPECT_EQ(logs.countPrefix("音效代码无效", "AudioStore"), 3);
  EXPECT_EQ(s->audioEffect, 3);
  EXPECT_EQ(stored(AKey::audioEffect), QString("3"));
}

TEST_F(AudioStoreValuesTest, EnableVideoIsReadOnceWhenThePlayerIsCreated) {
  auto s = start();
  s->setEnableVideo();
  EXPECT_TRUE(AudioStore::enableVideo);
  // Clearing the static shows that initAudioUseLib reads the row again instead of trusting the
  // static.
  AudioStore::enableVideo = false;
  auto player = tnrtest::runTask(AudioStore::initAudioUseLib());
  ASSERT_TRUE(player);
  EXPECT_TRUE(AudioStore::enableVideo);
  EXPECT_TRUE(player->enableVideo);

  // An unreadable row gives a player without video and one logged warning.
  put(AKey::enableVideo, "maybe");
  tnrtest::LogCapture logs;
  auto other = tnrtest::runTask(AudioStore::initAudioUseLib());
  EXPECT_FALSE(other->enableVideo);
  EXPECT_EQ(logs.countPrefix("设置值无效", "AudioStore"), 1);
}

// ---- cover state ----

class AudioStoreCoverTest : public ::testing::Test {
protected:
  // A manual clock makes advance() the only source of time, so animation values can be compared
  // exactly.
  void SetUp() override { EventvekClock_c::setManual(true); }
  void TearDown() override { EventvekClock_c::setManual(false); }
};

// Each setIconSrc call, even with the same cover or with none, raises the version by one and
// notifies "iconSrc". It also clears the cached image and the loading key.
TEST_F(AudioStoreCoverTest, SettingTheCoverClearsTheSharedPictureAndRaisesTheVersionEachTime) {
  AudioStore s(nullptr);
  int rebuilt = 0;
  s.addListenerId("iconSrc", [&] { ++rebuilt; });
  AudioStore::cacheImageObj().setValue(QImage(2, 2, QImage::Format_RGB32));
  AudioStore::iconLoadingKey() = "old";
  const int v0 = AudioStore::iconVersion();
  auto cover = MySrcImage_c::fromString("/covers/a.jpg");
  s.setIconSrc(cover);
  s.setIconSrc(cover);
  EXPECT_EQ(AudioStore::iconVersion(), v0 + 2);
  EXPECT_EQ(rebuilt, 2);
  EXPECT_FALSE(AudioStore::cacheImageObj().isAvailable());
  EXPECT_FALSE(AudioStore::cacheImageObj().value());
  EXPECT_FALSE(AudioStore::iconLoadingKey());
  ASSERT_TRUE(s.iconSrc);
  EXPECT_EQ(s.iconSrc->src, cover.src);
  s.setIconSrc(std::nullopt);
  EXPECT_FALSE(s.iconSrc);
  EXPECT_EQ(AudioStore::iconVersion(), v0 + 3);
}

// Controllers are built on demand and shared until disposed. Wave runs for 5000 ms, circle for
// 15000 ms and mesh for 10000 ms, and mesh repeats.
TEST_F(AudioStoreCoverTest, ControllersAreSharedUntilDisposedAndComeBackFresh) {
  using namespace std::chrono_literals;
  MyTickerProviderStateMixin global;
  AudioStore s(nullptr);
  s.setTickerProvider(&global);
  auto wave = s.initWaveController();
  EXPECT_EQ(s.initWaveController(), wave);
  EXPECT_EQ(wave->duration, 5000ms);
  EXPECT_EQ(s.initCircleRotationController()->duration, 15000ms);
  auto mesh = s.initMeshController();
  EXPECT_EQ(mesh->duration, 10000ms);
  EXPECT_TRUE(mesh->isRepeating());
  // 12000 ms is one full 10000 ms pass forward plus 2000 ms back, so the value is 1 - 2000/10000 =
  // 0.8.
  EventvekClock_c::advance(12000ms);
  EXPECT_NEAR(mesh->value(), 0.8, 1e-9);  // on its way back

  auto rings = s.waveAnimations();
  s.ctrlAnimation(TnrPlayState_e::Play);
  EventvekClock_c::advance(2000ms);
  // Play starts the wave: 2000 ms of 5000 ms is 0.4, and the first ring follows the same value.
  EXPECT_NEAR(wave->value(), 0.4, 1e-9);
  EXPECT_NEAR(rings[0]->value(), 0.4, 1e-9);
  s.disposeWaveController();
  EXPECT_TRUE(wave->isDisposed());
  // After disposal a new controller is built from 0, and waveAnimations() is rebuilt on top of it.
  auto fresh = s.initWaveController();
  EXPECT_NE(fresh, wave);
  EXPECT_EQ(fresh->value(), 0.0);
  EXPECT_NE(s.waveAnimations()[0], rings[0]);

  // The global provider mutes every cover animation while the window is hidden.
  auto circle = s.initCircleRotationController();
  const double before = circle->value();
  // With the global provider disabled, time passes without moving the circle.
  global.setTickerEnable(false);
  EventvekClock_c::advance(3000ms);
  EXPECT_EQ(circle->value(), before);
  global.setTickerEnable(true);

  // onClose disposes the wave and circle controllers but not the mesh.
  s.onClose();
  EXPECT_TRUE(circle->isDisposed());
  EXPECT_TRUE(fresh->isDisposed());
  EXPECT_FALSE(mesh->isDisposed());
}

TEST_F(AudioStoreCoverTest, SwitchingTheCoverEffectsOffDisposesTheirControllers) {
  AudioStore s(nullptr);
  // Registering the store links the SettingStore hooks to it, so the cover switches can dispose
  // its controllers.
  AudioStore::registerInstance(&s);
  SettingStore settings;
  auto wave = s.initWaveController();
  auto rect = s.initRectRotationController();
  auto circle = s.initCircleRotationController();
  // Turning the wave off disposes both wave and rect. The circle stays until rotation is switched
  // off.
  settings.setEnable_icon_wave(false, false);
  EXPECT_TRUE(wave->isDisposed());
  EXPECT_TRUE(rect->isDisposed());
  EXPECT_FALSE(circle->isDisposed());
  settings.setEnable_icon_rotate(false, false);
  EXPECT_TRUE(circle->isDisposed());
  // Switched on again, the views get fresh controllers from the start.
  EXPECT_EQ(s.initWaveController()->value(), 0.0);
  EXPECT_FALSE(s.initWaveController()->isDisposed());
  AudioStore::registerInstance(nullptr);
  // Unregistering clears the hook, so later switch changes reach no store.
  EXPECT_FALSE(SettingStore::hooks().disposeWaveController);
}

TEST_F(AudioStoreCoverTest, AnimationsFollowThePlayState) {
  using namespace std::chrono_literals;
  // With no player the state counts as paused, so rect never starts.
  AudioStore s(nullptr);
  // No player: paused. The rect rotation stays stopped at 0.
  auto rect = s.initRectRotationController();
  EventvekClock_c::advance(1000ms);
  EXPECT_EQ(rect->value(), 0.0);
  EXPECT_FALSE(rect->isAnimating());

  auto circle = s.initCircleRotationController();
  auto wave = s.initWaveController();
  s.ctrlAnimation(TnrPlayState_e::Play);
  // After 12000 ms the circle and rect are both at 12000/15000 = 0.8. The wave has looped: 12000
  // mod 5000 = 2000, which gives 0.4.
  EventvekClock_c::advance(12000ms);
  EXPECT_NEAR(circle->value(), 0.8, 1e-9);
  EXPECT_NEAR(rect->value(), 0.8, 1e-9);
  EXPECT_NEAR(wave->value(), 0.4, 1e-9);

  s.ctrlAnimation(TnrPlayState_e::Pause);
  // 656 ms is 41 frames. By then the wave is back to 0, while rect is still easing down.
  EventvekClock_c::advance(656ms);  // frames are 16 ms apart
  EXPECT_EQ(wave->value(), 0.0);
  EXPECT_GT(rect->value(), 0.0);
  // 656 + 48 = 704 ms, 44 frames, and rect has reached 0.
  EventvekClock_c::advance(48ms);
  EXPECT_EQ(rect->value(), 0.0);
  // 704 + 1296 = 2000 ms in all, by which time the circle has settled at 1.0 and stopped.
  EventvekClock_c::advance(1296ms);
  EXPECT_EQ(circle->value(), 1.0);  // the nearer end of 0.8
  EXPECT_FALSE(circle->isAnimating());
}

}  // namespace
