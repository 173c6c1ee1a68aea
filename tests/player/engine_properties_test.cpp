// Engine properties on a real libmpv core: the audio-filter chain of named
// parts (equalizer, pitch, effect), output switches, decoding and shader
// tables, frame steps, and start-up under a foreign numeric locale.
#include "player_fixture.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>

#include <clocale>
#include <cmath>
#include <limits>

using namespace tnrtest;
using namespace std::chrono_literals;

namespace {

// Filter names of the engine's "af" as it holds them.
QStringList afNames(MyPlayerMediaKit_c& p) {
  QStringList out;
  auto af = p.getMPVProperty("af");
  if (!af || !af->is_array()) return {"<unreadable>"};
  for (const auto& f : *af) out << QString::fromStdString(f.value("name", std::string()));
  return out;
}

// The engine applies property changes asynchronously, so this polls for up to three seconds until
// the names match.
bool waitAf(MyPlayerMediaKit_c& p, const QStringList& names) {
  return spinUntil([&] { return afNames(p) == names; }, 3000);
}

}  // namespace

TEST(TnrKPropertyTest, PartsKeepFirstAddedOrderAndSkipEmptyTexts) {
  // Parts are kept by name in first-added order; set on an existing name replaces its text in
  // place, and remove reports whether the name was present.
  TnrKProperty_c k;
  k.set("equalizer", "equalizer=f=60.00:g=3.00");
  k.set("rubberband", "rubberband=pitch-scale=1.20");
  k.set("equalizer", "equalizer=f=80.00:g=1.00");  // replaced in place
  EXPECT_EQ(k.toAf(), "equalizer=f=80.00:g=1.00,rubberband=pitch-scale=1.20");
  EXPECT_TRUE(k.remove("equalizer"));
  EXPECT_FALSE(k.remove("equalizer"));
  // An empty text re-adds the name at the end, but toAf omits it, so the chain can be empty while
  // names remain.
  k.set("equalizer", "");
  EXPECT_EQ(k.names(), (QStringList{"rubberband", "equalizer"})) << "a name added again goes last";
  EXPECT_EQ(k.toAf(), "rubberband=pitch-scale=1.20") << "empty parts are left out";
  k.remove("rubberband");
  EXPECT_EQ(k.toAf(), "");
}

