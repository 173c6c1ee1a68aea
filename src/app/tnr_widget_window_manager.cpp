/*
 * Adapts one QWidget window to the TnrWindowManager interface. An event filter turns Qt move,
 * resize, activation and window-state events into named listener notifications, and the setters
 * change the widget's geometry, state bits and flags. Every method checks window_ first, so with a
 * null window the getters return empty or false values and the setters do nothing. The full-screen
 * and always-on-top setters end with a zero-delay timer wait, so the window system's answer
 * arrives before the caller resumes.
 */
#include "app/tnr_widget_window_manager.h"

#include "manager/tnr_screen_retriever.h"

#include <QEvent>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <qcoro/qcorotimer.h>

namespace {
// Lets the window system's answer to a state change arrive before going on.
QCoro::Task<void> settle() {
  // A zero-delay single-shot timer resumes the coroutine on a later pass of the event loop, after
  // events already queued.
  QTimer t;
  t.setSingleShot(true);
  t.start(0);
  co_await t;
}
}  // namespace

TnrWidgetWindowManager::TnrWidgetWindowManager(QWidget* window, QObject* parent)
    : TnrWindowManager(parent), window_(window) {
  // The filter is installed only when there is a window; without one, no notifications are sent.
  if (window_) window_->installEventFilter(this);
}

bool TnrWidgetWindowManager::eventFilter(QObject* watched, QEvent* event) {
  // Always returns false, so the window still receives every event it watches.
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::Move: notifyListeners("move", &TnrWindowListener::onWindowMoved); break;
    case QEvent::Resize: notifyListeners("resize", &TnrWindowListener::onWindowResized); break;
    case QEvent::WindowActivate: notifyListeners("focus", &TnrWindowListener::onWindowFocus); break;
    case QEvent::WindowDeactivate: notifyListeners("blur", &TnrWindowListener::onWindowBlur); break;
    case QEvent::WindowStateChange: {
      // Compares the old state with the current one bit by bit, so one event can send several
      // notices in this fixed order. For example, going from Maximized to FullScreen sends
      // "unmaximize" and then "enter-full-screen".
      const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
      const Qt::WindowStates now = window_->windowState();
      auto gained = [&](Qt::WindowState s) { return !(before & s) && (now & s); };
      auto lost = [&](Qt::WindowState s) { return (before & s) && !(now & s); };
      if (gained(Qt::WindowMaximized)) notifyListeners("maximize", &TnrWindowListener::onWindowMaximize);
      if (lost(Qt::WindowMaximized)) notifyListeners("unmaximize", &TnrWindowListener::onWindowUnmaximize);
      if (gained(Qt::WindowMinimized)) notifyListeners("minimize", &TnrWindowListener::onWindowMinimize);
      if (lost(Qt::WindowMinimized)) notifyListeners("restore", &TnrWindowListener::onWindowRestore);
      if (gained(Qt::WindowFullScreen)) notifyListeners("enter-full-screen", &TnrWindowListener::onWindowEnterFullScreen);
      if (lost(Qt::WindowFullScreen)) notifyListeners("leave-full-screen", &TnrWindowListener::onWindowLeaveFullScreen);
      break;
    }
    default: break;
  }
  return false;
}

void TnrWidgetWindowManager::setFlag(Qt::WindowType flag, bool on) {
  // Returns early when the flag already has the requested value, so the native window is not
  // recreated for nothing.
  if (!window_ || window_->windowFlags().testFlag(flag) == on) return;
  // Changing flags recreates the native window hidden: show it again when it was shown.
  const bool visible = window_->isVisible();
  window_->setWindowFlag(flag, on);
  if (visible) window_->show();
}

