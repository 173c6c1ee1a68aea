/*
 * Tests the settings store against a real database that the base fixture creates fresh for each
 * test. Each test writes rows with put, builds a store with start(), and reads rows back with row
 * and stored to check what was kept or deleted. Calls that reach the platform or other stores go
 * through SettingStore::hooks(), which tests replace with recording lambdas. The main rule under
 * test is that a setting left at its default has no row, and any other value is stored as text.
 */
#include "store/setting_store.h"

#include "manager/my_url.h"
#include "store/tnr_wakelock.h"
#include "store_test_env.h"
#include "support/log_capture.h"
#include "support/recording_ui_port.h"

namespace {

namespace Key = SettingStoreKey;

// Calling start() twice in one test builds a second store on the same database, the way a second
// application start would.
class SettingStoreTest : public tnrstoretest::StoreDbTest {
protected:
  void TearDown() override {
    // Hooks and the shortcut registrar are shared by every test and often capture test locals by
    // reference, so they are cleared before the next test can call them.
    SettingStore::hooks() = {};
    CustomShortcutKey_c::setRegistrar(nullptr);
    StoreDbTest::TearDown();
  }
  // A new store object on the same database, as the next start would make.
  std::unique_ptr<SettingStore> start() {
    auto s = std::make_unique<SettingStore>();
    // initDo is run to completion, so every startup read and write has been issued before the test
    // looks at the store.
    tnrtest::runTask(s->initDo());
    return s;
  }
};

// On a fresh database the first run writes only the marker row and the version row. The marker has
// no data and a useNum of 1. The version row holds "6000" with a change time. lastStartAppVersion
// equals the current version because nothing older was stored.
TEST_F(SettingStoreTest, FreshDatabaseIsFirstRunWithMarkerAndVersionAndDefaults) {
  auto s = start();
  EXPECT_TRUE(s->isFirstRun);
  EXPECT_TRUE(s->inited);
  auto marker = row(Key::firstRunMarker);
  ASSERT_TRUE(marker);
  EXPECT_FALSE(marker->info.data.has_value());
  EXPECT_EQ(marker->info.useNum, 1);
  EXPECT_EQ(stored(Key::lastStartAppVersion), QString("6000"));
  EXPECT_TRUE(row(Key::lastStartAppVersion)->info.changeTime.has_value());
  EXPECT_EQ(s->lastStartAppVersion, 6000);
  // No earlier start exists, so there is no last start time.
  EXPECT_FALSE(s->lastStartTime);
  EXPECT_EQ(s->enableAnimatedLevel, MyAnimatedLevel_e::Height);
  EXPECT_EQ(s->musicWarpBackgroundType, MusicWarpBackgroundType_e::Auto);
  EXPECT_TRUE(s->isShowIconInSongs);
  EXPECT_TRUE(s->enable_icon_rotate);
  EXPECT_TRUE(s->customShortKeys.isEmpty());
  // Nothing but the marker and the version row is stored.
  for (const auto& e : Key::table()) {
    if (e.key != Key::firstRunMarker && e.key != Key::lastStartAppVersion) {
      EXPECT_FALSE(row(e.key)) << e.name;
    }
  }

  // The marker row now exists, so the second start is not a first run and gets a last start time
  // later than the epoch.
  auto again = start();
  EXPECT_FALSE(again->isFirstRun);
  ASSERT_TRUE(again->lastStartTime);
  EXPECT_GT(again->lastStartTime->toMSecsSinceEpoch(), 0);
}

// The stored version, 5900, is kept in memory for this run while the row is rewritten to 6000. An
// unparsable ignoreNoticeId reads as -1.
TEST_F(SettingStoreTest, PreviousVersionIsKeptForThisRunAndOverwritten) {
  put(Key::lastStartAppVersion, "5900");
  put(Key::ignoreVersion, "6100");
  put(Key::ignoreNoticeId, "not a number");
  auto s = start();
  EXPECT_EQ(s->lastStartAppVersion, 5900);
  EXPECT_EQ(s->ignoreVersion, 6100);
  EXPECT_EQ(s->ignoreNoticeId, -1);
  EXPECT_EQ(stored(Key::lastStartAppVersion), QString("6000"));
}

// Each case gives a key, its setter and its default. Passing nullopt toggles the current value;
// passing a value sets it as given.
TEST_F(SettingStoreTest, SwitchSettersStoreNonDefaultsAndDeleteDefaults) {
  auto s = start();
  struct Case {
    const char* name;
    qint64 key;
    std::function<void(std::optional<bool>)> set;
    bool def;
  };
  const Case cases[] = {
      {"autoStartPlay", Key::autoStartPlay, [&](auto v) { s->setAutoStartPlay(v); }, false},
      {"autoIntoMusicWarp", Key::autoIntoMusicWarp, [&](auto v) { s->setAutoIntoMusicWarp(v); }, false},
      {"autoResetSongInfo", Key::autoResetSongInfo, [&](auto v) { s->setAutoResetSongInfo(v); }, true},
      {"autoScroll", Key::autoScrollToCurrentPlaySong, [&](auto v) { s->setAutoScrollToCurrentPlaySong(v); }, false},
      {"offline", Key::offlineInitApp, [&](auto v) { auto t = s->setOfflineInitApp(v); }, false},
      {"listMask", Key::isShowListMask, [&](auto v) { s->setIsShowListMask(v); }, false},
      {"iconInSongs", Key::isShowIconInSongs, [&](auto v) { s->setIsShowIconInSongs(v); }, true},
      {"upDown", Key::enableIconUpDownSwitchSong, [&](auto v) { s->setEnableIconUpDownSwitchSong(v); }, false},
      {"square", Key::showSquareIcon, [&](auto v) { s->setShowSquareIcon(v); }, false},
      {"miniLyric", Key::musicWarpMiniLyricShowType, [&](auto v) { s->setMusicWarpMiniLyricShowType(v); }, true},
      {"iconWave", Key::enableIconWave, [&](auto v) { s->setEnable_icon_wave(v, false); }, false},
      {"iconRotate", Key::enableIconRotate, [&](auto v) { s->setEnable_icon_rotate(v, false); }, true},
  };
  for (const auto& c : cases) {
    // From the default, toggling stores the opposite, e.g. "true" for a false default.
    c.set(std::nullopt);  // inverts the default
    EXPECT_EQ(stored(c.key), QString(c.def ? "false" : "true")) << c.name;
    // Toggling again returns to the default, and a default is stored as no row at all.
    c.set(std::nullopt);  // back to the default: the row goes
    EXPECT_FALSE(row(c.key)) << c.name;
    // Setting the non-default value twice leaves it unchanged, so the loop ends with every key on
    // its non-default value.
    c.set(!c.def);
    c.set(!c.def);  // an explicit value does not invert
    EXPECT_EQ(stored(c.key), QString(c.def ? "false" : "true")) << c.name;
  }
  // Every value survives a restart.
  auto next = start();
  // Every key was left on its non-default value, so each value read back is the inverse of its
  // default (true for false defaults, false for true defaults).
  EXPECT_TRUE(next->autoStartPlay);
  EXPECT_FALSE(next->autoResetSongInfo);
  EXPECT_TRUE(next->offlineInitApp);
  EXPECT_FALSE(next->isShowIconInSongs);
  EXPECT_TRUE(next->enable_icon_wave);
  EXPECT_FALSE(next->enable_icon_rotate);
  EXPECT_FALSE(next->musicWarpMiniLyricShowType);
  // Reading them back wrote nothing new.
  EXPECT_EQ(stored(Key::isShowIconInSongs), QString("false"));
}

// Stored codes outside the known set fall back to the default: 255 gives Height for the animation
// level. The uppercase "TRUE" is not read as true. Page names are kept as stored text.
TEST_F(SettingStoreTest, CodedSettingsAndUnknownStoredValues) {
  put(Key::enableAnimatedLevel, "255");
  put(Key::immersionModel, "4");
  put(Key::listLayoutType, "20");
  put(Key::musicWarpBackgroundType, "4");
  put(Key::autoStartPlay, "TRUE");
  put(Key::startPageName, "/songs/local");
  auto s = start();
  EXPECT_EQ(s->enableAnimatedLevel, MyAnimatedLevel_e::Height);
  EXPECT_EQ(s->immersionModel, MyImmersionModel_e::HideAndLock);
  EXPECT_EQ(s->listLayoutType, MyListLayoutType_e::GridBox);
  EXPECT_EQ(s->musicWarpBackgroundType, MusicWarpBackgroundType_e::MaskDynamicColorful);
  EXPECT_FALSE(s->autoStartPlay);
  EXPECT_EQ(s->startPageName, QString("/songs/local"));

  // Disable is stored as "10". With animation disabled, even Low reports as not enabled, and the
  // level's switch value is 0.
  s->setEnableAnimatedLevel(MyAnimatedLevel_e::Disable, false);
  EXPECT_EQ(stored(Key::enableAnimatedLevel), QString("10"));
  EXPECT_FALSE(s->isableAnimated(MyAnimatedLevel_e::Low));
  EXPECT_EQ(SettingStore::switchValueAnimatedLevel(*s), 0);
  // Setting each value back to its default removes its row.
  s->setEnableAnimatedLevel(MyAnimatedLevel_e::Height, false);
  EXPECT_FALSE(row(Key::enableAnimatedLevel));

  tnrtest::runTask(s->setImmersionModel(MyImmersionModel_e::OnlyHide));
  EXPECT_FALSE(row(Key::immersionModel));
  s->setListLayoutType(MyListLayoutType_e::Auto);
  EXPECT_FALSE(row(Key::listLayoutType));
  tnrtest::runTask(s->setMusicWarpBackgroundType(MusicWarpBackgroundType_e::Auto));
  EXPECT_FALSE(row(Key::musicWarpBackgroundType));
  s->setStartPageName(std::nullopt);
  EXPECT_FALSE(row(Key::startPageName));

  // An unknown level such as 35 also falls back to Height, while the known code 30 reads as
  // Medium.
  put(Key::enableAnimatedLevel, "35");
  put(Key::immersionModel, "9");
  EXPECT_EQ(start()->enableAnimatedLevel, MyAnimatedLevel_e::Height);
  put(Key::enableAnimatedLevel, "30");
  EXPECT_EQ(start()->enableAnimatedLevel, MyAnimatedLevel_e::Medium);
}

// A stored page index is applied at start only if it names a page. Index 9 is skipped, and 1 opens
// Lyric with move set to true.
TEST_F(SettingStoreTest, NowPlayingPageIndexOnlyInRange) {
  std::vector<MusicWarpIndex_e> opened;
  SettingStore::hooks().musicWarpSetCurrentIndex = [&](MusicWarpIndex_e e, bool move) -> QCoro::Task<void> {
    EXPECT_TRUE(move);
    opened.push_back(e);
    co_return;
  };
  put(Key::musicWarpPageIndex, "9");
  start();
  EXPECT_TRUE(opened.empty());
  put(Key::musicWarpPageIndex, "1");
  start();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], MusicWarpIndex_e::Lyric);
}

