/*
 * Draws one line of text that, when wider than the widget, scrolls left in a loop with faded ends;
 * otherwise it sits still at the aligned position. restart is the one place the animation is
 * managed: the kit follow callback, setText and resizeEvent all call it. It discards any running
 * animation, resets offset_ and builds a new one only when the text overflows. The animation
 * drives offset_, paintEvent draws from it, and isScrolling only reports whether an animation
 * exists.
 */
#include "builder_vek/componets/global/my_text_marquee.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

namespace {
// Measured in the style's font, so the gap grows and shrinks with the text size.
const QString kMarqueeGap = QString(10, QChar(' '));
}

MyTextMarquee::MyTextMarquee(const QString& text, std::optional<Qt::Alignment> alignment,
                             std::optional<double> velocity, std::optional<MyTextStyle> style, QWidget* parent)
    : QWidget(parent),
      text_(text),
      alignment_(alignment),
      velocity_(velocity.value_or(defVelocityMiddle())),
      style_(style.value_or(MyTextCrossStyle())) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  myKitFollow(this, [this] {
    setFont(style_.font());
    updateGeometry();
    restart();
  });
}

void MyTextMarquee::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  restart();
}

double MyTextMarquee::textWidth() const { return QFontMetricsF(style_.font()).horizontalAdvance(text_); }

double MyTextMarquee::passDistance() const {
  return textWidth() + QFontMetricsF(style_.font()).horizontalAdvance(kMarqueeGap);
}

int MyTextMarquee::passDurationMs() const {
  const double v = velocityPx();
  if (v <= 0) return 0;
  // The duration is rounded to whole ms and is at least 1. For example, a 400 px text plus a 100
  // px gap at 100 px/s gives 5000 ms.
  return std::max(1, int(std::lround(passDistance() / v * 1000.0)));
}

bool MyTextMarquee::isScrolling() const { return anim_ != nullptr; }

double MyTextMarquee::restX() const {
  const double free = width() - textWidth();
  // Text as wide as or wider than the widget starts at 0 whatever the alignment.
  if (free <= 0) return 0;
  const auto h = alignment() & Qt::AlignHorizontal_Mask;
  if (h == Qt::AlignHCenter) return free / 2;
  if (h == Qt::AlignRight) return free;
  return 0;
}

QSize MyTextMarquee::sizeHint() const {
  const QFontMetricsF fm(style_.font());
  // One pixel more than the rounded-up advance width; the height is the font's line spacing.
  return {int(std::ceil(fm.horizontalAdvance(text_))) + 1, int(std::ceil(fm.lineSpacing()))};
}

void MyTextMarquee::resizeEvent(QResizeEvent*) { restart(); }

void MyTextMarquee::restart() {
  if (anim_) {
    anim_->stop();
    delete anim_;
  }
  offset_ = 0;
  update();
  // No animation is built for a widget with no width, text that fits, or a zero velocity. In those
  // cases offset_ stays 0 and paintEvent draws the still text at restX.
  if (width() <= 0 || textWidth() <= width() || passDurationMs() <= 0) return;
  auto* group = new QSequentialAnimationGroup(this);
  // The 1 s pause sits outside the looping group, so it runs only once per restart.
  group->addAnimation(new QPauseAnimation(1000, group));
  auto* loop = new QSequentialAnimationGroup(group);
  auto* move = new QVariantAnimation(loop);
  move->setStartValue(0.0);
  // Moving by exactly passDistance puts the second copy, which is drawn passDistance to the right,
  // where the first one started, so each new pass begins without a jump.
  move->setEndValue(passDistance());
  move->setDuration(passDurationMs());
  connect(move, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    offset_ = v.toDouble();
    update();
  });
  loop->addAnimation(move);
  loop->addAnimation(new QPauseAnimation(3000, loop));
  // A loop count of -1 repeats the move and the 3 s pause until restart deletes the group.
  loop->setLoopCount(-1);
  group->addAnimation(loop);
  anim_ = group;
  group->start();
}

void MyTextMarquee::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(style_.font());
  const QFontMetricsF fm(style_.font());
  // Centres the line box vertically, then moves down by the ascent to get the baseline.
  const double y = (height() - fm.lineSpacing()) / 2 + fm.ascent();
  if (!isScrolling()) {
    p.setPen(style_.resolvedColor());
    p.drawText(QPointF(restX(), y), text_);
    return;
  }
  // While scrolling, the text is drawn into an offscreen image at the device pixel ratio, so the
  // fade mask applies only to the text and not to what shows through the translucent widget.
  QImage img(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(devicePixelRatioF());
  img.fill(Qt::transparent);
  {
    QPainter ip(&img);
    ip.setFont(style_.font());
    ip.setPen(style_.resolvedColor());
    ip.drawText(QPointF(-offset_, y), text_);
    ip.drawText(QPointF(-offset_ + passDistance(), y), text_);
    // Fade both ends over 5 % of the width.
    ip.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, Qt::transparent);
    g.setColorAt(0.05, Qt::black);
    g.setColorAt(0.95, Qt::black);
    g.setColorAt(1, Qt::transparent);
    ip.fillRect(rect(), g);
  }
  p.drawImage(QPointF(0, 0), img);
}
