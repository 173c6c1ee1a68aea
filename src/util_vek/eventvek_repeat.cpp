#include "util_vek/eventvek_repeat.h"

EventvekRepeat_c::EventvekRepeat_c(Callback callback, int triggers, std::chrono::milliseconds window)
    : state_(std::make_shared<State>()) {
  state_->callback = std::move(callback);
  state_->needed = triggers;
  state_->window = window;
}

QCoro::Task<bool> EventvekRepeat_c::notify() { return run(state_); }

QCoro::Task<bool> EventvekRepeat_c::run(std::shared_ptr<State> st) {
  st->count += 1;
  st->resetTimer.stop();
  if (st->running || st->count < st->needed) {
    State* raw = st.get();  // the timer lives inside the state
    st->resetTimer.start(st->window, [raw] { raw->count = 0; });
    co_return false;
  }
  st->running = true;
  try {
    if (st->callback) {
      auto run = st->callback();
      co_await run;
    }
  } catch (...) {
    // A failed run must not leave the guard set, or no trigger would ever run again.
    st->count = 0;
    st->running = false;
    throw;
  }
  st->count = 0;
  st->running = false;
  co_return true;
}
