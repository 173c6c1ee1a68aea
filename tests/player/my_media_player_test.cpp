// The player state machine on a real libmpv core (null audio and video):
// transitions, the start poll, clamps, the near-end rule, completion and the
// engine facts that reach the published values.
#include "database/tnr_data_base.h"
#include "player_fixture.h"
#include "support/log_capture.h"
#include "util_vek/eventvek_timer.h"

#include <QDir>
#include <QFile>

#include <qcoro/qcorotimer.h>

#include <cmath>

using namespace tnrtest;
using namespace std::chrono_literals;

namespace {

// Converts a duration to seconds by dividing its tick count by 1e6, so TnrDuration is treated as
// microseconds; for example 99700ms is 99 700 000 ticks, which gives 99.7.
double secondsOf(TnrDuration d) { return double(d.count()) / 1e6; }

// Records every published play state.
struct StateLog {
  // The listener captures this, so a StateLog has to stay at the same address for as long as the
  // state can still change; copying or moving it would leave the listener pointing at the old
  // object.
  explicit StateLog(MyMediaPlayer_c& p) {
    // Only the new state is kept; the optional second argument of the listener is ignored.
    p.state.addListener([this](const TnrPlayState_e& s, std::optional<bool>) { seen.push_back(s); }, {}, false);
  }
  std::vector<TnrPlayState_e> seen;
};

// Counts how often a Null-valued stream fires. The tests use it for the player's one-shot events:
// ready, playing, pause and complete.
struct Counter {
  // As in StateLog, the listener captures this, so the counter must outlive every firing of the
  // stream it watches.
  explicit Counter(Streamvek_c<Null>& s) {
    s.addListener([this](const Null&, std::optional<bool>) { ++n; }, {}, false);
  }
  int n = 0;
};

}  // namespace

// ---- timed output: the medium stays in the middle while the test looks ----

class PlayerStateTest : public PlayerTest {};

// Opening leaves the state at Stop. doPlay starts a poll that ends in Play. pause and play switch
// the state at once. stop returns to position 0 and keeps the medium loaded.
TEST_F(PlayerStateTest, OpenLeavesPausedThenPollPlaysUntilPauseAndStop) {
  EXPECT_EQ(player->state.value(), TnrPlayState_e::Pause) << "initial state";
  // The counters are attached before the open so that the ready event fired by the open itself is
  // counted.
  Counter ready(player->onSourceReadyEvent), playing(player->onPlayingEvent), paused(player->onPauseEvent);
  ASSERT_TRUE(openLocal(longTone()));
  EXPECT_EQ(ready.n, 1);
  // The published state is Stop, not Pause, although the engine itself reports pause as true
  // (checked a few lines below).
  EXPECT_EQ(player->state.value(), TnrPlayState_e::Stop) << "resetSource stops first";
  EXPECT_EQ(player->lastOpen().url, QFileInfo(longTone()).absoluteFilePath());
  EXPECT_FALSE(player->lastOpen().isNetwork);
  EXPECT_EQ(player->mediaSrcType.value(), MyMediaSrcType_e::OnlyAudio);
  EXPECT_EQ(prop("pause"), Json(true)) << "opened paused at the start";
  // The long tone lasts 100 s; the 0.1 s tolerance allows for the engine's duration estimate.
  EXPECT_NEAR(secondsOf(player->duration.value()), 100.0, 0.1);

  // doPlay returns before playback starts: at this point the poll is still running and isLoading
  // is still true.
  runTask(player->doPlay());
  EXPECT_TRUE(player->isDoPlayPolling());
  EXPECT_TRUE(player->isLoading.value());
  ASSERT_TRUE(spinUntil([&] { return player->state.value() == TnrPlayState_e::Play; }));
  EXPECT_FALSE(player->isDoPlayPolling()) << "the poll ends once playing";
  EXPECT_FALSE(player->isLoading.value());
  EXPECT_EQ(playing.n, 1);
  // The position is read only after Play is seen, because position reports arrive only once
  // playback is running.
  ASSERT_TRUE(spinUntil([&] { return player->current.value() > 0us; }));
  EXPECT_DOUBLE_EQ(player->cacheRatio.value(), 1.0) << "a local file is always fully buffered";

  // pause publishes Pause before the engine confirms it. The 50 ms wait then lets the engine's
  // later not-playing report arrive, and that report must keep Pause because the position is not
  // 0.
  runTask(player->pause());
  EXPECT_EQ(player->state.value(), TnrPlayState_e::Pause) << "pause sets the state at once";
  EXPECT_EQ(paused.n, 1);
  ASSERT_TRUE(spinUntil([&] { return prop("pause") == Json(true); }));
  spinFor(50);
  EXPECT_EQ(player->state.value(), TnrPlayState_e::Pause) << "not playing at a position other than 0";

  // Each entry into Play fires the playing event again, so the counter rises to 2.
  runTask(player->play());
  ASSERT_TRUE(spinUntil([&] { return player->state.value() == TnrPlayState_e::Play; }));
  EXPECT_EQ(playing.n, 2);

  // stop resets current to 0 at once, before the engine's pause report arrives. The later
  // not-playing report at position 0 keeps Stop.
  runTask(player->stop());
  EXPECT_EQ(player->state.value(), TnrPlayState_e::Stop);
  EXPECT_EQ(player->current.value(), 0us);
  ASSERT_TRUE(spinUntil([&] { return prop("pause") == Json(true); }));
  spinFor(50);
  EXPECT_EQ(player->state.value(), TnrPlayState_e::Stop) << "not playing at position 0 stays Stop";
  EXPECT_EQ(prop("idle-active"), Json(false)) << "the medium stays loaded";
}

