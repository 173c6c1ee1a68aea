#pragma once
// A leading throttle chained to a debounce: each throttled run calls the
// second callback and restarts the debounce, whose first callback runs once
// the throttled runs have paused.

#include "util_vek/eventvek_debounce.h"
#include "util_vek/eventvek_throttle.h"

template <typename T>
class EventvekDebounceThrottle_c : public EventvekThrottle_c<T> {
public:
  using Callback = typename EventvekThrottle_c<T>::Callback;

  // `first` belongs to the debounce, `second` to the throttle.
  EventvekDebounceThrottle_c(Callback first, Callback second,
                             std::chrono::milliseconds throttleWindow = std::chrono::milliseconds(500),
                             std::chrono::milliseconds debounceDelay = std::chrono::milliseconds(3000))
      : EventvekThrottle_c<T>(throttleWindow, {}, true), debounce(debounceDelay, std::move(first)),
        second_(std::move(second)) {}

  EventvekDebounce_c<T> debounce;

protected:
  void onRun(const T& value) override {
    if (second_) second_(value);
    debounce.notify(value);
  }

private:
  Callback second_;
};
