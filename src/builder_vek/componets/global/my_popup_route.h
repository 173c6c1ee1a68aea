#pragma once
// A modal layer over the window for one alert or sheet: a barrier in the
// theme's barrier colour and a card that rises from the bottom. It lives from
// open() until it is closed (by its content, a barrier tap or Escape when
// dismissible) and then emits `ended` once.

#include <QEasingCurve>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// Tells the one awaiting a route that it has ended. Lives apart from the
// route, so the news arrives also when the route goes down with its window.
class MyPopupRouteEnd : public QObject {
  Q_OBJECT
public:
  bool ended = false;
  void finish() {
    if (ended) return;
    ended = true;
    Q_EMIT finished();
  }
Q_SIGNALS:
  void finished();
};

// The rounded panel a route shows.
class MyPopupCard : public QWidget {
  Q_OBJECT
public:
  explicit MyPopupCard(QColor color, QWidget* parent = nullptr) : QWidget(parent), color_(color) {}
  void setColor(QColor c) { color_ = c; update(); }
  // Radius in logical px; `topOnly` leaves the bottom corners square.
  void setRadius(double r, bool topOnly) { radius_ = r; topOnly_ = topOnly; update(); }
  QColor color() const { return color_; }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QColor color_;
  double radius_ = 0;
  bool topOnly_ = false;
};

class MyPopupRoute : public QWidget {
  Q_OBJECT
public:
  // `place` gives the card's rectangle for a host size.
  MyPopupRoute(QWidget* host, MyPopupCard* card, bool dismissible, std::function<QRect(QSize)> place,
               int durationMs, QEasingCurve curve);
  ~MyPopupRoute() override;

  MyPopupCard* card() const { return card_; }
  bool isDismissible() const { return dismissible_; }
  bool isClosing() const { return closing_; }
  bool hasEnded() const { return ended_; }
  QRect cardTargetRect() const;

  void open();
  // Animates out, then emits `ended` and deletes itself.
  void close();

Q_SIGNALS:
  void ended();

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void relayout();
  void finish();

  QPointer<QWidget> host_;
  MyPopupCard* card_;
  bool dismissible_;
  std::function<QRect(QSize)> place_;
  int durationMs_;
  QEasingCurve curve_;
  double shown_ = 0;  // 0 hidden .. 1 fully in
  bool closing_ = false;
  bool ended_ = false;
  QPointer<QVariantAnimation> anim_;
};
