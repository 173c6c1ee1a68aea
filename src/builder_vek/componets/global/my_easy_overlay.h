#pragma once
// The toast and loading layer above the whole window. It shows one thing at a
// time: a toast, a success / error / info toast, or a loading view over a mask
// that blocks input. A new one replaces the one shown.

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

class MyEasyOverlay : public QWidget {
  Q_OBJECT
public:
  enum class Kind { Toast, Success, Error, Info, Loading };

  // `durationMs` 0: stays until dismissed.
  MyEasyOverlay(QWidget* host, Kind kind, const QString& text, int durationMs, QWidget* action = nullptr,
                bool dismissOnTap = false);

  Kind kind() const { return kind_; }
  QString text() const { return text_; }
  QWidget* box() const { return box_; }
  bool isDismissing() const { return dismissing_; }

  void present();
  // Takes the colours of the active theme.
  void restyle();
  // Slides out when animated, then deletes itself.
  void dismiss(bool animation = true);

Q_SIGNALS:
  void dismissed();

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void relayout();
  QRect boxTarget() const;

  QPointer<QWidget> host_;
  Kind kind_;
  QString text_;
  int durationMs_;
  bool dismissOnTap_;
  bool hasAction_;
  QWidget* box_ = nullptr;
  double shown_ = 0;
  bool dismissing_ = false;
  QPointer<QVariantAnimation> anim_;
};
