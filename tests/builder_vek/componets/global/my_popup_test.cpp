/*
 * Exercises MyPopup on a shown host window: the easy toast and loading overlay, loading futures,
 * alerts, bottom and select sheets, snack bars, link confirmation, the colour picker, and the UI
 * port and route hooks. Each test opens popups by calling MyPopup and gets back a task. The test
 * then clicks the named widgets found under the host, or calls back(), and finishes with
 * tnrtest::runTask to read the result. Animations are off, so routes open and close without
 * waiting. Timing changes are undone from saved_ in TearDown. Long single-shot timers awaited
 * through myPopupTestWait hold asynchronous work open until released with start(0).
 */
#include "builder_vek/componets/global/my_btn.h"
#include "builder_vek/componets/global/my_color_picker.h"
#include "builder_vek/componets/global/my_easy_overlay.h"
#include "builder_vek/componets/global/my_markdown.h"
#include "builder_vek/componets/global/my_popup.h"
#include "builder_vek/componets/global/my_popup_route.h"
#include "builder_vek/manager/my_route.h"
#include "builder_vek/manager/tnr_ui_port.h"
#include "builder_vek/componets/global/my_popup_select_list.h"
#include "builder_vek/componets/global/my_simple_btn_help.h"
#include "builder_vek/store/my_store.h"
#include "builder_vek/componets/global/my_text.h"
#include "builder_vek/componets/global/kit_test_env.h"
#include "support/run_task.h"

#include <QClipboard>
#include <QColorDialog>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace {
QCoro::Task<void> myPopupTestWait(QTimer* gate) { co_await qCoro(gate).waitForTimeout(); }
}  // namespace

// A shown window as the overlay host; animations off so routes open and close at once.
class MyPopupTest : public tnrtest::KitTest {
protected:
  // The env window size is set to match host_'s real size, so design-px sums below can use 1280 ×
  // 720.
  void SetUp() override {
    KitTest::SetUp();
    env().setAnimatedLevel(MyAnimatedLevel_e::Disable);
    env().setWindowSize({1280, 720});
    host_ = new QWidget;
    host_->resize(1280, 720);
    host_->show();
    MyPopup::setOverlayHost(host_);
    saved_ = MyPopup::timing();
  }
  void TearDown() override {
    // back() returns true while it closed something, so this loop closes every route a failed test
    // left open.
    while (MyPopup::back()) {
    }
    MyPopup::timing() = saved_;
    // The host is unregistered before it is deleted so nothing reaches it afterwards. spinFor then
    // lets deferred deletions run.
    MyPopup::setOverlayHost(nullptr);
    delete host_;
    tnrtest::spinFor(10);
    KitTest::TearDown();
  }
  template <typename W>
  W* find(const char* name) {
    // Searches all descendants of the host by object name. A null name matches any object of type
    // W.
    return host_->findChild<W*>(name);
  }
  void click(QWidget* w) {
    // An ASSERT here only leaves this helper; the calling test carries on.
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
  }
  QStringList buttonTexts() {
    QStringList out;
    // Lists the button labels under "alertButtons" in findChildren order.
    for (auto* b : host_->findChild<QWidget*>("alertButtons")->findChildren<MyBtn*>()) out << b->args().text;
    return out;
  }

  QWidget* host_ = nullptr;
  MyPopup::Timing saved_;
};

// An empty toast is ignored, so the loading text stays. A real toast replaces the loading state.
TEST_F(MyPopupTest, ToastEmptyShowsNothingAndKeepsWhatIsShown) {
  MyPopup::showEasyLoading("加载中");
  MyPopup::showEasyToast("");
  EXPECT_EQ(MyPopup::easyText(), "加载中");
  EXPECT_TRUE(MyPopup::isEasyLoading());
  MyPopup::showEasyToast("已保存");
  EXPECT_EQ(MyPopup::easyText(), "已保存");
  EXPECT_FALSE(MyPopup::isEasyLoading());
  // toastMs is shortened so the toast clears itself within the spin. TearDown restores it.
  MyPopup::timing().toastMs = 20;
  MyPopup::showEasyToast("短");
  EXPECT_TRUE(tnrtest::spinUntil([] { return MyPopup::easyText().isEmpty(); }, 2000));
}

