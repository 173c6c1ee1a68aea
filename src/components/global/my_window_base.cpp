/*
 * Provides the window layer: it shows the desktop title bar above the child when not in full
 * screen, and the child alone with a top gap in full screen. It paints a background colour, an
 * optional cover-scaled image and an optional gradient.
 */
#include "components/global/my_window_base.h"

#include "builder_vek/componets/global/my_screen.h"
#include "components/global/my_desk_top_windows_header.h"

#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QVBoxLayout>

MyWindowBase::MyWindowBase(QWidget* child, Args args, QWidget* parent)
    : QWidget(parent), child_(child), args_(std::move(args)) {
  lay_ = new QVBoxLayout(this);
  lay_->setSpacing(0);
  myKitFollow(this, [this] { rebuild(); });
}

bool MyWindowBase::drawsBackground() const { return MyKitEnv::instance().drawWindowBackground(); }

QString MyWindowBase::backgroundImgPath() const {
  if (!args_.enableBackgroundImg) return {};
  return args_.backgroundImg.isEmpty() ? MyKitEnv::instance().backgroundImgPath() : args_.backgroundImg;
}

int MyWindowBase::topGap() const { return myDpInt(20); }

void MyWindowBase::rebuild() {
  const bool full = MyKitEnv::instance().isFullScreen();
  while (QLayoutItem* it = lay_->takeAt(0)) delete it;
  if (full && header_) {
    header_->deleteLater();
    header_ = nullptr;
  } else if (!full && !header_) {
    header_ = new MyDeskTopWindowsHeader(this);
    header_->setObjectName("windowHeader");
  }
  // In full screen the header's place becomes a plain 20 design px top margin.
  lay_->setContentsMargins(0, full ? topGap() : 0, 0, 0);
  if (header_) {
    lay_->addWidget(header_);
    lay_->addSpacing(topGap());
  }
  if (child_) lay_->addWidget(child_, 1);
  update();
}

void MyWindowBase::paintEvent(QPaintEvent*) {
  // Another window style (transparent, tinted, acrylic, mica): nothing is drawn.
  if (!drawsBackground()) return;
  QPainter p(this);
  p.fillRect(rect(), args_.color.value_or(MyKitEnv::instance().theme().pageBackgroundColor));
  const QString path = backgroundImgPath();
  if (!path.isEmpty()) {
    QPixmap pm;
    const QString key = "winbg|" + path;
    // Only successful reads are cached, so a path that fails is read again on every paint.
    if (!QPixmapCache::find(key, &pm)) {
      QImageReader r(path);
      const QImage img = r.read();
      if (!img.isNull()) {
        pm = QPixmap::fromImage(img);
        QPixmapCache::insert(key, pm);
      }
    }
    if (!pm.isNull()) {
      // Scaled to cover.
      const QSize s = pm.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
      p.drawPixmap(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s), pm);
    }
  }
  if (args_.enableGradient && args_.gradient) {
    QLinearGradient g = *args_.gradient;
    // ObjectMode makes the gradient's coordinates relative to the filled rect, so it stretches
    // with the window.
    g.setCoordinateMode(QGradient::ObjectMode);
    p.fillRect(rect(), g);
  }
}
