// The shell on a real X server (Xvfb): the tray icon hosted by a real tray
// (trayer) with its menu and a real left click, and the main window of the
// real executable with its title bar.

#include "app/tnr_system_tray.h"
#include "app/tnr_widget_window_manager.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>


namespace {

QString selfPath() { return QFile::symLinkTarget("/proc/self/exe"); }

// Runs `script` under xvfb-run with the test binary as $0; answers the exit code and the output.
std::pair<int, QByteArray> runUnderXvfb(const QString& script, const QStringList& args, QProcessEnvironment env,
                                        const QString& screen = "1600x900x24") {
  QProcess p;
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.remove("DBUS_SESSION_BUS_ADDRESS");  // the tray goes through the X11 tray host
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStandardPaths::findExecutable("xvfb-run"),
          QStringList{"-a", "-s", "-screen 0 " + screen, "sh", "-c", script, selfPath()} + args);
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished(5000);
    return {-1, p.readAll()};
  }
  return {p.exitCode(), p.readAll()};
}

// Share of pixels of `r` that differ clearly from `bg`.
double inkShare(const QImage& img, QRect r, QColor bg) {
  r = r.intersected(img.rect());
  if (r.isEmpty()) return 0;
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green()) + std::abs(c.blue() - bg.blue()) > 90) ++n;
    }
  return double(n) / (r.width() * r.height());
}

struct TrayRecorder : TnrTrayListener {
  void onTrayIconMouseDown() override {
    if (TnrSystemTray::actions().showWindow) TnrSystemTray::actions().showWindow();
  }
};

TEST(TrayXvfb, Inner) {
  if (qEnvironmentVariable("TNR_TRAY_INNER").isEmpty()) GTEST_SKIP() << "runs only inside the tray test";
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  ASSERT_TRUE(tnrtest::spinUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000)) << "no tray host";
  QWidget window;
  window.resize(400, 400);
  TnrWidgetWindowManager wm(&window);
  QStringList ran;
  auto& a = TnrSystemTray::actions();
  a.showWindow = [&] {
    ran << "show";
    wm.show();
    wm.focus();
  };
  a.hideWindow = [&] {
    ran << "hide";
    wm.hide();
  };
  a.next = [&] { ran << "next"; };
  TrayRecorder listener;
  auto& tray = TnrSystemTray::instance();
  tray.setListener(&listener);
  tnrtest::runTask(tray.initDesktopSystemTray());
  ASSERT_TRUE(tray.icon());
  EXPECT_TRUE(tray.icon()->isVisible());
  EXPECT_EQ(tray.icon()->toolTip(), "Velodia");
  EXPECT_FALSE(tray.icon()->icon().isNull());
  QStringList labels;
  for (QAction* act : tray.menu()->actions()) labels << (act->isSeparator() ? "-" : act->text());
  EXPECT_EQ(labels, (QStringList{"上一曲", "播放/暂停", "下一曲", "-", "打开/关闭『悬浮歌词』", "-", "显示窗口", "隐藏窗口",
                                 "退出Velodia"}));
  for (QAction* act : tray.menu()->actions())
    if (act->isSeparator()) {
      EXPECT_FALSE(act->isEnabled());
    }

  tray.menu()->actions()[2]->trigger();
  tray.menu()->actions()[7]->trigger();
  EXPECT_FALSE(window.isVisible());
  // The icon is embedded in the tray host; a left press on it shows the hidden window,
  // a right press only opens the menu.
  ASSERT_TRUE(tnrtest::spinUntil([&] { return !tray.icon()->geometry().isEmpty(); }, 20000));
  Q_EMIT tray.icon()->activated(QSystemTrayIcon::Context);
  EXPECT_FALSE(window.isVisible());
  Q_EMIT tray.icon()->activated(QSystemTrayIcon::Trigger);
  ASSERT_TRUE(tnrtest::spinUntil([&] { return window.isVisible(); }, 10000)) << ran.join(",").toStdString();
  EXPECT_EQ(ran, (QStringList{"next", "hide", "show"}));
  tray.setListener(nullptr);
  tray.dispose();
  a = {};
}

TEST(TrayXvfb, IconAndMenuOnARealTrayHost) {
  const QString trayer = QStandardPaths::findExecutable("trayer");
  if (QStandardPaths::findExecutable("xvfb-run").isEmpty() || trayer.isEmpty())
    GTEST_SKIP() << "xvfb-run or trayer is missing (scripts/setup.sh installs both)";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TNR_TRAY_INNER", "1");
  const auto [code, out] = runUnderXvfb(
      "trayer --edge top --align left --widthtype request --height 32 & t=$!; "
      "\"$0\" --gtest_filter=TrayXvfb.Inner; rc=$?; kill $t; exit $rc",
      {}, env, "1280x800x24");
  EXPECT_EQ(code, 0) << out.toStdString();
  EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

// Grabs the screen until the main window with its title bar is on it.
TEST(MainWindowShot, Grab) {
  const QString out = qEnvironmentVariable("TNR_SHOT_OUT");
  if (out.isEmpty()) GTEST_SKIP() << "runs only inside the main window test";
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  QImage shot;
  // The window opens centred at its default 960 x 540 on the 1600 x 900 screen.
  const QRect window(320, 180, 960, 540);
  const QRect titleBar(window.x(), window.y(), window.width(), 50);
  int seen = 0;
  // Until the window is there with its title bar in several grabs in a row (the start-up pages settle meanwhile).
  const bool appeared = tnrtest::spinUntil([&] {
    tnrtest::spinFor(100);
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    // The logo and the window buttons stand out of the bar, also behind a dimmed alert.
    const bool there = shot.pixelColor(window.topLeft() + QPoint(5, 60)) != QColor(Qt::black) &&
                       inkShare(shot, titleBar, shot.pixelColor(titleBar.center())) > 0.005;
    seen = there ? seen + 1 : 0;
    return seen >= 15;
  }, 60000);
  ASSERT_TRUE(shot.save(out + "/main.png"));
  ASSERT_TRUE(appeared) << "the main window with its title bar did not appear";
}

TEST(MainWindowShot, RealExecutableShowsItsWindowWithTitleBar) {
  if (QStandardPaths::findExecutable("xvfb-run").isEmpty()) GTEST_SKIP() << "xvfb-run is missing (scripts/setup.sh installs it)";
  tnrtest::TempXdg xdg;
  QTemporaryDir dir;
  QProcessEnvironment env;
  for (const QString& kv : xdg.childEnvironment()) {
    const qsizetype eq = kv.indexOf('=');
    env.insert(kv.left(eq), kv.mid(eq + 1));
  }
  env.insert("TNR_SHOT_OUT", dir.path());
  const auto [code, out] = runUnderXvfb(
      "\"$1\" & a=$!; \"$0\" --gtest_filter=MainWindowShot.Grab; rc=$?; kill $a; exit $rc", {TUNARIA_BIN}, env);
  const QString keep = qEnvironmentVariable("TNR_SHOT_KEEP");
  if (!keep.isEmpty()) QFile::copy(dir.path() + "/main.png", keep);
  EXPECT_EQ(code, 0) << out.toStdString();
  QImage shot(dir.path() + "/main.png");
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), QSize(1600, 900));
}

}  // namespace
