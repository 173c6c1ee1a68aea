/*
 * Checks the global UI port used for toasts, alerts, navigation and sheets. With nothing
 * installed, `TnrUiPort::instance()` gives a default port that shows nothing and answers false or
 * an invalid value. A `RecordingUiPort` installs itself as the instance while it lives, records
 * each call and answers from scripted values, and the default port returns once the recorder is
 * destroyed.
 */
#include "builder_vek/manager/tnr_ui_port.h"

#include "support/recording_ui_port.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

// Installing null brings back the default port. It ignores the toast and answers false to the
// alert and an invalid value to navigation.
TEST(TnrUiPort, StandInAnswersNothingShown) {
  TnrUiPort::install(nullptr);
  auto& port = TnrUiPort::instance();
  port.toast("x");
  EXPECT_FALSE(tnrtest::runTask(port.alert({"t", "c"})));
  EXPECT_FALSE(tnrtest::runTask(port.navigate("/hello", {})).isValid());
}

TEST(TnrUiPort, RecorderRecordsAndAnswersFromScript) {
  {
    // Creating the recorder is enough to make it the instance; no `install` call is needed.
    tnrtest::RecordingUiPort rec;
    auto& port = TnrUiPort::instance();
    EXPECT_EQ(&port, &rec);
    // An empty toast is not recorded, so only the second toast shows up in `toasts`.
    port.toast("");
    port.toast("已复制");
    port.snackBar("窗口已置顶", "", 1500);
    // Scripted alert answers are used in order. The second alert finds none left and answers
    // false.
    rec.alertAnswers = {true};
    EXPECT_TRUE(tnrtest::runTask(port.alert({"请先登录账号", "是否前往登录账号？", " 前往 "})));
    EXPECT_FALSE(tnrtest::runTask(port.alert({"again", ""})));
    rec.navigationResult = 7;
    EXPECT_EQ(tnrtest::runTask(port.navigate("/user/login", 3)).toInt(), 7);
    tnrtest::runTask(port.markdownSheet("新通知", "## hi"));

    EXPECT_EQ(rec.toasts, QStringList{"已复制"});
    ASSERT_EQ(rec.snackBars.size(), 1);
    EXPECT_EQ(rec.snackBars[0].durationMs, 1500);
    ASSERT_EQ(rec.alerts.size(), 2);
    EXPECT_EQ(rec.alerts[0].textConfirm, " 前往 ");
    ASSERT_EQ(rec.navigations.size(), 1);
    EXPECT_EQ(rec.navigations[0].route, "/user/login");
    EXPECT_EQ(rec.navigations[0].arguments.toInt(), 3);
    ASSERT_EQ(rec.sheets.size(), 1);
  }
  // Gone with its owner: the stand-in answers again.
  EXPECT_FALSE(tnrtest::runTask(TnrUiPort::instance().alert({"t", ""})));
}
