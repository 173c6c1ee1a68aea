// A page frame with a toast and a sheet, rendered by a real X server (Xvfb):
// the picture must hold the frame and readable Chinese text, not boxes.

#include "builder_vek/componets/global/kit_test_env.h"
#include "builder_vek/componets/global/my_popup.h"
#include "builder_vek/componets/global/my_text.h"
#include "components/global/my_page_base.h"
#include "support/run_task.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Share of pixels in `r` that differ clearly from the colour at its corner.
double pageShotInk(const QImage& img, QRect r) {
  r = r.intersected(img.rect());
  if (r.isEmpty()) return 0;
  const QColor bg = img.pixelColor(r.topLeft());
  int ink = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green()) + std::abs(c.blue() - bg.blue()) > 120) ++ink;
    }
  return double(ink) / (r.width() * r.height());
}

}  // namespace

// Runs inside Xvfb (started by the test below); writes the picture and the text boxes.
TEST(PageFrameShot, Inner) {
  const QString out = qEnvironmentVariable("TNR_SHOT_OUT");
  if (out.isEmpty()) GTEST_SKIP() << "runs only inside the screenshot test";
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  tnrtest::resetKitEnv();
  auto& env = MyKitEnv::instance();
  env.setAnimatedLevel(MyAnimatedLevel_e::Disable);
  QWidget window;
  window.resize(1280, 720);
  env.setWindowSize({1280, 720});
  auto* lay = new QVBoxLayout(&window);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* body = new MyPageCenterContent({new MyTextMain("页面内容", {.style = MyTextMainStyle(60)})});
  lay->addWidget(new MyPageBase(body, "设置", {}));
  window.show();
  MyPopup::setOverlayHost(&window);
  MyPopup::showEasyToast("窗口已置顶");
  auto sheet = MyPopup::showBottomSheet([] { return new MyTextMain("选择一项", {.style = MyTextMainStyle(60)}); },
                                        "底部菜单");
  tnrtest::spinFor(300);
  QImage shot = window.grab().toImage();
  ASSERT_TRUE(shot.save(out + "/frame.png"));
  QFile boxes(out + "/boxes.txt");
  ASSERT_TRUE(boxes.open(QIODevice::WriteOnly));
  for (const char* name : {"toastText", "sheetTitle"}) {
    auto* holder = window.findChild<QWidget*>(name);
    ASSERT_NE(holder, nullptr) << name;
    // The text itself, not the wider row it sits in.
    QWidget* w = qobject_cast<MyText*>(holder) ? holder : holder->findChild<MyText*>();
    ASSERT_NE(w, nullptr) << name;
    const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
    boxes.write(QString("%1 %2 %3 %4\n").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toUtf8());
  }
  MyPopup::back();
  tnrtest::runTask(std::move(sheet));
  MyPopup::setOverlayHost(nullptr);
}

TEST(PageFrameShot, ChineseTextUnderXvfb) {
  ASSERT_FALSE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty())
      << "no CJK font: Chinese would render as boxes (install fonts-wqy-microhei)";
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  ASSERT_FALSE(xvfb.isEmpty()) << "xvfb-run is missing (scripts/setup.sh installs it)";
  QTemporaryDir dir;
  QProcess p;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("QT_QPA_PLATFORM", "xcb");
  e.insert("TNR_SHOT_OUT", dir.path());
  p.setProcessEnvironment(e);
  p.start(xvfb, {"-a", "-s", "-screen 0 1600x900x24", QFile::symLinkTarget("/proc/self/exe"),
                 "--gtest_filter=PageFrameShot.Inner"});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
  QImage shot(dir.path() + "/frame.png");
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), QSize(1280, 720));
  QFile f(dir.path() + "/boxes.txt");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const auto lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  for (const QString& line : lines) {
    const auto v = line.split(' ');
    const QRect r(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
    // Glyphs leave ink, but a box or a filled bar would cover far more.
    const double ink = pageShotInk(shot, r);
    EXPECT_GT(ink, 0.03) << "blank text at " << line.toStdString();
    EXPECT_LT(ink, 0.6) << "solid block instead of text at " << line.toStdString();
  }
  // Chinese glyphs differ from the missing-glyph box the font would draw otherwise.
  QFont font = MyTextMainStyle(60).font();
  QImage a(200, 60, QImage::Format_ARGB32), b(200, 60, QImage::Format_ARGB32);
  for (auto* img : {&a, &b}) img->fill(Qt::white);
  {
    QPainter pa(&a), pb(&b);
    pa.setFont(font);
    pb.setFont(font);
    pa.drawText(QPointF(5, 45), QString::fromUtf8("窗口"));
    pb.drawText(QPointF(5, 45), QString(QChar(0xFFFF)) + QString(QChar(0xFFFF)));
  }
  EXPECT_NE(a, b);
}
