/*
 * Keeps a stack of entries, each holding a page built by its route's builder, the options it was
 * pushed with, and a shared completion the pusher awaits. push resolves the route through
 * middlewares, applies duplicate handling, builds the page, emits pageAdded, and then suspends
 * until that entry's completion finishes. pop, popUntil, replace and the destructor all end
 * entries by finishing their completions, so waiting pushers resume. The stack holds no widgets;
 * the signals tell the view what to show.
 */
#include "builder_vek/manager/my_navigator.h"

#include "util_vek/loggervek.h"

#include <qcoro/qcorosignal.h>

MyNavigator_c::MyNavigator_c(QObject* parent) : QObject(parent) {}

MyNavigator_c::~MyNavigator_c() {
  // Waiting pushers must not hang on a navigator that is gone.
  auto stack = std::move(stack_);
  stack_.clear();
  for (auto& e : stack) e.completion->finish(QVariant());
}

void MyNavigator_c::setRoutes(const std::vector<std::shared_ptr<MyRoutePage_c>>& routes) { routes_ = routes; }

void MyNavigator_c::setUnknownRoute(std::shared_ptr<MyRoutePage_c> route) { unknown_ = std::move(route); }

std::shared_ptr<MyRoutePage_c> MyNavigator_c::findRoute(const QString& name) const {
  for (const auto& r : routes_)
    if (r->name == name) return r;
  return nullptr;
}

QCoro::Task<QVariant> MyNavigator_c::push(QString name, QVariant arguments, QUrl address) {
  // An empty address falls back to a URL made from the route name.
  MyRouteRequest request{name, address.isEmpty() ? QUrl(name) : address, arguments};
  std::shared_ptr<MyRoutePage_c> route;
  // Middlewares may redirect; a redirect runs the new route's middlewares too.
  for (int hop = 0; hop < 8; ++hop) {
    route = findRoute(request.name);
    if (!route) route = unknown_;
    if (!route) co_return QVariant();
    bool redirected = false;
    for (const auto& m : route->middlewares) {
      auto next = m->redirect(request);
      // A middleware answering nothing drops the push, and the pusher gets an invalid result at
      // once.
      if (!next) co_return QVariant();
      // With the same name a middleware may still change the arguments or address, and the
      // remaining middlewares see the changed request.
      if (next->name != request.name) {
        request = *next;
        redirected = true;
        break;
      }
      request = *next;
    }
    if (!redirected) break;
  }

  // The route's options are copied, so optionsAtPush changes only this push.
  MyRouteOptions_c options = route->options;
  if (route->optionsAtPush) route->optionsAtPush(options);

  // Duplicates are matched by name. DoNothing returns an invalid result. Reorder moves the
  // existing entry to the top, emitting topChanged only if it was not already there, and the new
  // pusher waits on that entry's completion for the same result.
  if (options.preventDuplicates) {
    for (size_t i = 0; i < stack_.size(); ++i) {
      if (stack_[i].name != request.name) continue;
      if (options.preventDuplicateHandlingMode == MyPreventDuplicateMode_e::DoNothing) co_return QVariant();
      auto completion = stack_[i].completion;
      if (i + 1 != stack_.size()) {
        Entry e = stack_[i];
        stack_.erase(stack_.begin() + static_cast<long>(i));
        stack_.push_back(e);
        Q_EMIT topChanged(e.page);
      }
      // If the completion is already done, its signal will not come again, so the stored result is
      // returned at once.
      if (!completion->done) {
        auto finished = qCoro(completion.get(), &MyRouteCompletion::finished);
        co_await std::move(finished);
      }
      co_return completion->result;
    }
  }

  QObject* page = nullptr;
  try {
    page = route->builder ? route->builder(request) : nullptr;
  } catch (const std::exception& e) {
    Loggervek::instance().severe("页面构建失败", {request.name, QString::fromUtf8(e.what())});
  }
  // When the builder throws or returns null, the unknown route's builder is tried, unless this
  // push already is the unknown route.
  if (!page && unknown_ && route != unknown_ && unknown_->builder) page = unknown_->builder(request);
  if (!page) co_return QVariant();

  Entry entry{request.name, request.arguments, page, route, options, std::make_shared<MyRouteCompletion>()};
  // Kept as a local shared_ptr because removeEntry erases the entry before finishing its
  // completion.
  auto completion = entry.completion;
  stack_.push_back(entry);
  Q_EMIT pageAdded(page, options);
  if (!completion->done) {
    auto finished = qCoro(completion.get(), &MyRouteCompletion::finished);
    co_await std::move(finished);
  }
  co_return completion->result;
}

QCoro::Task<QVariant> MyNavigator_c::replace(QString name, QVariant arguments) {
  // The replaced entry is finished with an invalid result before the new push starts.
  if (!stack_.empty()) removeEntry(stack_.size() - 1, QVariant());
  auto pushed = push(name, arguments);
  co_return co_await std::move(pushed);
}

void MyNavigator_c::removeEntry(size_t index, const QVariant& result) {
  // The entry is copied before erasing, so its page, route and completion stay reachable for the
  // rest of the teardown.
  Entry e = stack_[index];
  stack_.erase(stack_.begin() + static_cast<long>(index));
  if (e.page) Q_EMIT pageRemoved(e.page, e.options);
  if (e.route) {
    for (const auto& m : e.route->middlewares) {
      try {
        m->onPageDispose();
      } catch (const std::exception& ex) {
        Loggervek::instance().severe("页面销毁钩子失败", {e.name, QString::fromUtf8(ex.what())});
      }
    }
  }
  // Teardown order: the view hears pageRemoved, every middleware's dispose hook runs with errors
  // logged, the page is deleted on the event loop, the pusher resumes with the result, and finally
  // the new top is announced.
  if (e.page) e.page->deleteLater();
  e.completion->finish(result);
  if (!stack_.empty()) Q_EMIT topChanged(stack_.back().page);
}

void MyNavigator_c::pop(const QVariant& result) {
  if (stack_.empty()) return;
  removeEntry(stack_.size() - 1, result);
}

// Stops at one entry, so the first page stays even if keep never holds.
void MyNavigator_c::popUntil(const std::function<bool(const QString&)>& keep) {
  while (stack_.size() > 1 && !keep(stack_.back().name)) removeEntry(stack_.size() - 1, QVariant());
}

QString MyNavigator_c::currentRoute() const { return stack_.empty() ? QString() : stack_.back().name; }

QStringList MyNavigator_c::routeNames() const {
  QStringList out;
  for (const auto& e : stack_) out << e.name;
  return out;
}
