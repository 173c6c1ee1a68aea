/*
 * Checks how controllers are tied to page scopes and how named navigation returns results.
 * `MyRxCtrlManager_c` opens scopes with `pageInto` and closes them with `pageBack`. A controller
 * joins the scope that is on top when its `onInit` runs, and it closes and is later deleted when
 * that scope closes. The navigator opens a scope for each page it builds, so a controller made
 * while a page is built goes away when that page is popped. Each fixture resets the shared manager
 * before and after each test, and `NavTest` installs a navigator for the length of one test.
 */
#include "builder_vek/manager/my_route.h"

#include "support/log_capture.h"
#include "support/run_task.h"

#include <QSignalSpy>

namespace {

class Ctrl : public MyRxControllerAdapt {
public:
  using MyRxControllerAdapt::MyRxControllerAdapt;
};

// The manager is a shared singleton, so it is reset on both sides of each test. The spin in
// `TearDown` lets deferred deletions finish before the next test starts.
class ScopeTest : public ::testing::Test {
protected:
  void SetUp() override { MyRxCtrlManager_c::to().reset(); }
  void TearDown() override {
    MyRxCtrlManager_c::to().reset();
    tnrtest::spinFor(1);
  }
};

TEST_F(ScopeTest, ControllersDieWithTheScopeOnTopAtTheirInitialisation) {
  auto& m = MyRxCtrlManager_c::to();
  // No scope is open yet, so this controller is page-less. It is closed only when the last scope
  // closes.
  QPointer<Ctrl> pageless = new Ctrl();  // no scope open: page-less
  pageless->onInit();
  const int page = m.pageInto();
  QPointer<Ctrl> a = new Ctrl();
  a->onInit();
  const int sheet = m.pageInto();
  QPointer<Ctrl> b = new Ctrl();
  b->onInit();
  // A controller built with `false` is never closed by any scope. The test deletes it by hand at
  // the end.
  QPointer<Ctrl> manual = new Ctrl(false);
  manual->onInit();

  m.pageBack(std::nullopt);  // nothing
  m.pageBack(12345);         // unknown id: nothing
  EXPECT_EQ(m.scopes().size(), 2u);

  // Closing the lower scope while the sheet's scope is still above it closes only `a`.
  m.pageBack(page);  // scopes may close out of order
  EXPECT_TRUE(a->isClosed());
  EXPECT_FALSE(b->isClosed());
  EXPECT_FALSE(pageless->isClosed());

  m.pageBack(sheet);  // last scope: page-less controllers go too
  EXPECT_TRUE(b->isClosed());
  EXPECT_TRUE(pageless->isClosed());
  EXPECT_FALSE(manual->isClosed());
  // Closed controllers are deleted later, through the event loop, so the test spins until their
  // `QPointer`s become null.
  tnrtest::spinUntil([&] { return !a && !b && !pageless; }, 1000);
  EXPECT_TRUE(!a && !b && !pageless);
  ASSERT_TRUE(manual);
  delete manual.data();
}

// Misuse should write log entries and leave the controller usable. `pageBack` with no scope open,
// and `onInit` with no scope open, are each expected to log under their own prefix.
TEST_F(ScopeTest, MisuseIsLoggedNotFatal) {
  tnrtest::LogCapture logs;
  MyRxCtrlManager_c::to().pageBack(3);
  auto c = new Ctrl();
  MyRxCtrlManager_c::to().reset();  // constructed in no scope, initialised in none
  c->onInit();
  QStringList prefixes;
  for (const auto& e : logs.entries) prefixes << e.item.prefix.value_or("");
  EXPECT_TRUE(prefixes.contains("MyListCtrlManager_c.pageBack"));
  EXPECT_TRUE(prefixes.contains("MyListCtrlManager_c.put"));
  int updates = 0;
  QObject::connect(c, &MyRxControllerBase::updateRequested, [&] { ++updates; });
  // Only the plain `update()` is expected to emit. The call with ids and `false` emits nothing,
  // and nothing is emitted after `deleteController`.
  c->update();
  c->update({"x"}, false);
  c->deleteController();
  c->update();
  EXPECT_EQ(updates, 1);
}

// A page that creates its controller while it is built, as screens do.
class PageWithCtrl : public QObject {
public:
  // The controller is made in the constructor, so it joins the scope the navigator opened for this
  // page.
  PageWithCtrl() {
    ctrl = new Ctrl();
    ctrl->onInit();
  }
  QPointer<Ctrl> ctrl;
};

class NavTest : public ScopeTest {
protected:
  void SetUp() override {
    ScopeTest::SetUp();
    auto page = std::make_shared<MyRoutePage_c>();
    page->name = "/a";
    // The builder records the built page and its arguments so the tests can look at them after
    // navigating.
    page->builder = [this](const MyRouteRequest& r) {
      auto* p = new PageWithCtrl();
      lastPage = p;
      lastArgs = r.arguments;
      return p;
    };
    nav.setRoutes({page});
    MyRoute_c::setNavigator(&nav);
  }
  // The global navigator is cleared before `nav`, a member, is destroyed after `TearDown`, so the
  // global pointer never points at a destroyed navigator.
  void TearDown() override {
    MyRoute_c::setNavigator(nullptr);
    ScopeTest::TearDown();
  }
  MyNavigator_c nav;
  QPointer<PageWithCtrl> lastPage;
  QVariant lastArgs;
};

TEST_F(NavTest, PageScopedControllerIsDestroyedWhenItsPageIsPopped) {
  // The outer optional shows that the await has finished. The inner one holds the page's result,
  // if there is one.
  std::optional<std::optional<int>> result;
  auto run = [&]() -> QCoro::Task<void> { result = co_await MyRoute_c::toNamed<int>("/a", QString("arg")); };
  auto t = run();
  // The page is built before `run()` returns, so `lastPage` can be checked right away.
  ASSERT_TRUE(lastPage);
  EXPECT_EQ(lastArgs.toString(), "arg");
  EXPECT_EQ(MyRoute_c::currentRoute(), "/a");
  QSignalSpy destroyed(lastPage->ctrl.data(), &QObject::destroyed);
  // Popping with 42 resumes the coroutine with that value, closes the page's scope and deletes its
  // controller, so no scopes are left.
  MyRoute_c::back(42);
  ASSERT_TRUE(tnrtest::spinUntil([&] { return result.has_value(); }, 1000));
  EXPECT_EQ(*result, 42);
  ASSERT_TRUE(tnrtest::spinUntil([&] { return destroyed.count() > 0; }, 1000));
  EXPECT_TRUE(MyRxCtrlManager_c::to().scopes().empty());
}

TEST_F(NavTest, ResultOfAnotherTypeIsNothingAndNoNavigatorDoesNothing) {
  std::optional<std::optional<int>> result;
  auto run = [&]() -> QCoro::Task<void> { result = co_await MyRoute_c::toNamed<int>("/a"); };
  auto t = run();
  // A result that is not an `int` arrives as an empty inner optional.
  MyRoute_c::back(QString("text"));
  ASSERT_TRUE(tnrtest::spinUntil([&] { return result.has_value(); }, 1000));
  EXPECT_FALSE(result->has_value());

  // With no navigator installed, `back` does nothing, the current route is empty and `toNamed`
  // gives an empty result.
  MyRoute_c::setNavigator(nullptr);
  MyRoute_c::back();  // must not crash
  EXPECT_EQ(MyRoute_c::currentRoute(), "");
  auto none = tnrtest::runTask(MyRoute_c::toNamed<int>("/a"));
  EXPECT_FALSE(none.has_value());
}

}  // namespace
