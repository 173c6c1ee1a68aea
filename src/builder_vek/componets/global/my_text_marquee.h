#pragma once
// A one-line text that scrolls round when it does not fit: 1 s before the
// first movement, 3 s between passes, 10 spaces between the end of one pass
// and the next, both ends faded over 5 % of the width.

#include "builder_vek/componets/global/my_text.h"

#include <QPointer>

class QSequentialAnimationGroup;
class QVariantAnimation;

class MyTextMarquee : public QWidget {
  Q_OBJECT
public:
  // Velocities in design px per second.
  static double defVelocityMiddle() { return 100; }
  static double defVelocitySlow() { return 50; }

  // `velocity` in design px per second; absent: defVelocityMiddle.
  MyTextMarquee(const QString& text, std::optional<Qt::Alignment> alignment = std::nullopt,
                std::optional<double> velocity = std::nullopt, std::optional<MyTextStyle> style = std::nullopt,
                QWidget* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);
  // Logical px per second.
  double velocityPx() const { return myDp(velocity_); }
  Qt::Alignment alignment() const { return alignment_.value_or(Qt::AlignLeft); }
  bool isScrolling() const;
  // The distance of one pass (text plus the gap) and its duration.
  double passDistance() const;
  int passDurationMs() const;
  double offset() const { return offset_; }
  // Where the text starts when it fits (centre alignment centres it).
  double restX() const;

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

private:
  void restart();
  double textWidth() const;

  QString text_;
  std::optional<Qt::Alignment> alignment_;
  double velocity_;
  MyTextStyle style_;
  double offset_ = 0;
  QPointer<QSequentialAnimationGroup> anim_;
};
