#pragma once
// Serial queue with backlog drop: values are handled one at a time, in order;
// a handler answering true drops everything that piled up meanwhile.

#include "util_vek/loggervek.h"
#include "util_vek/streamvek.h"

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>

template <typename T>
class EventvekLine_c {
public:
  using Handler = std::function<QCoro::Task<bool>(T)>;

  explicit EventvekLine_c(Handler handler) : state_(std::make_shared<State>()) { state_->handler = std::move(handler); }
  EventvekLine_c(const EventvekLine_c&) = delete;
  EventvekLine_c& operator=(const EventvekLine_c&) = delete;

  // Appends the value and runs the queue. False when a run was already in
  // progress (that run takes the value).
  QCoro::Task<bool> notify(T value) {
    state_->queue.push_back(std::move(value));
    return run(state_);
  }

  bool running() const { return state_->running; }
  int size() const { return int(state_->queue.size()); }

private:
  struct State {
    Handler handler;
    std::deque<T> queue;
    bool running = false;
  };

  // Holds the state, not the object: the owner may go while a handler is awaited.
  static QCoro::Task<bool> run(std::shared_ptr<State> st) {
    if (st->running) co_return false;
    st->running = true;
    while (!st->queue.empty()) {
      T head = st->queue.front();
      bool dropAll = false;
      bool failed = false;
      QString error;
      try {
        auto handled = st->handler(head);
        dropAll = co_await handled;
      } catch (...) {
        failed = true;
        error = streamvekErrorText(std::current_exception());
      }
      if (failed) {
        // A failing value must not block the queue (it carries every advance
        // to the next song): log it, drop it and go on.
        Loggervek::instance().severe("MyEventLine.run Error", {error});
        st->queue.pop_front();
        continue;
      }
      if (dropAll)
        st->queue.clear();
      else
        st->queue.pop_front();
    }
    st->running = false;
    co_return true;
  }

  std::shared_ptr<State> state_;
};
