#pragma once
// The application's one route table and the two navigation calls the rest of
// the program uses. Pages register their builders by route name as their
// screens are built; a listed route without a builder opens the not-found page.

#include "builder_vek/manager/my_route.h"

#include <map>

class TnrRoutePage {
public:
  // Set once at start; a second assignment is refused and logged.
  static bool setDefTransition(MyRouteTransition_e transition, int durationMs);
  static std::optional<MyRouteTransition_e> defTransition();
  static std::optional<int> defTransitionDuration();
  static void resetDefaultsForTest();

  // An entry with the application's defaults filled in.
  static std::shared_ptr<MyRoutePage_c> make(const QString& name, MyRouteOptions_c options = {},
                                             std::vector<std::shared_ptr<MyRouteMiddleware>> middlewares = {});
};

class TnrRouteNames_e {
public:
  static QString getShowName(const QString& route);
};

class TnrRoute_c {
public:
  static const std::vector<std::shared_ptr<MyRoutePage_c>>& routes();
  // Builds the table once; a second call is refused (answers false) and logged.
  static bool initRouteList();
  static void resetForTest();

  // Page builders by route name; the fallback builds the not-found page.
  static void registerPage(const QString& route, MyPageBuilder builder);
  static void setFallbackBuilder(MyPageBuilder builder);
  static MyPageBuilder pageBuilder(const QString& route);
  // Whether a page registered its own builder for the route.
  static bool hasPage(const QString& route);
  // The entry for unlisted names ("/404").
  static std::shared_ptr<MyRoutePage_c> unknownRoute();

  template <typename T>
  static QCoro::Task<std::optional<T>> toNamed(QString routeName, QVariant arguments = {}) {
    return MyRoute_c::toNamed<T>(std::move(routeName), std::move(arguments));
  }
  static QCoro::Task<QVariant> toNamedRaw(QString routeName, QVariant arguments = {}) {
    return MyRoute_c::toNamedRaw(std::move(routeName), std::move(arguments));
  }
  // Closes the top page, never the first route of the stack.
  static void back(const QVariant& result = {});
  static QString currentRoute() { return MyRoute_c::currentRoute(); }
};
