#pragma once
// Serial jobs with results: one job at a time, in order; each caller awaits
// its own item's result (none when the job failed).

#include "util_vek/eventvek_completer.h"

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

template <typename R, typename A>
class EventvekQueueItem_c {
public:
  using Job = std::function<QCoro::Task<std::optional<R>>(A)>;

  EventvekQueueItem_c(Job job, A arg) : arg(std::move(arg)), job(std::move(job)) {}

  A arg;
  Job job;
  EventvekCompleter_c<std::optional<R>> completer;
};

template <typename R, typename A>
class EventvekQueue_c {
public:
  using Item = EventvekQueueItem_c<R, A>;
  using ItemPtr = std::shared_ptr<Item>;

  EventvekQueue_c() : state_(std::make_shared<State>()) {}
  EventvekQueue_c(const EventvekQueue_c&) = delete;
  EventvekQueue_c& operator=(const EventvekQueue_c&) = delete;

  // Appends the item, starts the run loop without waiting for it, and answers
  // the item's result.
  QCoro::Task<std::optional<R>> notify(ItemPtr item) {
    state_->queue.push_back(item);
    runLoop(state_);  // detached: QCoro tasks run eagerly and outlive their handle
    return item->completer.future();
  }

  // Completes and removes every queued item for which the test answers (true, result).
  void completeWhere(const std::function<std::pair<bool, std::optional<R>>(const Item&)>& test) {
    auto& q = state_->queue;
    for (auto it = q.begin(); it != q.end();) {
      auto [hit, result] = test(**it);
      if (hit) {
        (*it)->completer.complete(std::move(result));
        it = q.erase(it);
      } else {
        ++it;
      }
    }
  }

  bool running() const { return state_->running; }
  int size() const { return int(state_->queue.size()); }

private:
  struct State {
    std::deque<ItemPtr> queue;
    bool running = false;
  };

  static QCoro::Task<void> runLoop(std::shared_ptr<State> st) {
    if (st->running) co_return;
    st->running = true;
    while (!st->queue.empty()) {
      ItemPtr item = st->queue.front();
      std::optional<R> result;
      try {
        auto job = item->job(item->arg);
        result = co_await job;
      } catch (...) {
        result.reset();
      }
      if (!item->completer.isCompleted()) item->completer.complete(std::move(result));
      // `completeWhere` may have taken it out already.
      auto it = std::find(st->queue.begin(), st->queue.end(), item);
      if (it != st->queue.end()) st->queue.erase(it);
    }
    st->running = false;
  }

  std::shared_ptr<State> state_;
};
