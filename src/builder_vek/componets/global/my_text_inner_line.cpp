/*
 * Builds a row of an optional lead picture and a one-line, ellipsised main text, and paints a
 * thick round-capped highlighter stroke behind it. Stretches are placed on either side according
 * to the horizontal alignment. The constructor lays out the children and registers a follow
 * callback that recomputes the text's margins and the minimum height. paintEvent asks strokeY and
 * strokeSpan where to draw, so the stroke covers only the text and picture, not the stretches.
 */
#include "builder_vek/componets/global/my_text_inner_line.h"

#include "builder_vek/componets/global/my_svg.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

MyTextInnerLine::MyTextInnerLine(const QString& text, int inset, Qt::Alignment alignment,
                                 std::optional<MyTextStyle> style, const QString& leadPicture, QWidget* parent)
    : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  const bool left = (alignment & Qt::AlignHorizontal_Mask) == Qt::AlignLeft;
  const bool right = (alignment & Qt::AlignHorizontal_Mask) == Qt::AlignRight;
  // Left alignment skips the leading stretch and right alignment skips the trailing one, so centre
  // gets both and the content sits in the middle.
  if (!left) lay->addStretch(1);
  if (!leadPicture.isEmpty()) {
    lead_ = new MySvgImage(leadPicture, 70, MyBoxFit::Contain, false);
    lay->addWidget(lead_);
  }
  text_ = new MyTextMain(text, {.maxLines = 1, .alignment = (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                                .overflow = MyTextOverflow::Ellipsis,
                                .style = style.value_or(MyTextInnerLineStyle())});
  lay->addWidget(text_, 0);
  if (!right) lay->addStretch(1);
  myKitFollow(this, [this, inset] {
    // Half of the inset on each side of the text.
    const int half = myDpInt(inset / 2.0);
    text_->setContentsMargins(half, 0, half, 0);
    // The height must fit both the text and the stroke below its centre line. In design px the
    // centre is 16 above the bottom and half the stroke is 20, so the minimum is 16 + 20 = 36.
    setMinimumHeight(std::max(text_->sizeHint().height(), int(std::ceil(myDp(16) + strokeWidth() / 2))));
    update();
  });
}

void MyTextInnerLine::setText(const QString& text) { text_->setText(text); }

void MyTextInnerLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(MyKitEnv::instance().theme().innerLineHighlightColor, strokeWidth(), Qt::SolidLine, Qt::RoundCap);
  p.setPen(pen);
  const double y = strokeY();
  const auto [from, to] = strokeSpan();
  // The caps are part of the span: the line runs between their centres.
  const double cap = std::min(strokeWidth(), to - from) / 2;
  p.drawLine(QPointF(from + cap, y), QPointF(to - cap, y));
}

QPair<double, double> MyTextInnerLine::strokeSpan() const {
  QRect content = text_->geometry();
  if (lead_) content = content.united(lead_->geometry());
  // Clamped to the widget, so the stroke never starts left of 0 or ends past the right edge.
  return {double(std::max(0, content.left())), double(std::min(width(), content.left() + content.width()))};
}
