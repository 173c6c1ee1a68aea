#pragma once
// The main window as the stores see it: size, position, minimise, maximise,
// full screen, always on top, show and hide, readiness, and the window events.
// The UI layer installs the implementation over the real window; without one
// every operation does nothing and the queries answer the defaults.

#include <QObject>
#include <QPointF>
#include <QSizeF>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

// Receives the window's events; unused events keep their empty bodies.
class TnrWindowListener {
public:
  virtual ~TnrWindowListener() = default;
  virtual void onWindowMoved() {}
  virtual void onWindowResized() {}
  virtual void onWindowMaximize() {}
  virtual void onWindowUnmaximize() {}
  virtual void onWindowMinimize() {}
  virtual void onWindowRestore() {}
  virtual void onWindowEnterFullScreen() {}
  virtual void onWindowLeaveFullScreen() {}
  virtual void onWindowFocus() {}
  virtual void onWindowBlur() {}
};

struct TnrWindowOptions_c {
  std::optional<QSizeF> size;
  bool center = false;
  std::optional<QSizeF> minimumSize;
  bool skipTaskbar = false;
  // Hidden: the window has no system frame and draws its own title bar.
  std::optional<bool> titleBarHidden;
  std::optional<bool> windowButtonVisibility;
};

class TnrWindowManager : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  ~TnrWindowManager() override;

  // The installed manager; nullptr until the shell installs one.
  static TnrWindowManager* instance();
  static void install(TnrWindowManager* manager);

  // Applies the options, then runs `ready` (which usually shows the window).
  virtual QCoro::Task<void> waitUntilReadyToShow(TnrWindowOptions_c options, std::function<QCoro::Task<void>()> ready) = 0;

  virtual QPointF getPosition() const = 0;
  virtual QCoro::Task<void> setPosition(QPointF position) = 0;
  virtual QSizeF getSize() const = 0;
  virtual void setSize(QSizeF size) = 0;
  virtual bool isMaximized() const = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  virtual bool isMinimized() const = 0;
  virtual void minimize() = 0;
  virtual bool isVisible() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void focus() = 0;
  virtual bool isFocused() const = 0;
  virtual bool isFullScreen() const = 0;
  virtual QCoro::Task<void> setFullScreen(bool fullScreen) = 0;
  virtual bool isAlwaysOnTop() const = 0;
  virtual QCoro::Task<void> setAlwaysOnTop(bool onTop) = 0;

  // Listeners are not owned; remove them before they go.
  void addListener(TnrWindowListener* listener);
  void removeListener(TnrWindowListener* listener);
  int listenerCount() const { return int(listeners_.size()); }

protected:
  // Calls `event` on every listener; a listener's failure is logged and the rest still hear it.
  void notifyListeners(const char* name, void (TnrWindowListener::*event)());

private:
  std::vector<TnrWindowListener*> listeners_;
};
