/*
 * Shows a transient bar that slides down from the top of a host widget and back up. The bar holds
 * its controller by shared pointer, and the controller watches the bar through a guarded pointer.
 * markClosed reports the end once, whether the bar slides out, is deleted or never existed.
 * Construct the bar and call present; the timer or close() then starts slideOut.
 */
#include "builder_vek/componets/global/my_snack_bar.h"

#include "builder_vek/componets/global/my_animated.h"
#include "builder_vek/componets/global/my_text.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <qcoro/qcorosignal.h>

// With no live bar there is nothing to animate, so the controller reports closed itself.
void MySnackBarController::close() {
  if (closed_) return;
  if (bar_) bar_->slideOut();
  else markClosed();
}

// The flag lets closed fire at most once, although both the end of slideOut and the destructor
// call this.
void MySnackBarController::markClosed() {
  if (closed_) return;
  closed_ = true;
  Q_EMIT closed();
}

QCoro::Task<void> MySnackBarController::waitClosed(std::shared_ptr<MySnackBarController> c) {
  if (!c || c->isClosed()) co_return;
  auto closed = qCoro(c.get(), &MySnackBarController::closed);
  co_await std::move(closed);
}

MySnackBar::MySnackBar(QWidget* host, const QString& title, const QString& text, QWidget* button, QWidget* icon,
                       int durationMs, std::shared_ptr<MySnackBarController> controller)
    : QWidget(host), host_(host), controller_(std::move(controller)) {
  // Registers the bar for close(); the QPointer clears itself when the bar is deleted.
  controller_->bar_ = this;
  setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(MyEdgeInsets::symmetric(40, 20).toMargins());
  row->setSpacing(myDpInt(30));
  if (icon) row->addWidget(icon, 0, Qt::AlignVCenter);
  auto* col = new QVBoxLayout;
  col->setSpacing(myDpInt(6));
  auto* t = new MyTextMain(title, {.maxLines = 1, .alignment = Qt::AlignCenter, .overflow = MyTextOverflow::Ellipsis,
                                   .style = MyTextMainStyle(45)});
  t->setObjectName("snackTitle");
  col->addWidget(t);
  if (!text.isEmpty()) {
    auto* s = new MyTextCross(text, {.maxLines = 1, .alignment = Qt::AlignCenter,
                                     .overflow = MyTextOverflow::Ellipsis, .style = MyTextCrossStyle(42)});
    s->setObjectName("snackText");
    col->addWidget(s);
  }
  row->addLayout(col, 1);
  if (button) row->addWidget(button, 0, Qt::AlignVCenter);
  setMinimumHeight(myDpInt(120));
  host->installEventFilter(this);
  // The timer belongs to the bar and dies with it; a negative duration is clamped to zero, so the
  // slide-out starts on the next event-loop turn.
  QTimer::singleShot(std::max(0, durationMs), this, [this] { slideOut(); });
}

MySnackBar::~MySnackBar() {
  if (controller_) controller_->markClosed();
}

void MySnackBar::relayout() {
  if (!host_) return;
  const int W = host_->width();
  // Width is at least the content and 60% of the host, but at most the host less 40 dp; host 1000,
  // hint 400, dp 1 gives min(960, max(400, 600)) = 600.
  const int w = std::min(W - myDpInt(40), std::max(sizeHint().width(), int(W * 0.6)));
  const int h = std::max(minimumHeight(), sizeHint().height());
  const int top = myDpInt(30);
  // At shown_ 0 the bar sits just above the host (y = -h); at 1 its top is 30 dp down. For h 120
  // at 0.5, y = -120 + 75 = -45.
  const int y = int(std::lround(-h + (top + h) * shown_));
  setGeometry((W - w) / 2, y, w, h);
}

bool MySnackBar::eventFilter(QObject* o, QEvent* e) {
  if (o == host_ && e->type() == QEvent::Resize) relayout();
  return QWidget::eventFilter(o, e);
}

void MySnackBar::present() {
  show();
  raise();
  const int ms = MyAnimated::duration(1000, MyAnimatedLevel_e::Low);
  if (ms <= 0) {
    shown_ = 1;
    relayout();
    return;
  }
  relayout();
  anim_ = MyAnimated::animateValue(this, shown_, 0.0, 1.0, ms, QEasingCurve::OutCirc, [this] { relayout(); });
}

void MySnackBar::slideOut() {
  if (leaving_) return;
  leaving_ = true;
  if (anim_) anim_->stop();
  // A bar that was never shown goes at once; otherwise the slide starts from the current shown_,
  // so an interrupted slide-in reverses smoothly.
  const int ms = isVisible() ? MyAnimated::duration(1000, MyAnimatedLevel_e::Low) : 0;
  const auto done = [this] {
    hide();
    if (controller_) controller_->markClosed();
    deleteLater();
  };
  if (ms <= 0) {
    done();
    return;
  }
  anim_ = MyAnimated::animateValue(this, shown_, shown_, 0.0, ms, QEasingCurve::OutCirc, [this] { relayout(); },
                                   done);
}

void MySnackBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // Translucent grey (the blur of the page behind is left out).
  QColor bg = MyKitEnv::instance().isLight() ? QColor(235, 235, 240, 235) : QColor(60, 66, 74, 235);
  p.setBrush(bg);
  const double r = 15;
  p.drawRoundedRect(rect(), r, r);
}
