/*
 * Checks that MyKitRoot::install makes a window the popup overlay host and MyPopupUiPort the
 * active TnrUiPort, and that the window's size drives the kit environment's window size and design
 * scale. A RecordingUiPort created afterwards takes the toasts instead of the popups.
 */
#include "builder_vek/componets/global/kit_test_env.h"
#include "builder_vek/componets/global/my_kit_root.h"
#include "builder_vek/componets/global/my_popup.h"
#include "builder_vek/componets/global/my_popup_ui_port.h"
#include "builder_vek/componets/global/my_text.h"
#include "builder_vek/manager/my_route.h"
#include "builder_vek/manager/tnr_ui_port.h"
#include "support/recording_ui_port.h"
#include "support/run_task.h"

class MyKitRootTest : public tnrtest::KitTest {
protected:
  // Clears every global that install or the tests set. spinFor(5) then lets deferred work run
  // before the base reset.
  void TearDown() override {
    TnrUiPort::install(nullptr);
    MyRoute_c::overlayBack = nullptr;
    MyPopup::scopeHooks() = {};
    MyPopup::setOverlayHost(nullptr);
    tnrtest::spinFor(5);
    KitTest::TearDown();
  }
};

// At start the stores' toasts reach the main window and its size drives the scale.
TEST_F(MyKitRootTest, InstallsAdapterPopupLayerAndUiPort) {
  QWidget window;
  window.resize(1280, 720);
  MyKitRoot::install(&window);
  EXPECT_EQ(&TnrUiPort::instance(), &MyPopupUiPort::instance());
  EXPECT_EQ(MyPopup::overlayHost(), &window);
  EXPECT_EQ(env().windowSize(), QSizeF(1280, 720));
  // 0.375 is 720 / 1920. The 0.5625 further down is likewise 1080 / 1920.
  EXPECT_DOUBLE_EQ(env().designScale(), 0.375);

  int changes = 0;
  QObject probe;
  // probe is the connection's context, so the connection ends when probe is destroyed at the end
  // of the test.
  QObject::connect(&env(), &MyKitEnv::changed, &probe, [&] { ++changes; });
  window.show();
  window.resize(1920, 1080);
  EXPECT_EQ(env().windowSize(), QSizeF(1920, 1080));
  EXPECT_DOUBLE_EQ(env().designScale(), 0.5625);
  EXPECT_GE(changes, 1);

  TnrUiPort::instance().toast("已保存");
  auto* text = window.findChild<MyText*>("toastText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "已保存");
}

// Tests swap in a recorder; the popups stay untouched.
TEST_F(MyKitRootTest, RecordingPortReplacesThePopups) {
  QWidget window;
  window.resize(800, 600);
  window.show();
  MyKitRoot::install(&window);
  {
    // While rec lives, it is the port. The toast is recorded and no toastText widget appears on
    // the window.
    tnrtest::RecordingUiPort rec;
    TnrUiPort::instance().toast("失败");
    EXPECT_EQ(rec.toasts, QStringList{"失败"});
    EXPECT_EQ(window.findChild<MyText*>("toastText"), nullptr);
  }
}