// Checks that facts reported by libmpv reach the player: bitrate, quality class, audio parameters,
// the selected track and the track list.
TEST_F(PlayerStateTest, EngineReportsFillTheAudioInformation) {
  int infoUpdates = 0;
  // Counts rebuilds announced under the "audioInfo" id. Only a lower bound of three is checked at
  // the end, because the facts arrive in separate reports.
  player->addListenerId("audioInfo", [&] { ++infoUpdates; });
  ASSERT_TRUE(openLocal(longTone()));  // 8 kHz mono 16-bit: 128 000 bits per second
  runTask(player->doPlay());
  ASSERT_TRUE(spinUntil([&] { return player->audioBitrate.has_value(); }));
  // 8000 samples × 1 channel × 16 bits gives 128 000 bit/s; the tolerance is 2000 bit/s.
  EXPECT_NEAR(*player->audioBitrate, 128000, 2000);
  EXPECT_EQ(player->audioQuality.value(), MyAudioQuality_e::Standard);
  ASSERT_TRUE(spinUntil([&] { return player->audioParams.contains("samplerate"); }));
  EXPECT_EQ(player->audioParams["samplerate"], Json(8000));
  // mpv numbers tracks from 1, so the only audio track has id 1.
  EXPECT_EQ(player->track["audio"], Json(1));
  ASSERT_TRUE(player->tracks.is_array());
  EXPECT_EQ(player->tracks.size(), 1u);
  EXPECT_GE(infoUpdates, 3);
  // setAudioTrack takes the id as a string; the engine's "aid" property reads back as the number
  // 1.
  runTask(player->setAudioTrack("1"));
  EXPECT_TRUE(spinUntil([&] { return prop("aid") == Json(1); }));
}

// resetSource is awaited directly and openLocal is not used, so the poll can start while the
// engine is still loading. Play is checked together with a known duration of at least 99 s.
TEST_F(PlayerStateTest, PollWaitsWhileTheEngineLoads) {
  // A poll started before the engine has the file must not play before it is loaded.
  ASSERT_TRUE(runTask(player->resetSource(1, {audioSrcOf(MySrcType_e::Local, longTone())})));
  runTask(player->doPlay());
  ASSERT_TRUE(spinUntil([&] { return player->state.value() == TnrPlayState_e::Play; }));
  EXPECT_GT(secondsOf(player->duration.value()), 99.0);
  // A second poll replaces the first; stopping cancels it.
  runTask(player->pause());
  runTask(player->doPlay());
  runTask(player->doPlay());
  runTask(player->stop());
  EXPECT_FALSE(player->isDoPlayPolling());
  EXPECT_FALSE(player->isLoading.value());
  spinFor(60);
  EXPECT_EQ(player->state.value(), TnrPlayState_e::Stop) << "a cancelled poll never plays";
}