TEST_F(MyPopupTest, LoadingFutureKeepsBarAndAlwaysCloses) {
  // Shortens the minimum time the loading bar stays up, so each wait below ends quickly.
  MyPopup::timing().loadingMinMs = 20;
  // While the work runs the bar shows; the value comes back and the bar is gone.
  QTimer gate;
  gate.setSingleShot(true);
  gate.start(600000);
  std::function<QCoro::Task<int>()> ok = [&gate]() -> QCoro::Task<int> {
    co_await myPopupTestWait(&gate);
    co_return 7;
  };
  // The bar appears at once with the given text, before the work has run.
  auto t = MyPopup::showEasyLoadingFuture<int>(ok, "正在加载...");
  EXPECT_EQ(MyPopup::easyText(), "正在加载...");
  gate.start(0);
  EXPECT_EQ(tnrtest::runTask(std::move(t)), 7);
  EXPECT_FALSE(MyPopup::isEasyLoading());

  // Failure: the bar still closes and the error reaches the caller.
  std::function<QCoro::Task<int>()> bad = []() -> QCoro::Task<int> {
    // The co_return makes this a coroutine, so the exception is kept in the task and rethrown at
    // co_await.
    throw std::runtime_error("net down");
    co_return 0;
  };
  bool threw = false;
  // The throw can only be caught across co_await inside a coroutine, hence this wrapper.
  auto wrapper = [&]() -> QCoro::Task<void> {
    try {
      auto shown = MyPopup::showEasyLoadingFuture<int>(bad);
      co_await std::move(shown);
    } catch (const std::runtime_error&) {
      threw = true;
    }
  };
  tnrtest::runTask(wrapper());
  EXPECT_TRUE(threw);
  EXPECT_FALSE(MyPopup::isEasyLoading());

  // Work already running: the same rules.
  const auto failing = []() -> QCoro::Task<int> {
    throw std::runtime_error("disk full");
    co_return 0;
  };
  const auto giving = []() -> QCoro::Task<int> { co_return 3; };
  // An already-started task is passed here instead of a factory.
  EXPECT_EQ(tnrtest::runTask(MyPopup::showEasyLoadingFuture<int>(giving())), 3);
  EXPECT_FALSE(MyPopup::isEasyLoading());
  bool threwToo = false;
  auto wrapper2 = [&]() -> QCoro::Task<void> {
    try {
      auto shown = MyPopup::showEasyLoadingFuture<int>(failing(), "保存中");
      co_await std::move(shown);
    } catch (const std::runtime_error&) {
      threwToo = true;
    }
  };
  tnrtest::runTask(wrapper2());
  EXPECT_TRUE(threwToo);
  EXPECT_FALSE(MyPopup::isEasyLoading());

  // No work: the bar shows for the minimum time and nothing comes back.
  auto none = MyPopup::showEasyLoadingFuture();
  EXPECT_TRUE(MyPopup::isEasyLoading());
  tnrtest::runTask(std::move(none));
  EXPECT_FALSE(MyPopup::isEasyLoading());
}

// The toast layer is above every sheet and alert, also one opened after the toast.
TEST_F(MyPopupTest, ToastAndSnackBarStayAboveSheets) {
  MyPopup::showEasyToast("已保存");
  MyPopup::showSnackBar("提示", "");
  auto t = MyPopup::showBottomSheet([] { return new QWidget; }, "菜单");
  // Later QObject children are drawn above earlier siblings. An index after the route means the
  // toast and snack bar sit above the sheet, even though they were opened before it.
  const QObjectList order = host_->children();
  const auto at = [&](QObject* o) { return order.indexOf(o); };
  auto* route = MyPopup::topRoute();
  ASSERT_NE(route, nullptr);
  EXPECT_GT(at(host_->findChild<MyEasyOverlay*>()), at(route));
  EXPECT_GT(at(host_->findChild<MySnackBar*>()), at(route));
  MyPopup::back();
  tnrtest::runTask(std::move(t));
}

