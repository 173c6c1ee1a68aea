/*
 * Checks MyBtn sizing, colours, tapping and loading behaviour, MyFullBtn defaults, the stepper row
 * built by MyCtrlBtns and the help button, all under the environment KitTest resets before and
 * after each test. At the default 1920 × 1080 window the expected pixel values are design figures
 * times 0.5625, so 128 design px gives 72. Asynchronous actions are held open by a long
 * single-shot QTimer awaited through myBtnTestWait, then released with start(0).
 * tnrtest::spinUntil runs the event loop until the awaited state appears. Buttons made by the
 * factories live on the heap, and the test deletes them itself.
 */
#include "builder_vek/componets/global/my_btn.h"
#include "builder_vek/componets/global/kit_test_env.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

using tnrtest::KitTest;

class MyBtnTest : public KitTest {};

namespace {
// Finishes only when gate fires. Tests start it with 600000 ms to keep an action running, then
// call start(0) to let it end on the next event-loop pass.
QCoro::Task<void> myBtnTestWait(QTimer* gate) { co_await qCoro(gate).waitForTimeout(); }
}  // namespace

TEST_F(MyBtnTest, WidthRules) {
  MyBtnArgs a;
  a.svgName = "help";
  a.shadow = false;
  a.onTap = [] {};
  MyBtn flat(a);
  // 72 px is 128 design px × 0.5625 at the default window, and the icon is half of that.
  EXPECT_DOUBLE_EQ(flat.sizePx(), 72);
  EXPECT_DOUBLE_EQ(flat.iconSizePx(), 36);
  // With no shadow the width is the icon plus 11.25 px, which is 20 design px × 0.5625.
  EXPECT_DOUBLE_EQ(flat.contentWidth(), 36 + 11.25);
  EXPECT_EQ(flat.height(), 72);
  EXPECT_FALSE(flat.decoration().has_value());

  a.shadow = true;
  MyBtn raised(a);
  // A raised button is as wide as its full 72 px square, not just its icon.
  EXPECT_DOUBLE_EQ(raised.contentWidth(), 72);
  ASSERT_TRUE(raised.decoration().has_value());
  EXPECT_EQ(raised.decoration()->radius, 18);  // size / 4

  MyBtnArgs t;
  t.text = "搜索";
  t.shadow = false;
  MyBtn text(t);
  // Each of the two characters takes 36 px.
  EXPECT_DOUBLE_EQ(text.contentWidth(), 72);  // 2 × 64 design px

  MyBtnArgs both;
  both.svgName = "help";
  both.text = "使用帮助";
  MyBtn helpLike(both);
  // The icon-and-text button adds four characters at 36 px each to the 72 px square.
  EXPECT_DOUBLE_EQ(helpLike.contentWidth(), 72 + 4 * 36);
  // Follows a resize.
  env().setWindowSize({1080, 1920});
  // The size change reaches a button that already exists. 128 px for 128 design px means the scale
  // is 1 at 1080 × 1920.
  EXPECT_DOUBLE_EQ(text.contentWidth(), 128);
  EXPECT_EQ(text.width(), 128);
}

// Checks which colour wins, from the most specific setting to the plainest. With no action and
// greyWhenIdle left at its default, the button is greyed. An explicit color overrides that.
// greyWhenIdle false gives the raised colour even without an action. An action plus selected gives
// the selected colour. An action without shadow gives iconColor.
TEST_F(MyBtnTest, ContentColours) {
  const auto& th = env().theme();
  MyBtnArgs a;
  a.svgName = "help";
  EXPECT_EQ(MyBtn(a).contentColor(), th.disabledBtnContentColor);  // no action
  a.color = QColor(Qt::red);
  EXPECT_EQ(MyBtn(a).contentColor(), QColor(Qt::red));
  a.color.reset();
  a.greyWhenIdle = false;
  EXPECT_EQ(MyBtn(a).contentColor(), th.raisedBtnContentColor);
  a.onTap = [] {};
  a.selected = true;
  EXPECT_EQ(MyBtn(a).contentColor(), th.selectedBtnContentColor);
  a.selected = false;
  a.shadow = false;
  EXPECT_EQ(MyBtn(a).contentColor(), th.iconColor);
}

