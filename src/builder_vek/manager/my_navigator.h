#pragma once
// The page stack of the main window, without widgets: named routes with their
// options and middlewares, push / replace / back / back-until, results handed
// back to the pusher. A view (UI layer) shows the top page and follows the
// signals; pages are QObjects built by the route's builder.

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct MyRouteRequest {
  QString name;
  // Where the request came from: a plain route name, or an address handed in from outside.
  QUrl address;
  QVariant arguments;
};

class MyRouteMiddleware {
public:
  virtual ~MyRouteMiddleware() = default;
  int priority = 0;
  // The request unchanged (push goes on), another request (redirect), or nothing (dropped).
  virtual std::optional<MyRouteRequest> redirect(const MyRouteRequest& request) { return request; }
  // Once, when the page is disposed.
  virtual void onPageDispose() {}
};

enum class MyRouteTransition_e { Default, None, SlideUp, Dialog };
enum class MyPreventDuplicateMode_e { Reorder, DoNothing };

struct MyRouteOptions_c {
  QEasingCurve::Type curve = QEasingCurve::Linear;
  bool fullscreenDialog = false;
  bool opaque = true;
  std::optional<bool> popGesture;
  bool preventDuplicates = true;
  MyPreventDuplicateMode_e preventDuplicateHandlingMode = MyPreventDuplicateMode_e::Reorder;
  std::optional<MyRouteTransition_e> transition;
  std::optional<int> transitionDurationMs;
  // Closing always uses the application's default duration.
  std::optional<int> reverseTransitionDurationMs;
};

using MyPageBuilder = std::function<QObject*(const MyRouteRequest&)>;

struct MyRoutePage_c {
  QString name;
  MyPageBuilder builder;
  MyRouteOptions_c options;
  std::vector<std::shared_ptr<MyRouteMiddleware>> middlewares;
  // Evaluated at push time, for options that depend on the current theme.
  std::function<void(MyRouteOptions_c&)> optionsAtPush;
};

// Finishes with the popped result; always signals before it goes away.
class MyRouteCompletion : public QObject {
  Q_OBJECT
public:
  bool done = false;
  QVariant result;
  void finish(const QVariant& r) {
    if (done) return;
    done = true;
    result = r;
    Q_EMIT finished(r);
  }
Q_SIGNALS:
  void finished(const QVariant& result);
};

class MyNavigator_c : public QObject {
  Q_OBJECT
public:
  struct Entry {
    QString name;
    QVariant arguments;
    QPointer<QObject> page;
    std::shared_ptr<MyRoutePage_c> route;
    MyRouteOptions_c options;
    std::shared_ptr<MyRouteCompletion> completion;
  };

  explicit MyNavigator_c(QObject* parent = nullptr);
  ~MyNavigator_c() override;

  void setRoutes(const std::vector<std::shared_ptr<MyRoutePage_c>>& routes);
  // The page shown for a name that no route has.
  void setUnknownRoute(std::shared_ptr<MyRoutePage_c> route);
  std::shared_ptr<MyRoutePage_c> findRoute(const QString& name) const;

  // Pushes and completes when that page is popped, with its result (invalid for none
  // or when the push was dropped).
  QCoro::Task<QVariant> push(QString name, QVariant arguments = {}, QUrl address = {});
  // Replaces the top page; the replaced page's pusher gets no result.
  QCoro::Task<QVariant> replace(QString name, QVariant arguments = {});
  void pop(const QVariant& result = {});
  // Pops until the top page's name satisfies `keep` (never the first page).
  void popUntil(const std::function<bool(const QString&)>& keep);

  QString currentRoute() const;
  QStringList routeNames() const;
  int depth() const { return static_cast<int>(stack_.size()); }
  const Entry* top() const { return stack_.empty() ? nullptr : &stack_.back(); }

Q_SIGNALS:
  void pageAdded(QObject* page, const MyRouteOptions_c& options);
  void pageRemoved(QObject* page, const MyRouteOptions_c& options);
  // The top page changed without a push (a reorder or a pop).
  void topChanged(QObject* page);

private:
  void removeEntry(size_t index, const QVariant& result);
  std::vector<std::shared_ptr<MyRoutePage_c>> routes_;
  std::shared_ptr<MyRoutePage_c> unknown_;
  std::vector<Entry> stack_;
};