// Each case runs one seek and then waits until current is within 50 ms of the expected target.
TEST_F(PlayerStateTest, SeekTargetsAreClampedToTheTrack) {
  ASSERT_TRUE(openLocal(longTone()));  // 100 s
  struct Case {
    const char* what;
    std::function<QCoro::Task<void>()> seek;
    double expected;
  };
  MyMediaPlayer_c* p = player.get();
  // On the 100 s track, a checkEnd target inside the end margin is pulled back to 95 s: both 97 s
  // and the fraction 1.7 land there. Without checkEnd, 97 s is kept. Negative targets clamp to 0.
  const Case cases[] = {
      {"negative position", [p] { return p->setCurrent(-3s); }, 0.0},
      {"3 s before the end with checkEnd", [p] { return p->setCurrent(97s, true); }, 95.0},
      {"3 s before the end without checkEnd", [p] { return p->setCurrent(97s, false); }, 97.0},
      {"fraction above 1 with checkEnd", [p] { return p->setCurrentPercent(1.7, true); }, 95.0},
      {"half", [p] { return p->setCurrentPercent(0.5, false); }, 50.0},
      {"negative fraction", [p] { return p->setCurrentPercent(-0.2, false); }, 0.0},
  };
  for (const auto& c : cases) {
    // The seek task finishes before the engine reports the new position, so the check polls with
    // spinUntil.
    runTask(c.seek());
    EXPECT_TRUE(spinUntil([&] { return std::abs(secondsOf(player->current.value()) - c.expected) < 0.05; }))
        << c.what << ": at " << secondsOf(player->current.value());
  }
  runTask(player->setCurrent(40s));
  ASSERT_TRUE(spinUntil([&] { return std::abs(secondsOf(player->current.value()) - 40.0) < 0.05; }));
  // shiftCurrent moves relative to the current position: 40 s − 15 s = 25 s.
  runTask(player->shiftCurrent(-15s));
  EXPECT_TRUE(spinUntil([&] { return std::abs(secondsOf(player->current.value()) - 25.0) < 0.05; }));
}

// On a 1 s track the end margin is longer than the track itself. A checkEnd seek therefore lands
// at the start, and this must not count as completion.
TEST_F(PlayerStateTest, EndMarginOnATrackShorterThanItSeeksToTheStart) {
  ASSERT_TRUE(openLocal(shortTone()));  // 1 s
  // A plain seek to 600 ms runs first, to prove that seeking works on this track; the later result
  // of 0 then comes from the margin rule.
  runTask(player->setCurrent(600ms));
  ASSERT_TRUE(spinUntil([&] { return std::abs(secondsOf(player->current.value()) - 0.6) < 0.02; }));
  runTask(player->setCurrent(700ms, true));
  EXPECT_TRUE(spinUntil([&] { return secondsOf(player->current.value()) < 0.01; }))
      << "at " << secondsOf(player->current.value());
  EXPECT_NE(player->state.value(), TnrPlayState_e::Completed);
}

TEST_F(PlayerStateTest, VolumeSpeedAndPitchAreClampedAndReachTheEngine) {
  ASSERT_TRUE(openLocal(longTone()));
  struct Case {
    const char* what;
    double volume, expectVolume;
    double speed, expectSpeed;
    double pitch, expectPitch;
  };
  const Case cases[] = {
      {"above the top", 2.0, 1.3, 5.0, 3.0, 2.0, 1.5},
      {"below the bottom", -1.0, 0.0, 0.1, 0.25, 0.2, 0.5},
      {"inside", 0.65, 0.65, 1.5, 1.5, 1.2, 1.2},
  };
  for (const auto& c : cases) {
    runTask(player->setVolume(c.volume));
    runTask(player->setSpeed(c.speed));
    runTask(player->setPitch(c.pitch));
    // The published values are read right after the setters return. The engine values are polled,
    // because they are applied asynchronously.
    EXPECT_DOUBLE_EQ(player->volumeEvent.value(), c.expectVolume) << c.what;
    EXPECT_DOUBLE_EQ(player->speedEvent.value(), c.expectSpeed) << c.what;
    EXPECT_DOUBLE_EQ(player->pitchEvent.value(), c.expectPitch) << c.what;
    EXPECT_TRUE(spinUntil([&] {
      auto v = prop("volume");
      // mpv's volume is on a 0–100 scale, so a published 1.3 appears as 130 and 0.65 as 65.
      return v && v->is_number() && std::abs(v->get<double>() - c.expectVolume * 100) < 1e-6;
    })) << c.what << ": engine volume";
    EXPECT_TRUE(spinUntil([&] {
      auto v = prop("speed");
      return v && v->is_number() && std::abs(v->get<double>() - c.expectSpeed) < 1e-6;
    })) << c.what << ": engine speed";
  }
  // An engine-side change comes back into the published values.
  runTask(player->setMPVProperty("volume", "65"));
  EXPECT_TRUE(spinUntil([&] { return std::abs(player->volumeEvent.value() - 0.65) < 1e-9; }));
}

