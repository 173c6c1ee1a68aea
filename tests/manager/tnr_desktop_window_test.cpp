// Window geometry restored at start, the display under the pointer, window
// placement by alignment, and the listener that records later changes.

#include "manager/tnr_desktop_window.h"

#include "app/tnr_widget_window_manager.h"
#include "manager/tnr_global_util.h"
#include "store/setting_store.h"
#include "store/store_test_env.h"

#include <QWidget>

namespace {

// When no work area is given, the visible area equals the whole display.
TnrDisplay_c display(double x, double y, double w, double h, std::optional<QRectF> work = std::nullopt) {
  TnrDisplay_c d;
  d.size = QSizeF(w, h);
  d.position = QPointF(x, y);
  if (work) {
    d.visibleSize = work->size();
    d.visiblePosition = work->topLeft();
  } else {
    d.visibleSize = QSizeF(w, h);
    d.visiblePosition = QPointF(x, y);
  }
  return d;
}

struct ScreenLayout {
  // Installs a screen source: the primary is the first display in the list, all displays are
  // returned, and the cursor is fixed.
  ScreenLayout(QList<TnrDisplay_c> all, QPointF cursor) {
    TnrScreenRetriever_c::setSource({[all] { return all.front(); }, [all] { return all; }, [cursor] { return cursor; }});
  }
  // Restores an empty source, so no later test sees this layout.
  ~ScreenLayout() { TnrScreenRetriever_c::setSource({}); }
};

TEST(TnrDesktopWindowGeometry, StoredValuesAreReadSizedAndClampedOntoTheDisplay) {
  const TnrDisplay_c hd = display(0, 0, 1920, 1080);
  const TnrDisplay_c tiny = display(0, 0, 1920, 150);
  struct Case {
    const char* name;
    std::optional<QString> maximized, size, position;
    TnrDisplay_c screen;
    TnrWindowGeometry_c want;
  };
  // Default 960×540 is half of 1920×1080, and the minimum side is 400. x is clamped at -3/4 of the
  // width: -0.75×960 = -720. y below 0 becomes 0. Too far down gives 1080-200 = 880, or 3/4 of a
  // display under 200 high: 0.75×150 = 112.5. Too far right gives 1920-960/4 = 1680.
  const Case cases[] = {
      {"nothing stored: centred default", {}, {}, {}, hd, {false, {960, 540}, {}}},
      {"too narrow: both sides 400", {}, R"({"width":300.0,"height":900.0})", {}, hd, {false, {400, 400}, {}}},
      {"left and above: x -3/4 w, y 0", {}, {}, R"({"dx":-1000.0,"dy":-5.0})", hd, {false, {960, 540}, QPointF(-720, 0)}},
      {"far below: height - 200", {}, {}, R"({"dx":0.0,"dy":5000.0})", hd, {false, {960, 540}, QPointF(0, 880)}},
      {"far below a short display: 3/4 of it", {}, {}, R"({"dx":0.0,"dy":5000.0})", tiny, {false, {960, 540}, QPointF(0, 112.5)}},
      {"far right: width - w/4", {}, {}, R"({"dx":5000.0,"dy":10.0})", hd, {false, {960, 540}, QPointF(1680, 10)}},
      {"integers are not positions", {}, {}, R"({"dx":1,"dy":1})", hd, {false, {960, 540}, {}}},
      {"broken JSON is ignored", {}, "{not json", "[]", hd, {false, {960, 540}, {}}},
      {"maximised with its size", "true", R"({"width":1200.0,"height":800.0})", R"({"dx":10.0,"dy":20.0})", hd,
       {true, {1200, 800}, QPointF(10, 20)}},
      {"maximised false", "false", {}, {}, hd, {false, {960, 540}, {}}},
  };
  for (const auto& c : cases) {
    // Arguments are the three stored strings, the connected displays and the display under the
    // cursor.
    const auto g = TnrDesktopWindow_c::restoreGeometry(c.maximized, c.size, c.position, {c.screen}, c.screen);
    EXPECT_EQ(g.maximized, c.want.maximized) << c.name;
    EXPECT_EQ(g.size, c.want.size) << c.name;
    ASSERT_EQ(g.position.has_value(), c.want.position.has_value()) << c.name;
    if (g.position) {
      EXPECT_DOUBLE_EQ(g.position->x(), c.want.position->x()) << c.name;
      EXPECT_DOUBLE_EQ(g.position->y(), c.want.position->y()) << c.name;
    }
  }
}

// A window saved on a display that is no longer there, or on a display that
// does not start at (0, 0), must come back onto a connected display.
TEST(TnrDesktopWindowGeometry, PositionIsKeptOnAConnectedDisplay) {
  const TnrDisplay_c right = display(1920, 0, 1920, 1080);
  const TnrDisplay_c left = display(0, 0, 1920, 1080);
  const QString size = R"({"width":960.0,"height":540.0})";
  // A window counts as visible when at least a quarter of its width overlaps some display.
  auto onSome = [](QPointF p, QSizeF s, const QList<TnrDisplay_c>& ds) {
    const QRectF w(p, s);
    for (const auto& d : ds)
      if (QRectF(d.position, d.size).intersected(w).width() >= s.width() / 4) return true;
    return false;
  };
  // Saved on a left display that has been unplugged: only the right one (from x 1920) remains.
  auto g = TnrDesktopWindow_c::restoreGeometry({}, size, R"({"dx":100.0,"dy":100.0})", {right}, right);
  ASSERT_TRUE(g.position);
  EXPECT_TRUE(onSome(*g.position, g.size, {right})) << g.position->x();
  // Saved on the right display of two: it stays there even with the pointer on the left one.
  g = TnrDesktopWindow_c::restoreGeometry({}, size, R"({"dx":2500.0,"dy":300.0})", {left, right}, left);
  EXPECT_EQ(*g.position, QPointF(2500, 300));
  // Saved far beyond the right display: pulled back onto it.
  g = TnrDesktopWindow_c::restoreGeometry({}, size, R"({"dx":9000.0,"dy":300.0})", {left, right}, right);
  EXPECT_TRUE(onSome(*g.position, g.size, {left, right})) << g.position->x();
}

TEST(TnrScreenRetriever, DisplayUnderThePointerOwnsItsLeftAndTopEdgesOnly) {
  const QList<TnrDisplay_c> two = {display(0, 0, 1920, 1080), display(1920, 0, 1280, 1024, QRectF(1920, 24, 1280, 1000))};
  struct Case {
    QPointF cursor;
    QSizeF want;
  };
  const Case cases[] = {
      {{100, 100}, {1920, 1080}}, {{1920, 24}, {1280, 1024}}, {{1919, 30}, {1920, 1080}},
      {{3199, 1023}, {1280, 1024}}, {{3200, 30}, {1920, 1080}},  // outside every display: the primary
      {{-5, -5}, {1920, 1080}},
  };
  // Installing the hooks makes SettingStore query the same screen source the retriever uses.
  TnrDesktopWindow_c::installSettingStoreHooks();
  for (const auto& c : cases) {
    ScreenLayout layout(two, c.cursor);
    EXPECT_EQ(TnrScreenRetriever_c::displayUnderCursor().size, c.want) << c.cursor.x() << "," << c.cursor.y();
    // The settings store sees the same displays through its hooks.
    EXPECT_EQ(QSizeF(tnrtest::runTask(SettingStore::getDisplaySize())), c.want) << c.cursor.x() << "," << c.cursor.y();
  }
  ScreenLayout layout(two, {2000, 100});
  // With the pointer on the right display, the (-1, -1) request gets that display's work-area
  // corner (1920, 24) rather than its frame corner (1920, 0).
  EXPECT_EQ(tnrtest::runTask(SettingStore::calcWindowPosition(QSize(400, 400), QPointF(-1, -1))), QPoint(1920, 24));
  SettingStore::hooks() = {};
}

class DesktopWindowDbTest : public tnrstoretest::StoreDbTest {
protected:
  // A real widget stands in as the window, and the manager is installed globally so
  // initDesktopWindow acts on it.
  void SetUp() override {
    StoreDbTest::SetUp();
    window_ = std::make_unique<QWidget>();
    manager_ = std::make_unique<TnrWidgetWindowManager>(window_.get());
    TnrWindowManager::install(manager_.get());
    TnrDesktopWindow_c::installSettingStoreHooks();
  }
  void TearDown() override {
    // The listener is removed and the manager uninstalled before the manager is destroyed, and the
    // global state is reset so later tests start clean.
    if (auto* l = TnrDesktopWindow_c::listener()) manager_->removeListener(l);
    TnrWindowManager::install(nullptr);
    manager_.reset();
    window_.reset();
    TnrGlobalUtil_c::resetForTest();
    SettingStore::hooks() = {};
    StoreDbTest::TearDown();
  }
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<TnrWidgetWindowManager> manager_;
};

TEST_F(DesktopWindowDbTest, StoredGeometryIsAppliedAndLaterChangesAreRecorded) {
  ScreenLayout layout({display(0, 0, 1920, 1080)}, QPointF(10, 10));
  put(TnrWindowKeys::size, R"({"width":1000.0,"height":700.0})");
  put(TnrWindowKeys::position, R"({"dx":-1000.0,"dy":50.0})");
  tnrtest::runTask(TnrDesktopWindow_c::initDesktopWindow());
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(window_->size(), QSize(1000, 700));
  // dx -1000 with a 1000-wide window is clamped to -0.75×1000 = -750; y 50 is kept.
  EXPECT_EQ(window_->pos(), QPoint(-750, 50));
  EXPECT_EQ(window_->minimumSize(), QSize(400, 400));
  EXPECT_TRUE(window_->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(manager_->listenerCount(), 1);

  window_->move(120, 80);
  window_->resize(800, 600);
  // The move and resize reach the store only after events are processed, so the test spins before
  // reading them.
  tnrtest::spinFor(20);
  EXPECT_EQ(stored(TnrWindowKeys::position), QString(R"({"dx":120.0,"dy":80.0})"));
  EXPECT_EQ(stored(TnrWindowKeys::size), QString(R"({"width":800.0,"height":600.0})"));
  window_->showMaximized();
  tnrtest::spinFor(20);
  EXPECT_EQ(stored(TnrWindowKeys::maximized), QString("true"));
  window_->showNormal();
  tnrtest::spinFor(20);
  EXPECT_EQ(stored(TnrWindowKeys::maximized), QString("false"));

  // A second set-up replaces the listener instead of adding one.
  tnrtest::runTask(TnrDesktopWindow_c::initDesktopWindow());
  EXPECT_EQ(manager_->listenerCount(), 1);
}

TEST_F(DesktopWindowDbTest, WithoutStoredGeometryTheWindowIsCentredAndErrorScreenReadsNothing) {
  ScreenLayout layout({display(0, 0, 1920, 1080)}, QPointF(10, 10));
  put(TnrWindowKeys::size, R"({"width":1000.0,"height":700.0})");
  tnrtest::runTask(TnrDesktopWindow_c::initDesktopWindow(false));
  // Passing false ignores the stored size, so the window is centred: ((1920-960)/2, (1080-540)/2)
  // = (480, 270). No listener is added.
  EXPECT_EQ(window_->size(), QSize(960, 540));
  EXPECT_EQ(window_->pos(), QPoint(480, 270));
  EXPECT_EQ(manager_->listenerCount(), 0);
}

TEST_F(DesktopWindowDbTest, StoredMaximisedStateReopensMaximised) {
  ScreenLayout layout({display(0, 0, 1920, 1080)}, QPointF(10, 10));
  put(TnrWindowKeys::maximized, "true");
  tnrtest::runTask(TnrDesktopWindow_c::initDesktopWindow());
  EXPECT_TRUE(window_->isMaximized());
}

TEST_F(DesktopWindowDbTest, FullScreenTogglesAndIsRememberedAcrossStarts) {
  auto s = std::make_unique<SettingStore>();
  tnrtest::runTask(s->initDo());
  window_->show();
  // setFullScreen toggles the state; this first call turns it on and stores "true".
  s->setFullScreen();
  EXPECT_TRUE(TnrGlobalUtil_c::isFullScreen());
  ASSERT_TRUE(tnrtest::spinUntil([&] { return window_->isFullScreen(); }, 2000));
  EXPECT_EQ(stored(SettingStoreKey::fullScreen), QString("true"));

  // The next start switches it back on.
  TnrGlobalUtil_c::resetForTest();
  window_->showNormal();
  tnrtest::spinFor(10);
  auto next = std::make_unique<SettingStore>();
  tnrtest::runTask(next->initFullScreen());
  EXPECT_TRUE(TnrGlobalUtil_c::isFullScreen());
  ASSERT_TRUE(tnrtest::spinUntil([&] { return window_->isFullScreen(); }, 2000));

  next->setFullScreen();
  EXPECT_FALSE(TnrGlobalUtil_c::isFullScreen());
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !window_->isFullScreen(); }, 2000));
  // Turning full screen off deletes the stored row instead of writing "false".
  EXPECT_FALSE(row(SettingStoreKey::fullScreen));
  // Any other stored text leaves full screen off.
  put(SettingStoreKey::fullScreen, "yes");
  tnrtest::runTask(next->initFullScreen());
  EXPECT_FALSE(TnrGlobalUtil_c::isFullScreen());
}

}  // namespace