// A theme switch while the overlay shows restyles it.
TEST_F(MyPopupTest, OverlayFollowsAThemeSwitch) {
  MyPopup::showEasyLoading("正在加载...");
  auto* overlay = host_->findChild<MyEasyOverlay*>();
  ASSERT_NE(overlay, nullptr);
  auto* text = overlay->findChild<MyText*>("toastText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->style().resolvedColor(), env().theme().mainTextColor);
  // Pixel (mid, 2) lies on the box's top edge. Its lightness is above 200 in the light theme and
  // below 60 at night.
  const QImage light = overlay->box()->grab().toImage();
  env().setTheme(MyThemeValues_c::night(), false);
  EXPECT_EQ(text->style().resolvedColor(), QColor(Qt::white));
  const QImage night = overlay->box()->grab().toImage();
  const QPoint mid(night.width() / 2, 2);
  EXPECT_GT(light.pixelColor(mid).lightness(), 200);
  EXPECT_LT(night.pixelColor(mid).lightness(), 60);
  tnrtest::runTask(MyPopup::closeEasy(false));
}

// The window going away with an alert and a selection sheet open ends both
// calls with no result; nothing touches the deleted views afterwards.
TEST_F(MyPopupTest, WindowClosingEndsOpenAlertsAndSheets) {
  // A separate window is used as host so its deletion can be tested while host_ lives on.
  auto* window = new QWidget;
  window->resize(800, 600);
  window->show();
  MyPopup::setOverlayHost(window);
  auto alert = MyPopup::showAlert("退出应用", {.onConfirm = [] { return QVariant(1); }});
  std::function<QString(const int&)> name = [](const int& v) { return QString::number(v); };
  auto pick = MyPopup::showSelectSimple<int>({1, 2}, "选", name);
  ASSERT_EQ(MyPopup::openRouteCount(), 2);
  // Deleting the host ends both open calls. The alert gives an invalid QVariant, the select gives
  // nullopt, and the host is unregistered.
  delete window;
  EXPECT_FALSE(tnrtest::runTask(std::move(alert)).isValid());
  EXPECT_FALSE(tnrtest::runTask(std::move(pick)).has_value());
  EXPECT_EQ(MyPopup::openRouteCount(), 0);
  EXPECT_EQ(MyPopup::overlayHost(), nullptr);
  // host_ is made the host again so TearDown's back() loop has a valid one.
  MyPopup::setOverlayHost(host_);
}

TEST_F(MyPopupTest, LoadingMaskDismissOnTapOnlyWhenAsked) {
  MyPopup::showEasyLoading("等待");
  // A plain loading mask swallows taps without closing.
  QTest::mouseClick(host_, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(MyPopup::isEasyLoading());
  // The third argument allows a tap on the mask to close it. The topmost child at (5, 5) is then
  // the overlay itself.
  MyPopup::showEasyLoading("等待", nullptr, true);
  auto* overlay = host_->childAt(5, 5);
  ASSERT_NE(overlay, nullptr);
  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(MyPopup::isEasyLoading());
}

TEST_F(MyPopupTest, AlertWithoutConfirmHasOneCloseButton) {
  MyAlertArgs a;
  a.contentStr = "内容";
  a.textConfirm = "好";  // a text alone makes no confirm button
  auto t = MyPopup::showAlert("提示", a);
  EXPECT_EQ(MyPopup::openRouteCount(), 1);
  // The padding spaces are part of the label.
  EXPECT_EQ(buttonTexts(), QStringList{" 关闭 "});
  click(find<MyBtn>("alertCancel"));
  EXPECT_FALSE(tnrtest::runTask(std::move(t)).isValid());
  EXPECT_EQ(MyPopup::openRouteCount(), 0);
}

TEST_F(MyPopupTest, AlertCallbacksDoNotCloseAndResultIsTheLastValue) {
  int confirms = 0;
  MyAlertArgs a;
  // Each confirm stores its return value and leaves the alert open, so after two clicks back()
  // yields 2.
  a.onConfirm = [&] { return QVariant(++confirms); };
  auto t = MyPopup::showAlert("确认", a);
  EXPECT_EQ(buttonTexts(), (QStringList{" 取消 ", " 确定 "}));
  click(find<MyBtn>("alertConfirm"));
  click(find<MyBtn>("alertConfirm"));
  EXPECT_EQ(MyPopup::openRouteCount(), 1);  // still open
  EXPECT_TRUE(MyPopup::back());
  EXPECT_EQ(tnrtest::runTask(std::move(t)).toInt(), 2);
}

TEST_F(MyPopupTest, AlertAsyncConfirmIsGuardedAndStoresTheAwaitedValue) {
  QTimer gate;
  gate.setSingleShot(true);
  int runs = 0;
  MyAlertArgs a;
  a.onConfirmAsync = [&]() -> QCoro::Task<QVariant> {
    ++runs;
    co_await myPopupTestWait(&gate);
    // The async confirm closes its own alert after the wait. Its awaited value becomes the result.
    MyPopup::back();
    co_return QVariant("done");
  };
  auto t = MyPopup::showAlert("上传", a);
  gate.start(600000);
  click(find<MyBtn>("alertConfirm"));
  // The second click comes while the first run is still waiting, so it is ignored.
  click(find<MyBtn>("alertConfirm"));
  EXPECT_EQ(runs, 1);
  gate.start(0);
  EXPECT_EQ(tnrtest::runTask(std::move(t)).toString(), "done");
}

TEST_F(MyPopupTest, DismissalByBarrierAndEscape) {
  MyAlertArgs fixed;
  // With dismissal off, neither a click on the barrier at (5, 5) nor Escape closes the alert.
  fixed.enableDismissible = false;
  auto t = MyPopup::showAlert("不可关闭", fixed);
  auto* route = MyPopup::topRoute();
  ASSERT_NE(route, nullptr);
  QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::keyClick(route, Qt::Key_Escape);
  EXPECT_EQ(MyPopup::openRouteCount(), 1);
  // A tap on the card never closes.
  QTest::mouseClick(route, Qt::LeftButton, {}, route->card()->geometry().center());
  EXPECT_EQ(MyPopup::openRouteCount(), 1);
  click(find<MyBtn>("alertCancel"));
  tnrtest::runTask(std::move(t));

  // Default alerts close on Escape and on a barrier click.
  auto t2 = MyPopup::showAlert("可关闭");
  QTest::keyClick(MyPopup::topRoute(), Qt::Key_Escape);
  tnrtest::runTask(std::move(t2));
  auto t3 = MyPopup::showAlert("可关闭");
  QTest::mouseClick(MyPopup::topRoute(), Qt::LeftButton, {}, QPoint(5, 5));
  tnrtest::runTask(std::move(t3));
  EXPECT_EQ(MyPopup::openRouteCount(), 0);
}

TEST_F(MyPopupTest, ScopesOpenAndCloseAroundEachRoute) {
  QList<QString> calls;
  // pageInto runs as a route opens. The id it returns, 42, is handed to pageBack when that route
  // closes.
  MyPopup::scopeHooks().pageInto = [&]() -> std::optional<int> {
    calls << "into";
    return 42;
  };
  MyPopup::scopeHooks().pageBack = [&](std::optional<int> id) { calls << QString("back%1").arg(id.value_or(-1)); };
  auto t = MyPopup::showBottomSheet([] { return new QWidget; }, "表");
  EXPECT_EQ(calls, QStringList{"into"});
  MyPopup::back();
  tnrtest::runTask(std::move(t));
  EXPECT_EQ(calls, (QStringList{"into", "back42"}));
  MyPopup::scopeHooks() = {};
}

// Without a host nothing is built. Each call completes at once with its empty result: invalid,
// nullopt or false.
TEST_F(MyPopupTest, NoHostShowsNothingAndCompletesAtOnce) {
  MyPopup::setOverlayHost(nullptr);
  MyAlertArgs a;
  a.onConfirm = [] { return QVariant(1); };
  EXPECT_FALSE(tnrtest::runTask(MyPopup::showAlert("x", a)).isValid());
  tnrtest::runTask(MyPopup::showBottomSheet([] { return new QWidget; }, "x"));
  std::function<QString(const int&)> name = [](const int& v) { return QString::number(v); };
  EXPECT_FALSE(tnrtest::runTask(MyPopup::showSelectSimple<int>({1, 2}, "x", name)).has_value());
  EXPECT_FALSE(tnrtest::runTask(MyPopup::showSnackBarConfirm("t", "x", "取消", 10)));
}

TEST_F(MyPopupTest, SheetSizes) {
  // Usable height just below and at 1200 design px.
  const double at = env().dp(1200);
  EXPECT_DOUBLE_EQ(MyPopup::bottomSheetAutoSize(at).height, 0.7 * at);
  EXPECT_DOUBLE_EQ(MyPopup::bottomSheetAutoSize(at - 1).height, 0.9 * (at - 1));
  EXPECT_DOUBLE_EQ(MyPopup::bottomSheetAutoSize(std::nan("")).width, 0.9 * 1280);
  // 0.9 × 700 = 630.
  EXPECT_DOUBLE_EQ(MyPopup::bottomSheetMaxSize(700).height, 630);

  // Row layout: a card centred 50 design px above the bottom; column: full width to the bottom.
  auto t = MyPopup::showBottomSheet([] { return new QWidget; }, "表", {.depict = "说明"});
  QRect r = MyPopup::topRoute()->card()->geometry();
  const auto size = MyPopup::bottomSheetAutoSize(720);
  EXPECT_EQ(r.height(), int(size.height));
  // QRect::bottom() is one less than top + height, hence the + 1.
  EXPECT_EQ(r.bottom() + 1, 720 - int(env().dp(50)));
  EXPECT_NEAR(r.center().x(), 640, 1);
  ASSERT_NE(find<MyText>("sheetDepict"), nullptr);
  ASSERT_NE(find<QWidget>("sheetClose"), nullptr);
  click(find<QWidget>("sheetClose"));
  tnrtest::runTask(std::move(t));

  // In a 700 × 1280 portrait window the sheet uses the column layout: full width and flush with
  // the bottom edge.
  env().setWindowSize({700, 1280});
  host_->resize(700, 1280);
  auto t2 = MyPopup::showBottomSheet([] { return new QWidget; }, "表", {.enableDismissible = false});
  r = MyPopup::topRoute()->card()->geometry();
  EXPECT_EQ(r.width(), 700);
  EXPECT_EQ(r.bottom() + 1, 1280);
  EXPECT_EQ(find<QWidget>("sheetClose"), nullptr);  // not dismissible: no close button
  QTest::keyClick(MyPopup::topRoute(), Qt::Key_Escape);
  EXPECT_EQ(MyPopup::openRouteCount(), 1);
  MyPopup::back();
  tnrtest::runTask(std::move(t2));
}

TEST_F(MyPopupTest, AlertContentHeightBounds) {
  auto contentRange = [&] {
    auto t = MyPopup::showAlert("x", {.contentStr = "y"});
    auto* c = find<QWidget>("alertContent");
    const auto range = std::make_pair(c->minimumHeight(), c->maximumHeight());
    MyPopup::back();
    tnrtest::runTask(std::move(t));
    return range;
  };
  // 0.9 H = 700 design px: at most 400, at least 160.
  env().setWindowSize({1080, 1920});
  host_->resize(1080, 1920);
  // At 1080 × 1920 the design scale is 1, so this top padding leaves 700 / 0.9 px usable, of which
  // 0.9 is 700 design px.
  env().setWindowPadding({0, 1 - 700.0 / 0.9 / 1920, 0, 0});
  auto r = contentRange();
  EXPECT_EQ(r.first, 160);
  EXPECT_EQ(r.second, 400);
  // 0.9 H = 1200 design px: at most 700.
  env().setWindowPadding({0, 1 - 1200.0 / 0.9 / 1920, 0, 0});
  r = contentRange();
  EXPECT_NEAR(r.second, 700, 1);
}

TEST_F(MyPopupTest, SelectSimpleChoosesWithTapRules) {
  std::function<QString(const QString&)> name = [](const QString& v) { return v.toUpper(); };
  MyPopup::SelectSimpleArgs<QString> args;
  args.defaultValue = "b";
  args.selectValue = "c";
  // Answering false keeps the sheet open after a tap. nullopt lets the tapped value close it as
  // the result.
  args.onTap = [](const QString& v) -> QCoro::Task<std::optional<bool>> {
    if (v == "a") co_return false;
    co_return std::nullopt;
  };
  auto t = MyPopup::showSelectSimple<QString>({"a", "b", "c"}, "选", name, args);
  auto* list = find<MyPopupSelectList>("selectList");
  ASSERT_NE(list, nullptr);
  auto rows = list->rows();
  ASSERT_EQ(rows.size(), 3);
  QStringList titles;
  for (auto* r : rows) titles << r->findChild<MyText*>("rowTitle")->text();
  // The default value's title gets the "（默认）" suffix, and titles go through name.
  EXPECT_EQ(titles, (QStringList{"A", "B（默认）", "C"}));
  EXPECT_FALSE(rows[0]->property("selected").toBool());
  EXPECT_TRUE(rows[2]->property("selected").toBool());
  click(rows[0]);  // answered false: stays open
  tnrtest::spinFor(10);
  EXPECT_EQ(MyPopup::openRouteCount(), 1);
  click(list->rows()[1]);
  EXPECT_EQ(tnrtest::runTask(std::move(t)), std::optional<QString>("b"));

  // selectAll marks nothing; closing without a choice gives none.
  MyPopup::SelectSimpleArgs<QString> all;
  // With selectAll set, selectValue marks no row.
  all.selectAll = true;
  all.selectValue = "a";
  auto t2 = MyPopup::showSelectSimple<QString>({"a"}, "选", name, all);
  EXPECT_FALSE(find<MyPopupSelectList>("selectList")->rows()[0]->property("selected").toBool());
  MyPopup::back();
  EXPECT_FALSE(tnrtest::runTask(std::move(t2)).has_value());
}

TEST_F(MyPopupTest, SelectWithEmptyDepictAndCopy) {
  MySelectArgs a;
  // An empty depict builds no depict widget.
  a.depict = "";
  a.enableCopy = true;
  MySettingListItemData_c row;
  row.title = "版本";
  row.infoCross = "0.60.0";
  a.data = {row};
  auto t = MyPopup::showSelect("信息", a);
  EXPECT_EQ(find<MyText>("sheetDepict"), nullptr);
  auto* r = find<MyPopupSelectList>("selectList")->rows()[0];
  // Pressing a row copies "title:infoCross" to the clipboard. The release then shows the copied
  // toast.
  QTest::mousePress(r, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(tnrtest::spinUntil([] { return QGuiApplication::clipboard()->text() == "版本:0.60.0"; }, 2000));
  QTest::mouseRelease(r, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(MyPopup::easyText(), "已复制");
  MyPopup::back();
  tnrtest::runTask(std::move(t));
}

TEST_F(MyPopupTest, ListInfoFillsUnknownAndIsTiedToTheSheet) {
  // The loader starts only after this delay. Until it answers, the list shows a placeholder.
  MyPopup::timing().listInfoDelayMs = 10;
  int loads = 0;
  auto loader = [&]() -> QCoro::Task<std::vector<MySettingListItemData_c>> {
    ++loads;
    MySettingListItemData_c a, b;
    a.title = "a";
    b.title = "b";
    b.infoCross = "有";
    co_return std::vector<MySettingListItemData_c>{a, b};
  };
  auto t = MyPopup::showListInfo(loader, "信息");
  auto* list = find<MyPopupSelectList>("selectList");
  EXPECT_TRUE(list->showsPlaceholder());
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !list->showsPlaceholder(); }, 2000));
  auto rows = list->rows();
  ASSERT_EQ(rows.size(), 2);
  // A row with no infoCross shows "『未知』".
  EXPECT_EQ(rows[0]->findChild<MyText*>("rowInfo")->text(), "『未知』");
  EXPECT_EQ(rows[1]->findChild<MyText*>("rowInfo")->text(), "有");
  MyPopup::back();
  tnrtest::runTask(std::move(t));

  // Closed before the delay: the delayed fill never runs.
  MyPopup::timing().listInfoDelayMs = 30;
  auto t2 = MyPopup::showListInfo(loader, "信息");
  MyPopup::back();
  tnrtest::runTask(std::move(t2));
  tnrtest::spinFor(80);
  EXPECT_EQ(loads, 1);

  // Closed while the loader runs: its answer reaches nothing.
  MyPopup::timing().listInfoDelayMs = 0;
  QTimer gate;
  gate.setSingleShot(true);
  gate.start(600000);
  bool answered = false;
  auto slow = [&]() -> QCoro::Task<std::vector<MySettingListItemData_c>> {
    co_await myPopupTestWait(&gate);
    answered = true;
    MySettingListItemData_c a;
    a.title = "迟到";
    co_return std::vector<MySettingListItemData_c>{a};
  };
  auto t3 = MyPopup::showListInfo(slow, "信息");
  tnrtest::spinFor(20);
  MyPopup::back();
  tnrtest::runTask(std::move(t3));
  gate.start(0);
  ASSERT_TRUE(tnrtest::spinUntil([&] { return answered; }, 2000));
  tnrtest::spinFor(10);
  EXPECT_EQ(MyPopup::openRouteCount(), 0);
}

TEST_F(MyPopupTest, SnackBarConfirm) {
  // Left alone: false after its duration.
  EXPECT_FALSE(tnrtest::runTask(MyPopup::showSnackBarConfirm("即将播放", "提示", "取消", 20)));
  // Tapped (twice): closes at once with true.
  auto t = MyPopup::showSnackBarConfirm("即将播放", "提示", "取消", 600000);
  auto* bar = find<QWidget>("snackBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->findChild<MyText*>("snackTitle")->text(), "提示");
  EXPECT_EQ(bar->findChild<MyText*>("snackText")->text(), "即将播放");
  auto* btn = bar->findChild<MyBtn*>("snackButton");
  click(btn);
  EXPECT_TRUE(tnrtest::runTask(std::move(t)));
}

TEST_F(MyPopupTest, LaunchUrlShowsFullAddressAndOpensOnConfirm) {
  QList<QUrl> opened;
  MyUrlOpener::open = [&](const QUrl& u) {
    opened << u;
    return true;
  };
  // Only the https link should open. The javascript link is refused with linkRefused and no alert.
  MyMarkdown md("见 [帮助](https://example.com/a?b=1) 与 [坏](javascript:alert(1))");
  QSignalSpy refused(&md, &MyMarkdown::linkRefused);
  Q_EMIT md.anchorClicked(QUrl("javascript:alert(1)"));
  EXPECT_EQ(refused.count(), 1);
  EXPECT_EQ(MyPopup::openRouteCount(), 0);

  Q_EMIT md.anchorClicked(QUrl("https://example.com/a?b=1"));
  ASSERT_EQ(MyPopup::openRouteCount(), 1);
  // The confirm alert shows the link label and the full address, query included.
  EXPECT_EQ(find<MyText>("alertText")->text(), "•『帮助』\n• https://example.com/a?b=1");
  EXPECT_EQ(buttonTexts(), (QStringList{" 取消 ", " 确定 "}));
  click(find<MyBtn>("alertConfirm"));
  tnrtest::spinFor(10);
  EXPECT_EQ(MyPopup::openRouteCount(), 0);
  // The hook is cleared before the asserts so an early return cannot leave it capturing opened.
  MyUrlOpener::open = nullptr;
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].toString(), "https://example.com/a?b=1");
}

