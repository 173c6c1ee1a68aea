/*
 * Shows a modal layer over its host: the route covers the host, paints a barrier whose alpha
 * scales with `shown_`, and slides the card from the host's bottom edge up to the rectangle
 * `place_` returns. open() shows the route and animates `shown_` from 0 to 1. close() animates it
 * back down, after which finish() hides the route, emits `ended` and schedules deletion. A host
 * resize, caught by the event filter, refits the route and recomputes the card. The `ended_` flag
 * makes `ended` fire once, whether finish() or the destructor runs first.
 */
#include "builder_vek/componets/global/my_popup_route.h"

#include "builder_vek/componets/global/my_animated.h"
#include "builder_vek/store/my_kit_env.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

void MyPopupCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color_);
  QPainterPath path;
  if (topOnly_) {
    const QRectF r = rect();
    // For top-only rounding the path runs `radius_` past the bottom edge and the clip cuts it off,
    // so only the top corners show as round; e.g. height 100 and radius 20 give a path down to
    // 120, clipped at 100.
    path.addRoundedRect(r.adjusted(0, 0, 0, radius_), radius_, radius_);
    p.setClipRect(r);
  } else {
    path.addRoundedRect(rect(), radius_, radius_);
  }
  p.drawPath(path);
}

MyPopupRoute::MyPopupRoute(QWidget* host, MyPopupCard* card, bool dismissible, std::function<QRect(QSize)> place,
                           int durationMs, QEasingCurve curve)
    : QWidget(host), host_(host), card_(card), dismissible_(dismissible), place_(std::move(place)),
      durationMs_(durationMs), curve_(curve) {
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  // The card becomes a child of the route, so it is drawn above the barrier and goes down with the
  // route.
  card_->setParent(this);
  // Host resizes reach eventFilter, which keeps the route covering the host.
  host->installEventFilter(this);
  setGeometry(host->rect());
  hide();
}

MyPopupRoute::~MyPopupRoute() {
  // Taken down with its window: the awaiting side still hears the end.
  if (!ended_) {
    ended_ = true;
    Q_EMIT ended();
  }
}

// Without a place function the card gets an empty rectangle.
QRect MyPopupRoute::cardTargetRect() const { return place_ ? place_(size()) : QRect(); }

void MyPopupRoute::relayout() {
  const QRect target = cardTargetRect();
  const int hiddenY = height();
  // Interpolates between just below the bottom edge (`shown_` 0) and the target top (`shown_` 1);
  // e.g. height 800, target y 500 and `shown_` 0.5 give y 650.
  const int y = int(std::lround(hiddenY + (target.y() - hiddenY) * shown_));
  card_->setGeometry(target.x(), y, target.width(), target.height());
  update();
}

bool MyPopupRoute::eventFilter(QObject* o, QEvent* e) {
  if (o == host_ && e->type() == QEvent::Resize) {
    setGeometry(host_->rect());
    relayout();
  }
  return QWidget::eventFilter(o, e);
}

void MyPopupRoute::open() {
  show();
  raise();
  setFocus();
  card_->show();
  // A zero or negative duration jumps straight to fully shown, with no animation.
  if (durationMs_ <= 0) {
    shown_ = 1;
    relayout();
    return;
  }
  relayout();
  anim_ = MyAnimated::animateValue(this, shown_, 0.0, 1.0, durationMs_, curve_, [this] { relayout(); });
}

void MyPopupRoute::close() {
  // Guards against a second close, e.g. a barrier tap followed by Escape, which would start a
  // second animation and finish twice.
  if (closing_) return;
  closing_ = true;
  // Stops a still-running open animation so it cannot fight the closing one.
  if (anim_) anim_->stop();
  // A route that was never shown has nothing to animate, so it ends at once.
  if (durationMs_ <= 0 || !isVisible()) {
    finish();
    return;
  }
  anim_ = MyAnimated::animateValue(this, shown_, shown_, 0.0, durationMs_, curve_, [this] { relayout(); },
                                   [this] { finish(); });
}

void MyPopupRoute::finish() {
  hide();
  if (!ended_) {
    ended_ = true;
    Q_EMIT ended();
  }
  deleteLater();
}

void MyPopupRoute::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QColor c = MyKitEnv::instance().theme().barrierColor;
  // The barrier fades in and out with the card, as its alpha is scaled by `shown_`.
  c.setAlphaF(float(c.alphaF() * shown_));
  p.fillRect(rect(), c);
}

void MyPopupRoute::mousePressEvent(QMouseEvent* e) {
  // The press is accepted in every case, so it never reaches widgets under the barrier.
  e->accept();
  // A tap on the card never closes; outside it closes only a dismissible route.
  if (!card_->geometry().contains(e->position().toPoint()) && dismissible_) close();
}

void MyPopupRoute::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back) {
    // The back event is always consumed.
    e->accept();
    if (dismissible_) close();
    return;
  }
  QWidget::keyPressEvent(e);
}
