/*
 * Tests the theme store with its settings reads, writes, overlay messages and window effects all
 * routed through ThemeStore::hooks() into a FakeSettings object. There is no database. SetUp
 * installs the fakes and a 1080×1920 window at scale 1, and load() builds a main-process store
 * with a light platform and runs initDo. Each test then checks the resulting fields and the rows
 * left in fake.rows. As in the settings store, a value equal to its default is written as an
 * absent row. A few free tests cover pure helpers for follow-time periods and padding parsing.
 */
#include "store/theme_store.h"

#include "builder_vek/store/my_global_store_base.h"
#include "builder_vek/store/my_kit_env.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QPainter>

namespace {

// rows stands in for the settings table, sent records each overlay command with its payload, and
// effects counts window effect applications.
struct FakeSettings {
  std::map<qint64, QString> rows;
  QList<QPair<int, Json>> sent;
  int effects = 0;
};

class ThemeStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    MyGlobalStoreBase::resetBindingsForTest();
    ThemeStore::hooks() = ThemeStore::Hooks();
    auto& h = ThemeStore::hooks();
    // Keys without a row come back as nullopt, in the order they were asked for.
    h.readSettings = [this](QList<qint64> keys) -> QCoro::Task<QList<std::optional<QString>>> {
      QList<std::optional<QString>> out;
      for (qint64 k : keys) out << (fake.rows.count(k) ? std::optional<QString>(fake.rows[k]) : std::nullopt);
      co_return out;
    };
    // Writing nullopt erases the row, the same way a real default write would delete it.
    h.writeSetting = [this](qint64 k, std::optional<QString> v) {
      if (v)
        fake.rows[k] = *v;
      else
        fake.rows.erase(k);
    };
    h.overlayOut = [this](int cmd, const Json& c) { fake.sent.append(qMakePair(cmd, c)); };
    h.applyWindowEffect = [this](MyThemeWindowBackgroundStyle_e, bool) { ++fake.effects; };
    MyKitEnv::instance().setWindowScale(1.0);
    MyKitEnv::instance().setWindowSize(QSizeF(1080, 1920));
    MyKitEnv::instance().setFullScreen(false);
  }
  void TearDown() override {
    ThemeStore::hooks() = ThemeStore::Hooks();
    MyGlobalStoreBase::resetBindingsForTest();
    MyKitEnv::instance().setWindowPadding({});
    MyKitEnv::instance().setWindowScale(1.0);
  }
  std::unique_ptr<ThemeStore> load() {
    auto s = std::make_unique<ThemeStore>(true);
    s->platformIsDark = [] { return false; };
    tnrtest::runTask(s->initDo());
    return s;
  }
  FakeSettings fake;
};

