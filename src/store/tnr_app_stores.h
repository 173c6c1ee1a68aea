#pragma once
// The main role's theme store as the shell reaches it, without the theme
// headers (which the widget kit's headers must not meet).

#include <qcoro/qcorotask.h>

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
};
