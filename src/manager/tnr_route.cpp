/*
 * Holds the route table, the default page transition and the page builders in one file-local
 * state. initRouteList makes one page per name in allRouteNames through TnrRoutePage::make,
 * attaching per-route options and middlewares. Each page looks up TnrRoute_c::pageBuilder by name
 * only when it is built, so builders can be registered with registerPage after the table exists.
 * Names with no registered builder use the fallback builder, and unknownRoute supplies the page
 * for unmatched names.
 */
#include "manager/tnr_route.h"

#include "manager/middleware/route_middlewares.h"
#include "manager/middleware/tnr_route_hooks.h"
#include "util_vek/loggervek.h"

namespace {
// built guards initRouteList, defSet guards setDefTransition, and builders maps a route name to
// its page factory.
struct TnrRouteState {
  std::vector<std::shared_ptr<MyRoutePage_c>> routes;
  bool built = false;
  std::map<QString, MyPageBuilder> builders;
  MyPageBuilder fallback;
  bool defSet = false;
  std::optional<MyRouteTransition_e> defTransition;
  std::optional<int> defDuration;
};
TnrRouteState& routeState() {
  static TnrRouteState s;
  return s;
}

const QStringList& allRouteNames() {
  static const QStringList names = {
      "/", "/home/user", "/404", "/unknown", "/hello", "/user/login", "/user/retrieve", "/user/login/signup/qq",
      "/user/bindEmail", "/user/resetPasswd", "/user/info", "/user/reset/name", "/songs", "/songs/local",
      "/song/history", "/musicWarp", "/musicWarp/fullScreenVideo", "/search", "/global/textInput",
      "/global/editImage", "/global/initData", "/playlist/addlist", "/playlist/editlist", "/playlist/addsong",
      "/playlist/editsong", "/playlist/songFolderView", "/plugins/manager", "/plugins/cloud",
      "/plugins/cloud/editSong", "/plugins/screenMask", "/plugins/bilibiliSetting", "/plugins/aliDrive/setting",
      "/plugins/aliDrive/list", "/plugins/audioWave", "/plugins/audioWave/view", "/plugins/sonavelClock",
      "/plugins/sonavelClock/setting", "/plugins/baidupan/list", "/plugins/baidupan/setting", "/plugins/lanServer",
      "/plugins/lanServer/control", "/plugins/lanServer/setting", "/plugins/appAnimate", "/plugins/musicBgWeather",
      "/plugins/helloYSD", "/lyrics", "/lyric/addlyric", "/lyric/editlyric", "/lyric/srcEditList", "/setting",
      "/setting/about", "/setting/theme", "/setting/systemPermission", "/setting/ui", "/setting/ui/windowPadding",
      "/setting/ui/customKeyboard", "/setting/musicplay", "/setting/musicplay/eq", "/setting/lyric",
      "/setting/lyric/barrageStyle", "/setting/lyric/statuBarStyle", "/setting/lyric/desktopStyle",
      "/setting/lyric/scrollStyle", "/setting/cacheManager", "/setting/openSourceLicense", "/setting/hideSetting",
      "/setting/hideSetting/serverNetworkSetting", "/setting/hideSetting/log",
      "/setting/hideSetting/libmpvConsole", "/setting/localFileView", "/serverManage", "/serverManage/app/version",
      "/serverManage/app/download", "/webdav", "/webdav/addwebdav", "/webdav/editwebdav", "/webdav/folders",
      "/webdav/setting", "/script/addscript", "/script/editscript", "/DownloadSrc", "/plugins/audioEffect",
      "/openSourceList"};
  return names;
}
}  // namespace

// Succeeds once; a later call logs and keeps the first values. resetDefaultsForTest opens it
// again.
bool TnrRoutePage::setDefTransition(MyRouteTransition_e transition, int durationMs) {
  auto& s = routeState();
  if (s.defSet) {
    Loggervek::instance().severe("TnrRoutePage.defTransition", {"默认页面动画只能设置一次"});
    return false;
  }
  s.defSet = true;
  s.defTransition = transition;
  s.defDuration = durationMs;
  return true;
}

std::optional<MyRouteTransition_e> TnrRoutePage::defTransition() { return routeState().defTransition; }
std::optional<int> TnrRoutePage::defTransitionDuration() { return routeState().defDuration; }

void TnrRoutePage::resetDefaultsForTest() {
  auto& s = routeState();
  s.defSet = false;
  s.defTransition.reset();
  s.defDuration.reset();
}

std::shared_ptr<MyRoutePage_c> TnrRoutePage::make(const QString& name, MyRouteOptions_c options,
                                                  std::vector<std::shared_ptr<MyRouteMiddleware>> middlewares) {
  auto page = std::make_shared<MyRoutePage_c>();
  page->name = name;
  // A transition or duration given by the caller wins. Missing ones take the defaults, which stay
  // empty if setDefTransition was never called.
  if (!options.transition) options.transition = defTransition();
  if (!options.transitionDurationMs) options.transitionDurationMs = defTransitionDuration();
  // The reverse duration always takes the default, whatever the caller passed.
  options.reverseTransitionDurationMs = defTransitionDuration();
  page->options = options;
  page->middlewares = std::move(middlewares);
  // Captures only the name, so the builder registered at build time is used rather than one from
  // when the page was made. With neither a builder nor a fallback, the page builds nullptr.
  page->builder = [name](const MyRouteRequest& r) -> QObject* {
    MyPageBuilder b = TnrRoute_c::pageBuilder(name);
    return b ? b(r) : nullptr;
  };
  return page;
}

