/*
 * Paints button decorations: MyBoxDecoration_c::paint draws soft shadows according to its kind,
 * then fills the shape. The factories build raised and selected decorations from theme colours,
 * with a corner radius of a quarter of the height.
 */
#include "builder_vek/componets/global/my_decoration.h"

#include <QPainterPath>

#include <cmath>

namespace {

// A circle uses the shorter side, centred in the box, and ignores the radius.
QPainterPath myDecorationShapePath(const QRectF& box, double radius, bool circle) {
  QPainterPath path;
  if (circle) {
    const double d = std::min(box.width(), box.height());
    path.addEllipse(QRectF(box.center().x() - d / 2, box.center().y() - d / 2, d, d));
  } else {
    path.addRoundedRect(box, radius, radius);
  }
  return path;
}

}  // namespace

void MyDecoration::paintSoftShadow(QPainter& p, const QRectF& box, double radius, const QColor& color, double blur,
                                   QPointF offset, bool circle) {
  // Stacks clamp(ceil(blur/2), 1, 8) growing copies of the shape, outermost first. For blur 12
  // this gives 6 layers: the outermost grows 12 at alpha a/24 and the innermost grows 2 at alpha
  // a/4, so the shadow darkens toward the shape.
  const int layers = std::clamp(int(std::ceil(blur / 2)), 1, 8);
  p.save();
  p.setPen(Qt::NoPen);
  for (int i = layers; i >= 1; --i) {
    const double grow = blur * i / layers;
    QColor c = color;
    c.setAlphaF(float(color.alphaF() / layers * 1.5 * (1.0 - double(i - 1) / layers)));
    p.setBrush(c);
    p.drawPath(myDecorationShapePath(box.translated(offset).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2),
                                     radius + grow / 2, circle));
  }
  p.restore();
}

void MyBoxDecoration_c::paint(QPainter& p, const QRectF& box) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const bool circle = shape == MyBoxShape::Circle;
  const auto& t = MyKitEnv::instance().theme();
  const double blur = myDp(inContent ? 6 : 12);
  // Raised boxes get a dark shadow offset down-right and a light one offset up-left, both skipped
  // inside content blocks. Selected boxes get a downward glow in either case.
  if (kind == Kind::Raised && !inContent) {
    MyDecoration::paintSoftShadow(p, box, radius, t.raisedBtnShadowDark, blur, QPointF(myDp(4), myDp(4)), circle);
    MyDecoration::paintSoftShadow(p, box, radius, t.raisedBtnShadowLight, blur, QPointF(-myDp(4), -myDp(4)), circle);
  } else if (kind == Kind::Selected) {
    MyDecoration::paintSoftShadow(p, box, radius, t.selectedBtnGlowColor, blur, QPointF(0, myDp(4)), circle);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPath(myDecorationShapePath(box, radius, circle));
  p.restore();
}

MyBoxDecoration_c MyDecoration::raisedBtn(double height, double, MyBoxShape shape, bool inContent) {
  MyBoxDecoration_c d;
  d.kind = MyBoxDecoration_c::Kind::Raised;
  d.color = MyKitEnv::instance().theme().raisedBtnColor;
  // A rectangle's radius is the truncated quarter height; for example, 128 gives 32.
  d.radius = shape == MyBoxShape::Circle ? 0 : std::trunc(height / 4);
  d.shape = shape;
  d.inContent = inContent;
  return d;
}

MyBoxDecoration_c MyDecoration::selectedBtn(double height, double, MyBoxShape shape, bool inContent) {
  MyBoxDecoration_c d;
  d.kind = MyBoxDecoration_c::Kind::Selected;
  d.color = MyKitEnv::instance().theme().selectedBtnColor;
  d.radius = shape == MyBoxShape::Circle ? 0 : std::trunc(height / 4);
  d.shape = shape;
  d.inContent = inContent;
  return d;
}