// When the light time is before the night time, the span [light, night) gives point 1 and the rest
// gives 2: with light 420 and night 1080, 420 gives 1 and 1080 gives 2. When night comes first,
// [night, light) gives 3 and the rest gives 4. Equal times give 2 at every tested minute.
TEST(FollowTime, PeriodsAndPoints) {
  struct Case {
    int light, night, now, point;
  } cases[] = {
      {7 * 60, 18 * 60, 6 * 60 + 59, 2}, {7 * 60, 18 * 60, 18 * 60, 2},  {7 * 60, 18 * 60, 7 * 60, 1},
      {7 * 60, 18 * 60, 17 * 60 + 59, 1}, {7 * 60, 60, 59, 4},           {7 * 60, 60, 7 * 60, 4},
      {7 * 60, 60, 60, 3},               {7 * 60, 60, 6 * 60 + 59, 3},  {600, 600, 0, 2},
      {600, 600, 600, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MyThemeStoreBase::followTimePointAt(c.light, c.night, c.now), c.point)
        << c.light << " " << c.night << " " << c.now;
}

// Only a non-zero number changes a field, so {"top":0} equals the default. Text that is not JSON
// also gives the default. Output always lists all four sides as doubles.
TEST(MyPadding, ReadsOnlyRealNumbers) {
  EXPECT_EQ(MyPadding_c::fromJsonStr(R"({"top":0})"), MyPadding_c{});
  EXPECT_EQ(MyPadding_c::fromJsonStr(R"({"top":0.1})"), (MyPadding_c{0.1, 0, 0, 0}));
  EXPECT_EQ(MyPadding_c::fromJsonStr("nope"), MyPadding_c{});
  EXPECT_EQ(jsonvek::dump((MyPadding_c{0.1, 0, 0, 0}).toJson()), R"({"top":0.1,"bottom":0.0,"left":0.0,"right":0.0})");
}

// With no stored model the store follows night and writes code "2" to row 1210000. Stored codes
// "5" and "abc" also read as Night.
TEST_F(ThemeStoreTest, FreshInstallFollowsNightAndStoresItsCode) {
  auto s = load();
  EXPECT_TRUE(s->isNight());
  EXPECT_EQ(fake.rows[1210000], "2");
  EXPECT_EQ(s->followingTimeToLightTime, QTime(7, 0));
  EXPECT_EQ(s->windowBackgroundStyle, MyThemeWindowBackgroundStyle_e::None);
  for (const char* bad : {"5", "abc"}) {
    fake.rows = {{1210000, bad}};
    auto t = load();
    EXPECT_EQ(t->useModel, MyThemeUseModel_e::Night) << bad;
  }
}

// The row 1210013 holds broken JSON, so loading logs a parse error and writes that style's
// defaults back. The stored code "4" gives Acrylic in use.
TEST_F(ThemeStoreTest, StoredSettingsApplyAndWritesFollowTheirAbsenceValues) {
  fake.rows = {{1210000, "1"},       {1210014, "420"}, {1210015, "1200"},        {1210010, "3"},
               {1210013, "{broken"}, {1210020, "0.9"}, {1210019, R"({"left":0.1,"right":0.1})"},
               {1210027, "4"}};
  tnrtest::LogCapture logs;
  auto s = load();
  EXPECT_TRUE(s->isLight());
  EXPECT_EQ(s->followingTimeToNightTime, QTime(20, 0));
  EXPECT_EQ(s->lyricOverlayType, MyLyricOverlayType_e::Desktop);
  EXPECT_FALSE(logs.severe("json 解析错误").isEmpty());
  EXPECT_EQ(fake.rows[1210013], jsonvek::dump(MyLyricBarrageStyle_c().toJson()));  // defaults written back
  EXPECT_EQ(s->windowScan, 0.9);
  EXPECT_EQ(s->useWindowBackgroundStyle, MyThemeWindowBackgroundStyle_e::Acrylic);

  // With padding 0.1 on each side, the width is 1000 − 100 − 100 = 800.
  MyKitEnv::instance().setWindowSize(QSizeF(1000, 800));
  EXPECT_DOUBLE_EQ(s->windowWidth(), 800);

  // Scale 1.0 is the default and removes the row. Other values are stored in double form, so 2
  // becomes "2.0".
  tnrtest::runTask(s->setWindowScan(1.0));
  EXPECT_FALSE(fake.rows.count(1210020));
  tnrtest::runTask(s->setWindowScan(0.9));
  EXPECT_EQ(fake.rows[1210020], "0.9");
  tnrtest::runTask(s->setWindowScan(2));
  EXPECT_EQ(fake.rows[1210020], "2.0");

  fake.sent.clear();
  // Barrage is the default, so its row goes, and exactly one overlay command, 1002, is sent with
  // value 1.
  s->setLyricOverlayType(MyLyricOverlayType_e::Barrage);
  EXPECT_FALSE(fake.rows.count(1210010));
  ASSERT_EQ(fake.sent.size(), 1);
  EXPECT_EQ(fake.sent[0].first, 1002);
  EXPECT_EQ(fake.sent[0].second, 1);

  s->lightBackgroundImg = MyThemeBackgroundImg_c();
  s->saveLightBackgroundImg();
  EXPECT_FALSE(fake.rows.count(1210021));
}

// Switching from Acrylic to Mica takes effect at once, applies one effect and stores "5".
// Switching to None deletes the row, but Mica stays in use until the next start.
TEST_F(ThemeStoreTest, WindowStyleChangesShowNowOnlyBetweenTwoEffects) {
  fake.rows = {{1210027, "4"}};
  auto s = load();
  const int before = fake.effects;
  tnrtest::runTask(s->setWindowBackgroundStyle(MyThemeWindowBackgroundStyle_e::Mica));
  EXPECT_EQ(s->useWindowBackgroundStyle, MyThemeWindowBackgroundStyle_e::Mica);
  EXPECT_EQ(fake.effects, before + 1);
  EXPECT_EQ(fake.rows[1210027], "5");
  tnrtest::runTask(s->setWindowBackgroundStyle(MyThemeWindowBackgroundStyle_e::None));
  EXPECT_FALSE(fake.rows.count(1210027));
  EXPECT_EQ(s->useWindowBackgroundStyle, MyThemeWindowBackgroundStyle_e::Mica);  // until the next start

  // Starting from None, choosing Acrylic only stores "4" and is not used in this run.
  fake.rows.clear();
  auto plain = load();
  tnrtest::runTask(plain->setWindowBackgroundStyle(MyThemeWindowBackgroundStyle_e::Acrylic));
  EXPECT_EQ(fake.rows[1210027], "4");
  EXPECT_EQ(plain->useWindowBackgroundStyle, MyThemeWindowBackgroundStyle_e::None);
}

// The clock and the timer interval are injected, so the follow-time timer ticks every 5 ms against
// a fixed time.
TEST_F(ThemeStoreTest, FollowTimeKeepsAHandChosenThemeUntilTheNextPeriod) {
  auto s = load();
  QTime now(18, 0);
  s->clock = [&] { return now; };
  s->followTimeIntervalMs = 5;
  s->setUseModel(MyThemeUseModel_e::Light);
  s->setUseModel(MyThemeUseModel_e::followTime);
  EXPECT_TRUE(s->isNight());
  EXPECT_EQ(s->followTimePoint, 2);
  EXPECT_TRUE(s->isFollowTimeRunning());
  // A theme chosen by hand holds even after the clock moves to 7:00. followTimePoint stays 2 here.
  s->useLight();  // by hand
  tnrtest::spinFor(30);
  EXPECT_TRUE(s->isLight());
  now = QTime(7, 0);
  tnrtest::spinFor(30);
  EXPECT_TRUE(s->isLight());
  EXPECT_EQ(s->followTimePoint, 2);
  // Choosing follow-time again must leave exactly one timer child, not one per call.
  s->setUseModel(MyThemeUseModel_e::followTime);  // restarts with one timer
  EXPECT_TRUE(s->isFollowTimeRunning());
  EXPECT_TRUE(tnrtest::spinUntil([&] { return s->findChildren<QTimer*>().size() == 1; }, 1000));
  s->setUseModel(MyThemeUseModel_e::Night);
  EXPECT_FALSE(s->isFollowTimeRunning());
}

// Following the system reads platformIsDark each time the brightness change is notified.
TEST_F(ThemeStoreTest, FollowSystemAndImageTint) {
  auto s = load();
  bool dark = false;
  s->platformIsDark = [&] { return dark; };
  s->setUseModel(MyThemeUseModel_e::followSystem);
  EXPECT_TRUE(s->isLight());
  dark = true;
  s->notifyPlatformBrightnessChanged();
  EXPECT_TRUE(s->isNight());
  // In night mode the enabled image tint is black at 50 percent opacity. The choice is stored as
  // "true", and there is no tint in light mode.
  tnrtest::runTask(s->setEnableNightImageForegroundColor(true));
  EXPECT_EQ(s->imageForegroundColor(), MyTheme_c::withOpacityPercent(Qt::black, 50));
  EXPECT_EQ(fake.rows[1210016], "true");
  dark = false;
  s->notifyPlatformBrightnessChanged();
  EXPECT_FALSE(s->imageForegroundColor().has_value());
  // With theme index None the background image comes from nightBackgroundImg, which turns off the
  // normal style.
  s->themeIndex.notify(MyThemeIndex_e::None);
  s->nightBackgroundImg.img = MySrcImage_c::fromString("/pics/night.png");
  ASSERT_TRUE(s->getBackgroundImg());
  EXPECT_EQ(s->getBackgroundImg()->src, "/pics/night.png");
  EXPECT_FALSE(s->useNormalStyle());
}

// The scale max(height, 700) / 1920 makes one design pixel one screen pixel. A wide window gets a
// bottom bar taking 330 px, or 460 px in full screen. The 2400×1000 case gets a left bar instead,
// taking 330 px of width. The environment's content height must agree with the store's.
TEST_F(ThemeStoreTest, PageGeometry) {
  auto s = load();
  auto& kit = MyKitEnv::instance();
  struct Case {
    double width, height;
    bool fullScreen;
    bool bottom, left;
    double contentW, contentH;
  } cases[] = {
      {4000, 2000, false, true, false, 4000, 1670},
      {4000, 2000, true, true, false, 4000, 1540},
      {2400, 1000, false, false, true, 2070, 1000},
  };
  for (const auto& c : cases) {
    kit.setWindowSize(QSizeF(c.width, c.height));
    kit.setFullScreen(c.fullScreen);
    tnrtest::runTask(s->setWindowScan(std::max(c.height, 700.0) / 1920.0, false));  // one design px = one px
    EXPECT_EQ(s->isBuildPageBottomBar(), c.bottom) << c.width << "x" << c.height;
    EXPECT_EQ(s->isBuildPageLeftBar(), c.left) << c.width << "x" << c.height;
    EXPECT_NEAR(s->pageContentWidth(), c.contentW, 1e-6);
    EXPECT_NEAR(s->pageContentHeight(), c.contentH, 1e-6);
    EXPECT_NEAR(kit.pageContentHeight(), c.contentH, 1e-6);
  }
  kit.setFullScreen(false);
}

// Scale 0 becomes 1.0, and saneWindowScan limits values to 1.0 through 3.0. Padding is cut so that
// top plus bottom stays below 1, and a negative left becomes 0.
TEST_F(ThemeStoreTest, StoredGeometryIsBroughtIntoRange) {
  fake.rows = {{1210020, "0"}, {1210019, R"({"top":0.6,"bottom":0.6,"left":-1.0,"right":0.2})"}};
  auto s = load();
  EXPECT_EQ(s->windowScan, 1.0);
  EXPECT_LT(s->windowPadding.top + s->windowPadding.bottom, 1.0);
  EXPECT_EQ(s->windowPadding.left, 0.0);
  EXPECT_EQ(s->windowPadding.right, 0.2);
  EXPECT_EQ(ThemeStore::saneWindowScan(-3), 1.0);
  EXPECT_EQ(ThemeStore::saneWindowScan(100), 3.0);
}

// Row 1110001 being "true" means the overlay counts as shown, so showLyricOverlay asks to hide it.
// The hook calls setShowLyricOverlay with that value, and the row is removed.
TEST_F(ThemeStoreTest, OverlayShowToggleAndStartData) {
  auto s = load();
  bool registered = true;
  QList<bool> shows;
  ThemeStore::hooks().overlayLyricRegistered = [&] { return registered; };
  ThemeStore::hooks().overlayShowLyric = [&](bool show) -> QCoro::Task<void> {
    shows << show;
    s->setShowLyricOverlay(show);
    co_return;
  };
  fake.rows[1110001] = "true";
  tnrtest::runTask(s->showLyricOverlay());
  EXPECT_EQ(shows, QList<bool>{false});
  EXPECT_FALSE(fake.rows.count(1110001));
  EXPECT_FALSE(s->showLyricOverlayLoading);

  // A store built with false does not write rows, and barrageInitDo applies the passed data
  // directly. Here type 3 gives Desktop and the font size comes through.
  auto data = s->getBarrageInitData();
  EXPECT_EQ(data["lyricOverlayType"], 1);
  ThemeStore overlay(false);
  tnrtest::runTask(overlay.initDo());
  EXPECT_TRUE(overlay.themeData.ext.backgroundColor == QColor(Qt::white));
  fake.rows.clear();
  data["lyricOverlayType"] = 3;
  data["lyricDesktopStyle"]["fontSize"] = 70.0;
  overlay.barrageInitDo(data);
  EXPECT_EQ(overlay.lyricOverlayType, MyLyricOverlayType_e::Desktop);
  EXPECT_EQ(overlay.lyricDesktopStyle.value("fontSize"), 70.0);
  EXPECT_TRUE(fake.rows.empty());  // the overlay process persists nothing
}

// The cover is mostly (30, 120, 200) with a 10×10 pale corner, so the derived icon colour's blue
// stays within 16 of 200. The IconColor listeners run once.
TEST_F(ThemeStoreTest, CoverColoursComeFromAPaletteWorkedOutOffThread) {
  auto s = load();
  QImage img(40, 40, QImage::Format_ARGB32);
  img.fill(QColor(30, 120, 200));
  {
    QPainter p(&img);
    p.fillRect(0, 0, 10, 10, QColor(240, 240, 240));
  }
  ThemeStore::hooks().loadCoverImage = [img]() -> QCoro::Task<std::optional<QImage>> { co_return img; };
  ThemeStore::hooks().musicWarpBackgroundType = [] { return ThemeStore::kBgMaskStaticColorful; };
  int rebuilt = 0;
  s->addListenerId("IconColor", [&] { ++rebuilt; });
  tnrtest::runTask(s->flushMusicWarpBackground(false));
  ASSERT_TRUE(s->iconColor);
  EXPECT_NEAR(s->iconColor->blue(), 200, 16);
  EXPECT_EQ(rebuilt, 1);

  // With the WeatherAuto background the flush leaves weatherType unset.
  ThemeStore::hooks().musicWarpBackgroundType = [] { return ThemeStore::kBgWeatherAuto; };
  s->weatherType.reset();
  tnrtest::runTask(s->flushMusicWarpBackground(false));
  EXPECT_FALSE(s->weatherType.has_value());
}

}  // namespace