TEST(EqualizerPartTest, BandsBecomeFiltersAndUnusableOnesAreSkipped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    TnrEqBands bands;
    QString expected;
  };
  // Each band becomes one equalizer filter with two decimals; zero gain, a frequency at or below 0
  // or above 20000, and non-finite values are dropped, e.g. {440, 1.234} gives f=440.00:g=1.23.
  const Case cases[] = {
      {"0 dB band left out", {{60, 3}, {1000, 0}, {8000, -4.5}}, "equalizer=f=60.00:g=3.00,equalizer=f=8000.00:g=-4.50"},
      {"no band", {}, ""},
      {"all flat", {{60, 0}, {1000, 0}}, ""},
      {"upper edge kept", {{20000, 2}}, "equalizer=f=20000.00:g=2.00"},
      {"zero, negative and too high skipped", {{0, 3}, {-50, 3}, {20000.5, 3}, {440, 1.234}},
       "equalizer=f=440.00:g=1.23"},
      {"not-a-number skipped", {{nan, 3}, {100, nan}, {200, inf}, {300, -1}}, "equalizer=f=300.00:g=-1.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(MyPlayerMediaKit_c::eqPart(c.bands), c.expected) << c.what;
  EXPECT_EQ(MyPlayerMediaKit_c::fixed2(nan), "NaN");
  // Binary 1.005 lies just below 1.005, so it rounds to 1.00; NaN is written as NaN.
  EXPECT_EQ(MyPlayerMediaKit_c::fixed2(1.005), "1.00");
}

class EnginePropertiesTest : public PlayerTest {
protected:
  // Each engine test starts with a long local tone open, so filters are applied to a running
  // stream.
  void SetUp() override {
    PlayerTest::SetUp();
    ASSERT_TRUE(openLocal(longTone()));
  }
};

TEST_F(EnginePropertiesTest, EqualizerAndPitchShareTheChain) {
  runTask(player->setEQlist({{60, 3}}));
  ASSERT_TRUE(waitAf(*player, {"equalizer"}));
  // The pitch part follows the equalizer in the chain, and pitch 1.0 removes the part rather than
  // writing a neutral filter.
  runTask(player->setPitch(1.2));
  EXPECT_EQ(player->mkProperty.toAf(), "equalizer=f=60.00:g=3.00,rubberband=pitch-scale=1.20");
  ASSERT_TRUE(waitAf(*player, {"equalizer", "rubberband"}));
  runTask(player->setPitch(1.0));
  EXPECT_EQ(player->mkProperty.toAf(), "equalizer=f=60.00:g=3.00");
  ASSERT_TRUE(waitAf(*player, {"equalizer"}));
  // A band list with an unusable band still gives a working chain.
  runTask(player->setEQlist({{0, 5}, {25000, 5}, {1000, 2}}));
  EXPECT_EQ(player->mkProperty.toAf(), "equalizer=f=1000.00:g=2.00");
  ASSERT_TRUE(waitAf(*player, {"equalizer"}));
  // The equalizer switched off.
  runTask(player->setEQlist({}, true));
  EXPECT_TRUE(waitAf(*player, {}));
}

TEST_F(EnginePropertiesTest, EmptyChainLeavesTheEngineAloneWhenAsked) {
  runTask(player->setMPVProperty("af", "bass=g=2"));
  ASSERT_TRUE(waitAf(*player, {"bass"}));
  runTask(player->setEQlist({}, false));
  // A short spin gives any change that was wrongly sent time to reach the engine before the check.
  spinFor(50);
  EXPECT_EQ(afNames(*player), QStringList{"bass"}) << "nothing to set and not asked to clear";
  runTask(player->setEQlist({}, true));
  EXPECT_TRUE(waitAf(*player, {}));
}

TEST_F(EnginePropertiesTest, EffectAndEqualizerNeverDropEachOther) {
  runTask(player->setEQlist({{60, 3}}));
  ASSERT_TRUE(waitAf(*player, {"equalizer"}));
  struct Step {
    const char* what;
    std::function<QCoro::Task<void>()> run;
    QStringList engine;
  };
  // The steps run in order on the same chain, each listing the filter names the engine must end up
  // with.
  MyPlayerMediaKit_c* p = player.get();
  // Two bands give two equalizer filters and the effect stays after them; effect codes replace one
  // another in the same slot, and an unknown code leaves the current effect in place.
  const Step steps[] = {
      {"echo beside the equalizer", [p] { return p->setAudioEffect(2); }, {"equalizer", "aecho"}},
      {"equalizer change keeps the echo", [p] { return p->setEQlist({{60, 3}, {8000, -4}}); },
       {"equalizer", "equalizer", "aecho"}},
      {"effect cleared keeps the equalizer", [p] { return p->setAudioEffect(std::nullopt); },
       {"equalizer", "equalizer"}},
      {"bass boost", [p] { return p->setAudioEffect(3); }, {"equalizer", "equalizer", "bass"}},
      {"another effect replaces the first", [p] { return p->setAudioEffect(1); },
       {"equalizer", "equalizer", "aecho"}},
      {"equalizer off keeps the effect", [p] { return p->setEQlist({}); }, {"aecho"}},
      {"unknown code changes nothing", [p] { return p->setAudioEffect(9); }, {"aecho"}},
  };
  for (const auto& s : steps) {
    runTask(s.run());
    EXPECT_TRUE(waitAf(*player, s.engine)) << s.what << ": " << afNames(*player).join(",").toStdString();
  }
  // The effect part keeps the full filter text of the last valid code.
  EXPECT_EQ(player->mkProperty.value(TnrKProperty_c::kEffect), "aecho=0.8:0.88:50:0.3");
}

TEST_F(EnginePropertiesTest, PitchEffectsSetThePitchWithoutSavingOrTelling) {
  std::vector<QString> toasts;
  // The ports are replaced by lambdas that record toasts and clears and that report an effect as
  // active.
  player->ports.toast = [&](const QString& t) { toasts.push_back(t); };
  player->ports.hasAudioEffect = [] { return true; };
  int cleared = 0;
  player->ports.clearAudioEffect = [&]() -> QCoro::Task<void> {
    ++cleared;
    co_return;
  };
  // Pitch effects write the pitch value and the rubberband part directly, with no toast and no
  // clearing of the effect; code 4 gives 1.08 and code 5 gives 0.92.
  runTask(player->setAudioEffect(4));
  EXPECT_DOUBLE_EQ(player->pitchEvent.value(), 1.08);
  EXPECT_EQ(player->mkProperty.value(TnrKProperty_c::kRubberband), "rubberband=pitch-scale=1.08");
  EXPECT_TRUE(toasts.empty());
  EXPECT_EQ(cleared, 0) << "a pitch effect does not remove itself";
  runTask(player->setAudioEffect(5));
  EXPECT_DOUBLE_EQ(player->pitchEvent.value(), 0.92);
  ASSERT_TRUE(waitAf(*player, {"rubberband"}));
  // The user's own pitch while an effect is on removes the effect, with a tip.
  runTask(player->setPitch(1.3, false));
  EXPECT_EQ(cleared, 1);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0], "音效与音调不可同时使用，已移除音效");
}