// Choosing WeatherAuto loads the weather kinds first, then clears the theme's weather type, then
// redraws the background, and stores code "3".
TEST_F(SettingStoreTest, WeatherBackgroundLoadsItsKindsAndHooksRun) {
  auto s = start();
  QStringList calls;
  SettingStore::hooks().initUseWeatherType = [&]() -> QCoro::Task<void> {
    calls << "weather";
    co_return;
  };
  SettingStore::hooks().themeSetWeatherTypeNone = [&] { calls << "none"; };
  SettingStore::hooks().themeFlushMusicWarpBackground = [&] { calls << "flush"; };
  tnrtest::runTask(s->setMusicWarpBackgroundType(MusicWarpBackgroundType_e::WeatherAuto));
  EXPECT_EQ(calls, (QStringList{"weather", "none", "flush"}));
  EXPECT_EQ(stored(Key::musicWarpBackgroundType), QString("3"));
}

// The Auto kind is drawn once per run, so twenty reads return the same result. The test forces the
// drawn value to check how the animation level maps it.
TEST_F(SettingStoreTest, AutoBackgroundIsDrawnOncePerRun) {
  auto s = start();
  const auto first = s->useMusicWarpBackgroundType();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(s->useMusicWarpBackgroundType(), first);
  // With drawn value 1, Low gives the static colourful mask and Medium gives the dynamic one.
  s->setMusicWarpBackgroundAutoTypeForTest(1);
  s->setEnableAnimatedLevel(MyAnimatedLevel_e::Low, false);
  EXPECT_EQ(s->useMusicWarpBackgroundType(), MusicWarpBackgroundType_e::MaskStaticColorful);
  s->setEnableAnimatedLevel(MyAnimatedLevel_e::Medium, false);
  EXPECT_EQ(s->useMusicWarpBackgroundType(), MusicWarpBackgroundType_e::MaskDynamicColorful);
  // Drawn value 0 uses the mask style unless the theme reports a plain background.
  s->setMusicWarpBackgroundAutoTypeForTest(0);
  EXPECT_TRUE(s->useMusicWarpMaskStyle());
  SettingStore::hooks().themeHasPlainBackground = [] { return true; };
  EXPECT_FALSE(s->useMusicWarpMaskStyle());
}

