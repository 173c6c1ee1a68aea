// The update and notice sheets and the agreement of the start-up checks, on offscreen widgets.

#include "pages/global/setting_procedure_sheets.h"

#include "builder_vek/componets/global/kit_test_env.h"
#include "builder_vek/componets/global/my_btn.h"
#include "builder_vek/componets/global/my_popup.h"
#include "store/setting_procedure_views.h"
#include "support/run_task.h"

#include "builder_vek/componets/global/my_text.h"
#include <QTest>

namespace {

class ProcedureSheetsTest : public ::testing::Test {
protected:
  // Shows an offscreen host, makes it the popup overlay host, then installs the sheet views into
  // the shared instance; TearDown empties that instance and detaches the host.
  void SetUp() override {
    tnrtest::resetKitEnv();
    host_.resize(1000, 700);
    host_.show();
    MyPopup::setOverlayHost(&host_);
    SettingProcedureSheets::install();
  }
  void TearDown() override {
    SettingProcedureViews_c::instance() = {};
    MyPopup::setOverlayHost(nullptr);
  }
  QWidget host_;
};

TEST_F(ProcedureSheetsTest, UpdateSheetOffersSkippingOnlyWhenNotNecessary) {
  // Runs once with a skippable update and once with a required one, checking the warning text and
  // the button count each time.
  for (bool necessary : {false, true}) {
    int updates = 0, ignores = 0;
    SettingUpdateSheet_c s;
    s.versionStr = "0.61.0";
    s.necessary = necessary;
    s.markdown = "## 0.61.0\nlog\n- - -\n";
    s.onUpdate = [&] { ++updates; };
    s.onIgnore = [&] { ++ignores; };
    // The sheet opens asynchronously, so the test waits until a widget named updateSheet appears
    // under the host.
    auto sheet = SettingProcedureViews_c::instance().updateSheet(s);
    ASSERT_TRUE(tnrtest::spinUntil([&] { return host_.findChild<QWidget*>("updateSheet") != nullptr; }, 2000));
    QWidget* body = host_.findChild<QWidget*>("updateSheet");
    QStringList labels;
    for (auto* l : body->findChildren<MyText*>()) labels << l->text();
    // The version is padded with four spaces on each side.
    EXPECT_TRUE(labels.contains("    0.61.0    "));
    EXPECT_EQ(labels.contains("新版本包含重要更新，必须更新才能继续使用哦"), necessary);
    auto* update = body->findChild<MyBtn*>("updateBtn");
    ASSERT_TRUE(update);
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(updates, 1);
    // Ignore and later: present only when the update can wait.
    EXPECT_EQ(body->findChildren<MyBtn*>().size(), necessary ? 1 : 3);
    // Closing the popup lets the sheet task finish; neither closing it nor the update click counts
    // as ignoring.
    MyPopup::back();
    tnrtest::runTask(std::move(sheet));
    EXPECT_EQ(ignores, 0);
  }
}

TEST_F(ProcedureSheetsTest, NoticeSheetButtonRefreshesAndCloses) {
  int known = 0;
  auto sheet = SettingProcedureViews_c::instance().noticeSheet("## 维护\n\n今晚\n", [&] { ++known; });
  ASSERT_TRUE(tnrtest::spinUntil([&] { return host_.findChild<QWidget*>("noticeSheet") != nullptr; }, 2000));
  // The notice sheet's first button is the one checked; clicking it calls the callback once and
  // closes the sheet, so its task can complete.
  auto* btn = host_.findChild<QWidget*>("noticeSheet")->findChild<MyBtn*>();
  ASSERT_TRUE(btn);
  QTest::mouseClick(btn, Qt::LeftButton);
  tnrtest::runTask(std::move(sheet));
  EXPECT_EQ(known, 1);
}

}  // namespace
