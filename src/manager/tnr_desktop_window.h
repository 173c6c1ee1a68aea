#pragma once
// The main window's set-up at start: size, position and maximised state
// restored from the settings table and kept on a connected display, and the
// listener that records every later move, resize and maximise.

#include "manager/tnr_screen_retriever.h"
#include "manager/tnr_window_manager.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// Settings keys of the window geometry.
struct TnrWindowKeys {
  static constexpr qint64 maximized = 1300008;  // "true" / "false"
  static constexpr qint64 size = 1300009;       // {"width": w, "height": h}, reals
  static constexpr qint64 position = 1300010;   // {"dx": x, "dy": y}, reals
};

struct TnrWindowGeometry_c {
  bool maximized = false;
  QSizeF size = QSizeF(960, 540);
  std::optional<QPointF> position;
  bool operator==(const TnrWindowGeometry_c& o) const = default;
};

// Records the window's moves, resizes and maximise changes under their keys.
class MyWindowEventListener : public TnrWindowListener {
public:
  void onWindowMoved() override;
  void onWindowResized() override;
  void onWindowMaximize() override;
  void onWindowUnmaximize() override;
};

class TnrDesktopWindow_c {
public:
  static constexpr double kMinSide = 400;

  // The geometry to open with, from the stored texts (none: absent). A value
  // that does not parse is ignored. The position is clamped against the
  // display that holds the window's centre, or else `fallback` (the display
  // under the pointer), so the window never opens off every connected display.
  static TnrWindowGeometry_c restoreGeometry(const std::optional<QString>& maximized,
                                             const std::optional<QString>& size,
                                             const std::optional<QString>& position,
                                             const QList<TnrDisplay_c>& displays, const TnrDisplay_c& fallback);
  // The position clamps against one display.
  static QPointF clampPosition(QPointF position, QSizeF windowSize, const TnrDisplay_c& display);

  // Sets up and shows the main window; with `useConfig` false: 960 x 540,
  // centred, nothing read and no listener.
  static QCoro::Task<void> initDesktopWindow(bool useConfig = true);

  // What the window's ready step asks of other parts; unset hooks are skipped.
  struct Hooks {
    std::function<QCoro::Task<void>()> updateWindowBackgroundStyle;  // ThemeStore
    std::function<void()> setWindowToolbar;                          // MyMeidaHandler
  };
  static Hooks& hooks();

  // Gives the settings store the platform's displays, pointer, window and full-screen switch.
  static void installSettingStoreHooks();

  // The listener registered by the last initDesktopWindow (none before).
  static MyWindowEventListener* listener();
};
