/*
 * Adapts the TnrUiPort interface to MyPopup. installUiPort() registers the singleton port and
 * wires the page-scope hooks, the overlay back action and the navigator to the route layer;
 * navigate() does nothing until that has run. Toasts and snack bars are passed straight on, while
 * alert() and markdownSheet() convert their arguments, show the popup and await its result as
 * coroutines.
 */
#include "builder_vek/componets/global/my_popup_ui_port.h"

#include "builder_vek/componets/global/my_markdown.h"
#include "builder_vek/componets/global/my_popup.h"
#include "builder_vek/manager/my_route.h"
#include "builder_vek/manager/my_rx_ctrl_manager.h"
#include "util_vek/loggervek.h"

MyPopupUiPort& MyPopupUiPort::instance() {
  // A function-local static, built on first use and shared by every caller.
  static MyPopupUiPort port;
  return port;
}

void MyPopup::installUiPort() {
  TnrUiPort::install(&MyPopupUiPort::instance());
  // Every alert and sheet runs in its own page scope; stores navigate through the route layer.
  scopeHooks().pageInto = []() -> std::optional<int> { return MyRxCtrlManager_c::to().pageInto(); };
  scopeHooks().pageBack = [](std::optional<int> id) { MyRxCtrlManager_c::to().pageBack(id); };
  // Alert and sheet callbacks close them with the route layer's back.
  MyRoute_c::overlayBack = [] { return MyPopup::back(); };
  MyPopupUiPort::instance().navigator = [](QString route, QVariant arguments) {
    return MyRoute_c::toNamedRaw(std::move(route), std::move(arguments));
  };
}

void MyPopupUiPort::toast(const QString& text) { MyPopup::showEasyToast(text); }

void MyPopupUiPort::snackBar(const QString& title, const QString& text, int durationMs) {
  MyPopup::showSnackBar(title, text, nullptr, durationMs);
}

QCoro::Task<bool> MyPopupUiPort::alert(TnrUiAlert_c a) {
  MyAlertArgs args;
  args.contentStr = a.contentStr;
  args.textConfirm = a.textConfirm;
  args.textCancel = a.textCancel;
  args.enableDismissible = a.enableDismissible;
  if (a.hasConfirm) {
    // Confirm closes the alert through back() and yields true. Without `hasConfirm` no confirm
    // callback is set.
    args.onConfirm = [] {
      MyPopup::back();
      return QVariant(true);
    };
  }
  auto shown = MyPopup::showAlert(a.title, std::move(args));
  // Any result that is not true-like, such as an empty QVariant, comes back as false.
  const QVariant r = co_await std::move(shown);
  co_return r.toBool();
}

QCoro::Task<void> MyPopupUiPort::markdownSheet(QString title, QString markdown) {
  // The lambda holds its own copy of the markdown and builds a new widget each time it is called.
  std::function<QWidget*()> body = [markdown]() -> QWidget* { return new MyMarkdown(markdown); };
  auto shown = MyPopup::showBottomSheet(body, title);
  co_await std::move(shown);
}

QCoro::Task<QVariant> MyPopupUiPort::navigate(QString route, QVariant arguments) {
  // With no navigator installed, it logs a warning naming the route and returns an empty QVariant.
  if (!navigator) {
    Loggervek("MyPopupUiPort").warning("导航未就绪", {route});
    co_return QVariant();
  }
  auto opened = navigator(route, arguments);
  co_return co_await std::move(opened);
}
