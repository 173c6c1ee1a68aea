#pragma once
// The one entry point for everything shown over the page for a while: toasts,
// the loading overlay, snack bars, alerts, bottom sheets, selection sheets and
// the colour picker. Results come back as awaitable tasks. Alerts and sheets
// are layers over the overlay host (the main window); without a host they show
// nothing and complete at once with no result.

#include "builder_vek/componets/global/my_setting_list_item_data.h"
#include "builder_vek/componets/global/my_snack_bar.h"
#include "builder_vek/componets/global/my_text.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class MyPopupRoute;

// A sheet's size in logical px.
struct MySize_c {
  double height = 0;
  double width = 0;
};

struct MyAlertArgs {
  QWidget* content = nullptr;  // owned by the alert
  QString contentStr = QString();
  bool enableDismissible = true;
  std::function<QVariant()> onCancel = nullptr;
  std::function<QVariant()> onConfirm = nullptr;
  std::function<QCoro::Task<QVariant>()> onConfirmAsync = nullptr;
  QString textCancel = QString();
  QString textConfirm = QString();
};

struct MyBottomSheetArgs {
  QString depict = QString();
  bool enableDismissible = true;
  // Called by the "确定" button; it closes the sheet itself when it wants to.
  std::function<void()> onConfirm = nullptr;
  std::function<std::optional<MySize_c>(double)> sizeBuilder = nullptr;
};

struct MySelectArgs {
  MySettingListController* controller = nullptr;
  std::vector<MySettingListItemData_c> data = {};
  QString depict = QString();
  bool enableCopy = false;
  std::function<bool(const MySettingListItemData_c&, int)> isSelect = nullptr;
};

class MyPopup {
public:
  MyPopup() = delete;

  // Intervals; tests shorten them.
  struct Timing {
    int toastMs = 3000;
    int successMs = 2000;
    int loadingMinMs = 500;
    int listInfoDelayMs = 500;
  };
  static Timing& timing();

  // Scope hooks: page scopes opened for each alert and sheet (set by the navigation layer).
  struct ScopeHooks {
    std::function<std::optional<int>()> pageInto = nullptr;
    std::function<void(std::optional<int>)> pageBack = nullptr;
  };
  static ScopeHooks& scopeHooks();

  // The window over which everything is shown.
  static void setOverlayHost(QWidget* host);
  static QWidget* overlayHost();

  // ---- toasts and the loading overlay
  static void showEasyToast(const QString& text);
  static void showEasySuccess(const QString& text);
  static void showEasyError(const QString& text);
  static void showEasyInfo(const QString& text);
  // Restyles the overlay from the active theme (toasts read the theme when shown).
  static void setStyle();
  static void showEasyLoading(const QString& text, QWidget* action = nullptr, std::optional<bool> dismissOnTap = {});
  static QCoro::Task<void> closeEasy(bool animation = true, std::optional<int> closeDelayMs = std::nullopt);
  // What the overlay shows now: the text, or empty when nothing.
  static QString easyText();
  static bool isEasyLoading();

  // Shows the loading bar for at least the minimum time while `work` runs, then
  // closes it, also when the work fails; the failure is passed on.
  template <typename T>
  static QCoro::Task<std::optional<T>> showEasyLoadingFuture(std::function<QCoro::Task<T>()> futureFunc,
                                                             QString title = "正在加载...");
  // The same for work that is already running.
  template <typename T>
  static QCoro::Task<std::optional<T>> showEasyLoadingFuture(QCoro::Task<T> future, QString title = "正在加载...");
  static QCoro::Task<void> showEasyLoadingFuture(QString title = "正在加载...");

  // ---- snack bars
  static std::shared_ptr<MySnackBarController> showSnackBar(const QString& title, const QString& text,
                                                            QWidget* button = nullptr, int durationMs = 3000,
                                                            QWidget* icon = nullptr);
  static QCoro::Task<bool> showSnackBarConfirm(const QString& text, const QString& title,
                                               const QString& btnName = "取消", int durationMs = 5000);

  // ---- alerts
  static QCoro::Task<QVariant> showAlert(const QString& title, MyAlertArgs args = {});
  static QWidget* buildAlertContentBlock(QWidget* rowOrColumn);
  static QCoro::Task<void> showLaunchUrl(const QString& name, const QUrl& uri, std::optional<QString> content = {});