TEST_F(MyBtnTest, TapRunsActionOnlyWithOne) {
  int taps = 0;
  MyBtnArgs a;
  a.text = "确定";
  a.onTap = [&] { ++taps; };
  MyBtn b(a);
  b.show();
  // A text-only button with onTap runs it once per click and shows a pointing-hand cursor.
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);

  MyBtnArgs inert;
  inert.text = "x";
  MyBtn i(inert);
  // With neither onTap nor onAsyncTap the button is neither tappable nor reports an action.
  EXPECT_FALSE(i.tapEnabled());
  EXPECT_FALSE(i.hasAction());
}

TEST_F(MyBtnTest, AsyncActionIsNotReenteredAndSharedFlagBlocksAll) {
  // Animations are off, so loadingShare jumps straight between 0 and 1 instead of fading.
  env().setAnimatedLevel(MyAnimatedLevel_e::Disable);
  QTimer gate;
  gate.setSingleShot(true);
  int runs = 0;
  auto flag = std::make_shared<MyBtnLoading_c>();
  MyBtnArgs a;
  a.text = "上传";
  a.isLoading = flag;
  // The lambda has no co_ keyword, so it is an ordinary function. runs counts each call at once,
  // and the returned task waits on gate.
  a.onAsyncTap = [&]() -> QCoro::Task<void> {
    ++runs;
    return myBtnTestWait(&gate);
  };
  // Both buttons share flag, so loading on one blocks the other.
  MyBtn* b1 = MyBtn::loading(a);
  MyBtn* b2 = MyBtn::loading(a);
  b1->show();
  b2->show();
  gate.start(600000);  // released by start(0) below
  QTest::mouseClick(b1, Qt::LeftButton);
  EXPECT_TRUE(flag->value());
  // Animations off: the dots replace the content at once.
  EXPECT_EQ(b1->loadingShare(), 1);
  QTest::mouseClick(b1, Qt::LeftButton);
  QTest::mouseClick(b2, Qt::LeftButton);
  // The second click on b1 and the click on b2 come while flag is set, so neither starts a second
  // run.
  EXPECT_EQ(runs, 1);
  gate.start(0);
  // The flag clears only after the awaited task ends, which needs the event loop to deliver the
  // timer.
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !flag->value(); }, 2000));
  EXPECT_EQ(b1->loadingShare(), 0);
  gate.start(600000);
  QTest::mouseClick(b2, Qt::LeftButton);
  EXPECT_EQ(runs, 2);
  gate.start(0);
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !flag->value(); }, 2000));
  // A button deleted while its action runs: the flag still clears.
  gate.start(600000);
  QTest::mouseClick(b1, Qt::LeftButton);
  EXPECT_TRUE(flag->value());
  // The running task outlives both widgets and must still reset the shared flag once gate fires.
  delete b1;
  delete b2;
  gate.start(0);
  EXPECT_TRUE(tnrtest::spinUntil([&] { return !flag->value(); }, 2000));
}

TEST_F(MyBtnTest, AsyncFailureClearsTheFlag) {
  MyBtnArgs a;
  a.text = "x";
  // This lambda is an ordinary function and throws during the call itself, not while awaited.
  // onAsyncDo must still leave isLoading false.
  a.onAsyncTap = []() -> QCoro::Task<void> { throw std::runtime_error("boom"); };
  MyBtn* b = MyBtn::loading(a);
  tnrtest::runTask(b->onAsyncDo());
  EXPECT_FALSE(b->isLoading());
  delete b;
}

TEST_F(MyBtnTest, LoadingCrossFadesWhenAnimationsAllowed) {
  // Medium allows animation, so setting the flag starts a fade rather than an instant switch.
  env().setAnimatedLevel(MyAnimatedLevel_e::Medium);
  auto flag = std::make_shared<MyBtnLoading_c>();
  MyBtnArgs a;
  a.text = "x";
  a.isLoading = flag;
  a.onAsyncTap = []() -> QCoro::Task<void> { co_return; };
  MyBtn b(a);
  flag->setValue(true);
  // Read straight after the change, the fade has only begun. The spin below waits for it to reach
  // 1.
  EXPECT_LT(b.loadingShare(), 1);
  EXPECT_TRUE(tnrtest::spinUntil([&] { return b.loadingShare() == 1; }, 2000));
}

