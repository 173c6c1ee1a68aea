#pragma once
// The main role's theme store as the shell reaches it, without the theme
// headers (which the widget kit's headers must not meet).

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>

class ThemeStore;

struct TnrWindowPaddingShares {
  double top = 0, bottom = 0, left = 0, right = 0;
};

class TnrAppStores {
public:
  static ThemeStore* theme();
  // Creates and registers the main role's theme store once.
  static void registerTheme();
  static void setThemeForTest(ThemeStore* store);
  static QCoro::Task<void> themeInitDo();
  // Whether the window background style in effect is None.
  static bool themePlainBackground();
  static TnrWindowPaddingShares windowPadding();
  static void toggleLyricOverlay();
  static QCoro::Task<void> updateWindowBackgroundStyle();
  // Binds the theme and settings stores to the store base's shared references.
  static void bindStoreBase();

  // The start-up steps the stores built so far provide, by the start phases' step names.
  static const std::map<QString, std::function<QCoro::Task<void>()>>& startSteps();
  // Their yes/no questions (welcome plug-in on, drive plug-ins on).
  static const std::map<QString, std::function<QCoro::Task<bool>()>>& startConditions();
  // The global store's window operations on the platform window; the player's and
  // the global store's actions for the tray and the global shortcuts.
  static void installPorts();
  // "resumed", "inactive", "hidden", "paused" or "detached".
  static void updateAppLifeState(const QString& state);
  // The tray's window and play actions.
  static void showWindow();
  static void hideWindow();
  static void playOrPause();
  // The plug-in store's messages (LAN sharing status) go to the message drawer.
  static void installMsgHooks();
  // Files dropped onto the window, to the play queue.
  static void playExternalFilelist(const QStringList& paths);
};
