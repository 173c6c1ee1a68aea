#pragma once
// A future completed from outside: the first `complete` wins, later ones are
// ignored. Waiters resume from the event loop, never inside `complete`.

#include <QCoreApplication>
#include <QMetaObject>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

template <typename T>
class EventvekCompleter_c {
public:
  bool isCompleted() const { return st_->result.has_value(); }

  void complete(T value) {
    if (st_->result) return;
    st_->result.emplace(std::move(value));
    auto waiters = std::move(st_->waiters);
    st_->waiters.clear();
    for (auto h : waiters)
      QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
  }

  QCoro::Task<T> future() const { return wait(st_); }

private:
  struct State {
    std::optional<T> result;
    std::vector<std::coroutine_handle<>> waiters;
  };
  // Holds a plain pointer (the waiting frame keeps the state alive): g++ 12
  // destroys non-trivial temporaries of a co_await expression twice.
  struct Awaiter {
    State* st;
    bool await_ready() const noexcept { return st->result.has_value(); }
    void await_suspend(std::coroutine_handle<> h) { st->waiters.push_back(h); }
    void await_resume() const noexcept {}
  };
  static QCoro::Task<T> wait(std::shared_ptr<State> st) {
    Awaiter ready{st.get()};
    co_await ready;
    T out = *st->result;
    co_return out;
  }

  std::shared_ptr<State> st_ = std::make_shared<State>();
};
