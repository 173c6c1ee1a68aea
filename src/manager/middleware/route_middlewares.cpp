/*
 * Implements the route middlewares on top of TnrRouteHooks, calling each hook through
 * routeHookCall so that an unset hook does nothing or yields its return type's default. redirect
 * runs before a page is pushed and returns the request, a replacement, or none; onPageDispose
 * undoes what redirect set up. MuiscWarpMiddleware_c keeps its state in static members and
 * single-shot timers, so that state is shared across every instance.
 */
#include "manager/middleware/route_middlewares.h"

#include "builder_vek/manager/tnr_ui_port.h"
#include "manager/middleware/tnr_route_hooks.h"
#include "manager/tnr_route.h"

#include <QTimer>

namespace {
template <typename F, typename... A>
auto routeHookCall(const F& f, A&&... a) {
  using R = decltype(f(std::forward<A>(a)...));
  if constexpr (std::is_void_v<R>) {
    // An empty void hook is skipped; an empty valued hook returns R{}, e.g. false for isLogin or 0
    // for musicWarpCurrentIndex.
    if (f) f(std::forward<A>(a)...);
  } else {
    return f ? f(std::forward<A>(a)...) : R{};
  }
}
}  // namespace

std::optional<MyRouteRequest> PreventInsertMiddleware_c::redirect(const MyRouteRequest& r) {
  if (!r.address.scheme().isEmpty()) return std::nullopt;
  return r;
}

void LoginMiddleware_c::relisten() { routeHookCall(TnrRouteHooks::to().ensureUserStore); }

void LoginMiddleware_c::clearListen() { routeHookCall(TnrRouteHooks::to().clearLoginListen); }

std::optional<MyRouteRequest> LoginMiddleware_c::redirect(const MyRouteRequest& r) {
  relisten();
  return r;
}

std::optional<MyRouteRequest> UserInfoMiddleware_c::redirect(const MyRouteRequest& r) {
  if (routeHookCall(TnrRouteHooks::to().isLogin)) return r;
  return MyRouteRequest{"/user/login", QUrl("/user/login"), QVariant()};
}

void UserInfoMiddleware_c::onPageDispose() { LoginMiddleware_c::clearListen(); }

std::optional<MyRouteRequest> SearchMiddleware_c::redirect(const MyRouteRequest& r) {
  // An unset isSearchTypeArgument answers false, so initSearchType runs.
  if (!routeHookCall(TnrRouteHooks::to().isSearchTypeArgument, r.arguments))
    routeHookCall(TnrRouteHooks::to().initSearchType);
  return r;
}

std::optional<MyRouteRequest> LanServerCtrlMiddleware_c::redirect(const MyRouteRequest& r) {
  isOpenCtrlPage = true;
  return r;
}

void LanServerCtrlMiddleware_c::onPageDispose() { isOpenCtrlPage = false; }

std::optional<MyRouteRequest> LyricBarrageStyleMiddleware_c::redirect(const MyRouteRequest& r) {
  // True is sent here and false on dispose, so the overlay message comes in a matching pair.
  routeHookCall(TnrRouteHooks::to().overlayOut, 1001, Json(true));
  TnrUiPort::instance().toast("在当前页面会显示悬浮歌词范围遮罩");
  return r;
}

void LyricBarrageStyleMiddleware_c::onPageDispose() {
  routeHookCall(TnrRouteHooks::to().overlayOut, 1001, Json(false));
}

void SonavelClockMiddleware::onPageDispose() { routeHookCall(TnrRouteHooks::to().cancelClockLoopTimer); }

void MuiscWarpMiddleware_c::fullScreenVideoRule(bool isVideo) {
  auto& h = TnrRouteHooks::to();
  const bool inVideo = TnrRoute_c::currentRoute() == "/musicWarp/fullScreenVideo";
  if (!inVideo) {
    // Outside full-screen video the rule acts only in landscape or when the now-playing page index
    // is 2.
    if (!routeHookCall(h.isLandscape) && routeHookCall(h.musicWarpCurrentIndex) != 2) return;
    if (isVideo && routeHookCall(h.autoFullScreenWanted)) {
      auto t = TnrRoute_c::toNamedRaw("/musicWarp/fullScreenVideo");
      Q_UNUSED(t);
    }
  } else if (!isVideo) {
    // In full-screen video, a change to a non-video type leaves that route.
    TnrRoute_c::back();
  }
}

std::optional<MyRouteRequest> MuiscWarpMiddleware_c::redirect(const MyRouteRequest& r) {
  auto& h = TnrRouteHooks::to();
  isInMusicWarp = true;
  routeHookCall(h.setMusicWarpPageAnimateValue, enterAnimateValue);
  // Exactly 1.0 forces the override to false and any other value clears it; the reset to 0 means
  // the next entry starts from 0 unless the value is set again.
  if (enterAnimateValue == 1.0)
    vhAnimatedOverride = false;
  else
    vhAnimatedOverride.reset();
  enterAnimateValue = 0.0;

  const bool column = routeHookCall(h.isColumnLayout);
  routeHookCall(h.setShowSimpleLyric, false);
  routeHookCall(h.setMusicWarpIsHideMax, column, true);

  // The lambda looks the hooks up again when it fires, after settleDelayMs.
  QTimer::singleShot(settleDelayMs, [] {
    auto& hk = TnrRouteHooks::to();
    routeHookCall(hk.msgHide);
    if (routeHookCall(hk.overlayIsShow) && routeHookCall(hk.desktopLyricHidesInMusicWarp))
      routeHookCall(hk.overlayOut, 1007, Json(false));
  });

  // Only one watch is started; it lasts until onPageDispose stops it.
  if (!iconShowTypeWorker && h.watchIconShowType) {
    auto waiting = std::make_shared<bool>(false);
    iconShowTypeWorker = h.watchIconShowType([waiting](bool isVideo) {
      // The shared flag debounces changes: those arriving within iconShowTypeWaitMs of the first
      // are dropped, and the rule runs with the first value.
      if (*waiting) return;
      *waiting = true;
      QTimer::singleShot(iconShowTypeWaitMs, [waiting, isVideo] {
        *waiting = false;
        fullScreenVideoRule(isVideo);
      });
    });
  }

  routeHookCall(h.audioWaveSetZero);

  // 400 ms is used when no duration hook is set; with the default extra delay, isEnterDone turns
  // true 900 ms after entry.
  const int routeMs = h.routeAnimatedDurationMs ? h.routeAnimatedDurationMs() : 400;
  QTimer::singleShot(routeMs + enterDoneExtraMs, [] { isEnterDone = true; });
  return r;
}

void MuiscWarpMiddleware_c::onPageDispose() {
  auto& h = TnrRouteHooks::to();
  isInMusicWarp = false;
  isEnterDone = false;
  QTimer::singleShot(settleDelayMs, [] {
    auto& hk = TnrRouteHooks::to();
    routeHookCall(hk.msgShow);
    if (routeHookCall(hk.overlayIsShow)) routeHookCall(hk.overlayOut, 1007, Json(true));
  });
  if (iconShowTypeWorker) {
    // The member is cleared before the stopper runs, so the stopper finds no worker if it reaches
    // this class again.
    auto stop = std::move(iconShowTypeWorker);
    iconShowTypeWorker = nullptr;
    stop();
  }
  routeHookCall(h.disposeMusicWarpInnerController);
  routeHookCall(h.setShowSimpleLyric, true);
}