TEST_F(PlayerStateTest, MuteRemembersAndResumesOnlyFromZero) {
  struct Case {
    const char* what;
    double start;
    bool mute, resume;
    double expected;
  };
  // Muting at 0 keeps the remembered 1.0, and resuming from 0 restores it. Resuming at a nonzero
  // volume does nothing. Muting at 0.7 and then resuming brings back 0.7, while muting alone
  // leaves 0.
  const Case cases[] = {
      {"mute at 0 changes nothing, resume restores the remembered 1.0", 0.0, true, true, 1.0},
      {"resume at 0.4 changes nothing", 0.4, false, true, 0.4},
      {"mute at 0.7 then resume", 0.7, true, true, 0.7},
      {"mute only", 0.7, true, false, 0.0},
  };
  for (const auto& c : cases) {
    // The remembered volume is reset to 1.0 in every case, so no case depends on the one before
    // it.
    player->volumeBeforeMute = 1.0;
    runTask(player->setVolume(c.start));
    if (c.mute) runTask(player->muteVolume());
    if (c.resume) runTask(player->resumeVolume());
    EXPECT_DOUBLE_EQ(player->volumeEvent.value(), c.expected) << c.what;
  }
}

TEST_F(PlayerStateTest, VolumeSpeedAndPitchAreStoredWithDefaultsAsAbsence) {
  // The setters store their values through this database; it is opened here and closed at the end
  // of the test.
  runTask(TnrDataBase::initDataBase());
  // Returns std::nullopt when no row exists, so the test can tell a missing value apart from a
  // stored one.
  auto stored = [](qint64 key) -> std::optional<QString> {
    auto row = runTask(TnrDataBase::singletion->get(key));
    if (!row) return std::nullopt;
    return row->info.data;
  };
  runTask(player->setVolume(2.0));
  runTask(player->setSpeed(1.5));
  runTask(player->setPitch(0.8));
  // The writes finish after the setters return, so the test waits until the third key has a row.
  EXPECT_TRUE(spinUntil([&] { return stored(1130016).has_value(); }));
  // A volume of 2.0 is stored as the clamped 1.3.
  EXPECT_EQ(stored(1130009), QString("1.3"));
  EXPECT_EQ(stored(1120002), QString("1.5"));
  EXPECT_EQ(stored(1130016), QString("0.8"));
  runTask(player->setVolume(1.0));
  // When the second argument is false, the change is not stored, so the rows for speed and pitch
  // keep 1.5 and 0.8. Returning the volume to 1.0 removes its row.
  runTask(player->setSpeed(2.0, false));  // the sleep timer's speed is not kept
  runTask(player->setPitch(1.0, false));
  EXPECT_TRUE(spinUntil([&] { return !stored(1130009).has_value(); })) << "the default is stored as absence";
  EXPECT_EQ(stored(1120002), QString("1.5"));
  EXPECT_EQ(stored(1130016), QString("0.8"));
  TnrDataBase::close();
}

// ---- the end of a track: the long tone, sought to just before its end ----

TEST_F(PlayerStateTest, EndOfTrackGivesCompletedOnceAndKeepsIt) {
  Counter complete(player->onPlayerCompleteEvent);
  // The throttled position stream is recorded from before the open, so every throttled report in
  // the test is counted.
  std::vector<TnrDuration> throttled;
  player->currentEvent.addListener([&](const TnrDuration& d, std::optional<bool>) { throttled.push_back(d); }, {},
                                   false);
  ASSERT_TRUE(openLocal(longTone()));
  runTask(player->doPlay());
  ASSERT_TRUE(spinUntil([&] { return player->state.value() == TnrPlayState_e::Play; }));
  // The log is attached only after Play, so it records only the transitions caused by the seek
  // near the end.
  StateLog states(*player);
  // Seeking to 99.7 s on the 100 s tone leaves 300 ms of playback before the end.
  runTask(player->setCurrent(99700ms));
  ASSERT_TRUE(spinUntil([&] { return complete.n == 1; }));
  EXPECT_EQ(player->state.value(), TnrPlayState_e::Completed);
  EXPECT_EQ(states.seen.back(), TnrPlayState_e::Completed);
  // The 100 ms wait gives the engine time for later not-playing reports; the state must stay
  // Completed and the complete event must not fire again.
  spinFor(100);
  EXPECT_EQ(player->state.value(), TnrPlayState_e::Completed) << "not playing after the end keeps Completed";
  EXPECT_EQ(complete.n, 1);
  EXPECT_EQ(prop("idle-active"), Json(false)) << "the ended medium stays loaded";
  // Position reports come many times a second; the throttled stream at most about once a second.
  EXPECT_GE(throttled.size(), 1u);
  EXPECT_LE(throttled.size(), 4u);

  // Playing it again from near the end completes a second time.
  runTask(player->setCurrent(99s));
  // play is sent only once the engine reports that it is no longer at the end of file and has
  // finished seeking.
  ASSERT_TRUE(spinUntil([&] { return prop("eof-reached") == Json(false) && prop("seeking") == Json(false); }));
  spinFor(20);
  runTask(player->play());
  EXPECT_TRUE(spinUntil([&] { return complete.n == 2; }));
}