QCoro::Task<void> TnrWidgetWindowManager::waitUntilReadyToShow(TnrWindowOptions_c options,
                                                                std::function<QCoro::Task<void>()> ready) {
  if (window_) {
    if (options.titleBarHidden) setFlag(Qt::FramelessWindowHint, *options.titleBarHidden);
    if (options.minimumSize) window_->setMinimumSize(options.minimumSize->toSize());
    if (options.size) window_->resize(options.size->toSize());
    if (options.center) {
      const QRectF area = TnrScreenRetriever_c::displayUnderCursor().workArea();
      const QSizeF s = window_->size();
      // Centres in the work area of the display under the cursor, using the size after the resize
      // above. For example, a work area at x 0 and 1920 wide with an 800-wide window gives x = 0 +
      // (1920 - 800) / 2 = 560.
      window_->move(QPointF(area.x() + (area.width() - s.width()) / 2, area.y() + (area.height() - s.height()) / 2).toPoint());
    }
  }
  // ready runs only after every option has been applied.
  if (ready) {
    auto t = ready();
    co_await t;
  }
}

QPointF TnrWidgetWindowManager::getPosition() const { return window_ ? QPointF(window_->pos()) : QPointF(); }

QCoro::Task<void> TnrWidgetWindowManager::setPosition(QPointF position) {
  if (window_) window_->move(position.toPoint());
  co_return;
}

QSizeF TnrWidgetWindowManager::getSize() const { return window_ ? QSizeF(window_->size()) : QSizeF(); }
void TnrWidgetWindowManager::setSize(QSizeF size) {
  if (window_) window_->resize(size.toSize());
}
bool TnrWidgetWindowManager::isMaximized() const { return window_ && window_->isMaximized(); }
void TnrWidgetWindowManager::maximize() {
  // The minimized bit is cleared, so maximizing a minimized window brings it back maximized. The
  // other state bits are kept.
  if (window_) window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}
void TnrWidgetWindowManager::unmaximize() {
  if (window_) window_->setWindowState(window_->windowState() & ~Qt::WindowMaximized);
}
bool TnrWidgetWindowManager::isMinimized() const { return window_ && window_->isMinimized(); }
void TnrWidgetWindowManager::minimize() {
  if (window_) window_->setWindowState(window_->windowState() | Qt::WindowMinimized);
}
bool TnrWidgetWindowManager::isVisible() const { return window_ && window_->isVisible(); }
void TnrWidgetWindowManager::show() {
  if (!window_) return;
  // The minimized bit is cleared first, keeping the other bits, before the window is shown.
  if (window_->isMinimized()) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
}
void TnrWidgetWindowManager::hide() {
  if (window_) window_->hide();
}
void TnrWidgetWindowManager::focus() {
  if (!window_) return;
  // The window is raised before it is activated.
  window_->raise();
  window_->activateWindow();
}
bool TnrWidgetWindowManager::isFocused() const { return window_ && window_->isActiveWindow(); }
bool TnrWidgetWindowManager::isFullScreen() const { return window_ && window_->isFullScreen(); }

QCoro::Task<void> TnrWidgetWindowManager::setFullScreen(bool fullScreen) {
  // Returns at once when the window is already in the requested state, so
  // wasMaximizedBeforeFullScreen_ is not overwritten.
  if (!window_ || window_->isFullScreen() == fullScreen) co_return;
  if (fullScreen) {
    wasMaximizedBeforeFullScreen_ = window_->isMaximized();
    window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
  } else {
    Qt::WindowStates s = window_->windowState() & ~Qt::WindowFullScreen;
    // Restores what was saved on entry: a window that was maximized before full screen gets its
    // Maximized bit back when it leaves full screen.
    if (wasMaximizedBeforeFullScreen_) s |= Qt::WindowMaximized;
    window_->setWindowState(s);
  }
  co_await settle();
}

bool TnrWidgetWindowManager::isAlwaysOnTop() const {
  return window_ && window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

QCoro::Task<void> TnrWidgetWindowManager::setAlwaysOnTop(bool onTop) {
  // setFlag shows the window again when it was visible. The settle wait lets the recreated
  // window's state arrive before the caller resumes.
  setFlag(Qt::WindowStaysOnTopHint, onTop);
  co_await settle();
}