TEST_F(EnginePropertiesTest, OutputSwitchesAndRawPropertiesReachTheEngine) {
  // Both switches are turned on and stored on the player first; the table then checks each value
  // as the engine reports it, including the off states.
  runTask(player->setEnableAudioExclusive(true));
  runTask(player->setEnableLoudnessEnhancer(true));
  EXPECT_TRUE(player->enableAudioExclusive);
  EXPECT_TRUE(player->enableLoudnessEnhancer);
  struct Case {
    const char* name;
    std::function<QCoro::Task<void>()> set;
    Json expected;
  };
  MyPlayerMediaKit_c* p = player.get();
  const Case cases[] = {
      {"audio-exclusive", [p] { return p->setEnableAudioExclusive(true); }, Json(true)},
      {"replaygain", [p] { return p->setEnableLoudnessEnhancer(true); }, Json("track")},
      {"hwdec", [p] { return p->setMPVProperty("hwdec", "auto-safe"); }, Json("auto-safe")},
      {"audio-samplerate", [p] { return p->setMPVProperty("audio-samplerate", "48000"); }, Json(48000)},
      {"audio-pitch-correction", [p] { return p->setMPVProperty("audio-pitch-correction", "no"); }, Json(false)},
      {"audio-exclusive", [p] { return p->setEnableAudioExclusive(false); }, Json(false)},
      // The engine reads "no" back as a flag.
      {"replaygain", [p] { return p->setEnableLoudnessEnhancer(false); }, Json(false)},
  };
  for (const auto& c : cases) {
    runTask(c.set());
    // prop reads back the engine's parsed value, so text settings come back typed, e.g. "48000" as
    // a number and "no" as false.
    EXPECT_TRUE(spinUntil([&] { return prop(c.name) == c.expected; }, 3000))
        << c.name << " is " << prop(c.name).value_or(Json("none")).dump();
  }
  EXPECT_FALSE(player->enableAudioExclusive);
  EXPECT_FALSE(player->enableLoudnessEnhancer);
  // Commands: queued with a status, malformed ones refused at once.
  EXPECT_GE(player->setMPVCommand("set volume 50").value_or(-1), 0);
  // Volume 50 in the engine reads back as 0.5 on the player's volume event.
  EXPECT_TRUE(spinUntil([&] { return std::abs(player->volumeEvent.value() - 0.5) < 1e-9; }));
  EXPECT_LT(player->setMPVCommand("").value_or(0), 0);
}

