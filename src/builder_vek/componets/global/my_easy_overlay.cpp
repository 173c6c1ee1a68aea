/*
 * Builds and animates one overlay that covers its host widget. The constructor picks a layout by
 * kind inside a rounded box: a plain toast, a toast with an indicator, a bottom loading bar, or a
 * centred loading card with an action. It then sizes itself to the host and follows the host's
 * resizes. present() and dismiss() move shown_ from 0 to 1 and back through an animation whose
 * every step calls relayout(), which shifts the box from boxTarget() by the unshown part of a 60
 * px travel. Only the loading kind paints a mask, darkening with shown_, and receives mouse
 * presses; a theme change calls restyle().
 */
#include "builder_vek/componets/global/my_easy_overlay.h"

#include "builder_vek/componets/global/my_animated.h"
#include "builder_vek/componets/global/my_loading_dots.h"
#include "builder_vek/componets/global/my_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// The rounded box of a toast or loading view.
class MyEasyBox : public QWidget {
public:
  // The radius is kept as given and turned into a pixel corner by MyRadius on every paint.
  MyEasyBox(QColor color, double designRadius) : color_(color), radius_(designRadius) {
    setAttribute(Qt::WA_TranslucentBackground);
  }
  QColor color() const { return color_; }
  void setColor(QColor c) {
    color_ = c;
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    // Clamped to half the height so a short box becomes a pill; e.g. a radius giving 40 px on a 60
    // px tall box draws 30 px corners.
    const double r = std::min(MyRadius(radius_).x(), height() / 2.0);
    p.drawRoundedRect(rect(), r, r);
  }

private:
  QColor color_;
  double radius_;
};

// The indicator of a success, error or info toast, 40 logical px.
class MyEasyIndicator : public QWidget {
public:
  MyEasyIndicator(MyEasyOverlay::Kind kind, QColor color) : kind_(kind), color_(color) {
    // Fixed 40 x 40 px; every coordinate in paintEvent assumes this square.
    setFixedSize(40, 40);
    setAttribute(Qt::WA_TranslucentBackground);
  }
  void setColor(QColor c) {
    color_ = c;
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // A ring inset by 2 px keeps the 4 px pen inside the square. The mark inside is a check for
    // Success, a cross for Error, and a stem with a dot for any other kind.
    p.drawEllipse(QRectF(2, 2, 36, 36));
    if (kind_ == MyEasyOverlay::Kind::Success) {
      p.drawPolyline(QPolygonF({QPointF(11, 20), QPointF(18, 27), QPointF(29, 14)}));
    } else if (kind_ == MyEasyOverlay::Kind::Error) {
      p.drawLine(QPointF(14, 14), QPointF(26, 26));
      p.drawLine(QPointF(26, 14), QPointF(14, 26));
    } else {
      p.drawLine(QPointF(20, 18), QPointF(20, 28));
      p.drawPoint(QPointF(20, 12));
    }
  }

private:
  MyEasyOverlay::Kind kind_;
  QColor color_;
};

}  // namespace