QString TnrRouteNames_e::getShowName(const QString& route) {
  // Any route other than these three gets the playlist home name.
  if (route == "/home/user") return "功能主页";
  if (route == "/musicWarp") return "播放页面";
  if (route == "/songs/local") return "本地歌曲";
  return "歌单主页";
}

const std::vector<std::shared_ptr<MyRoutePage_c>>& TnrRoute_c::routes() { return routeState().routes; }

// Runs once; a second call logs and returns false without touching the table.
bool TnrRoute_c::initRouteList() {
  auto& s = routeState();
  if (s.built) {
    Loggervek::instance().severe("TnrRoute_c.initRouteList", {"路由表已经建立"});
    return false;
  }
  s.built = true;

  for (const QString& name : allRouteNames()) {
    MyRouteOptions_c o;
    std::vector<std::shared_ptr<MyRouteMiddleware>> mw;
    // The root and the user home cannot be popped by gesture, and pushing them again does nothing.
    // Only the root gets the insert-preventing middleware.
    if (name == "/" || name == "/home/user") {
      o.popGesture = false;
      o.preventDuplicateHandlingMode = MyPreventDuplicateMode_e::DoNothing;
      if (name == "/") mw.push_back(std::make_shared<PreventInsertMiddleware_c>());
    } else if (name == "/user/login") {
      mw.push_back(std::make_shared<LoginMiddleware_c>());
    } else if (name == "/user/info") {
      mw.push_back(std::make_shared<UserInfoMiddleware_c>());
    } else if (name == "/musicWarp") {
      o.transition = MyRouteTransition_e::SlideUp;
      o.transitionDurationMs = 300;
      o.curve = QEasingCurve::OutQuart;
      o.fullscreenDialog = true;
      o.preventDuplicateHandlingMode = MyPreventDuplicateMode_e::DoNothing;
      mw.push_back(std::make_shared<MuiscWarpMiddleware_c>());
    } else if (name == "/search") {
      mw.push_back(std::make_shared<SearchMiddleware_c>());
    } else if (name == "/global/textInput") {
      o.transition = MyRouteTransition_e::Dialog;
      o.fullscreenDialog = true;
      // The text input dialog can be pushed repeatedly and is not opaque, so the page below stays
      // visible.
      o.preventDuplicates = false;
      o.opaque = false;
    } else if (name == "/plugins/sonavelClock") {
      mw.push_back(std::make_shared<SonavelClockMiddleware>());
    } else if (name == "/plugins/lanServer/control") {
      mw.push_back(std::make_shared<LanServerCtrlMiddleware_c>());
    } else if (name == "/setting/lyric/barrageStyle" || name == "/setting/lyric/statuBarStyle" ||
               name == "/setting/lyric/desktopStyle") {
      mw.push_back(std::make_shared<LyricBarrageStyleMiddleware_c>());
    }
    auto page = TnrRoutePage::make(name, o, std::move(mw));
    if (name == "/musicWarp") {
      // The play page's opacity is decided at each push: it is transparent only when the hook
      // exists and reports that the window background is none.
      page->optionsAtPush = [](MyRouteOptions_c& opts) {
        const auto& isNone = TnrRouteHooks::to().windowBackgroundIsNone;
        opts.opaque = !(isNone && isNone());
      };
    }
    s.routes.push_back(page);
  }
  return true;
}

// Clears routes and builders; the fallback builder and the default transition are left as they
// are.
void TnrRoute_c::resetForTest() {
  auto& s = routeState();
  s.routes.clear();
  s.built = false;
  s.builders.clear();
}

void TnrRoute_c::registerPage(const QString& route, MyPageBuilder builder) {
  routeState().builders[route] = std::move(builder);
}

bool TnrRoute_c::hasPage(const QString& route) {
  auto& s = routeState();
  auto it = s.builders.find(route);
  // A registered but empty builder counts as no page.
  return it != s.builders.end() && it->second;
}

void TnrRoute_c::setFallbackBuilder(MyPageBuilder builder) { routeState().fallback = std::move(builder); }

MyPageBuilder TnrRoute_c::pageBuilder(const QString& route) {
  auto& s = routeState();
  auto it = s.builders.find(route);
  // Empty builders fall through to the fallback, which may itself be empty.
  if (it != s.builders.end() && it->second) return it->second;
  return s.fallback;
}

std::shared_ptr<MyRoutePage_c> TnrRoute_c::unknownRoute() {
  // Made on the first call and shared by every later caller.
  static std::shared_ptr<MyRoutePage_c> unknown;
  if (!unknown) {
    unknown = std::make_shared<MyRoutePage_c>();
    unknown->name = "/404";
    unknown->builder = [](const MyRouteRequest& r) -> QObject* {
      MyPageBuilder b = TnrRoute_c::pageBuilder("/404");
      return b ? b(r) : nullptr;
    };
  }
  return unknown;
}

void TnrRoute_c::back(const QVariant& result) {
  auto* nav = MyRoute_c::navigator();
  // Never pops the last page: with no navigator, or only one page on the stack, the call does
  // nothing.
  if (!nav || nav->depth() <= 1) return;
  MyRoute_c::back(result);
}
