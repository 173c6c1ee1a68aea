#pragma once
// Drives a coroutine to completion on the Qt event loop, for tests.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tnrtest {

// Spins the event loop until `done` holds or `timeoutMs` passes; answers whether it held.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// Spins the event loop for about `ms` (lets queued work run; not a wait on behaviour).
void spinFor(int ms);

template <typename T>
T runTask(QCoro::Task<T>&& task, int timeoutMs = 20000) {
  std::optional<T> result;
  bool finished = false;
  auto wrapper = [&]() -> QCoro::Task<void> {
    result.emplace(co_await std::move(task));
    finished = true;
  };
  auto w = wrapper();
  if (!spinUntil([&] { return finished; }, timeoutMs)) {
    ADD_FAILURE() << "task did not finish within " << timeoutMs << " ms";
    std::abort();  // the coroutine frame still refers to locals: cannot unwind safely
  }
  return std::move(*result);
}

inline void runTask(QCoro::Task<void>&& task, int timeoutMs = 20000) {
  bool finished = false;
  auto wrapper = [&]() -> QCoro::Task<void> {
    co_await std::move(task);
    finished = true;
  };
  auto w = wrapper();
  if (!spinUntil([&] { return finished; }, timeoutMs)) {
    ADD_FAILURE() << "task did not finish within " << timeoutMs << " ms";
    std::abort();
  }
}

}  // namespace tnrtest
