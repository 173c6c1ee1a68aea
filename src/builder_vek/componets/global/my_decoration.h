#pragma once
// The painted looks the theme gives to buttons and blocks: the soft raised
// look, the selected look with its glow, and plain rounded blocks.

#include "builder_vek/componets/global/my_screen.h"

#include <QPainter>

enum class MyBoxShape { Rectangle, Circle };

struct MyBoxDecoration_c {
  enum class Kind { Raised, Selected, Flat };
  Kind kind = Kind::Flat;
  QColor color;
  // Corner radius in logical px (ignored for circles).
  double radius = 0;
  MyBoxShape shape = MyBoxShape::Rectangle;
  // Raised and selected boxes inside content blocks are drawn flatter.
  bool inContent = false;

  void paint(QPainter& p, const QRectF& box) const;
};

class MyDecoration {
public:
  // Corners height / 4 truncated for rectangles, none for circles.
  static MyBoxDecoration_c raisedBtn(double height, double width, MyBoxShape shape, bool inContent);
  static MyBoxDecoration_c selectedBtn(double height, double width, MyBoxShape shape, bool inContent);
  // A soft shadow drawn as expanding translucent layers.
  static void paintSoftShadow(QPainter& p, const QRectF& box, double radius, const QColor& color, double blur,
                              QPointF offset, bool circle = false);
};
