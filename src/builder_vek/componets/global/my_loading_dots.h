#pragma once
// Loading-dots animations: rotating dots and a staggered wave.

#include "builder_vek/componets/global/my_screen.h"

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

enum class MyLoadingDotsKind { FourRotating, ThreeRotating, Wave };

class MyLoadingDots : public QWidget {
  Q_OBJECT
public:
  // `designSize` absent: the dots fill the widget.
  MyLoadingDots(MyLoadingDotsKind kind, QColor color, std::optional<double> designSize = std::nullopt,
                QWidget* parent = nullptr);
  ~MyLoadingDots() override;

  QSize sizeHint() const override;
  bool isRunning() const;
  QColor color() const { return color_; }
  void setColor(const QColor& c) {
    color_ = c;
    update();
  }

  // One frame of the animation at `phase` (0..1) inside `box`.
  static void paint(QPainter& p, const QRectF& box, MyLoadingDotsKind kind, const QColor& color, double phase);

protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

private:
  MyLoadingDotsKind kind_;
  QColor color_;
  std::optional<double> designSize_;
  double phase_ = 0;
  QPointer<QVariantAnimation> anim_;
};
