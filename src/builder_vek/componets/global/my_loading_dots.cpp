/*
 * Paints rotating or waving dots whose positions come from a phase looping from 0 to 1 every 1200
 * ms. The loop runs only while the widget is shown. paint() is static and takes its box and phase
 * as arguments.
 */
#include "builder_vek/componets/global/my_loading_dots.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

MyLoadingDots::MyLoadingDots(MyLoadingDotsKind kind, QColor color, std::optional<double> designSize, QWidget* parent)
    : QWidget(parent), kind_(kind), color_(color), designSize_(designSize) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* a = new QVariantAnimation(this);
  a->setStartValue(0.0);
  a->setEndValue(1.0);
  a->setDuration(1200);
  // A loop count of -1 repeats forever.
  a->setLoopCount(-1);
  connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    phase_ = v.toDouble();
    update();
  });
  anim_ = a;
  // With a design size the widget stays fixed at its scaled size, which is recomputed on each
  // myKitFollow callback.
  myKitFollow(this, [this] {
    if (designSize_) setFixedSize(sizeHint());
  });
}

MyLoadingDots::~MyLoadingDots() = default;

QSize MyLoadingDots::sizeHint() const {
  if (!designSize_) return {40, 40};
  // At least 1 px, so a tiny design size never collapses the widget.
  const int s = std::max(1, myDpInt(*designSize_));
  return {s, s};
}

bool MyLoadingDots::isRunning() const { return anim_ && anim_->state() == QAbstractAnimation::Running; }

void MyLoadingDots::showEvent(QShowEvent*) {
  if (anim_) anim_->start();
}

void MyLoadingDots::hideEvent(QHideEvent*) {
  if (anim_) anim_->stop();
}

void MyLoadingDots::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, rect(), kind_, color_, phase_);
}

void MyLoadingDots::paint(QPainter& p, const QRectF& box, MyLoadingDotsKind kind, const QColor& color, double phase) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double side = std::min(box.width(), box.height());
  const QPointF c = box.center();
  constexpr double kPi = std::numbers::pi;
  if (kind == MyLoadingDotsKind::Wave) {
    const int n = 3;
    // Dots have a radius of side/14. The wave places three dots side/5 apart and lifts each by up
    // to side/8 during the positive half of its sine, each 0.9 rad behind the one before.
    const double r = side / 14;
    const double step = side / 5;
    for (int i = 0; i < n; ++i) {
      const double t = phase * 2 * kPi - i * 0.9;
      const double dy = -std::max(0.0, std::sin(t)) * side / 8;
      p.setBrush(color);
      p.drawEllipse(QPointF(c.x() + (i - 1) * step, c.y() + dy), r, r);
    }
  } else {
    // Rotating dots sit evenly on a ring of radius side/5. E.g. three dots are 120 degrees apart
    // and make one full turn per loop.
    const int n = kind == MyLoadingDotsKind::FourRotating ? 4 : 3;
    const double ring = side / 5;
    const double r = side / 14;
    for (int i = 0; i < n; ++i) {
      const double a = phase * 2 * kPi + i * 2 * kPi / n;
      p.setBrush(color);
      p.drawEllipse(QPointF(c.x() + ring * std::cos(a), c.y() + ring * std::sin(a)), r, r);
    }
  }
  p.restore();
}