TEST_F(MyPopupTest, ColourPickerReportsEveryChangeAndKeepsFiveRecent) {
  QList<QColor> got;
  // Starts from two recent colours.
  auto t = MyPopup::showSelectColor(Qt::red, [&](QColor c) { got << c; }, {Qt::red, Qt::green}, "颜色");
  auto* picker = find<MyColorPicker>("colorPicker");
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->recentColors().size(), 2);
  const auto sw = MyColorPicker::primarySwatches();
  for (int i = 0; i < 6; ++i) picker->pick(sw[i]);
  picker->showPage(1);
  picker->dialog()->setCurrentColor(QColor(1, 2, 3));
  // Six swatch picks plus one dialog change give 7 calls. The recent list stays at 5, newest
  // first.
  EXPECT_EQ(got.size(), 7);
  EXPECT_EQ(got.last(), QColor(1, 2, 3));
  EXPECT_EQ(picker->recentColors().size(), 5);
  EXPECT_EQ(picker->recentColors().first(), QColor(1, 2, 3));
  MyPopup::back();
  tnrtest::runTask(std::move(t));
}

TEST_F(MyPopupTest, UiPortShowsThroughPopupsAndAnswersAlerts) {
  // Makes the popups the active port. Its alert maps confirm to true and cancel to false. The
  // globals it sets are cleared at the end.
  MyPopup::installUiPort();
  auto& port = TnrUiPort::instance();
  port.toast("已保存");
  EXPECT_EQ(MyPopup::easyText(), "已保存");
  auto t = port.alert({.title = "请先登录账号", .contentStr = "是否前往登录账号？", .textConfirm = " 前往 "});
  EXPECT_EQ(buttonTexts(), (QStringList{" 取消 ", " 前往 "}));
  click(find<MyBtn>("alertConfirm"));
  EXPECT_TRUE(tnrtest::runTask(std::move(t)));
  auto t2 = port.alert({.title = "x"});
  click(find<MyBtn>("alertCancel"));
  EXPECT_FALSE(tnrtest::runTask(std::move(t2)));
  TnrUiPort::install(nullptr);
  MyPopup::scopeHooks() = {};
  MyRoute_c::overlayBack = nullptr;
}