TEST(MpvTablesTest, HardwareDecodingNamesAndDescriptions) {
  struct Case {
    QString value, name;
    bool hasDepict;
  };
  // Listed hwdec values have a name and a description; an unlisted value gets the unknown name and
  // no description.
  const Case cases[] = {{"no", "关闭", true},
                        {"auto", "自动（尽力尝试）", true},
                        {"auto-safe", "自动（更安全）", true},
                        {"auto-copy", "自动（注重质量）", true},
                        {"vaapi", "『未知』", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(MyMpvProperty_hwdec_c::toName(c.value), c.name) << c.value.toStdString();
    EXPECT_EQ(!MyMpvProperty_hwdec_c::toDepict(c.value).isEmpty(), c.hasDepict) << c.value.toStdString();
  }
  EXPECT_EQ(MyMpvProperty_hwdec_c::values(), (QStringList{"no", "auto", "auto-safe", "auto-copy"}));
}

TEST(MpvTablesTest, UpscalingModesListTheirShaderFilesInOrder) {
  // files builds full paths under the given base folder in a fixed order; high3 has five of them.
  const QStringList high3 = MyMpvProperty_Anime4K_c::files("high3", "C:/data/tunaria/anime4k/");
  ASSERT_EQ(high3.size(), 5);
  EXPECT_EQ(high3[0], "C:/data/tunaria/anime4k/windows/high/Anime4K_Clamp_Highlights.glsl");
  EXPECT_EQ(high3[1], "C:/data/tunaria/anime4k/windows/high/Anime4K_Upscale_Denoise_CNN_x2_VL.glsl");
  // toContent gives a colon-separated list starting with a {?} prefix; low4 has seven entries,
  // hence six colons, and an unknown mode gives an empty string.
  EXPECT_TRUE(MyMpvProperty_Anime4K_c::toContent("low4").startsWith("{?}/low/Anime4K_Clamp_Highlights.glsl:"));
  EXPECT_EQ(MyMpvProperty_Anime4K_c::toContent("low4").count(':'), 6);
  for (const QString& mode : MyMpvProperty_Anime4K_c::modes())
    EXPECT_FALSE(MyMpvProperty_Anime4K_c::files(mode, "/x/").isEmpty()) << mode.toStdString();
  EXPECT_EQ(MyMpvProperty_Anime4K_c::modes().size(), 12);
  EXPECT_TRUE(MyMpvProperty_Anime4K_c::toContent("ultra").isEmpty());
  EXPECT_TRUE(MyMpvProperty_Anime4K_c::files("no", "/x/").isEmpty());
}

TEST_F(EnginePropertiesTest, OnlyInstalledUpscalingModesAreOfferedAndUsed) {
  const QString folder = MyMpvProperty_Anime4K_c::shaderFolder();
  // With no shader files present, no mode is offered, and choosing one logs a warning and leaves
  // the engine's shader list empty.
  EXPECT_TRUE(MyMpvProperty_Anime4K_c::availableModes(folder).isEmpty()) << "no shader files are shipped";
  LogCapture logs;
  runTask(player->setVideoAnime4KMode("low4"));
  spinFor(30);
  auto shaders = prop("glsl-shaders");
  ASSERT_TRUE(shaders && shaders->is_array());
  EXPECT_TRUE(shaders->empty()) << "missing files are never handed to the engine";
  EXPECT_FALSE(logs.items(LogvekLevel::Warning).isEmpty());

  // Installed by the user: that mode alone is offered and used.
  for (const QString& f : MyMpvProperty_Anime4K_c::files("low4", folder)) {
    QDir().mkpath(QFileInfo(f).path());
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("//!HOOK MAIN\n");
  }
  // "low1" needs a subset of the same files.
  EXPECT_EQ(MyMpvProperty_Anime4K_c::availableModes(folder), (QStringList{"low1", "low4"}));
  runTask(player->setVideoAnime4KMode("low4"));
  ASSERT_TRUE(spinUntil([&] {
    auto s = prop("glsl-shaders");
    // low4 hands its seven files to the engine in table order; an unknown mode then clears the
    // list.
    return s && s->is_array() && s->size() == 7;
  }));
  EXPECT_EQ((*prop("glsl-shaders"))[0], Json(MyMpvProperty_Anime4K_c::files("low4", folder)[0].toStdString()));
  runTask(player->setVideoAnime4KMode("unknown"));
  EXPECT_TRUE(spinUntil([&] { return prop("glsl-shaders") == Json::array(); }));
}

class FrameStepTest : public PlayerTest {};

TEST_F(FrameStepTest, FrameStepsMoveOneFrameEachWay) {
  // A fresh player is made for a two-second test picture at ten frames per second, so one frame
  // lasts 0.1 s.
  const QString video = xdg().root() + "/v.mp4";
  ASSERT_TRUE(makeTone(video, 2.0, 440, {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=2", "-shortest"}));
  player->dispose();
  player = makePlayer(false, true);
  ASSERT_TRUE(player);
  ASSERT_TRUE(openLocal(video));
  EXPECT_TRUE(spinUntil([&] { return player->mediaSrcType.value() == MyMediaSrcType_e::Video; }))
      << "the engine's video output reports a picture height";
  runTask(player->setCurrent(1s));
  // current is divided by 1e6 to get seconds; this waits until the seek lands within 10 ms of one
  // second.
  ASSERT_TRUE(spinUntil([&] { return std::abs(double(player->current.value().count()) / 1e6 - 1.0) < 0.01; }, 3000))
      << double(player->current.value().count()) / 1e6 << " " << prop("time-pos").value_or(Json()).dump() << " "
      << prop("vid").value_or(Json()).dump();
  // A step asked for while the seek is still running is lost in it.
  ASSERT_TRUE(spinUntil([&] { return prop("seeking") == Json(false); }));
  // One step forward lands near 1.1 s, and one step back returns to near 1.0 s.
  runTask(player->videoframeStepForward());
  ASSERT_TRUE(spinUntil([&] { return double(player->current.value().count()) / 1e6 > 1.05; }, 3000))
      << prop("time-pos").value_or(Json()).dump();
  EXPECT_NEAR(double(player->current.value().count()) / 1e6, 1.1, 0.02);
  runTask(player->videoframeStepBack());
  EXPECT_TRUE(spinUntil([&] { return std::abs(double(player->current.value().count()) / 1e6 - 1.0) < 0.02; }))
      << double(player->current.value().count()) / 1e6;
  EXPECT_EQ(prop("pause"), Json(true)) << "frame steps leave the engine paused";
}

// QApplication takes LC_NUMERIC from the user's locale; libmpv refuses to start
// under anything but C. Creating the engine must work even then.
TEST(PlayerLocaleTest, EngineStartsUnderAChineseNumericLocale) {
  // The current numeric locale is saved, and it is restored right after creation, before any
  // assertion can end the test with the locale still changed.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "zh_CN.UTF-8")) {
    GTEST_SKIP() << "locale zh_CN.UTF-8 is not generated here (scripts/setup.sh generates it)";
  }
  ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "zh_CN.UTF-8");
  auto p = std::make_unique<MyPlayerMediaKit_c>(false);
  const bool started = p->initPlayer({{"ao", "null"}});
  const std::string after = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, before.c_str());
  ASSERT_TRUE(started) << "the engine refused to start";
  // After initPlayer the numeric locale reads C, so creating the engine switched it.
  EXPECT_EQ(after, "C");
  // Numbers written for the engine do not follow the locale either.
  EXPECT_EQ(MyPlayerMediaKit_c::eqPart({{62.5, -1.5}}), "equalizer=f=62.50:g=-1.50");
  // Volume 0.5 must reach the engine as 50, within 1e-6.
  runTask(p->setVolume(0.5));
  EXPECT_TRUE(spinUntil([&] {
    auto v = p->getMPVProperty("volume");
    return v && v->is_number() && std::abs(v->get<double>() - 50.0) < 1e-6;
  }));
  p->dispose();
}
