#pragma once
// Acts on a double trigger: the callback runs on the second notify that comes
// within the window of the one before it.

#include "util_vek/eventvek_timer.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

class EventvekRepeat_c {
public:
  using Callback = std::function<QCoro::Task<void>()>;

  explicit EventvekRepeat_c(Callback callback, int triggers = 2,
                            std::chrono::milliseconds window = std::chrono::milliseconds(2000));
  EventvekRepeat_c(const EventvekRepeat_c&) = delete;
  EventvekRepeat_c& operator=(const EventvekRepeat_c&) = delete;

  // True when this trigger ran the callback. The callback's error reaches the
  // caller; the guard is released first.
  QCoro::Task<bool> notify();

  bool running() const { return state_->running; }
  int count() const { return state_->count; }

private:
  struct State {
    Callback callback;
    int needed = 2;
    std::chrono::milliseconds window{2000};
    int count = 0;
    bool running = false;
    EventvekTimer_c resetTimer;
  };
  static QCoro::Task<bool> run(std::shared_ptr<State> st);

  std::shared_ptr<State> state_;
};
