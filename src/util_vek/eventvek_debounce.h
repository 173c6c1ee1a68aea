#pragma once
// Runs its callback once the notifications have paused for the delay, with the
// last value.

#include "util_vek/eventvek_base.h"
#include "util_vek/eventvek_timer.h"
#include "util_vek/streamvek.h"

#include <chrono>
#include <memory>
#include <optional>

template <typename T>
class EventvekDebounce_c : public EventvekBase_c<T> {
public:
  using Callback = std::function<void(const T&)>;

  EventvekDebounce_c(std::chrono::milliseconds delay, Callback callback)
      : delay_(delay), callback_(std::move(callback)) {}
  ~EventvekDebounce_c() override {
    if (streamListener_) streamListener_->dispose();
  }
  EventvekDebounce_c(const EventvekDebounce_c&) = delete;
  EventvekDebounce_c& operator=(const EventvekDebounce_c&) = delete;

  // A 200 ms debounce fed by every notification of the stream (default
  // listener options). It stops listening when destroyed.
  static std::unique_ptr<EventvekDebounce_c> fromMyStream(Callback callback, Streamvek_c<T>& stream,
                                                          std::chrono::milliseconds delay = std::chrono::milliseconds(200)) {
    auto d = std::make_unique<EventvekDebounce_c>(delay, std::move(callback));
    EventvekDebounce_c* raw = d.get();
    d->streamListener_ = stream.addListener([raw](const T& v, std::optional<bool>) { raw->notify(v); });
    return d;
  }

  void notify(T value) {
    latest_ = std::move(value);
    timer_.start(delay_, [this] {
      T v = *latest_;  // the callback may destroy this object
      this->_onListenRun(v);
    });
  }
  void cancel() { timer_.stop(); }
  bool isPending() const { return timer_.isActive(); }

protected:
  void onRun(const T& value) override {
    if (callback_) callback_(value);
  }

private:
  std::chrono::milliseconds delay_;
  Callback callback_;
  std::optional<T> latest_;
  EventvekTimer_c timer_;
  typename Streamvek_c<T>::ListenerPtr streamListener_;
};
