#pragma once
// The desktop title bar: a drag area with the logo, the always-on-top pin and
// the minimise, maximise and close buttons. Close follows the stored close
// behaviour: ask, close, or hide to the background.

#include <QWidget>

#include <qcoro/qcorotask.h>

class MyBtn;

class MyDeskTopWindowsHeader : public QWidget {
  Q_OBJECT
public:
  explicit MyDeskTopWindowsHeader(QWidget* parent = nullptr);

  MyBtn* pinBtn() const { return pin_; }
  QWidget* dragArea() const { return drag_; }

  void onClose();
  // The exit question: "退出应用" ends the app, "后台播放" hides the window;
  // with "记住我的选择" on, the choice is stored first.
  static QCoro::Task<void> showExitAlert(QWidget* window);

private:
  void rebuildPin();

  MyBtn* pin_ = nullptr;
  QWidget* drag_ = nullptr;
  QWidget* pinSlot_ = nullptr;
};