// ---- rules fed with engine facts directly ----

class PlayerRulesTest : public PlayerTest {};

// These tests call the internal handlers directly with chosen durations and positions, without
// involving the engine.
TEST_F(PlayerRulesTest, NearEndRuleHandsOverToTheQueue) {
  std::vector<bool> next;
  player->ports.mustToNextSong = [&](bool byUser) { next.push_back(byUser); };
  struct Case {
    const char* what;
    TnrDuration duration, position;
    bool handedOver;
  };
  // Within 400 ms of the end of a 180 s track, pause(true) and play(true) hand over to the next
  // song. At 600 ms before the end they do not. A missing duration or one under a second never
  // hands over.
  const Case cases[] = {
      {"400 ms before the end of 3 minutes", 180s, 179600ms, true},
      {"600 ms before the end", 180s, 179400ms, false},
      {"no duration", 0s, 0s, false},
      {"duration under a second", 900ms, 800ms, false},
  };
  for (const auto& c : cases) {
    next.clear();
    // Each case starts from Play, set through notify, so that the previous case's pause does not
    // carry over.
    player->state.notify(TnrPlayState_e::Play);
    player->_onUpdateDuration(c.duration);
    player->_onPosition(c.position);
    runTask(player->pause(true));
    EXPECT_EQ(next.size(), c.handedOver ? 1u : 0u) << c.what;
    // When the song is handed over, pause does not take effect: the state stays Play, and
    // mustToNextSong is called with false.
    EXPECT_EQ(player->state.value(), c.handedOver ? TnrPlayState_e::Play : TnrPlayState_e::Pause) << c.what;
    if (c.handedOver) {
      EXPECT_FALSE(next[0]) << "the completion path is not the user's";
    }
    next.clear();
    runTask(player->play(true));
    EXPECT_EQ(next.size(), c.handedOver ? 1u : 0u) << c.what << " (play)";
  }
}

TEST_F(PlayerRulesTest, NotPlayingReportDependsOnCompletionAndPosition) {
  struct Case {
    const char* what;
    bool completedFirst;
    TnrDuration position;
    TnrPlayState_e expected;
  };
  // A not-playing report gives Completed if completion was reported first. Otherwise it gives Stop
  // at position 0 and Pause elsewhere; 400 µs counts as position 0.
  const Case cases[] = {
      {"after completion", true, 12s, TnrPlayState_e::Completed},
      {"at position 0", false, 0s, TnrPlayState_e::Stop},
      {"at 12 s", false, 12s, TnrPlayState_e::Pause},
      {"at 0.4 ms rounds to 0", false, 400us, TnrPlayState_e::Stop},
  };
  for (const auto& c : cases) {
    // Each case first clears completion and forces Play, so one case's completion cannot affect
    // the next.
    player->_onCompletedChanged(false);
    player->_onPlayingChanged(true);
    EXPECT_EQ(player->state.value(), TnrPlayState_e::Play) << c.what;
    player->_onPosition(c.position);
    if (c.completedFirst) player->_onCompletedChanged(true);
    player->_onPlayingChanged(false);
    EXPECT_EQ(player->state.value(), c.expected) << c.what;
  }
}

TEST_F(PlayerRulesTest, BufferedShareByKindOfSource) {
  struct Case {
    const char* what;
    MySrcType_e audioType;
    std::optional<MySrcType_e> videoType;
    TnrDuration duration, buffered;
    double expected;
  };
  // Local and cached sources always count as fully buffered. Once any network part is present, the
  // share is buffered / duration, capped at 1: 30/100 = 0.3, 130/100 → 1.0, and 25/100 = 0.25 for
  // a network video. A network source with no duration gives 0.
  const Case cases[] = {
      {"local audio", MySrcType_e::Local, std::nullopt, 100s, 10s, 1.0},
      {"cached audio with a local video", MySrcType_e::LocalCache, MySrcType_e::Local, 100s, 0s, 1.0},
      {"local audio with a network video", MySrcType_e::Local, MySrcType_e::Bili, 100s, 25s, 0.25},
      {"network without duration", MySrcType_e::UrlLink, std::nullopt, 0s, 10s, 0.0},
      {"network, part buffered", MySrcType_e::UrlLink, std::nullopt, 100s, 30s, 0.3},
      {"network, beyond the end", MySrcType_e::UrlLink, std::nullopt, 100s, 130s, 1.0},
      {"network, nothing", MySrcType_e::UrlLink, std::nullopt, 100s, 0s, 0.0},
  };
  for (const auto& c : cases) {
    player->parsedAudioSrc = audioSrcOf(c.audioType, "x");
    // The video source is cleared in every case, so a video from an earlier case does not leak
    // into a case without one.
    player->parsedVideoSrc.reset();
    if (c.videoType) {
      auto vi = std::make_shared<SongVideoSrcInfo_c>();
      vi->type = *c.videoType;
      player->parsedVideoSrc = SongVideoSrc("v", vi);
    }
    // The duration is set before the buffered length, because the share is computed from both
    // values.
    player->_onUpdateDuration(c.duration);
    player->_onUpdateCacheLength(c.buffered);
    EXPECT_DOUBLE_EQ(player->cacheRatio.value(), c.expected) << c.what;
  }
}

