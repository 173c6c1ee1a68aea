#pragma once
// The tray icon with its menu: previous, play/pause, next, the lyric overlay
// switch, show and hide the window, and exit. A left click shows the window;
// a right click opens the menu.

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <qcoro/qcorotask.h>

#include <functional>

struct TnrTrayMenuItem_c {
  QString label;
  bool separator = false;
  std::function<void()> onClick;
};

// The tray's only listener (the root view's state).
class TnrTrayListener {
public:
  virtual ~TnrTrayListener() = default;
  virtual void onTrayIconMouseDown() {}
  virtual void onTrayIconRightMouseDown() {}
  virtual void onTrayMenuItemClick(const TnrTrayMenuItem_c& item) {
    if (item.onClick) item.onClick();
  }
};

class TnrSystemTray : public QObject {
  Q_OBJECT
public:
  static TnrSystemTray& instance();

  // What the menu items do; each belongs to another part and is installed by it.
  struct Actions {
    std::function<void()> prev;                // PlaylistStore.prev_click
    std::function<void()> playOrPause;         // player.playOrPause(autoHandleDurationToNextSong: true)
    std::function<void()> next;                // PlaylistStore.next_click(true)
    std::function<void()> toggleLyricOverlay;  // ThemeStore.showLyricOverlay()
    std::function<void()> showWindow;          // GlobalStore.desktopShowWindow
    std::function<void()> hideWindow;          // GlobalStore.desktopHideWindow
    std::function<void()> exitApp;             // ends the process with exit code 0
  };
  static Actions& actions();

  static QString iconPath();
  // The menu, in order.
  static QList<TnrTrayMenuItem_c> menuItems();

  // Title, tooltip, icon, then the menu; shown when the desktop has a tray.
  QCoro::Task<void> initDesktopSystemTray();

  void setListener(TnrTrayListener* listener) { listener_ = listener; }
  TnrTrayListener* listener() const { return listener_; }

  QSystemTrayIcon* icon() const { return icon_; }
  QMenu* menu() const { return menu_; }
  QString title() const { return title_; }
  void dispose();

private:
  void onActivated(QSystemTrayIcon::ActivationReason reason);
  QPointer<QSystemTrayIcon> icon_;
  QPointer<QMenu> menu_;
  QString title_;
  TnrTrayListener* listener_ = nullptr;
};