// Callbacks close their alert with the route layer's back: the alert goes,
// the page beneath stays; with no alert open the page is popped.
TEST_F(MyPopupTest, RouteBackClosesTheAlertBeforeThePage) {
  MyPopup::installUiPort();
  MyNavigator_c nav;
  auto page = [](const QString& name) {
    auto r = std::make_shared<MyRoutePage_c>();
    r->name = name;
    r->builder = [](const MyRouteRequest&) { return new QObject; };
    return r;
  };
  nav.setRoutes({page("/"), page("/setting")});
  MyRoute_c::setNavigator(&nav);
  auto home = nav.push("/");
  auto setting = nav.push("/setting");
  ASSERT_EQ(nav.depth(), 2);

  MyAlertArgs a;
  a.onConfirm = [] {
    // Inside an alert callback, the route layer's back closes the alert and leaves the /setting
    // page.
    MyRoute_c::back();
    return QVariant(5);
  };
  auto t = MyPopup::showAlert("确认", a);
  click(find<MyBtn>("alertConfirm"));
  EXPECT_EQ(tnrtest::runTask(std::move(t)), QVariant(5));
  EXPECT_EQ(nav.depth(), 2);
  // With no alert open, the same call pops the page.
  MyRoute_c::back();
  EXPECT_EQ(nav.depth(), 1);

  MyRoute_c::setNavigator(nullptr);
  MyRoute_c::overlayBack = nullptr;
  TnrUiPort::install(nullptr);
  MyPopup::scopeHooks() = {};
}

