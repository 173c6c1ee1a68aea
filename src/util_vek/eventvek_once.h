#pragma once
// Runs its callback on the first notify only.

#include <functional>

class EventvekOnce_c {
public:
  explicit EventvekOnce_c(std::function<void()> callback) : callback_(std::move(callback)) {}

  // False when already done. Done is set before the callback runs, so a
  // callback that throws still counts (its error reaches the caller).
  bool notify() {
    if (done_) return false;
    done_ = true;
    if (callback_) callback_();
    return true;
  }
  bool done() const { return done_; }

private:
  std::function<void()> callback_;
  bool done_ = false;
};