MyEasyOverlay::MyEasyOverlay(QWidget* host, Kind kind, const QString& text, int durationMs, QWidget* action,
                             bool dismissOnTap)
    : QWidget(host), host_(host), kind_(kind), text_(text), durationMs_(durationMs), dismissOnTap_(dismissOnTap),
      hasAction_(action != nullptr) {
  // Toasts follow loadingStyleLight: either a white box with the theme's main text colour, or a
  // black box with white text.
  const auto& env = MyKitEnv::instance();
  const bool lightStyle = env.theme().loadingStyleLight;
  const QColor boxColor = lightStyle ? QColor(Qt::white) : QColor(Qt::black);
  const QColor textColor = lightStyle ? env.theme().mainTextColor : QColor(Qt::white);
  MyTextMainStyle ts(45);
  ts.weight = 400;
  ts.color = textColor;
  const bool loading = kind == Kind::Loading;
  // Only the loading view blocks input; toasts let clicks through.
  setAttribute(Qt::WA_TransparentForMouseEvents, !loading);
  setAttribute(Qt::WA_NoSystemBackground);

  // Plain toast: the text alone, up to three lines, ellipsised beyond that.
  if (kind == Kind::Toast) {
    box_ = new MyEasyBox(boxColor, 30);
    auto* l = new QHBoxLayout(box_);
    l->setContentsMargins(MyEdgeInsets::symmetric(50, 30).toMargins());
    auto* t = new MyTextMain(text, {.maxLines = 3, .alignment = Qt::AlignCenter,
                                    .overflow = MyTextOverflow::Ellipsis, .style = ts});
    t->setObjectName("toastText");
    l->addWidget(t);
  } else if (kind == Kind::Success || kind == Kind::Error || kind == Kind::Info) {
    // Status toasts stack the indicator above the text, both in the text colour.
    box_ = new MyEasyBox(boxColor, 30);
    auto* l = new QVBoxLayout(box_);
    l->setContentsMargins(MyEdgeInsets::symmetric(60, 40).toMargins());
    l->setSpacing(myDpInt(20));
    l->addWidget(new MyEasyIndicator(kind, textColor), 0, Qt::AlignHCenter);
    auto* t = new MyTextMain(text, {.maxLines = 3, .alignment = Qt::AlignCenter,
                                    .overflow = MyTextOverflow::Ellipsis, .style = ts});
    t->setObjectName("toastText");
    l->addWidget(t);
  } else if (!action) {
    // The loading bar at the bottom of the window.
    box_ = new MyEasyBox(env.isLight() ? QColor(Qt::white) : QColor(Qt::black), 70);
    auto* l = new QHBoxLayout(box_);
    l->setContentsMargins(MyEdgeInsets::symmetric(50, 0).toMargins());
    l->setSpacing(myDpInt(30));
    // Stretches on both sides keep the dots and the text centred as one group inside the wide bar.
    l->addStretch(1);
    auto* dots = new MyLoadingDots(MyLoadingDotsKind::ThreeRotating, env.theme().loadingDotsColor, 100);
    dots->setObjectName("barDots");
    l->addWidget(dots);
    auto* t = new MyTextMain(text, {.maxLines = 1, .alignment = Qt::AlignCenter,
                                    .overflow = MyTextOverflow::Ellipsis, .style = ts});
    t->setObjectName("toastText");
    l->addWidget(t, 0);
    l->addStretch(1);
  } else {
    // The centred card with a tile of white dots, the text and the caller's action.
    box_ = new MyEasyBox(env.isLight() ? QColor(Qt::white) : QColor(Qt::black), 30);
    auto* l = new QVBoxLayout(box_);
    l->setContentsMargins(MyEdgeInsets::all(50).toMargins());
    l->setSpacing(myDpInt(30));
    // A fixed 250 design-px tile holding larger white dots, centred above the text.
    auto* tile = new MyEasyBox(QColor(0xFF66CCFF), 30);
    tile->setFixedSize(myDpInt(250), myDpInt(250));
    auto* tl = new QVBoxLayout(tile);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(new MyLoadingDots(MyLoadingDotsKind::ThreeRotating, Qt::white, 200), 0, Qt::AlignCenter);
    l->addWidget(tile, 0, Qt::AlignHCenter);
    auto* t = new MyTextMain(text, {.maxLines = 1, .alignment = Qt::AlignCenter,
                                    .overflow = MyTextOverflow::Ellipsis, .style = ts});
    t->setObjectName("toastText");
    l->addWidget(t);
    // The action is reparented into the box, so it is deleted along with the overlay.
    action->setParent(box_);
    l->addWidget(action, 0, Qt::AlignHCenter);
  }
  // Each branch above sets box_, so it is never null from here on; it is parented only after it is
  // built.
  box_->setParent(this);
  box_->setObjectName("easyBox");
  // Watching the host's resizes keeps the overlay covering it (see eventFilter).
  host->installEventFilter(this);
  setGeometry(host->rect());
  // A positive duration schedules an animated dismiss. The timer's context is this overlay, so the
  // timer cannot fire after the overlay is deleted. A duration of 0 or less stays until dismissed.
  if (durationMs_ > 0) QTimer::singleShot(durationMs_, this, [this] { dismiss(true); });
  // A theme switch restyles what is shown.
  QObject::connect(&MyKitEnv::instance(), &MyKitEnv::changed, this, [this] { restyle(); });
}

// Repeats the constructor's colour rules: loading boxes follow env.isLight(), the others follow
// loadingStyleLight.
void MyEasyOverlay::restyle() {
  const auto& env = MyKitEnv::instance();
  const bool lightStyle = env.theme().loadingStyleLight;
  const QColor textColor = lightStyle ? env.theme().mainTextColor : QColor(Qt::white);
  if (auto* box = dynamic_cast<MyEasyBox*>(box_)) {
    if (kind_ == Kind::Loading) box->setColor(env.isLight() ? QColor(Qt::white) : QColor(Qt::black));
    else box->setColor(lightStyle ? QColor(Qt::white) : QColor(Qt::black));
  }
  // Texts are found by the toastText object name that the constructor gives them.
  for (auto* t : box_->findChildren<MyText*>("toastText")) {
    MyTextStyle st = t->style();
    st.color = textColor;
    t->setStyle(st);
  }
  // Indicators have no object name, so every child widget is checked by type.
  for (auto* w : box_->findChildren<QWidget*>()) {
    if (auto* i = dynamic_cast<MyEasyIndicator*>(w)) i->setColor(textColor);
  }
  // Only the bar's dots carry the barDots name, so the card's dots stay white.
  if (auto* dots = box_->findChild<MyLoadingDots*>("barDots")) dots->setColor(env.theme().loadingDotsColor);
}