// Shortcuts are stored as one JSON object keyed by number, 1 for Play here. Each value is itself a
// JSON text, so it is encoded twice. The registrar runs after each change and at any start whose
// row parses.
TEST_F(SettingStoreTest, CustomShortcutsAreStoredAsJsonInJsonAndRegistered) {
  int registered = 0;
  CustomShortcutKey_c::setRegistrar([&]() -> QCoro::Task<void> {
    ++registered;
    co_return;
  });
  auto s = start();
  EXPECT_EQ(registered, 0);  // nothing stored: nothing registered at start
  s->setCustomShortKey(CustomShortcutKey_e::Play, MyHotKey_c::make("F7", {"control"}, "id-play"));
  EXPECT_EQ(registered, 1);
  const auto text = stored(Key::customShortKeys);
  ASSERT_TRUE(text);
  EXPECT_EQ(jsonvek::parse(*text)["1"].get<std::string>(),
            R"({"keyCode":"F7","modifiers":["control"],"identifier":"id-play","scope":"system"})");

  // The second start finds the row, registers once more and restores the identifier. Clearing the
  // only shortcut deletes the row.
  auto next = start();
  EXPECT_EQ(registered, 2);
  EXPECT_EQ(next->customShortKeys.get(CustomShortcutKey_e::Play)->identifier, "id-play");
  next->setCustomShortKey(CustomShortcutKey_e::Play, std::nullopt);
  EXPECT_FALSE(row(Key::customShortKeys));

  // The entry under "x" does not parse as a shortcut. The start logs one severe message, ends with
  // no shortcuts and does not register, and it leaves the stored row as it was.
  put(Key::customShortKeys, R"({"x":"{}"})");
  tnrtest::LogCapture logs;
  auto broken = start();
  EXPECT_TRUE(broken->customShortKeys.isEmpty());
  EXPECT_EQ(logs.severe("CustomShortcutKey.fromJson 失败").size(), 1);
  EXPECT_EQ(registered, 3);  // the start above (valid row) registered; the broken one did not
  EXPECT_EQ(stored(Key::customShortKeys), QString(R"({"x":"{}"})"));  // the row stays
}

