#pragma once
// Design px and the scaled value types. Values are stored in design px and
// converted when read, so a value made once follows every resize and every
// change of the window scale.

#include "builder_vek/store/my_kit_env.h"

#include <QColor>
#include <QMargins>
#include <QPointF>
#include <QWidget>

#include <cmath>
#include <functional>
#include <optional>

// N design px in logical px at the current window size and scale.
inline double myDp(double designPx) { return MyKitEnv::instance().dp(designPx); }
inline int myDpInt(double designPx) { return static_cast<int>(std::lround(myDp(designPx))); }

// Runs `apply` now and again after every kit change, for as long as `owner` lives.
void myKitFollow(QWidget* owner, std::function<void()> apply);

class MySizedBox {
public:
  MySizedBox(std::optional<double> width = std::nullopt, std::optional<double> height = std::nullopt)
      : width_(width), height_(height) {}
  std::optional<double> width() const;
  std::optional<double> height() const;
  // Gives `w` tight constraints on the axes that are set; the others stay free.
  void applyTo(QWidget* w) const;
  // A fixed-size spacer widget that follows the scale.
  QWidget* build(QWidget* parent = nullptr) const;

private:
  std::optional<double> width_, height_;
};

class MyEdgeInsets {
public:
  MyEdgeInsets() = default;
  static MyEdgeInsets all(double v) { return {v, v, v, v}; }
  static MyEdgeInsets symmetric(double horizontal, double vertical) {
    return {horizontal, horizontal, vertical, vertical};
  }
  static MyEdgeInsets only(double left = 0, double right = 0, double bottom = 0, double top = 0) {
    return {left, right, bottom, top};
  }
  static MyEdgeInsets fromLRBT(double left, double right, double bottom, double top) {
    return {left, right, bottom, top};
  }
  double left() const { return myDp(left_); }
  double right() const { return myDp(right_); }
  double bottom() const { return myDp(bottom_); }
  double top() const { return myDp(top_); }
  QMargins toMargins() const;
  bool isZero() const { return left_ == 0 && right_ == 0 && bottom_ == 0 && top_ == 0; }

private:
  MyEdgeInsets(double l, double r, double b, double t) : left_(l), right_(r), bottom_(b), top_(t) {}
  double left_ = 0, right_ = 0, bottom_ = 0, top_ = 0;
};

class MyRadius {
public:
  explicit MyRadius(double designPx = 0) : v_(designPx) {}
  // Truncated to a whole logical pixel.
  double x() const { return std::trunc(myDp(v_)); }
  double y() const { return x(); }

private:
  double v_;
};

class MyBorderRadius {
public:
  MyBorderRadius(MyRadius tl, MyRadius tr, MyRadius bl, MyRadius br) : tl_(tl), tr_(tr), bl_(bl), br_(br) {}
  static MyBorderRadius circularRInt(int n) { return {MyRadius(n), MyRadius(n), MyRadius(n), MyRadius(n)}; }
  MyRadius topLeft() const { return tl_; }
  MyRadius topRight() const { return tr_; }
  MyRadius bottomLeft() const { return bl_; }
  MyRadius bottomRight() const { return br_; }

private:
  MyRadius tl_, tr_, bl_, br_;
};

class MyOffset {
public:
  MyOffset(double dx = 0, double dy = 0) : dx_(dx), dy_(dy) {}
  double dx() const { return myDp(dx_); }
  double dy() const { return myDp(dy_); }
  QPointF toPointF() const { return {dx(), dy()}; }

private:
  double dx_, dy_;
};

class MyShadow {
public:
  MyShadow(QColor color = Qt::black, MyOffset offset = {}, double blurRadius = 0)
      : color_(color), offset_(offset), blur_(blurRadius) {}
  QColor color() const { return color_; }
  MyOffset offset() const { return offset_; }
  double blurRadius() const { return myDp(blur_); }

private:
  QColor color_;
  MyOffset offset_;
  double blur_;
};

class MyBoxShadow {
public:
  MyBoxShadow(QColor color = Qt::black, MyOffset offset = {}, double blurRadius = 0, double spreadRadius = 0)
      : color_(color), offset_(offset), blur_(blurRadius), spread_(spreadRadius) {}
  QColor color() const { return color_; }
  MyOffset offset() const { return offset_; }
  double blurRadius() const { return myDp(blur_); }
  double spreadRadius() const { return myDp(spread_); }

private:
  QColor color_;
  MyOffset offset_;
  double blur_, spread_;
};
