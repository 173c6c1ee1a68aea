#include "components/global/my_desk_top_window_host.h"

#include "builder_vek/componets/global/my_popup.h"
#include "builder_vek/manager/tnr_app_exit.h"

#include <QSystemTrayIcon>
#include <QWindow>

namespace {
MyDeskTopWindowHost* myDeskTopHostInstalled = nullptr;
}

MyDeskTopWindowHost::MyDeskTopWindowHost() {
  connect(this, &MyDeskTopWindowHost::changed, &relay(), &MyDeskTopWindowHostRelay::changed);
}

MyDeskTopWindowHostRelay& MyDeskTopWindowHost::relay() {
  static MyDeskTopWindowHostRelay r;
  return r;
}

MyDeskTopWindowHost& MyDeskTopWindowHost::instance() {
  static MyDeskTopWindowHost fallback;
  return myDeskTopHostInstalled ? *myDeskTopHostInstalled : fallback;
}

void MyDeskTopWindowHost::install(MyDeskTopWindowHost* host) {
  myDeskTopHostInstalled = host;
  Q_EMIT relay().changed();
}

bool MyDeskTopWindowHost::isAlwaysOnTop(QWidget* window) const {
  return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

QCoro::Task<void> MyDeskTopWindowHost::setAlwaysTopWindow(QWidget* window, std::optional<bool> value, bool doTip) {
  if (!window) co_return;
  const bool on = value.value_or(!isAlwaysOnTop(window));
  const bool visible = window->isVisible();
  window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (visible) window->show();
  // Read back from the window.
  if (doTip && isAlwaysOnTop(window)) MyPopup::showSnackBar("窗口已置顶", "", nullptr, 1500);
  Q_EMIT changed();
}

QCoro::Task<void> MyDeskTopWindowHost::setExitAppBtnClickEventType(ExitAppBtnClickEventType_e type) {
  exitType_ = type;
  Q_EMIT changed();
  co_return;
}

void MyDeskTopWindowHost::appBackground(QWidget* window) {
  if (!window) return;
  const bool tray = trayAvailable ? trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
  if (!tray) {
    window->showMinimized();
    return;
  }
  hideWindow(window);
}

void MyDeskTopWindowHost::hideWindow(QWidget* window) {
  if (window) window->hide();
}

void MyDeskTopWindowHost::startDragging(QWidget* window, QPoint) {
  if (window && window->windowHandle()) window->windowHandle()->startSystemMove();
}

void MyDeskTopWindowHost::minimize(QWidget* window) {
  if (window) window->showMinimized();
}

bool MyDeskTopWindowHost::isMaximized(QWidget* window) const { return window && window->isMaximized(); }

void MyDeskTopWindowHost::maximize(QWidget* window) {
  if (window) window->showMaximized();
}

void MyDeskTopWindowHost::unmaximize(QWidget* window) {
  if (window) window->showNormal();
}

void MyDeskTopWindowHost::exitApp() { TnrAppExit_c::instance().exitApp(0); }