TEST_F(PlayerRulesTest, DurationReportRunsTheFollowUpStepsOnlyForARealDuration) {
  std::vector<bool> initCurrent;
  int lyricCleared = 0;
  std::vector<TnrDuration> published;
  bool autoLyric = true;
  player->ports.initCurrent = [&](bool restore) -> QCoro::Task<void> {
    initCurrent.push_back(restore);
    co_return;
  };
  player->ports.restorePositionOnDuration = [] { return true; };
  player->ports.lyricIsAutoMatched = [&] { return autoLyric; };
  player->ports.clearLyric = [&] { ++lyricCleared; };
  player->ports.updateMediaDuration = [&](TnrDuration d) { published.push_back(d); };
  std::vector<QString> updates;
  player->addListenerId("duration", [&] { updates.push_back("duration"); });

  // Neither a missing duration nor one under a second triggers the follow-up steps, but 900ms is
  // still stored as the duration.
  player->_onUpdateDuration(std::nullopt);
  player->_onUpdateDuration(900ms);
  EXPECT_TRUE(initCurrent.empty()) << "under a second nothing follows";
  EXPECT_EQ(player->duration.value(), 900ms);

  player->_onUpdateDuration(240s);
  ASSERT_EQ(initCurrent.size(), 1u);
  // The restore flag passed to initCurrent comes from restorePositionOnDuration, which is stubbed
  // here to return true.
  EXPECT_TRUE(initCurrent[0]);
  EXPECT_EQ(lyricCleared, 0) << "a song under 15 minutes keeps its matched lyric";
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0], 240s);

  player->_onUpdateDuration(900s);
  // 900 s is exactly 15 minutes, the first length at which an automatically matched lyric is
  // cleared.
  EXPECT_EQ(lyricCleared, 1) << "15 minutes or more: an automatic match is dropped";
  autoLyric = false;
  // Once the lyric is no longer automatic, even 1000 s keeps it.
  player->_onUpdateDuration(1000s);
  EXPECT_EQ(lyricCleared, 1);
  // "duration" rebuilds only on change.
  const size_t n = updates.size();
  player->_onUpdateDuration(1000s);
  EXPECT_EQ(updates.size(), n);
}

TEST_F(PlayerRulesTest, AudioWaveIsResetThenFilledAndZeroedOnPauseAndStop) {
  std::vector<double> levels;
  std::vector<QStringList> updates;
  bool enabled = false;
  player->ports.enableAudioWave = [&] { return enabled; };
  player->ports.audioWaveSetValue = [&](double v) { levels.push_back(v); };
  player->ports.audioStoreUpdate = [&](const QStringList& ids) { updates.push_back(ids); };
  // The stub sets the width to the duration in seconds, so the test can see which duration
  // produced the wave: 90 s gives 90.0.
  player->ports.getAudioWave = [](SongAudioSrc, SongAudioSrc, TnrDuration d) -> QCoro::Task<std::optional<TnrAudioWaveImage_c>> {
    TnrAudioWaveImage_c w;
    w.width = double(d.count()) / 1e6;
    w.points = {0.1, 0.5};
    co_return w;
  };
  // Both srcList and parsedAudioSrc are set, since the wave request takes two sources.
  player->srcList = QList<SongAudioSrc>{audioSrcOf(MySrcType_e::Local, "/a.mp3")};
  player->parsedAudioSrc = audioSrcOf(MySrcType_e::Local, "/a.mp3");

  // With the plug-in off, a duration report produces no wave.
  player->_onUpdateDuration(60s);
  spinFor(10);
  EXPECT_FALSE(player->audioWave) << "plug-in off";
  enabled = true;
  player->_onUpdateDuration(90s);
  // Two store updates are expected; the first names only "audioWave".
  ASSERT_TRUE(spinUntil([&] { return updates.size() == 2; }));
  ASSERT_TRUE(player->audioWave);
  EXPECT_EQ(player->audioWave->width, 90.0);
  EXPECT_EQ(updates[0], QStringList{"audioWave"});

  runTask(player->pause());
  runTask(player->stop());
  // Exactly two zero levels are expected, one from pause and one from stop.
  EXPECT_EQ(levels, (std::vector<double>{0.0, 0.0}));
}

