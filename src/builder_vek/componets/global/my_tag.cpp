/*
 * Draws pill labels: a transparent widget whose layout holds the text and whose paintEvent fills a
 * rounded rectangle inside a margin. The margin belongs to the widget, so pillRect removes it
 * before painting and a fixed width adds it back. Sizing sits in myKitFollow callbacks beside the
 * repaint.
 */
#include "builder_vek/componets/global/my_tag.h"

#include "builder_vek/componets/global/my_svg.h"
#include "builder_vek/componets/global/my_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

MyTag::MyTag(const QString& text, Args args, QWidget* parent) : QWidget(parent), args_(std::move(args)) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* lay = new QHBoxLayout(this);
  lay->setSpacing(0);
  if (args_.lead) lay->addWidget(args_.lead, 0, Qt::AlignVCenter);
  MyTextCrossStyle style(args_.fontSize.value_or(34));
  style.color = QColor(Qt::white);
  text_ = new MyTextCross(text, {.maxLines = 1, .alignment = Qt::AlignCenter, .overflow = MyTextOverflow::Ellipsis,
                                 .style = style});
  lay->addWidget(text_, 1);
  myKitFollow(this, [this, lay] {
    // The margin surrounds the pill and the padding lies inside it; the two add up as the layout's
    // contents margins.
    const MyEdgeInsets m = args_.margin.value_or(MyEdgeInsets::only(0, 7));
    const MyEdgeInsets pad = MyEdgeInsets::symmetric(10, 5);
    lay->setContentsMargins(m.toMargins() + pad.toMargins());
    // Fixed width is the design width through myDp plus the margin's left and right, rounded; e.g.
    // 100 at dp 1 with zero sides gives 100.
    if (args_.width) setFixedWidth(int(std::lround(myDp(*args_.width) + m.left() + m.right())));
    // Maximum lets the tag shrink below its hint but never grow past it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    update();
  });
}

MyTag* MyTag::leadSvg(const QString& svgName, const QString& text, QWidget* parent) {
  auto* lead = new QWidget;
  auto* lay = new QHBoxLayout(lead);
  lay->setSpacing(0);
  lay->addWidget(new MySvg(svgName, 30, QColor(Qt::white), MyBoxFit::Contain));
  // The gap depends on whether the text was empty at creation, so an icon-only tag has no space
  // after the icon.
  myKitFollow(lead, [lay, empty = text.isEmpty()] {
    lay->setContentsMargins(0, 0, empty ? 0 : myDpInt(7), 0);
  });
  return new MyTag(text, Args{.lead = lead}, parent);
}

// An opaque default fill is used when the args carry no colour.
QColor MyTag::color() const { return args_.color.value_or(QColor(0xFF66CCFF)); }

QRect MyTag::pillRect() const {
  const MyEdgeInsets m = args_.margin.value_or(MyEdgeInsets::only(0, 7));
  return rect().marginsRemoved(m.toMargins());
}

void MyTag::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double r = MyRadius(12).x();
  p.setPen(Qt::NoPen);
  p.setBrush(color());
  p.drawRoundedRect(pillRect(), r, r);
}

MyTagContent::MyTagContent(const QString& text, std::optional<double> width, MyEdgeInsets margin, int fontSize,
                           QWidget* parent)
    : QWidget(parent), margin_(margin) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* lay = new QHBoxLayout(this);
  lay->setSpacing(0);
  lay->addWidget(new MyTextMain(text, {.maxLines = 1, .alignment = Qt::AlignCenter,
                                       .overflow = MyTextOverflow::Ellipsis, .style = MyTextMainStyle(fontSize)}),
                 0, Qt::AlignCenter);
  myKitFollow(this, [this, lay, width] {
    lay->setContentsMargins(margin_.toMargins() + MyEdgeInsets::symmetric(15, 7).toMargins());
    // The width is captured by value and uses the same formula as MyTag.
    if (width) setFixedWidth(int(std::lround(myDp(*width) + margin_.left() + margin_.right())));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    update();
  });
}

// The margin is a transparent band; the pill fills the rest.
QRect MyTagContent::pillRect() const { return rect().marginsRemoved(margin_.toMargins()); }

void MyTagContent::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double r = MyRadius(15).x();
  p.setPen(Qt::NoPen);
  p.setBrush(MyKitEnv::instance().theme().contentPillColor);
  p.drawRoundedRect(pillRect(), r, r);
}
