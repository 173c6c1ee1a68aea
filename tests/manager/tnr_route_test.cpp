/*
 * Tests the app's route table and its route middlewares against a real navigator. Each test starts
 * from a rebuilt table, cleared hooks and controller state, a not-found builder that names the
 * route it was asked for, and a navigator holding only the root route. Pages are pushed without
 * awaiting their result, and the pending tasks are kept in the fixture for its whole life.
 * TearDown restores the middleware timing fields that one test shortens.
 */
#include "manager/tnr_route.h"

#include "manager/middleware/route_middlewares.h"
#include "manager/middleware/tnr_route_hooks.h"
#include "support/recording_ui_port.h"
#include "support/run_task.h"

namespace {

// A page object that carries only a name, so topName can tell which builder made the top page.
class NamedPage : public QObject {
public:
  explicit NamedPage(QString n) : name(std::move(n)) {}
  QString name;
};

class RouteTableTest : public ::testing::Test {
protected:
  void SetUp() override {
    TnrRoute_c::resetForTest();
    TnrRoutePage::resetDefaultsForTest();
    TnrRouteHooks::to() = TnrRouteHooks();
    MyRxCtrlManager_c::to().reset();
    TnrRoute_c::setFallbackBuilder([](const MyRouteRequest& r) { return new NamedPage("404:" + r.name); });
    ASSERT_TRUE(TnrRoute_c::initRouteList());
    nav.setRoutes(TnrRoute_c::routes());
    nav.setUnknownRoute(TnrRoute_c::unknownRoute());
    MyRoute_c::setNavigator(&nav);
    open("/");
  }
  void TearDown() override {
    MyRoute_c::setNavigator(nullptr);
    TnrRouteHooks::to() = TnrRouteHooks();
    MuiscWarpMiddleware_c::settleDelayMs = 300;
    MuiscWarpMiddleware_c::iconShowTypeWaitMs = 400;
    MuiscWarpMiddleware_c::enterDoneExtraMs = 500;
  }
  // Pushes without waiting for the page's result.
  void open(const QString& name, QVariant args = {}, QUrl address = {}) {
    tasks.push_back(nav.push(name, args, address));
  }
  QString topName() const {
    // Gives an empty string when the stack is empty or the top page is not a NamedPage.
    auto* p = nav.top() ? qobject_cast<QObject*>(nav.top()->page.data()) : nullptr;
    auto* np = dynamic_cast<NamedPage*>(p);
    return np ? np->name : QString();
  }
  MyNavigator_c nav;
  std::vector<QCoro::Task<QVariant>> tasks;
};

TEST_F(RouteTableTest, TableHoldsEveryRouteOnceWithItsOptions) {
  const auto& routes = TnrRoute_c::routes();
  // 83 routes, each with a unique name; a second initRouteList returns false because the table is
  // built only once.
  EXPECT_EQ(routes.size(), 83u);
  QSet<QString> names;
  for (const auto& r : routes) names.insert(r->name);
  EXPECT_EQ(names.size(), 83);
  EXPECT_FALSE(TnrRoute_c::initRouteList());  // built once

  auto mw = nav.findRoute("/musicWarp");
  ASSERT_TRUE(mw);
  EXPECT_EQ(mw->options.transitionDurationMs, 300);
  EXPECT_EQ(mw->options.curve, QEasingCurve::OutQuart);
  EXPECT_TRUE(mw->options.fullscreenDialog);
  auto ti = nav.findRoute("/global/textInput");
  EXPECT_FALSE(ti->options.preventDuplicates);
  EXPECT_FALSE(ti->options.opaque);
  EXPECT_EQ(nav.findRoute("/")->options.popGesture, false);
  EXPECT_EQ(nav.findRoute("/setting")->options.preventDuplicateHandlingMode, MyPreventDuplicateMode_e::Reorder);

  struct ShowName {
    const char* route;
    const char* name;
  } shown[] = {{"/home/user", "功能主页"}, {"/musicWarp", "播放页面"}, {"/songs/local", "本地歌曲"},
               {"/", "歌单主页"}, {"/setting", "歌单主页"}};
  // Both "/" and "/setting" are expected to give the same show name.
  for (const auto& s : shown) EXPECT_EQ(TnrRouteNames_e::getShowName(s.route), QString(s.name)) << s.route;
}

TEST_F(RouteTableTest, DefaultTransitionIsSetOnceAndReverseAlwaysUsesIt) {
  // The table is cleared again so that the default transition, which can be set only once, is set
  // before the table is rebuilt; the second call is refused and the first values stay.
  TnrRoute_c::resetForTest();
  EXPECT_TRUE(TnrRoutePage::setDefTransition(MyRouteTransition_e::None, 0));
  EXPECT_FALSE(TnrRoutePage::setDefTransition(MyRouteTransition_e::Default, 250));
  ASSERT_TRUE(TnrRoute_c::initRouteList());
  std::shared_ptr<MyRoutePage_c> mw, about;
  for (const auto& r : TnrRoute_c::routes()) {
    if (r->name == "/musicWarp") mw = r;
    if (r->name == "/setting/about") about = r;
  }
  EXPECT_EQ(mw->options.transitionDurationMs, 300);  // still slides up
  EXPECT_EQ(mw->options.reverseTransitionDurationMs, 0);  // but closes at once
  EXPECT_EQ(about->options.transition, MyRouteTransition_e::None);
}

TEST_F(RouteTableTest, DuplicatesBackAndUnknownNames) {
  // Builders for three listed routes; every other listed route still goes to the not-found
  // builder, as "/hello" shows below.
  TnrRoute_c::registerPage("/setting", [](const MyRouteRequest&) { return new NamedPage("setting"); });
  TnrRoute_c::registerPage("/musicWarp", [](const MyRouteRequest&) { return new NamedPage("warp"); });
  TnrRoute_c::registerPage("/global/textInput", [](const MyRouteRequest&) { return new NamedPage("input"); });

  TnrRoute_c::back();  // only the first route: nothing
  EXPECT_EQ(nav.depth(), 1);

  open("/setting");
  open("/musicWarp");
  open("/musicWarp");  // does nothing
  EXPECT_EQ(nav.depth(), 3);
  EXPECT_EQ(nav.currentRoute(), "/musicWarp");
  open("/setting");  // brought to the top, not opened twice
  // Reorder mode moves the existing /setting entry to the top instead of pushing a second copy, so
  // the depth stays at 3.
  EXPECT_EQ(nav.routeNames(), (QStringList{"/", "/musicWarp", "/setting"}));
  open("/global/textInput");
  open("/global/textInput");  // may stack
  EXPECT_EQ(nav.depth(), 5);
  open("/no/such/page");
  EXPECT_EQ(topName(), "404:/no/such/page");
  open("/hello");  // listed, page not built yet: the not-found page
  EXPECT_EQ(topName(), "404:/hello");
  while (nav.depth() > 1) TnrRoute_c::back();
  // Pops back to the root; a further back at the root does nothing.
  TnrRoute_c::back();
  EXPECT_EQ(nav.depth(), 1);
}

TEST_F(RouteTableTest, MiddlewaresGuardAndRedirect) {
  // Outside addresses never reach the root route.
  const int before = nav.depth();
  // A root push carrying an outside address is dropped by a middleware, so the depth does not
  // change.
  open("/", {}, QUrl("sonavel://play?x=1"));
  EXPECT_EQ(nav.depth(), before);

  bool loggedIn = false;
  // While isLogin returns false, /user/info is redirected to the login page.
  TnrRouteHooks::to().isLogin = [&] { return loggedIn; };
  open("/user/info");
  EXPECT_EQ(nav.currentRoute(), "/user/login");
  TnrRoute_c::back();
  loggedIn = true;
  open("/user/info");
  EXPECT_EQ(nav.currentRoute(), "/user/info");
  TnrRoute_c::back();

  // The three style pages show the range mask while open.
  QList<QPair<int, bool>> sent;
  TnrRouteHooks::to().overlayOut = [&](int cmd, const Json& c) { sent.append({cmd, c.get<bool>()}); };
  tnrtest::RecordingUiPort port;
  open("/setting/lyric/barrageStyle");
  open("/setting/lyric/desktopStyle");
  TnrRoute_c::back();
  TnrRoute_c::back();
  // Each style page sends command 1001 with true on entry and false on exit, even when one opens
  // over another, and the first entry shows the tip toast.
  EXPECT_EQ(sent, (QList<QPair<int, bool>>{{1001, true}, {1001, true}, {1001, false}, {1001, false}}));
  EXPECT_EQ(port.toasts.value(0), "在当前页面会显示悬浮歌词范围遮罩");

  open("/plugins/lanServer/control");
  // The control page's middleware sets the static flag while the page is open and clears it on
  // back.
  EXPECT_TRUE(LanServerCtrlMiddleware_c::isOpenCtrlPage);
  TnrRoute_c::back();
  EXPECT_FALSE(LanServerCtrlMiddleware_c::isOpenCtrlPage);

  int restored = 0;
  TnrRouteHooks::to().initSearchType = [&] { ++restored; };
  // Only an int argument counts as a search type; across both visits the restore hook runs exactly
  // once, and only the first visit passes an int.
  TnrRouteHooks::to().isSearchTypeArgument = [](const QVariant& v) { return v.userType() == QMetaType::Int; };
  open("/search", 3);
  TnrRoute_c::back();
  open("/search");
  TnrRoute_c::back();
  EXPECT_EQ(restored, 1);
}

TEST_F(RouteTableTest, NowPlayingEntryAndExit) {
  // Shortens the middleware delays so the waits below stay short.
  MuiscWarpMiddleware_c::settleDelayMs = 5;
  MuiscWarpMiddleware_c::enterDoneExtraMs = 5;
  MuiscWarpMiddleware_c::iconShowTypeWaitMs = 5;
  auto& h = TnrRouteHooks::to();
  QStringList calls;
  double animateValue = -1;
  std::function<void(bool)> iconChanged;
  h.setMusicWarpPageAnimateValue = [&](double v) { animateValue = v; };
  h.routeAnimatedDurationMs = [] { return 5; };
  h.msgHide = [&] { calls << "hide"; };
  h.msgShow = [&] { calls << "show"; };
  h.overlayIsShow = [] { return true; };
  h.desktopLyricHidesInMusicWarp = [] { return true; };
  h.overlayOut = [&](int cmd, const Json& c) { calls << QString("%1:%2").arg(cmd).arg(c.get<bool>() ? "true" : "false"); };
  h.isLandscape = [] { return true; };
  h.autoFullScreenWanted = [] { return true; };
  // The watch returns a stop function that clears the saved callback, so the test can see the
  // watch end on exit.
  h.watchIconShowType = [&](std::function<void(bool)> cb) {
    iconChanged = cb;
    return std::function<void()>([&] { iconChanged = nullptr; });
  };

  MuiscWarpMiddleware_c::enterAnimateValue = 1.0;  // a full drag of the footer
  open("/musicWarp");
  EXPECT_TRUE(MuiscWarpMiddleware_c::isInMusicWarp);
  // Entry copies the drag value into the page animation and resets it to 0; a full drag forces the
  // override to false.
  EXPECT_EQ(animateValue, 1.0);
  EXPECT_EQ(MuiscWarpMiddleware_c::vhAnimatedOverride, false);
  EXPECT_EQ(MuiscWarpMiddleware_c::enterAnimateValue, 0.0);
  ASSERT_TRUE(tnrtest::spinUntil([] { return MuiscWarpMiddleware_c::isEnterDone; }, 2000));
  // On entry the message bar is hidden and command 1007 is sent with false, because the hooks
  // report the overlay as shown and as hidden in this page.
  EXPECT_EQ(calls, (QStringList{"hide", "1007:false"}));

  // A switch to video opens full-screen video once the wait is over; back to photo closes it.
  ASSERT_TRUE(iconChanged);
  iconChanged(true);
  iconChanged(false);  // ignored during the wait
  ASSERT_TRUE(tnrtest::spinUntil([&] { return nav.currentRoute() == "/musicWarp/fullScreenVideo"; }, 2000));
  iconChanged(false);
  ASSERT_TRUE(tnrtest::spinUntil([&] { return nav.currentRoute() == "/musicWarp"; }, 2000));

  TnrRoute_c::back();
  EXPECT_FALSE(MuiscWarpMiddleware_c::isInMusicWarp);
  EXPECT_FALSE(MuiscWarpMiddleware_c::isEnterDone);
  EXPECT_FALSE(iconChanged);  // the watch stopped
  // Exit finishes asynchronously: show and command 1007 with true follow the two entry calls.
  ASSERT_TRUE(tnrtest::spinUntil([&] { return calls.size() == 4; }, 2000));
  EXPECT_EQ(calls.mid(2), (QStringList{"show", "1007:true"}));

  // A tap (not a full drag) leaves the animation flag to the setting.
  MuiscWarpMiddleware_c::enterAnimateValue = 0.4;
  open("/musicWarp");
  EXPECT_FALSE(MuiscWarpMiddleware_c::vhAnimatedOverride.has_value());
  TnrRoute_c::back();
}

}  // namespace
