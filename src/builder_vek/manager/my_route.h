#pragma once
// Navigation as the rest of the program sees it: every named push runs inside
// a page scope, and the page's result comes back typed.

#include "builder_vek/manager/my_navigator.h"
#include "builder_vek/manager/my_rx_ctrl_manager.h"

#include <QPointer>

#include <functional>

class MyRoute_c {
public:
  // The navigator of the main window (not owned); none until the shell installs it.
  static void setNavigator(MyNavigator_c* navigator);
  static MyNavigator_c* navigator();

  // The popped result, as pushed; invalid when dropped or popped without one.
  static QCoro::Task<QVariant> toNamedRaw(QString routeName, QVariant arguments = {});

  // The popped result when it is a T, otherwise nothing.
  template <typename T>
  static QCoro::Task<std::optional<T>> toNamed(QString routeName, QVariant arguments = {}) {
    auto opened = toNamedRaw(std::move(routeName), std::move(arguments));
    QVariant r = co_await std::move(opened);
    if (r.isValid() && r.metaType() == QMetaType::fromType<T>()) co_return r.value<T>();
    co_return std::nullopt;
  }

  // Pops the top route with the result: an alert or sheet shown over the
  // pages first (their callbacks close them this way), else the top page;
  // nothing without a navigator.
  static void back(const QVariant& result = {});
  // Closes the top alert or sheet and answers true, false when none is open;
  // installed by the popup layer.
  static inline std::function<bool()> overlayBack = nullptr;
  static QString currentRoute();
};
