/*
 * Turns left-button input on a single-child container into gestures. A press starts a 500 ms timer
 * that reports a long press unless a pan begins first. Moving by the drag distance starts a pan
 * with per-move deltas. A release inside the area that was neither a pan nor a long press is a
 * tap, reported through the virtual onTap().
 */
#include "builder_vek/componets/global/my_gesture_detector.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

MyGestureDetector::MyGestureDetector(QWidget* child, QWidget* parent) : QWidget(parent) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  longTimer_.setSingleShot(true);
  longTimer_.setInterval(500);
  connect(&longTimer_, &QTimer::timeout, this, [this] {
    // Drops a timeout that arrives after the release or once a pan has begun.
    if (!pressed_ || panning_) return;
    longFired_ = true;
    Q_EMIT longPressed();
  });
  if (child) setChild(child);
  setTapEnabled(true);
}

void MyGestureDetector::setChild(QWidget* child) {
  // The previous child is deleted later, so callers must not keep using it.
  if (child_) child_->deleteLater();
  child_ = child;
  if (child_) layout()->addWidget(child_);
}

void MyGestureDetector::setTapEnabled(bool on) {
  tapEnabled_ = on;
  // The hand cursor needs both taps enabled and the global switch on.
  if (on && enableModifyMouseShowType) setCursor(Qt::PointingHandCursor);
  else unsetCursor();
}

void MyGestureDetector::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  pressed_ = true;
  panning_ = false;
  longFired_ = false;
  // Positions are global, so pan deltas are measured on the screen rather than in this widget.
  pressPos_ = lastPos_ = e->globalPosition().toPoint();
  longTimer_.start();
  e->accept();
}

void MyGestureDetector::mouseMoveEvent(QMouseEvent* e) {
  if (!pressed_) return QWidget::mouseMoveEvent(e);
  const QPoint pos = e->globalPosition().toPoint();
  // Manhattan distance against the platform's drag distance; once crossed, panning_ stays set
  // until the release.
  if (!panning_ && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
    panning_ = true;
    longTimer_.stop();
    Q_EMIT panStarted(pressPos_);
  }
  if (panning_) Q_EMIT panUpdated(pos, pos - lastPos_);
  lastPos_ = pos;
  e->accept();
}

void MyGestureDetector::mouseReleaseEvent(QMouseEvent* e) {
  if (!pressed_ || e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  pressed_ = false;
  longTimer_.stop();
  const QPoint pos = e->globalPosition().toPoint();
  if (panning_) {
    panning_ = false;
    Q_EMIT panEnded(pos);
  } else if (!longFired_ && tapEnabled_ && rect().contains(e->position().toPoint())) {
    onTap();
  }
  e->accept();
}

void MyGestureDetector::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
}
