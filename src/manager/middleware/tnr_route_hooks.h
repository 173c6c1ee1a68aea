#pragma once
// What the route middlewares need of stores and screens that are built
// elsewhere. Each owner sets its hooks when it starts; an unset hook is a
// no-op (or answers the harmless default), so navigation never fails for it.

#include "util_vek/json.h"

#include <functional>

struct TnrRouteHooks {
  // User session.
  std::function<bool()> isLogin;
  std::function<void()> ensureUserStore;
  std::function<void()> clearLoginListen;
  // Search page.
  std::function<bool(const QVariant&)> isSearchTypeArgument;
  std::function<void()> initSearchType;
  // Lyric overlay: one message to the overlay process; whether it runs; whether
  // its desktop lyric hides while the now-playing screen is open.
  std::function<void(int cmd, const Json& content)> overlayOut;
  std::function<bool()> overlayIsShow;
  std::function<bool()> desktopLyricHidesInMusicWarp;
  // Clock plug-in page.
  std::function<void()> cancelClockLoopTimer;
  // Now-playing screen.
  std::function<void(double)> setMusicWarpPageAnimateValue;
  std::function<bool()> isColumnLayout;
  std::function<void(bool)> setShowSimpleLyric;
  std::function<void(bool column, bool ignoreLock)> setMusicWarpIsHideMax;
  std::function<void()> disposeMusicWarpInnerController;
  std::function<int()> musicWarpCurrentIndex;
  std::function<int()> routeAnimatedDurationMs;
  std::function<bool()> isLandscape;
  // True when the audio store's automatic full-screen mode asks for full-screen
  // video now (always, or when the window is full screen).
  std::function<bool()> autoFullScreenWanted;
  // Watches the cover show type (true = video); answers a stopper.
  std::function<std::function<void()>(std::function<void(bool isVideo)>)> watchIconShowType;
  std::function<void()> audioWaveSetZero;
  // Message drawer handle.
  std::function<void()> msgHide;
  std::function<void()> msgShow;
  // Theme: the window background style is None (the now-playing route is then not opaque).
  std::function<bool()> windowBackgroundIsNone;

  static TnrRouteHooks& to();
};