// The wakelock backend is replaced by a flag, so platform state can be read and changed directly.
// The flag starts false, so the first flush reports false.
TEST_F(SettingStoreTest, WakelockFollowsThePlatform) {
  bool on = false;
  TnrWakelock::setBackend({[&](bool v) { on = v; }, [&] { return on; }});
  auto s = start();
  EXPECT_TRUE(tnrtest::runTask(s->flushIsWakelock()) == false);
  tnrtest::runTask(s->setWakelock(true));
  EXPECT_TRUE(s->isWakelock);
  EXPECT_EQ(stored(Key::isWakelock), QString("true"));
  on = false;
  // A stored "true" turns the platform wakelock back on after start returns, which is why the test
  // polls for up to 2000 ms.
  auto next = start();  // a stored "true" asks the platform again
  tnrtest::spinUntil([&] { return on; }, 2000);
  EXPECT_TRUE(on);
  // Turning the wakelock off deletes the row, and the backend is reset so other tests keep the
  // default.
  tnrtest::runTask(next->setWakelock(false));
  EXPECT_FALSE(row(Key::isWakelock));
  TnrWakelock::setBackend({});
}

// initMyUrl reads the server addresses from their own setting row. save_myServer writes all four
// fields back in the order prefix, referer, origin, host. The save hook and defaults are reset
// afterwards.
TEST_F(SettingStoreTest, ServerAddressesComeFromTheirSettingAndAreSavedThere) {
  MyUrl_e::resetDefaults();
  put(MyUrl_e::kSettingKey, R"({"prefix":"http://127.0.0.1:9/api/"})");
  tnrtest::runTask(SettingStore::initMyUrl());
  EXPECT_EQ(MyUrl_e::myUrl_prefix(), "http://127.0.0.1:9/api/");
  MyUrl_e::setServer("p/", "r/", "o", "h");
  MyUrl_e::save_myServer();
  EXPECT_EQ(stored(MyUrl_e::kSettingKey), QString(R"({"prefix":"p/","referer":"r/","origin":"o","host":"h"})"));
  MyUrl_e::setSaveHook({});
  MyUrl_e::resetDefaults();
}


// spinFor lets the first-run marker write land before the row is checked.
TEST_F(SettingStoreTest, RefusedAgreementForgetsTheFirstRunAndEnds) {
  tnrtest::RecordingUiPort ui;
  QList<int> exits;
  SettingStore::hooks().exitApp = [&](int code) { exits << code; };
  auto s = start();
  ASSERT_TRUE(s->isFirstRun);
  tnrtest::spinFor(20);
  ASSERT_TRUE(row(Key::firstRunMarker));

  // Agreeing keeps the marker and exits nothing. The single alert has fixed title and button texts
  // and cannot be dismissed.
  ui.alertAnswers = {true};
  tnrtest::runTask(s->firstRunDo());
  EXPECT_TRUE(exits.isEmpty());
  EXPECT_TRUE(row(Key::firstRunMarker));
  ASSERT_EQ(ui.alerts.size(), 1);
  EXPECT_EQ(ui.alerts[0].title, "用户协议和隐私政策");
  EXPECT_EQ(ui.alerts[0].textConfirm, "同意并进入");
  EXPECT_EQ(ui.alerts[0].textCancel, " 退出 ");
  EXPECT_FALSE(ui.alerts[0].enableDismissible);

  // Refusing exits with code 0 and deletes the marker, so the next start is a first run again.
  ui.alertAnswers = {false};
  tnrtest::runTask(s->firstRunDo());
  EXPECT_EQ(exits, QList<int>{0});
  EXPECT_FALSE(row(Key::firstRunMarker));
  EXPECT_TRUE(start()->isFirstRun);  // asked again at the next start
}

// A display has a full size, an optional work area size and an optional work area origin.
// Alignment runs from -1 to 1 on each axis and places the window at origin + (area − window) ×
// (align + 1) / 2. Centred on the right display this gives x = 1920 + (2560 − 960) / 2 = 2720 and
// y = 40 + (1400 − 540) / 2 = 470. With no work area the origin is (0, 0) and the full size is
// used: 1280 − 280 = 1000.
TEST_F(SettingStoreTest, WindowPlacementFollowsTheDisplayUnderThePointer) {
  using D = SettingStore::Display_c;
  const D left{QSize(1920, 1080), QSize(1920, 1040), QPoint(0, 0)};
  const D right{QSize(2560, 1440), QSize(2560, 1400), QPoint(1920, 40)};
  const D unknown{QSize(1280, 720), std::nullopt, std::nullopt};
  struct Place {
    const char* name;
    D display;
    QSize window;
    QPointF align;
    QPoint at;
  } places[] = {
      {"bottom centre of the work area", left, QSize(1920, 104), {0, 1}, QPoint(0, 936)},
      {"top-left is the work area's origin", right, QSize(800, 600), {-1, -1}, QPoint(1920, 40)},
      {"centred", right, QSize(960, 540), {0, 0}, QPoint(1920 + 800, 40 + 430)},
      {"bottom-right corner on the area's corner", left, QSize(100, 40), {1, 1}, QPoint(1820, 1000)},
      {"unknown work area counts from (0, 0) over the full size", unknown, QSize(280, 120), {1, 1}, QPoint(1000, 600)},
  };
  for (const auto& p : places) EXPECT_EQ(SettingStore::windowPositionOn(p.display, p.window, p.align), p.at) << p.name;

  // The display under the pointer includes its left and top edges but not its right edge. At x =
  // 4480 the pointer is off the right display and falls back to the primary, as any point outside
  // every display does.
  struct Pick {
    const char* name;
    QPoint pointer;
    QSize chosen;
  } picks[] = {
      {"on the first display", QPoint(100, 100), left.fullSize},
      {"on the second display", QPoint(2000, 500), right.fullSize},
      {"left edge belongs to the display", QPoint(1920, 40), right.fullSize},
      {"right edge does not", QPoint(1920 + 2560, 100), left.fullSize},
      {"outside every display: the primary", QPoint(-50, -50), left.fullSize},
  };
  for (const auto& p : picks)
    EXPECT_EQ(SettingStore::displayUnder({left, right}, left, p.pointer).fullSize, p.chosen) << p.name;

  // The window is moved where the display under the pointer puts it.
  QPoint moved(-1, -1);
  SettingStore::hooks().displays = [&] { return QList<D>{left, right}; };
  SettingStore::hooks().primaryDisplay = [&] { return left; };
  // The pointer at (3000, 700) lies on the right display, so the centred move reuses the 2720, 470
  // result above.
  SettingStore::hooks().pointer = [] { return QPoint(3000, 700); };
  SettingStore::hooks().windowSize = [] { return QSize(960, 540); };
  SettingStore::hooks().moveWindow = [&](QPoint at) -> QCoro::Task<void> {
    moved = at;
    co_return;
  };
  EXPECT_EQ(tnrtest::runTask(SettingStore::getDisplaySize()), right.fullSize);
  tnrtest::runTask(SettingStore::setWindosAlignment(QPointF(0, 0)));
  EXPECT_EQ(moved, QPoint(2720, 470));
}

// Full screen is remembered only while its row exists. Switching on stores "true", and switching
// off deletes the row. initFullScreen re-applies full screen only when the row is present.
TEST_F(SettingStoreTest, FullScreenIsRememberedAsPresenceOfItsRow) {
  bool full = false;
  SettingStore::hooks().isFullScreen = [&] { return full; };
  SettingStore::hooks().applyFullScreen = [&](bool on) { full = on; };
  auto s = start();
  s->setFullScreen();
  EXPECT_TRUE(full);
  EXPECT_EQ(stored(Key::fullScreen), "true");

  full = false;  // a new run starts windowed
  auto next = start();
  tnrtest::runTask(next->initFullScreen());
  EXPECT_TRUE(full);
  next->setFullScreen();
  EXPECT_FALSE(full);
  EXPECT_FALSE(stored(Key::fullScreen).has_value());
  tnrtest::runTask(next->initFullScreen());
  EXPECT_FALSE(full);
}

}  // namespace
