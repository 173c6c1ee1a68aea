#pragma once
// The route middlewares: consulted before a page is pushed, told when it goes.

#include "builder_vek/manager/my_navigator.h"

#include <functional>
#include <optional>

// Refuses addresses handed in from outside on the root route.
class PreventInsertMiddleware_c : public MyRouteMiddleware {
public:
  std::optional<MyRouteRequest> redirect(const MyRouteRequest& r) override;
};

class LoginMiddleware_c : public MyRouteMiddleware {
public:
  std::optional<MyRouteRequest> redirect(const MyRouteRequest& r) override;
  static void relisten();
  static void clearListen();
};

// Signed-out users land on the sign-in page instead.
class UserInfoMiddleware_c : public MyRouteMiddleware {
public:
  std::optional<MyRouteRequest> redirect(const MyRouteRequest& r) override;
  void onPageDispose() override;
};

class SearchMiddleware_c : public MyRouteMiddleware {
public:
  std::optional<MyRouteRequest> redirect(const MyRouteRequest& r) override;
};

class LanServerCtrlMiddleware_c : public MyRouteMiddleware {
public:
  static inline bool isOpenCtrlPage = false;
  std::optional<MyRouteRequest> redirect(const MyRouteRequest& r) override;
  void onPageDispose() override;
};

// Shows the overlay's range mask while a style page is open.
class LyricBarrageStyleMiddleware_c : public MyRouteMiddleware {
public:
  std::optional<MyRouteRequest> redirect(const MyRouteRequest& r) override;
  void onPageDispose() override;
};

class SonavelClockMiddleware : public MyRouteMiddleware {
public:
  void onPageDispose() override;
};

// Prepares and tidies up the now-playing screen.
class MuiscWarpMiddleware_c : public MyRouteMiddleware {
public:
  static inline bool isInMusicWarp = false;
  static inline bool isEnterDone = false;
  static inline double enterAnimateValue = 0.0;
  static inline std::optional<bool> vhAnimatedOverride;
  // The running watch on the cover show type (its stopper), or none.
  static inline std::function<void()> iconShowTypeWorker;

  // Delays, shortened by tests.
  static inline int settleDelayMs = 300;
  static inline int iconShowTypeWaitMs = 400;
  static inline int enterDoneExtraMs = 500;

  std::optional<MyRouteRequest> redirect(const MyRouteRequest& r) override;
  void onPageDispose() override;

  // Opens or closes full-screen video for a cover show type change.
  static void fullScreenVideoRule(bool isVideo);
};