TEST_F(PlayerRulesTest, KeepInCacheAfterFiveSecondsPlusATwentiethUnlessTheSourceChanged) {
  // With the manual clock, timers fire only when advance is called, which makes the delay exact.
  EventvekClock_c::setManual(true);
  std::vector<QString> kept;
  player->ports.keepInCache = [&](TnrMediaSrcLockCache_c r) -> QCoro::Task<void> {
    kept.push_back(r.name);
    co_return;
  };
  player->ports.cacheSongDurationLimit = [] { return std::optional<TnrDuration>(600s); };
  auto arm = [&](const QString& src) {
    player->parsedAudioSrc = audioSrcOf(MySrcType_e::UrlLink, src);
    // The request is held in _audioLockCache until the next duration report, which consumes it.
    player->_audioLockCache = TnrMediaSrcLockCache_c{TnrFileCacheKey::fromText(src), player->parsedAudioSrc,
                                                     std::nullopt, "audio_standard"};
  };

  arm("http://127.0.0.1/a.mp3");
  // The delay is 5 s + duration / 20. For 200 s that is 15 s, so nothing happens at 14.9 s, and
  // the request is kept at 15.1 s.
  player->_onUpdateDuration(200s);  // 5 s + 200 / 20 = 15 s
  EXPECT_FALSE(player->_audioLockCache) << "a request is used once";
  EventvekClock_c::advance(14900ms);
  EXPECT_TRUE(kept.empty());
  EventvekClock_c::advance(200ms);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], "audio_standard");

  kept.clear();
  arm("http://127.0.0.1/b.mp3");
  player->_onUpdateDuration(100s);
  EventvekClock_c::advance(3s);
  // The source changes 3 s after the report, inside the first 5 s. The 30 s that follow pass the
  // 10 s delay without anything being kept.
  player->parsedAudioSrc = audioSrcOf(MySrcType_e::UrlLink, "http://127.0.0.1/c.mp3");
  EventvekClock_c::advance(30s);
  EXPECT_TRUE(kept.empty()) << "another source opened within the first 5 s";

  arm("http://127.0.0.1/d.mp3");
  // 601 s is above the 600 s limit returned by cacheSongDurationLimit, so no timer is kept.
  player->_onUpdateDuration(601s);
  EventvekClock_c::advance(120s);
  EXPECT_TRUE(kept.empty()) << "longer than the cache limit";
  EventvekClock_c::setManual(false);
}

// ---- play errors ----

class PlayerErrorTest : public PlayerTest {
protected:
  bool untimed() const override { return true; }
};

TEST_F(PlayerErrorTest, EngineErrorRunsThePolicyWhichMayCountTheTrackAsFinished) {
  LogCapture logs;
  Counter complete(player->onPlayerCompleteEvent);
  std::vector<bool> policyCalls;
  // The pair (false, true) lets the failed track count as finished, which shows up as the complete
  // event firing.
  player->onPlayErrorFun = [&](bool fromEngine) -> QCoro::Task<std::optional<std::pair<bool, bool>>> {
    policyCalls.push_back(fromEngine);
    co_return std::make_pair(false, true);
  };
  // The file is gone when the engine opens it.
  ASSERT_TRUE(runTask(player->resetSource(5, {audioSrcOf(MySrcType_e::Local, suiteDir() + "/absent.flac")})));
  runTask(player->doPlay());
  ASSERT_TRUE(spinUntil([&] { return !policyCalls.empty(); }));
  EXPECT_TRUE(policyCalls[0]) << "from the engine";
  EXPECT_FALSE(player->isDoPlayPolling()) << "an error cancels the start poll";
  EXPECT_GE(complete.n, 1);
  // Two severe log entries are expected: one from the "AudioStore" logger, and one whose message
  // contains the file name.
  ASSERT_FALSE(logs.severe("播放事件错误").isEmpty());
  EXPECT_EQ(logs.severe("播放事件错误")[0].logger, "AudioStore");
  ASSERT_FALSE(logs.severe("音乐播放失败").isEmpty());
  EXPECT_TRUE(logs.severe("音乐播放失败")[0].item.msg->join("").contains("absent.flac"));
}

