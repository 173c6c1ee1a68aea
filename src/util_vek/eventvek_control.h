#pragma once
// Times an awaited call.

#include "util_vek/eventvek_timer.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <type_traits>

class EventvekControl_c {
public:
  // Awaits the future, then answers callback(value, tookLong); tookLong is
  // true when more than 499 whole milliseconds passed since this call.
  template <typename T, typename F>
  static auto checkTimeOut(QCoro::Task<T> future, F callback) {
    // Through std::function: the coroutine frame must not hold the caller's lambda type.
    if constexpr (std::is_void_v<T>) {
      using R = std::invoke_result_t<F, bool>;
      return run<R, T>(std::move(future), std::function<R(bool)>(std::move(callback)));
    } else {
      using R = std::invoke_result_t<F, T, bool>;
      return run<R, T>(std::move(future), std::function<R(T, bool)>(std::move(callback)));
    }
  }

private:
  template <typename R, typename T, typename Fn>
  static QCoro::Task<R> run(QCoro::Task<T> future, Fn callback) {
    const qint64 start = EventvekClock_c::nowMs();
    if constexpr (std::is_void_v<T>) {
      co_await std::move(future);
      co_return callback(EventvekClock_c::nowMs() - start > 499);
    } else {
      T value = co_await std::move(future);
      co_return callback(std::move(value), EventvekClock_c::nowMs() - start > 499);
    }
  }
};
