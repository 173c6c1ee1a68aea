/*
 * Drives a MyNavigator_c with push and pop and checks that MyNavigatorView shows the widget built
 * for the top route. A popped page's widget is freed soon after, and a route pushed again while
 * already on the stack moves to the top rather than being added twice.
 */
#include "builder_vek/componets/global/my_navigator_view.h"

#include "support/run_task.h"

#include <QLabel>

namespace {

TEST(MyNavigatorView, ShowsTheTopPageAndLetsGoOfPoppedOnes) {
  MyNavigator_c nav;
  auto route = [](const QString& name) {
    auto r = std::make_shared<MyRoutePage_c>();
    r->name = name;
    // Each route builds a QLabel carrying its own name, so the current page can be identified by
    // its text.
    r->builder = [name](const MyRouteRequest&) { return new QLabel(name); };
    return r;
  };
  nav.setRoutes({route("/"), route("/a"), route("/b")});
  MyNavigatorView view(&nav);
  view.resize(400, 300);
  view.show();
  auto t1 = nav.push("/");
  auto t2 = nav.push("/a");
  auto t3 = nav.push("/b");
  auto* top = qobject_cast<QLabel*>(view.currentWidget());
  ASSERT_TRUE(top);
  EXPECT_EQ(top->text(), "/b");
  QPointer<QWidget> popped = top;
  nav.pop();
  EXPECT_EQ(qobject_cast<QLabel*>(view.currentWidget())->text(), "/a");
  // The popped label is freed later rather than inside pop, so the event loop must run before the
  // QPointer reads null.
  ASSERT_TRUE(tnrtest::spinUntil([&] { return popped.isNull(); }, 1000));
  auto t4 = nav.push("/");  // already below: brought back to the top
  EXPECT_EQ(qobject_cast<QLabel*>(view.currentWidget())->text(), "/");
  EXPECT_EQ(view.count(), 2);
}

}  // namespace
