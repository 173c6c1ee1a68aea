// The audio settings store against a real libmpv core (ao=null, vo=null):
// what the restore at start and the setters push into the engine, the
// equalizer and effect filters, the saved position and the device-change pause.
#include "store/audio_store.h"

#include "fixtures/tone_media.h"
#include "player/my_player_media_kit.h"
#include "store/audio_store_keys.h"
#include "store_test_env.h"
#include "support/log_capture.h"
#include "support/recording_ui_port.h"

#include <QTemporaryDir>

namespace {

namespace EKey = AudioStoreKey;

// Each test gets a fresh settings database from StoreDbTest and a new player with a null audio
// output, so no sound device is needed. The tone file is shared by the whole suite and only read
// by the tests.
class AudioStoreEngineTest : public tnrstoretest::StoreDbTest {
protected:
  // The 4-second tone is written once for the suite. An ASSERT failure here stops the suite before
  // any test loads a missing file.
  static void SetUpTestSuite() {
    toneDir_ = new QTemporaryDir;
    ASSERT_TRUE(tnrtest::makeTone(toneDir_->filePath("tone.wav"), 4.0));
  }
  static void TearDownTestSuite() {
    // Deleting the QTemporaryDir removes the tone together with its directory. The pointer is then
    // cleared so nothing can reach the freed object.
    delete toneDir_;
    toneDir_ = nullptr;
  }

  void SetUp() override {
    StoreDbTest::SetUp();
    // The player exists before any store, because start() hands its raw pointer to the store's
    // constructor.
    player = std::make_unique<MyPlayerMediaKit_c>(false);
    ASSERT_TRUE(player->initPlayer({{"ao", "null"}}));
  }
  void TearDown() override {
    // The store goes before the player is disposed. Resetting the store detaches its ports and
    // listeners, so it must run while the player still exists.
    store.reset();
    if (player) player->dispose();
    player.reset();
    StoreDbTest::TearDown();
  }

  // A store on the player as start-up makes it: registered hooks, then the restore.
  AudioStore& start() {
    // The fixture owns the store so that TearDown controls the destruction order. The returned
    // reference stays valid until store.reset().
    store = std::make_unique<AudioStore>(player.get());
    store->onInit();
    tnrtest::runTask(store->onInitDone());
    tnrtest::runTask(store->initDo());
    return *store;
  }

  // The engine's value of a property once it equals `want` (requests are asynchronous).
  bool engineHas(const char* name, const Json& want) {
    // Polls for up to 5000 ms. A property the engine cannot report comes back empty and never
    // equals want, so the check then fails instead of throwing.
    return tnrtest::spinUntil([&] { return player->getMPVProperty(name) == std::optional<Json>(want); }, 5000);
  }
  // A missing property becomes a null Json, so comparisons against arrays, numbers or strings
  // simply come out false.
  Json engine(const char* name) { return player->getMPVProperty(name).value_or(Json()); }
  // "af" as libmpv gives it back: a list of filters; joined here by their labels.
  std::string afText() {
    std::string out;
    for (const auto& f : engine("af")) {
      if (!out.empty()) out += ",";
      // Labels are comma-joined in chain order. For example, rubberband then equalizer gives
      // "rubberband,equalizer", and an empty chain gives "".
      out += f.value("name", "");
    }
    return out;
  }
  // Waits until the player's own chain text is in the engine.
  bool chainApplied() {
    return tnrtest::spinUntil(
        [&] {
          // Zero pending replies means every request sent to the engine has been answered.
          // engine() is checked first because it may be null once the player is disposed.
          return player->engine() && player->engine()->pendingReplies() == 0;
        },
        5000);
  }

  SongAudioSrc tone() const {
    // The source text is the local-type JSON followed directly by the tone's path, then parsed by
    // fromString.
    return SongAudioSrc::fromString(QStringLiteral(R"({"type":"local"})") + toneDir_->filePath("tone.wav"));
  }

