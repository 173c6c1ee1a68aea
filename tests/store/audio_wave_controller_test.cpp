// The audio wave controller: stored style, the waveform column for a
// position, and the level mapping of each style.

#include "store/audio_wave_controller.h"

#include "store/store_test_env.h"

namespace {

// Replaces the controller's static source hooks with fakes. watchPosition stores the callback,
// counts each subscription and returns an unsubscribe that clears the callback.
class AudioWaveTest : public tnrstoretest::StoreDbTest {
protected:
  void SetUp() override {
    StoreDbTest::SetUp();
    auto& s = AudioWaveController::source();
    s.watchPosition = [this](std::function<void(qint64)> fn) {
      watcher_ = std::move(fn);
      ++watches_;
      return std::function<void()>([this] { watcher_ = nullptr; });
    };
    s.isEnterDone = [this] { return entered_; };
    s.isPlaying = [this] { return playing_; };
    s.waveform = [this] { return wave_; };
  }
  void TearDown() override {
    // The source is static and its lambdas capture this fixture, so it is reset before the fixture
    // goes.
    AudioWaveController::source() = {};
    StoreDbTest::TearDown();
  }
  std::function<void(qint64)> watcher_;
  int watches_ = 0;
  bool entered_ = true;
  bool playing_ = true;
  std::optional<AudioWaveImage_c> wave_;
};

TEST_F(AudioWaveTest, ColumnPerHundredMillisecondsWrappingAtTheEnd) {
  AudioWaveImage_c w;
  // Forty columns holding 1 to 40 against a maxPoint of 100.
  for (int i = 0; i < 40; ++i) w.columns << i + 1;
  w.maxPoint = 100;
  wave_ = w;
  AudioWaveController c;
  struct Case {
    qint64 us;
    double level;
  };
  // One column per 100000 µs, wrapping after 40. The non-empty cases fit 0.3 plus the column's
  // share: 3900000 µs picks column 39, which holds 40, giving 0.3 + 0.40 = 0.70, and 4000000 µs
  // wraps back to column 0 for 0.31.
  const Case cases[] = {{0, 0.31}, {99999, 0.31}, {100000, 0.32}, {3900000, 0.70}, {4000000, 0.31}, {4100000, 0.32}};
  for (const auto& k : cases) EXPECT_NEAR(*c.levelAt(k.us), k.level, 1e-9) << k.us;
  // A full column caps at 1; an empty one gives 0.
  wave_->columns = {100, 0};
  // A full column would come to 1.3, capped at 1. An empty column gives 0, not 0.3.
  EXPECT_DOUBLE_EQ(*c.levelAt(0), 1.0);
  EXPECT_DOUBLE_EQ(*c.levelAt(100000), 0.0);
  // No movement before the screen has entered, while paused, or without a waveform.
  entered_ = false;
  EXPECT_FALSE(c.levelAt(0));
  entered_ = true;
  playing_ = false;
  EXPECT_FALSE(c.levelAt(0));
  playing_ = true;
  wave_->columns.clear();
  EXPECT_FALSE(c.levelAt(0));
}

TEST_F(AudioWaveTest, EachStyleMapsTheLevelToItsState) {
  AudioWaveController c;
  // Choosing a style builds only that style's state; the other styles' state is removed.
  tnrtest::runTask(c.init(AudioWaveType_e::IOS_Siri_9, false));
  ASSERT_TRUE(c.siri9);
  EXPECT_FALSE(c.siri7);
  c.setValue(0.8);
  // 0.8 gives amplitude 1.0 and speed 0.8/6. A negative level drops both to 0.
  EXPECT_DOUBLE_EQ(c.siri9->amplitude, 1.0);
  EXPECT_NEAR(c.siri9->speed, 0.8 / 6, 1e-12);
  c.setValue(-1);
  EXPECT_DOUBLE_EQ(c.siri9->amplitude, 0);
  EXPECT_DOUBLE_EQ(c.siri9->speed, 0);

  tnrtest::runTask(c.init(AudioWaveType_e::IOS_Siri_7, false));
  ASSERT_TRUE(c.siri7);
  EXPECT_FALSE(c.siri9);
  EXPECT_EQ(c.siri7->color, 0xFFA3B4CEu);
  c.setValue(0.4);
  // For Siri 7, 0.4 gives amplitude 0.2 and speed 0.04. A level of 5 caps the speed at 0.1.
  EXPECT_DOUBLE_EQ(c.siri7->amplitude, 0.2);
  EXPECT_DOUBLE_EQ(c.siri7->speed, 0.04);
  c.setValue(5);
  EXPECT_DOUBLE_EQ(c.siri7->speed, 0.1);

  tnrtest::runTask(c.init(AudioWaveType_e::IconScale, false));
  ASSERT_TRUE(c.iconScale);
  c.setValue(0.9);
  // The icon scale targets the level itself and animates over 100 units of duration.
  EXPECT_DOUBLE_EQ(c.iconScaleTarget(), 0.9);
  EXPECT_EQ(c.iconScale->duration(), 100);
  c.setValue(0);  // back to the resting size, not to nothing
  EXPECT_DOUBLE_EQ(c.iconScaleTarget(), 0.5);
  EXPECT_DOUBLE_EQ(c.iconScale->endValue().toDouble(), 0.5);
}

TEST_F(AudioWaveTest, PositionWatchDrivesTheWaveAndStopsWithTheStyle) {
  wave_ = AudioWaveImage_c{{50, 100}, 100};
  AudioWaveController c;
  tnrtest::runTask(c.init(AudioWaveType_e::IOS_Siri_9, false));
  ASSERT_TRUE(watcher_);
  // The column holds 50 of 100, so its share is 0.5, and 0.3 + 0.5 = 0.8 drives the wave.
  watcher_(0);  // column share 0.5: 0.8 passed on
  EXPECT_DOUBLE_EQ(c.siri9->amplitude, 1.0);
  EXPECT_NEAR(c.siri9->speed, 0.8 / 6, 1e-12);
  // Switching to None unsubscribes from the position and drops the Siri 9 state.
  tnrtest::runTask(c.init(AudioWaveType_e::None, false));
  EXPECT_FALSE(watcher_);
  EXPECT_FALSE(c.isWatching());
  c.setValue(1);  // nothing to drive
  EXPECT_FALSE(c.siri9);
}

TEST_F(AudioWaveTest, StyleAndProgressOptionAreStoredWithDefaultsAsAbsence) {
  {
    AudioWaveController c;
    tnrtest::runTask(c.init(AudioWaveType_e::IconScale, true));
    // IconScale is stored as "3", and a shown progress wave as "true".
    EXPECT_EQ(stored(AudioWaveController::kTypeKey), QString("3"));
    c.setShowProgressWave();
    EXPECT_EQ(stored(AudioWaveController::kShowProgressWaveKey), QString("true"));
  }
  {
    AudioWaveController c;
    tnrtest::runTask(c.initDatabase());
    EXPECT_EQ(c.type, AudioWaveType_e::IconScale);
    EXPECT_TRUE(c.showProgressWave);
    c.setShowProgressWave();
    // Both values are defaults again, so their rows are deleted.
    EXPECT_FALSE(row(AudioWaveController::kShowProgressWaveKey));
    tnrtest::runTask(c.init(AudioWaveType_e::None, true));
    EXPECT_FALSE(row(AudioWaveController::kTypeKey));
  }
  {
    AudioWaveController c;
    // "9" is no known style, so it is read as None, and init then subscribes to no position.
    put(AudioWaveController::kTypeKey, "9");
    tnrtest::runTask(c.initDatabase());
    EXPECT_EQ(c.type, AudioWaveType_e::None);
    const int before = watches_;
    tnrtest::runTask(c.init(c.type, false));
    EXPECT_EQ(watches_, before);
  }
  EXPECT_EQ(AudioWaveType_c::toString(AudioWaveType_e::IconScale), "AudioWaveType_e.IconScale");
  EXPECT_EQ(AudioWaveType_c::toEnum(2), AudioWaveType_e::IOS_Siri_9);
  // 0 maps to no style, while 2 maps to Siri 9.
  EXPECT_FALSE(AudioWaveType_c::toEnum(0));
}

}  // namespace