// A store with one chosen value, rebuilt under the id "mode".
class MyPopupTestModeStore : public MyStore {
public:
  // The store's current value that the switch row reads and updates.
  int mode = 1;
};

TEST_F(MyPopupTest, SwitchTextRowShowsFollowsAndChoosesThroughTheSheet) {
  MyPopupTestModeStore store;
  QList<int> changes;
  MySwitchTextGetOptions<int> o;
  o.builderId = "mode";
  o.popupDepict = "选择模式";
  o.toDepict = [](const int& v) { return QString("第%1种").arg(v); };
  // Builds a setting row whose trailing text follows the store under the id "mode". Tapping the
  // row opens a select sheet whose choice goes through the setter.
  auto row = MySettingListItemData_c::buildSwitchTextGetBuilder<MyPopupTestModeStore, int>(
      &store, {1, 2, 3}, 1, [](MyPopupTestModeStore* s) { return s->mode; }, "模式",
      [&](MyPopupTestModeStore* s, int v) {
        changes << v;
        s->mode = v;
        s->update(QStringList{"mode"});
      },
      [](const int& v) { return QString("模式%1").arg(v); }, o);
  EXPECT_TRUE(row.isTitleMain);
  EXPECT_FALSE(row.isIgnoreTrailing);
  EXPECT_FALSE(row.isTrailingInTitle);

  std::unique_ptr<QWidget> trailing(row.trailing());
  auto* value = qobject_cast<MyText*>(trailing.get());
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->text(), "模式1");
  store.mode = 2;
  // update with the builder id "mode" refreshes the trailing text.
  store.update(QStringList{"mode"});
  EXPECT_EQ(value->text(), "模式2");

  // The sheet marks the current value and the default; a choice reaches onChange.
  row.onTap(nullptr, row, 0);
  auto* list = find<MyPopupSelectList>("selectList");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(find<MyText>("sheetDepict")->text(), "选择模式");
  auto rows = list->rows();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0]->findChild<MyText*>("rowTitle")->text(), "模式1（默认）");
  EXPECT_EQ(rows[2]->findChild<MyText*>("rowInfo")->text(), "第3种");
  EXPECT_TRUE(rows[1]->property("selected").toBool());
  click(rows[2]);
  // The choice arrives after the tap is handled, so the event loop must run. The trailing text
  // then follows the store's update.
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !changes.isEmpty(); }, 2000));
  EXPECT_EQ(changes, QList<int>{3});
  EXPECT_EQ(value->text(), "模式3");
  ASSERT_TRUE(tnrtest::spinUntil([] { return MyPopup::openRouteCount() == 0; }, 2000));

  // Dismissed without a choice: nothing changes.
  row.onTap(nullptr, row, 0);
  ASSERT_EQ(MyPopup::openRouteCount(), 1);
  // Closing without a choice calls no setter.
  MyPopup::back();
  tnrtest::spinFor(10);
  EXPECT_EQ(changes, QList<int>{3});
}

TEST_F(MyPopupTest, HelpButtonOpensItsMarkdownSheet) {
  MySimpleBtn_help help("使用帮助", "# 说明\n\n点击播放");
  EXPECT_EQ(help.button()->args().svgName, "help");
  EXPECT_FALSE(help.button()->args().shadow);
  EXPECT_FALSE(help.button()->args().selected);
  help.resize(200, 200);
  help.show();
  click(help.button());
  ASSERT_EQ(MyPopup::openRouteCount(), 1);
  EXPECT_EQ(find<QWidget>("sheetTitle")->findChild<MyText*>()->text(), "使用帮助");
  // A null name matches the first MyMarkdown under the host, which is the help sheet's body.
  auto* md = find<MyMarkdown>(nullptr);
  ASSERT_NE(md, nullptr);
  EXPECT_FALSE(md->shrinkWrap());
  EXPECT_TRUE(md->toPlainText().contains("点击播放"));
}
