/*
 * Desktop window actions: pinning on top, the close-button choice, hiding to the tray, dragging,
 * minimise, maximise and exit. instance() returns the installed host or a static fallback, and
 * every host forwards its changed signal to one static relay. When a GlobalStore exists, the pin
 * state and close choice are read from and written through it; otherwise the pin state is read
 * from the window's flags and the choice is kept in the host.
 */
#include "components/global/my_desk_top_window_host.h"

#include "builder_vek/componets/global/my_popup.h"
#include "builder_vek/manager/tnr_app_exit.h"
#include "store/global_store.h"

#include <QSystemTrayIcon>
#include <QWindow>

namespace {
MyDeskTopWindowHost* myDeskTopHostInstalled = nullptr;
}

MyDeskTopWindowHost::MyDeskTopWindowHost() {
  // Listeners connect once to the relay and keep getting signals whichever host is installed.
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
  // The host is not owned here; passing nullptr returns instance() to the fallback.
  myDeskTopHostInstalled = host;
  Q_EMIT relay().changed();
}

bool MyDeskTopWindowHost::isAlwaysOnTop(QWidget* window) const {
  if (const GlobalStore* g = GlobalStore::to()) return g->isAlwaysTopWindow;
  return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

namespace {
void myDeskTopPinWidget(QWidget* window, bool on) {
  const bool visible = window->isVisible();
  // Changing the window flags hides a visible widget in Qt, so it is shown again only if it was
  // visible before.
  window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (visible) window->show();
}
}  // namespace

QCoro::Task<void> MyDeskTopWindowHost::setAlwaysTopWindow(QWidget* window, std::optional<bool> value, bool doTip) {
  if (!window) co_return;
  // No value toggles the current state; the guard covers the host being destroyed while the store
  // call is awaited.
  QPointer<MyDeskTopWindowHost> self(this);
  const bool on = value.value_or(!isAlwaysOnTop(window));
  if (GlobalStore* g = GlobalStore::to()) {
    // The store keeps and saves the state; the shell's window port pins the
    // window, and until it is there the widget is pinned here.
    if (!GlobalStore::windowPort().setAlwaysOnTop) {
      myDeskTopPinWidget(window, on);
      // Nothing to read back from: the requested state stands.
      if (!GlobalStore::windowPort().isAlwaysOnTop) g->isAlwaysTopWindow = on;
    }
    auto set = g->setAlwaysTopWindow(on, doTip);
    co_await std::move(set);
    if (self) Q_EMIT self->changed();
    co_return;
  }
  myDeskTopPinWidget(window, on);
  // Read back from the window.
  if (doTip && isAlwaysOnTop(window)) MyPopup::showSnackBar("窗口已置顶", "", nullptr, 1500);
  Q_EMIT changed();
}

ExitAppBtnClickEventType_e MyDeskTopWindowHost::exitAppBtnClickEventType() const {
  if (const GlobalStore* g = GlobalStore::to()) return g->exitAppBtnClickEventType;
  return exitType_;
}

QCoro::Task<void> MyDeskTopWindowHost::setExitAppBtnClickEventType(ExitAppBtnClickEventType_e type) {
  QPointer<MyDeskTopWindowHost> self(this);
  // Stored here too, so the value is kept when no global store exists.
  exitType_ = type;
  if (GlobalStore* g = GlobalStore::to()) {
    // Stored under the close-button key, so the choice outlives the run.
    auto set = g->setExitAppBtnClickEventType(type);
    co_await std::move(set);
  }
  if (self) Q_EMIT self->changed();
}

void MyDeskTopWindowHost::appBackground(QWidget* window) {
  if (!window) return;
  // A trayAvailable function, when set, replaces the system query.
  const bool tray = trayAvailable ? trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
  if (!tray) {
    // Without a tray the window is minimised rather than hidden.
    window->showMinimized();
    return;
  }
  hideWindow(window);
}

void MyDeskTopWindowHost::hideWindow(QWidget* window) {
  // The shell's window port hides through the global store (lifecycle and
  // overlay follow); without it the widget hides itself.
  if (GlobalStore::to() && GlobalStore::windowPort().hide) {
    // The returned task is not awaited, and the window argument is unused on this path.
    auto t = GlobalStore::appBackground();
    return;
  }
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

// Exits with code 0.
void MyDeskTopWindowHost::exitApp() { TnrAppExit_c::instance().exitApp(0); }