QRect MyEasyOverlay::boxTarget() const {
  const auto& env = MyKitEnv::instance();
  const QSize hint = box_->sizeHint();
  const int W = width();
  const int H = height();
  // Toasts sit 80 px from the top, at most 90% of the overlay's width. E.g. a 1000 px overlay caps
  // a long toast at 900 px, and heightForWidth lets the wrapped text grow taller.
  if (kind_ == Kind::Toast) {
    const int w = std::min(hint.width(), int(W * 0.9));
    const int h = box_->hasHeightForWidth() ? std::max(hint.height(), box_->heightForWidth(w)) : hint.height();
    return {(W - w) / 2, myDpInt(80), w, h};
  }
  // The bar takes 90% of the window width reported by MyKitEnv, not of the overlay, and sits 180
  // px tall, 50 px above the bottom.
  if (kind_ == Kind::Loading && !hasAction_) {
    const int w = int(env.windowWidth() * 0.9);
    const int h = myDpInt(180);
    return {(W - w) / 2, H - h - myDpInt(50), w, h};
  }
  // Every other kind is centred both ways at its size hint, no wider than the overlay.
  const int w = std::min(hint.width(), W);
  return {(W - w) / 2, (H - hint.height()) / 2, w, hint.height()};
}

// Runs on every animation step and host resize. The offset is (1 - shown_) * 60 px: upward for
// toasts and downward for all other kinds. E.g. at shown_ 0.5 a toast sits 30 px above its target.
void MyEasyOverlay::relayout() {
  QRect target = boxTarget();
  // Slides in from its edge (offset style).
  const int travel = myDpInt(60);
  const int dy = kind_ == Kind::Toast ? -int((1 - shown_) * travel) : int((1 - shown_) * travel);
  target.translate(0, dy);
  box_->setGeometry(target);
  update();
}

bool MyEasyOverlay::eventFilter(QObject* o, QEvent* e) {
  if (o == host_ && e->type() == QEvent::Resize) {
    // Following the host's size keeps the mask covering it and the box correctly placed after a
    // window resize.
    setGeometry(host_->rect());
    relayout();
  }
  return QWidget::eventFilter(o, e);
}

void MyEasyOverlay::present() {
  show();
  raise();
  box_->show();
  // A duration of 0 or less jumps straight to fully shown.
  const int ms = MyAnimated::duration(300, MyAnimatedLevel_e::Low);
  if (ms <= 0) {
    shown_ = 1;
    relayout();
    return;
  }
  // Laying out at the current shown_ first puts the box at its fully offset start before the first
  // animation step.
  relayout();
  anim_ = MyAnimated::animateValue(this, shown_, 0.0, 1.0, ms, QEasingCurve::Linear, [this] { relayout(); });
}

void MyEasyOverlay::dismiss(bool animation) {
  // The timer, a tap and a caller may all dismiss; only the first call acts.
  if (dismissing_) return;
  dismissing_ = true;
  // Stopping the show animation lets the hide start from the current shown_, so a half-shown box
  // slides back from where it is.
  if (anim_) anim_->stop();
  const int ms = animation ? MyAnimated::duration(300, MyAnimatedLevel_e::Low) : 0;
  const auto done = [this] {
    hide();
    Q_EMIT dismissed();
    deleteLater();
  };
  // With no animation, or when the overlay is not visible, the cleanup runs at once.
  if (ms <= 0 || !isVisible()) {
    done();
    return;
  }
  anim_ = MyAnimated::animateValue(this, shown_, shown_, 0.0, ms, QEasingCurve::Linear, [this] { relayout(); }, done);
}

void MyEasyOverlay::paintEvent(QPaintEvent*) {
  // Only the loading kind has a mask. Its alpha rises from 0 to 128 with shown_, e.g. 64 halfway
  // through.
  if (kind_ != Kind::Loading) return;
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, int(128 * shown_)));
}

void MyEasyOverlay::mousePressEvent(QMouseEvent* e) {
  // Every press is accepted so it goes no further. A press outside the box dismisses a loading
  // view only when dismissOnTap was set.
  e->accept();
  if (kind_ == Kind::Loading && dismissOnTap_ && !box_->geometry().contains(e->position().toPoint())) dismiss(true);
}
