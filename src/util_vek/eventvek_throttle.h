#pragma once
// Runs at most once per window. Leading: the first value of a burst at once and
// the last one at the window's end (when one came). Trailing: only the latest
// value, at the window's end.

#include "util_vek/eventvek_base.h"
#include "util_vek/eventvek_timer.h"

#include <chrono>
#include <functional>
#include <optional>

template <typename T>
class EventvekThrottle_c : public EventvekBase_c<T> {
public:
  using Callback = std::function<void(const T&)>;

  EventvekThrottle_c(std::chrono::milliseconds window, Callback callback, bool leading)
      : window_(window), callback_(std::move(callback)), leading_(leading) {}
  EventvekThrottle_c(const EventvekThrottle_c&) = delete;
  EventvekThrottle_c& operator=(const EventvekThrottle_c&) = delete;

  // True when this value opened a window.
  bool notify(T value) {
    latest_ = std::move(value);
    pending_ = true;
    if (timer_.isActive()) return false;
    if (leading_) {
      timer_.start(window_, [this] { onWindowEnd(); });
      // Cleared before the run so that a notify from inside the callback is kept.
      pending_ = false;
      T v = *latest_;
      this->_onListenRun(v);
      return true;
    }
    timer_.start(window_, [this] { onWindowEnd(); });
    return true;
  }

  // Runs `value` at once when `run`; always closes the window and forgets what was pending.
  void clear(bool run, const T& value) {
    if (run) this->_onListenRun(value);
    pending_ = false;
    timer_.stop();
  }

  bool isWindowOpen() const { return timer_.isActive(); }
  bool isPending() const { return pending_; }
  bool leading() const { return leading_; }

protected:
  void onRun(const T& value) override {
    if (callback_) callback_(value);
  }

private:
  void onWindowEnd() {
    if (leading_) {
      if (pending_) notify(*latest_);
      return;
    }
    pending_ = false;
    T v = *latest_;
    this->_onListenRun(v);
  }

  std::chrono::milliseconds window_;
  Callback callback_;
  bool leading_;
  bool pending_ = false;
  std::optional<T> latest_;
  EventvekTimer_c timer_;
};
