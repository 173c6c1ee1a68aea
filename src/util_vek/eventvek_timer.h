#pragma once
// One-shot timer and clock of the event helpers. They run on the Qt event loop;
// tests switch to a manual clock and advance time by hand instead of waiting.

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

class EventvekClock_c {
public:
  // Milliseconds since the epoch (manual time while the manual clock is on).
  static qint64 nowMs();
  // Switching either way drops every timer pending on the manual clock.
  static void setManual(bool on, qint64 startMs = 1700000000000);
  static bool isManual();
  // Moves manual time forward, firing due timers in due order (those started
  // by a firing timer too, when they fall inside the step).
  static void advance(std::chrono::milliseconds step);
};

class EventvekTimer_c {
public:
  using Fn = std::function<void()>;
  EventvekTimer_c();
  ~EventvekTimer_c();
  EventvekTimer_c(const EventvekTimer_c&) = delete;
  EventvekTimer_c& operator=(const EventvekTimer_c&) = delete;

  // (Re)starts the timer; `fn` runs once when it fires.
  void start(std::chrono::milliseconds delay, Fn fn);
  void stop();
  bool isActive() const { return active_; }

private:
  friend class EventvekClock_c;
  void fire();

  Fn fn_;
  bool active_ = false;
  std::unique_ptr<QTimer> qtimer_;
  qint64 manualDue_ = 0;
  quint64 manualSeq_ = 0;
};