  // ---- sheets
  static MySize_c bottomSheetAutoSize(double H);
  static MySize_c bottomSheetMaxSize(double H);
  static QCoro::Task<void> showBottomSheetBase(std::optional<QColor> color, std::function<QWidget*()> builder,
                                               bool enableDismissible,
                                               std::function<std::optional<MySize_c>(double)> sizeBuilder = nullptr);
  static QCoro::Task<void> showBottomSheet(std::function<QWidget*()> builder, const QString& title,
                                           MyBottomSheetArgs args = {});
  static QCoro::Task<void> showBottomSheetMarkdown(const QString& markdown);

  static QCoro::Task<void> showSelect(const QString& title, MySelectArgs args = {});
  static QCoro::Task<void> showListInfo(std::function<QCoro::Task<std::vector<MySettingListItemData_c>>()> loader,
                                        const QString& title);
  template <typename T>
  struct SelectSimpleArgs {
    std::optional<T> defaultValue = std::nullopt;
    QString depict = QString();
    // Answer false keeps the sheet open; anything else chooses the value.
    std::function<QCoro::Task<std::optional<bool>>(const T&)> onTap = nullptr;
    bool selectAll = false;
    std::optional<T> selectValue = std::nullopt;
    std::function<QString(const T&)> toInfoCross = nullptr;
  };
  template <typename T>
  static QCoro::Task<std::optional<T>> showSelectSimple(std::vector<T> values, const QString& title,
                                                        std::function<QString(const T&)> toName,
                                                        SelectSimpleArgs<T> args = {});

  static QCoro::Task<void> showSelectColor(QColor color, std::function<void(QColor)> onChange,
                                           QList<QColor> recentColors, const QString& title);

  // ---- routes
  // Closes the top alert or sheet; false when none is open.
  static bool back();
  static int openRouteCount();
  static MyPopupRoute* topRoute();

  // The UI port backed by these popups; installed at start.
  static void installUiPort();

private:
  template <typename T>
  static QCoro::Task<std::optional<T>> awaitUnderLoading(QCoro::Task<T> work, QElapsedTimer shown);
  struct SimpleRow {
    QString title, infoCross;
    bool selected = false;
  };
  static QCoro::Task<std::optional<int>> showSelectSimpleRows(
      std::vector<SimpleRow> rows, const QString& title, const QString& depict,
      std::function<QCoro::Task<std::optional<bool>>(int)> onTap);
  static QCoro::Task<void> pushRoute(MyPopupRoute* route);
};

// ---- templates

template <typename T>
QCoro::Task<std::optional<T>> MyPopup::awaitUnderLoading(QCoro::Task<T> work, QElapsedTimer shown) {
  std::optional<T> value;
  std::exception_ptr failure;
  try {
    value = co_await std::move(work);
  } catch (...) {
    failure = std::current_exception();
  }
  // The bar stays at least the minimum time and always closes, also after a failure.
  const qint64 left = timing().loadingMinMs - shown.elapsed();
  auto close = closeEasy(true, left > 0 ? std::optional<int>(int(left)) : std::nullopt);
  co_await std::move(close);
  if (failure) std::rethrow_exception(failure);
  co_return value;
}

template <typename T>
QCoro::Task<std::optional<T>> MyPopup::showEasyLoadingFuture(QCoro::Task<T> future, QString title) {
  QElapsedTimer shown;
  shown.start();
  showEasyLoading(title);
  auto rest = awaitUnderLoading<T>(std::move(future), shown);
  co_return co_await std::move(rest);
}

template <typename T>
QCoro::Task<std::optional<T>> MyPopup::showEasyLoadingFuture(std::function<QCoro::Task<T>()> futureFunc,
                                                             QString title) {
  if (!futureFunc) {
    auto bar = showEasyLoadingFuture(title);
    co_await std::move(bar);
    co_return std::nullopt;
  }
  // The bar shows before the work starts.
  QElapsedTimer shown;
  shown.start();
  showEasyLoading(title);
  auto work = futureFunc();
  auto rest = awaitUnderLoading<T>(std::move(work), shown);
  co_return co_await std::move(rest);
}