  std::unique_ptr<MyPlayerMediaKit_c> player;
  std::unique_ptr<AudioStore> store;
  static QTemporaryDir* toneDir_;
};
QTemporaryDir* AudioStoreEngineTest::toneDir_ = nullptr;

// With no rows stored, the speed, volume and pitch events keep 1.0 and none of their rows is
// written. The decoding mode is the one value that is both written and pushed.
TEST_F(AudioStoreEngineTest, FreshStartCallsNoPlayerSetterAndAppliesTheDecodingMode) {
  start();
  EXPECT_TRUE(engineHas("hwdec", "auto-safe"));
  EXPECT_EQ(player->speedEvent.value(), 1.0);
  EXPECT_EQ(player->volumeEvent.value(), 1.0);
  EXPECT_EQ(player->pitchEvent.value(), 1.0);
  EXPECT_FALSE(row(EKey::speed));
  EXPECT_FALSE(row(EKey::volume));
  EXPECT_FALSE(row(EKey::pitch));
  EXPECT_EQ(stored(EKey::mpvProperty_hwdec), QString("auto-safe"));
}

// Every row is written before start(), so the restore inside start() is what pushes them to the
// engine.
TEST_F(AudioStoreEngineTest, StoredSettingsArePushedToTheEngineAtStart) {
  put(EKey::speed, "1.5");
  put(EKey::enableLoudnessEnhancer, "true");
  put(EKey::volume, "0.5");
  put(EKey::enableAudioExclusive, "true");
  put(EKey::mpvProperty_hwdec, "auto");
  put(EKey::mpvProperty_audioSamplerate, "48000");
  put(EKey::mpvProperty_AudioPitchCorrection, "false");
  put(EKey::pitch, "1.2");
  auto& s = start();
  EXPECT_TRUE(engineHas("speed", 1.5));
  // The stored loudness switch "true" shows up in the engine as replaygain "track".
  EXPECT_TRUE(engineHas("replaygain", "track"));
  // Volume is kept as a fraction but the engine works in percent, so the stored 0.5 reads back as
  // 50.0.
  EXPECT_TRUE(engineHas("volume", 50.0));
  EXPECT_TRUE(engineHas("audio-exclusive", true));
  EXPECT_TRUE(engineHas("hwdec", "auto"));
  EXPECT_TRUE(engineHas("audio-samplerate", 48000));
  EXPECT_TRUE(engineHas("audio-pitch-correction", false));
  // Pitch 1.2 with pitch correction off yields a chain holding a single rubberband filter.
  EXPECT_TRUE(tnrtest::spinUntil([&] { return afText() == "rubberband"; }, 5000)) << afText();
  // The engine's own reports of speed and volume may still be on their way: wait for them to settle.
  EXPECT_TRUE(tnrtest::spinUntil([&] { return player->speedEvent.value() == 1.5; }, 5000))
      << player->speedEvent.value();
  EXPECT_TRUE(tnrtest::spinUntil([&] { return player->volumeEvent.value() == 0.5; }, 5000))
      << player->volumeEvent.value();
  // Pitch is checked without waiting, because its event already holds the restored value when
  // start() returns.
  EXPECT_EQ(player->pitchEvent.value(), 1.2);
  EXPECT_TRUE(player->enableLoudnessEnhancer);
  EXPECT_TRUE(player->enableAudioExclusive);
  EXPECT_FALSE(s.mpvProperty_AudioPitchCorrection);
  EXPECT_EQ(stored(EKey::pitch), QString("1.2"));  // restored without a second write

  // The switches toggle from what the adapter holds.
  s.setEnableLoudnessEnhancer();
  s.setEnableAudioExclusive();
  EXPECT_TRUE(engineHas("replaygain", false));  // libmpv gives the choice "no" back as a flag
  EXPECT_TRUE(engineHas("audio-exclusive", false));
  EXPECT_FALSE(row(EKey::enableLoudnessEnhancer));
  EXPECT_FALSE(row(EKey::enableAudioExclusive));
  // A decoding mode outside the accepted set is replaced by "no" before it reaches the engine.
  s.setMpvProperty_hwdec("cuda-copy --foo");
  EXPECT_TRUE(engineHas("hwdec", "no"));
}

// Three rows do not parse as numbers, and 22050 is not a supported rate. Together they make the
// four logged warnings counted below.
TEST_F(AudioStoreEngineTest, BadSpeedVolumeAndPitchRowsLeaveTheEngineAlone) {
  put(EKey::speed, "nan");
  put(EKey::volume, "loud");
  put(EKey::pitch, "inf");
  put(EKey::mpvProperty_audioSamplerate, "22050");
  tnrtest::LogCapture logs;
  start();
  EXPECT_EQ(logs.countPrefix("设置值无效", "AudioStore"), 4);
  // The unsupported rate falls back to 0, the value a fresh store also holds, and that replacement
  // is pushed to the engine.
  EXPECT_TRUE(engineHas("audio-samplerate", 0));
  EXPECT_EQ(stored(EKey::mpvProperty_audioSamplerate), QString("0"));  // the replacement is saved
  EXPECT_TRUE(engineHas("speed", 1.0));
  EXPECT_TRUE(engineHas("volume", 100.0));
  EXPECT_EQ(player->pitchEvent.value(), 1.0);
  // Rows that fail to parse are left as they were. The engine simply keeps its 1.0 speed and 100
  // volume.
  EXPECT_EQ(stored(EKey::speed), QString("nan"));
  EXPECT_EQ(stored(EKey::volume), QString("loud"));
}

TEST_F(AudioStoreEngineTest, EqualizerSkipsUnusableBandsAndFollowsItsSwitch) {
  // Of the six bands, four are dropped: frequency 0, 25000, -10, and the 1000 Hz band with gain 0.
  // Only 60/3 and 8000/-4.5 remain, each printed with two decimals.
  tnrtest::runTask(MyEQConfigPage_c::saveEQlist({MyEQConfigItem_c(60, 3), MyEQConfigItem_c(0, 5),
                                                 MyEQConfigItem_c(25000, 2), MyEQConfigItem_c(-10, 1),
                                                 MyEQConfigItem_c(8000, -4.5), MyEQConfigItem_c(1000, 0)}));
  auto& s = start();
  tnrtest::runTask(s.setEnableEqualizer(true));
  // The equalizer part of the chain is kept under the "equalizer" key of mkProperty, apart from
  // the other parts.
  EXPECT_EQ(player->mkProperty.value("equalizer"), QString("equalizer=f=60.00:g=3.00,equalizer=f=8000.00:g=-4.50"));
  // The engine took the chain: the bad bands did not make it refuse the whole of it.
  EXPECT_TRUE(tnrtest::spinUntil([&] { return afText() == "equalizer,equalizer"; }, 5000)) << afText();

  tnrtest::runTask(s.setEnableEqualizer(false));
  // With the equalizer off and no pitch or effect, the engine's filter list is an empty array
  // rather than null.
  EXPECT_TRUE(tnrtest::spinUntil([&] { return engine("af") == Json::array(); }, 5000));
  EXPECT_FALSE(row(EKey::enableEqualizer));

  // On without a stored list: nothing is pushed, the pitch part stays alone.
  tnrtest::runTask(TnrDataBase::setSingle(std::nullopt, EKey::eqList));
  // The pitch part is put in first, so the check below can show that turning the equalizer on does
  // not disturb it.
  tnrtest::runTask(player->setPitch(1.2));
  EXPECT_TRUE(tnrtest::spinUntil([&] { return afText() == "rubberband"; }, 5000));
  tnrtest::runTask(s.setEnableEqualizer(true));
  EXPECT_TRUE(player->mkProperty.value("equalizer").isEmpty());
  // Nothing visible changes here, so the test waits for all engine replies before reading af.
  EXPECT_TRUE(chainApplied());
  EXPECT_EQ(afText(), "rubberband");

  // A stored list that does not decode is logged and ignored; the row stays.
  put(EKey::eqList, "[{\"centerFrequency\":60,");
  tnrtest::LogCapture logs;
  // initEQ reads the stored list again; on a parse failure it logs once and leaves the chain
  // untouched.
  tnrtest::runTask(s.initEQ());
  EXPECT_EQ(logs.countPrefix("Json 解析失败", "AudioStore"), 1);
  EXPECT_EQ(afText(), "rubberband");
  EXPECT_TRUE(row(EKey::eqList));
}

TEST_F(AudioStoreEngineTest, EffectAndEqualizerAreIndependentPartsOfTheChain) {
  tnrtest::runTask(MyEQConfigPage_c::saveEQlist({MyEQConfigItem_c(62, 4)}));
  auto& s = start();
  tnrtest::runTask(s.setEnableEqualizer(true));
  tnrtest::runTask(s.setAudioEffect(1));
  // toAf puts the equalizer part first and the effect part after it, joined by a comma. Effect
  // code 1 gives the aecho part shown.
  EXPECT_EQ(player->mkProperty.toAf(), QString("equalizer=f=62.00:g=4.00,aecho=0.8:0.88:50:0.3"));
  EXPECT_TRUE(tnrtest::spinUntil([&] { return afText() == "equalizer,aecho"; }, 5000)) << afText();

  // setEQlist replaces only the equalizer part of the chain; the effect part stays.
  s.setEQlist({MyEQConfigItem_c(250, -2)});
  EXPECT_EQ(player->mkProperty.toAf(), QString("equalizer=f=250.00:g=-2.00,aecho=0.8:0.88:50:0.3"));
  // Clearing the effect removes its part of the chain and deletes its row, so the chain comes back
  // to the equalizer alone.
  tnrtest::runTask(s.setAudioEffect(std::nullopt));
  EXPECT_EQ(player->mkProperty.toAf(), QString("equalizer=f=250.00:g=-2.00"));
  EXPECT_TRUE(tnrtest::spinUntil([&] { return afText() == "equalizer"; }, 5000)) << afText();
  EXPECT_FALSE(row(EKey::audioEffect));
}

TEST_F(AudioStoreEngineTest, EffectsResetThePitchAndAPitchClearsTheEffect) {
  // Records the toasts the store shows while this object is alive.
  tnrtest::RecordingUiPort ui;
  auto& s = start();
  tnrtest::runTask(player->setPitch(1.2));
  EXPECT_EQ(stored(EKey::pitch), QString("1.2"));

  // Effect 3 while pitch is 1.2 resets the pitch to 1.0, deletes the pitch row, saves the effect
  // and shows a single toast.
  tnrtest::runTask(s.setAudioEffect(3));
  EXPECT_EQ(ui.toasts, QStringList{"音效与音调不可同时使用，已恢复音调"});
  EXPECT_EQ(player->pitchEvent.value(), 1.0);
  EXPECT_FALSE(row(EKey::pitch));
  EXPECT_EQ(stored(EKey::audioEffect), QString("3"));

  tnrtest::runTask(s.setAudioEffect(5));
  // Effect 5 sets the pitch itself, to 0.92.
  EXPECT_EQ(player->pitchEvent.value(), 0.92);
  tnrtest::runTask(s.setAudioEffect(1));  // from a pitch effect: reset without a toast
  EXPECT_EQ(player->pitchEvent.value(), 1.0);
  // Still only the toast from the first reset.
  EXPECT_EQ(ui.toasts.size(), 1);

  // A pitch set by the user removes the effect through the store.
  tnrtest::runTask(player->setPitch(0.8, true, false));
  EXPECT_FALSE(s.audioEffect);
  EXPECT_FALSE(row(EKey::audioEffect));
  EXPECT_EQ(player->mkProperty.value("effect"), QString());
}

TEST_F(AudioStoreEngineTest, FirstPlayingEventAppliesTheStoredBandsOnce) {
  tnrtest::runTask(MyEQConfigPage_c::saveEQlist({MyEQConfigItem_c(60, 3)}));
  put(EKey::enableEqualizer, "true");
  auto& s = start();
  // Shortened from its default so the delayed apply happens within the wait below.
  s.firstPlayEqDelay = std::chrono::milliseconds(10);
  EXPECT_TRUE(s.enableEqualizer);
  EXPECT_TRUE(player->mkProperty.value("equalizer").isEmpty());  // not before the first play
  // The notification flips isFirstPlay at once, while the bands are applied only after the delay.
  player->onPlayingEvent.notify(Null{});
  EXPECT_FALSE(s.isFirstPlay);
  EXPECT_TRUE(tnrtest::spinUntil([&] { return !player->mkProperty.value("equalizer").isEmpty(); }, 5000));
  EXPECT_TRUE(tnrtest::spinUntil([&] { return afText() == "equalizer"; }, 5000));

  // A new saved list and a second playing event change nothing. After a 50 ms wait, five times the
  // delay, the chain still holds the first 60 Hz band.
  tnrtest::runTask(MyEQConfigPage_c::saveEQlist({MyEQConfigItem_c(500, 1)}));
  player->onPlayingEvent.notify(Null{});
  tnrtest::spinFor(50);
  EXPECT_EQ(player->mkProperty.value("equalizer"), QString("equalizer=f=60.00:g=3.00"));
}

TEST_F(AudioStoreEngineTest, SavedPositionIsRestoredWhenTheDurationArrivesAndThenFollowed) {
  put(EKey::current, "1500");
  // This port tells the player to restore the saved position once a duration is known.
  player->ports.restorePositionOnDuration = [] { return true; };
  auto& s = start();
  // Loading the tone brings a duration, which triggers the seek to the saved 1500 ms.
  ASSERT_TRUE(tnrtest::runTask(player->resetSource(7, {tone()})));
  ASSERT_TRUE(tnrtest::spinUntil([&] { return s.isInitCurrent; }, 5000));
  // 1500 ms becomes a time-pos of 1.5 s, allowed a 0.05 s margin.
  ASSERT_TRUE(tnrtest::spinUntil(
      [&] {
        const Json p = engine("time-pos");
        return p.is_number() && std::abs(p.get<double>() - 1.5) < 0.05;
      },
      5000))
      << engine("time-pos").dump();

  // Playing, the engine's positions reach the row through the throttled stream.
  tnrtest::runTask(player->play());
  // The longer 8000 ms budget leaves room for the throttled saves during playback.
  EXPECT_TRUE(tnrtest::spinUntil(
      [&] {
        auto ms = stored(EKey::current);
        return ms && ms->toLongLong() > 1500;
      },
      8000));
  tnrtest::runTask(player->pause());

  // Positions sent straight through currentEvent reach the row as whole milliseconds in text.
  player->currentEvent.notify(std::chrono::milliseconds(2750));
  EXPECT_TRUE(tnrtest::spinUntil([&] { return stored(EKey::current) == QString("2750"); }, 5000));
  player->currentEvent.notify(std::chrono::milliseconds(0));
  EXPECT_TRUE(tnrtest::spinUntil([&] { return stored(EKey::current) == QString("0"); }, 5000));  // always written

  // A later duration does not seek again.
  tnrtest::runTask(s.initCurrent(true));
  // Calling initCurrent again keeps a single position listener; no second one is added.
  EXPECT_EQ(player->currentEvent.listenerCount(), 1);
}

TEST_F(AudioStoreEngineTest, UnreadableSavedPositionIsLoggedAndPlaybackStartsAtZero) {
  // "1.5s" is not a whole number of milliseconds, so it cannot be read as a position.
  put(EKey::current, "1.5s");
  auto& s = start();
  tnrtest::LogCapture logs;
  tnrtest::runTask(s.initCurrent(true));
  EXPECT_EQ(logs.countPrefix("设置值无效", "AudioStore"), 1);
  EXPECT_EQ(player->currentEvent.listenerCount(), 1);  // positions are still saved
  // The unreadable row is kept as it was.
  EXPECT_EQ(stored(EKey::current), QString("1.5s"));
}

// Waits up to 3000 ms but does not assert, because the engine may not report a device or a list in
// time. The expected counts below branch on whether it did.
TEST_F(AudioStoreEngineTest, OutputDeviceChangesPauseOnlyWhileTheSettingIsOn) {
  // Let the engine give its own first reports before the store looks.
  tnrtest::spinUntil([&] { return player->audioDeviceEvent.hasNotified() && player->audioDeviceListEvent.hasNotified(); },
                     3000);
  auto& s = start();
  int pauses = 0;
  player->onPauseEvent.addListener([&](const Null&, std::optional<bool>) { ++pauses; }, {}, false);
  const MyAudioDevice_c a{"alsa/a", "A"}, b{"alsa/b", "B"};
  const bool engineReported = player->audioDeviceEvent.hasNotified();
  const bool differs = player->audioDeviceEvent.value() != std::optional<MyAudioDevice_c>(a);
  player->audioDeviceEvent.notify(a);
  // The first change pauses only if the engine had already reported a device and that device
  // differs from a.
  EXPECT_EQ(pauses, engineReported && differs ? 1 : 0);
  pauses = 0;
  // Repeating the same device is not a change and does not pause.
  player->audioDeviceEvent.notify(a);
  EXPECT_EQ(pauses, 0);
  player->audioDeviceEvent.notify(b);
  EXPECT_EQ(pauses, 1);

  const bool listReported = player->audioDeviceListEvent.hasNotified();
  player->audioDeviceListEvent.notify(QList<MyAudioDevice_c>{a, b});
  player->audioDeviceListEvent.notify(QList<MyAudioDevice_c>{a});
  // Each list change pauses only when a previous list was known. With an earlier report, both
  // notifications pause (1 + 2 = 3); without one, only the second does (1 + 1 = 2).
  EXPECT_EQ(pauses, listReported ? 3 : 2);

  // With the setting off, neither device nor list changes pause playback.
  s.setEnableDeviceInterruption(false);
  const int before = pauses;
  player->audioDeviceEvent.notify(a);
  player->audioDeviceListEvent.notify(QList<MyAudioDevice_c>{b});
  EXPECT_EQ(pauses, before);
}

TEST_F(AudioStoreEngineTest, PlayerReadsItsSettingsFromTheStoreAndForgetsItWhenItGoes) {
  const int playingListeners = player->onPlayingEvent.listenerCount();
  auto& s = start();
  // start() installs both port functions on the player.
  ASSERT_TRUE(player->ports.enableAutoBiliVideo && player->ports.audioGainSendBehavior);
  EXPECT_FALSE(player->ports.enableAutoBiliVideo());
  s.setEnableAutoBiliMV(true);
  s.setAudioGainSendBehavior(MyAudioGainSendBehavior_e::Send);
  EXPECT_TRUE(player->ports.enableAutoBiliVideo());
  EXPECT_EQ(player->ports.audioGainSendBehavior(), MyAudioGainSendBehavior_e::Send);
  // Destroying the store clears its ports and removes its playing listener, so the notification
  // below calls nothing.
  store.reset();
  EXPECT_FALSE(player->ports.enableAutoBiliVideo);
  EXPECT_FALSE(player->ports.initCurrent);
  EXPECT_EQ(player->onPlayingEvent.listenerCount(), playingListeners);
  player->onPlayingEvent.notify(Null{});  // nothing left to call
}

TEST_F(AudioStoreEngineTest, ShadersThatAreNotInstalledStayOffAndCloseDisposesThePlayer) {
  auto& s = start();
  // The flag is kept, yet the engine's shader list stays an empty array.
  s.setEnableMVAnime4K(true);
  EXPECT_TRUE(s.enableMVAnime4K);
  EXPECT_TRUE(chainApplied());
  EXPECT_EQ(engine("glsl-shaders"), Json::array());

  auto circle = s.initCircleRotationController();
  // onClose disposes the cover controllers and the player's engine.
  s.onClose();
  EXPECT_TRUE(circle->isDisposed());
  EXPECT_FALSE(player->engine() && player->engine()->isValid());
}

}  // namespace