TEST_F(MyBtnTest, FullBtnDefaults) {
  int taps = 0;
  auto* f = MyFullBtn::create([&] { ++taps; }, "确定");
  EXPECT_TRUE(f->args().selected);
  ASSERT_TRUE(f->decoration().has_value());
  EXPECT_EQ(f->decoration()->kind, MyBoxDecoration_c::Kind::Selected);
  // Margins are 30 design px at the side and 50 above, times 0.5625.
  EXPECT_DOUBLE_EQ(f->margin().left(), 30 * 0.5625);
  EXPECT_DOUBLE_EQ(f->margin().top(), 50 * 0.5625);
  EXPECT_DOUBLE_EQ(f->sizePx(), 144 * 0.5625);
  // The hint is (144 + 100) × 0.5625 = 137.25, rounded up to 138.
  EXPECT_EQ(f->sizeHint().height(), int(std::ceil((144 + 100) * 0.5625)));
  f->resize(600, f->sizeHint().height());
  // 600 minus both 30-design-px side margins: 600 − 33.75 = 566.25.
  EXPECT_DOUBLE_EQ(f->frameRect().width(), 600 - 60 * 0.5625);
  f->show();
  // The click goes to the frame centre so it lands inside the margins.
  QTest::mouseClick(f, Qt::LeftButton, {}, f->frameRect().center().toPoint());
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(f->rLetterSpacing(), 10);
  delete f;

  // The in-content variant drops the side margin.
  auto* in = MyFullBtn::inContent([] {}, "保存");
  EXPECT_TRUE(in->args().isInContentBlock);
  EXPECT_DOUBLE_EQ(in->margin().left(), 0);
  delete in;
}

TEST_F(MyBtnTest, StepperRowReportsRawSums) {
  std::vector<std::optional<double>> got;
  auto onChange = [&](std::optional<double> v) { got.push_back(v); };
  // Each tap reports a sum from the value 1.0 the row was built with, since onChange does not feed
  // the value back.
  QWidget* row = MyCtrlBtns::buildSetBtns(onChange, [](double v) { return QString::number(v) + "x"; }, 1.0);
  row->show();
  const auto btns = row->findChildren<MyBtn*>();
  EXPECT_EQ(btns.size(), 5);
  // These five names cover all five buttons; "value" is the centre button showing the formatted
  // value.
  for (const char* name : {"addtion", "add_circle_d", "subtract_circle", "subtract", "value"}) {
    auto* b = row->findChild<MyBtn*>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(2, 2));
  }
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(*got[0], 2.0);
  // The exact double 1.0 + 0.1 is expected, so any rounding of the step would fail this.
  EXPECT_EQ(*got[1], 1.0 + 0.1);  // not rounded
  EXPECT_EQ(*got[2], 1.0 - 0.1);
  EXPECT_EQ(*got[3], 0.0);
  // The value button reports no number.
  EXPECT_FALSE(got[4].has_value());
  EXPECT_EQ(row->findChild<MyBtn*>("value")->args().text, "1x");
  // 200 × 0.5625 = 112.5, which std::lround rounds to 113.
  EXPECT_EQ(row->height(), int(std::lround(200 * 0.5625)));
  delete row;

  MyCtrlBtns::Options o;
  // Without littleInterval the two small-step buttons are not built, leaving 3. A null formatter
  // is also accepted.
  o.littleInterval.reset();
  QWidget* three = MyCtrlBtns::buildSetBtns(onChange, nullptr, 1.0, o);
  EXPECT_EQ(three->findChildren<MyBtn*>().size(), 3);
  delete three;
}

TEST_F(MyBtnTest, HelpButtonOpensOnlyWebAddresses) {
  QList<QUrl> opened;
  // Replaces the global opener so no real browser starts. The hook is cleared before the asserts,
  // so an early ASSERT return cannot leave it capturing the dead local list.
  MyUrlOpener::open = [&](const QUrl& u) {
    opened << u;
    return true;
  };
  auto* h = MyBtn::build_help("https://example.com/help");
  EXPECT_EQ(h->args().text, "使用帮助");
  EXPECT_EQ(h->args().svgName, "help");
  h->show();
  QTest::mouseClick(h, Qt::LeftButton, {}, QPoint(2, 2));
  // A file address is given to a help button too, but a click on it must open nothing.
  auto* bad = MyBtn::build_help("file:///etc/passwd");
  bad->show();
  QTest::mouseClick(bad, Qt::LeftButton, {}, QPoint(2, 2));
  MyUrlOpener::open = nullptr;
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].toString(), "https://example.com/help");
  delete h;
  delete bad;
}
