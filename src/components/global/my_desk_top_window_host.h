#pragma once
// What the page frame's title bar needs of the window and the global store:
// always-on-top, the close-button behaviour, hiding to the background, window
// moves and the graceful exit. Once the global store is registered the pin
// state and the close behaviour are the store's (and saved by it); before
// that they are kept in memory and the window is handled directly. The shell
// may install a host of its own.

#include "store/exit_app_btn_click_event_type.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>


// Repeats the `changed` of every host, the installed one and the stand-in, so
// a title bar made before the shell installs its host still follows it.
class MyDeskTopWindowHostRelay : public QObject {
  Q_OBJECT
Q_SIGNALS:
  void changed();
};

class MyDeskTopWindowHost : public QObject {
  Q_OBJECT
public:
  MyDeskTopWindowHost();
  static MyDeskTopWindowHost& instance();
  static MyDeskTopWindowHostRelay& relay();
  // Not owned; nullptr restores the stand-in. Title bars re-read the new host.
  static void install(MyDeskTopWindowHost* host);

  virtual bool isAlwaysOnTop(QWidget* window) const;
  // `value` none toggles; with `doTip`, the snack "窗口已置顶" when the window is now on top.
  virtual QCoro::Task<void> setAlwaysTopWindow(QWidget* window, std::optional<bool> value, bool doTip);
  virtual ExitAppBtnClickEventType_e exitAppBtnClickEventType() const;
  virtual QCoro::Task<void> setExitAppBtnClickEventType(ExitAppBtnClickEventType_e type);
  // Hides the window; playback goes on. Without a tray the window is minimised
  // instead, so it can still be reached (hosts change only `hideWindow`).
  void appBackground(QWidget* window);
  // What hiding to the background does once a tray is known to exist.
  virtual void hideWindow(QWidget* window);
  virtual void startDragging(QWidget* window, QPoint globalPos);
  virtual void minimize(QWidget* window);
  virtual bool isMaximized(QWidget* window) const;
  virtual void maximize(QWidget* window);
  virtual void unmaximize(QWidget* window);
  // Ends the application gracefully with exit code 0.
  virtual void exitApp();

  // Whether a system tray exists; tests replace it.
  std::function<bool()> trayAvailable = nullptr;

Q_SIGNALS:
  // The pin state or another value the title bar shows changed.
  void changed();

protected:
  ExitAppBtnClickEventType_e exitType_ = ExitAppBtnClickEventType_e::AskForUser;
};