template <typename T>
QCoro::Task<std::optional<T>> MyPopup::showSelectSimple(std::vector<T> values, const QString& title,
                                                        std::function<QString(const T&)> toName,
                                                        SelectSimpleArgs<T> args) {
  std::vector<SimpleRow> rows;
  rows.reserve(values.size());
  for (const T& v : values) {
    SimpleRow r;
    r.title = toName ? toName(v) : QString();
    if (args.defaultValue && *args.defaultValue == v) r.title += "（默认）";
    if (args.toInfoCross) r.infoCross = args.toInfoCross(v);
    r.selected = !args.selectAll && args.selectValue && *args.selectValue == v;
    rows.push_back(std::move(r));
  }
  auto shared = std::make_shared<std::vector<T>>(std::move(values));
  auto onTap = args.onTap;
  std::function<QCoro::Task<std::optional<bool>>(int)> tap;
  if (onTap) {
    // Not a coroutine itself: the values travel by value into the called task.
    tap = [shared, onTap](int i) { return onTap((*shared)[size_t(i)]); };
  }
  auto shown = showSelectSimpleRows(std::move(rows), title, args.depict, tap);
  const std::optional<int> index = co_await std::move(shown);
  if (!index || *index < 0 || *index >= int(shared->size())) co_return std::nullopt;
  co_return (*shared)[size_t(*index)];
}

// ---- the setting row with a selection sheet

template <typename S, typename V>
QCoro::Task<void> myPopupSwitchTextGetTap(QPointer<S> store, std::vector<V> options, V defaultValue,
                                          std::function<V(S*)> getValue, QString title,
                                          std::function<void(S*, V)> onChange, std::function<QString(const V&)> toName,
                                          QString depict, std::function<QString(const V&)> toDepict) {
  if (!store) co_return;
  typename MyPopup::template SelectSimpleArgs<V> a;
  a.defaultValue = defaultValue;
  a.depict = depict;
  a.selectValue = getValue(store.data());
  a.toInfoCross = toDepict;
  auto shown = MyPopup::showSelectSimple<V>(std::move(options), title, toName, a);
  const std::optional<V> chosen = co_await std::move(shown);
  // The store may be gone by the time the sheet closes.
  if (chosen && store && onChange) onChange(store.data(), *chosen);
}

template <typename S, typename V>
MySettingListItemData_c MySettingListItemData_c::buildSwitchTextGetBuilder(
    S* store, std::vector<V> options, V defaultValue, std::function<V(S*)> getValue, const QString& title,
    std::function<void(S*, V)> onChange, std::function<QString(const V&)> toName, MySwitchTextGetOptions<V> o) {
  MySettingListItemData_c row;
  row.title = title;
  row.infoCross = o.infoCross;
  row.leaderSvgName = o.leaderSvgName;
  row.isIgnoreTrailing = false;
  row.isTitleMain = true;
  row.isTrailingInTitle = o.infoCross.size() > 30;
  QPointer<S> guard(store);
  const QString builderId = o.builderId;
  row.trailing = [guard, getValue, toName, builderId]() -> QWidget* {
    const auto current = [guard, getValue, toName]() -> QString {
      return guard && getValue && toName ? toName(getValue(guard.data())) : QString();
    };
    auto* text = new MyTextCross(current(), {.maxLines = 1, .alignment = Qt::AlignCenter,
                                             .overflow = MyTextOverflow::Ellipsis});
    text->setObjectName("switchTextValue");
    if (guard) {
      QPointer<MyTextCross> view(text);
      auto refresh = [view, current] {
        if (view) view->setText(current());
      };
      if (builderId.isEmpty()) guard->addListener(refresh, text);
      else guard->addListenerId(builderId, refresh, text);
    }
    return text;
  };
  row.onTap = [guard, options, defaultValue, getValue, title, onChange, toName, o](MySimpleListControllerBase*,
                                                                                   MySettingListItemData_c&, int) {
    myPopupSwitchTextGetTap<S, V>(guard, options, defaultValue, getValue, title, onChange, toName, o.popupDepict,
                                  o.toDepict);
  };
  return row;
}
