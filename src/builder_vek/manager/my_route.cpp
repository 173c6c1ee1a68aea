/*
 * Holds the main window's navigator in a guarded pointer that reads null once the navigator is
 * destroyed. Each named push is wrapped in a page scope of the controller manager.
 */
#include "builder_vek/manager/my_route.h"

namespace {
QPointer<MyNavigator_c> g_myRouteNavigator;
}

void MyRoute_c::setNavigator(MyNavigator_c* navigator) { g_myRouteNavigator = navigator; }

MyNavigator_c* MyRoute_c::navigator() { return g_myRouteNavigator.data(); }

QCoro::Task<QVariant> MyRoute_c::toNamedRaw(QString routeName, QVariant arguments) {
  auto* nav = navigator();
  if (!nav) co_return QVariant();
  const int scope = MyRxCtrlManager_c::to().pageInto();
  auto pushed = nav->push(routeName, arguments);
  QVariant result = co_await std::move(pushed);
  // The scope closes once the push's task completes, whether the page was popped or the push was
  // dropped.
  MyRxCtrlManager_c::to().pageBack(scope);
  co_return result;
}

void MyRoute_c::back(const QVariant& result) {
  if (overlayBack && overlayBack()) return;
  if (auto* nav = navigator()) nav->pop(result);
}

QString MyRoute_c::currentRoute() {
  auto* nav = navigator();
  return nav ? nav->currentRoute() : QString();
}
