#pragma once
// A floating bar at the top of the window, shown for a while; its controller
// closes it early and tells when it has closed.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QVariantAnimation;
class MySnackBar;

class MySnackBarController : public QObject {
  Q_OBJECT
public:
  bool isClosed() const { return closed_; }
  // Slides the bar out; `closed` follows once it is gone.
  void close();
  // Completes when the bar has closed (at once when it already has).
  static QCoro::Task<void> waitClosed(std::shared_ptr<MySnackBarController> c);

Q_SIGNALS:
  void closed();

private:
  friend class MySnackBar;
  friend class MyPopup;
  void markClosed();
  QPointer<MySnackBar> bar_;
  bool closed_ = false;
};

class MySnackBar : public QWidget {
  Q_OBJECT
public:
  MySnackBar(QWidget* host, const QString& title, const QString& text, QWidget* button, QWidget* icon,
             int durationMs, std::shared_ptr<MySnackBarController> controller);
  ~MySnackBar() override;
  void present();
  void slideOut();

protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void relayout();
  QPointer<QWidget> host_;
  std::shared_ptr<MySnackBarController> controller_;
  double shown_ = 0;
  bool leaving_ = false;
  QPointer<QVariantAnimation> anim_;
};