TEST_F(PlayerErrorTest, NoOpenableSourceReportsOnceNotFromTheEngine) {
  std::vector<bool> policyCalls;
  player->onPlayErrorFun = [&](bool fromEngine) -> QCoro::Task<std::optional<std::pair<bool, bool>>> {
    policyCalls.push_back(fromEngine);
    co_return std::nullopt;
  };
  Counter ready(player->onSourceReadyEvent);
  // None of the three sources can be opened. srcIndex ends at 2, the last index, and the policy is
  // called once with false.
  const QList<SongAudioSrc> sources{audioSrcOf(MySrcType_e::Disable, "x"),
                                    audioSrcOf(MySrcType_e::UrlLink, "relative/song.mp3"),
                                    audioSrcOf(MySrcType_e::UrlLink, "file:///etc/hostname")};
  EXPECT_FALSE(runTask(player->resetSource(9, sources)));
  EXPECT_EQ(player->srcIndex, 2) << "every source was tried";
  EXPECT_FALSE(player->isLoading.value());
  EXPECT_EQ(ready.n, 0);
  ASSERT_EQ(policyCalls.size(), 1u);
  EXPECT_FALSE(policyCalls[0]);
}

TEST_F(PlayerErrorTest, ErrorsForAnotherSongOrDuringThePolicyAreIgnored) {
  // currentSongId makes 7 the queue's current song; error reports for other ids are ignored.
  std::optional<qint64> queueSong = 7;
  player->ports.currentSongId = [&] { return queueSong; };
  int calls = 0;
  bool release = false;
  // The policy waits in 5 ms naps until release is set, so more reports can arrive while it is
  // still running.
  player->onPlayErrorFun = [&](bool) -> QCoro::Task<std::optional<std::pair<bool, bool>>> {
    ++calls;
    while (!release) {
      auto nap = QCoro::sleepFor(std::chrono::milliseconds(5));
      co_await nap;
    }
    co_return std::make_pair(false, false);
  };
  Counter complete(player->onPlayerCompleteEvent);
  runTask(player->_onPlayError(3, true));
  EXPECT_EQ(calls, 0) << "not the queue's current song";

  // The task is held but not awaited, so the policy stays suspended while the following reports
  // are sent.
  auto first = player->_onPlayError(7, true);
  ASSERT_TRUE(spinUntil([&] { return calls == 1; }));
  runTask(player->_onPlayError(7, true));
  EXPECT_EQ(calls, 1) << "a second report while the policy runs";
  // While _playErrorSid is set, a completion is dropped.
  player->_onPlayerCompleteDo();
  EXPECT_EQ(complete.n, 0) << "no completion while an error is handled";
  release = true;
  // _playErrorSid is cleared once the policy finishes, and after that completion works again.
  ASSERT_TRUE(spinUntil([&] { return !player->_playErrorSid.has_value(); }));
  player->_onPlayerCompleteDo();
  EXPECT_EQ(complete.n, 1);
}

TEST_F(PlayerErrorTest, DeleteCacheRemovesOnlyACachedFileInsideTheMediaCache) {
  const QString cache = xdg().cacheHome() + "/media";
  QDir().mkpath(cache);
  const QString inside = cache + "/1/audio_standard.mp3";
  const QString outside = xdg().root() + "/keep.mp3";
  QDir().mkpath(cache + "/1");
  for (const QString& f : {inside, outside}) {
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }
  player->ports.mediaCacheFolder = [cache] { return cache; };
  player->onPlayErrorFun = [](bool) -> QCoro::Task<std::optional<std::pair<bool, bool>>> {
    // The first element being true asks for the cached file to be deleted.
    co_return std::make_pair(true, false);
  };
  struct Case {
    QString path;
    bool fromEngine;
    bool removed;
  };
  // A file is removed only when the error comes from the engine and the path lies inside
  // mediaCacheFolder. The outside file and the report not from the engine both leave the file in
  // place.
  const Case cases[] = {{outside, true, false}, {inside, false, false}, {inside, true, true}};
  qint64 sid = 20;
  for (const auto& c : cases) {
    // Each case uses a new song id, returned by currentSongId, so that the report passes the
    // current-song check.
    player->ports.currentSongId = [sid] { return std::optional<qint64>(sid); };
    player->parsedAudioSrc = audioSrcOf(MySrcType_e::LocalCache, c.path);
    runTask(player->_onPlayError(sid, c.fromEngine));
    EXPECT_EQ(!QFile::exists(c.path), c.removed) << c.path.toStdString() << " fromEngine " << c.fromEngine;
    ++sid;
  }
}
