/*
 * Implements the one-shot timer on either a QTimer or a process-wide manual clock. While the
 * manual clock is on, start registers the timer in a map keyed by (due time, sequence number), so
 * advance fires timers in due order and, for equal due times, in start order. stop erases that
 * key, and fire clears active_ before running the callback, so a stopped or already fired timer
 * never runs twice.
 */
#include "util_vek/eventvek_timer.h"

#include <QDateTime>
#include <QTimer>

#include <map>
#include <utility>

namespace {

struct EventvekManualClock {
  bool on = false;
  qint64 now = 0;
  quint64 seq = 0;
  std::map<std::pair<qint64, quint64>, EventvekTimer_c*> pending;
};

EventvekManualClock& eventvekManual() {
  static EventvekManualClock c;
  return c;
}

}  // namespace

qint64 EventvekClock_c::nowMs() {
  auto& m = eventvekManual();
  return m.on ? m.now : QDateTime::currentMSecsSinceEpoch();
}

void EventvekClock_c::setManual(bool on, qint64 startMs) {
  auto& m = eventvekManual();
  for (auto& [key, timer] : m.pending) timer->active_ = false;
  m.pending.clear();
  m.on = on;
  m.now = startMs;
}

bool EventvekClock_c::isManual() { return eventvekManual().on; }

void EventvekClock_c::advance(std::chrono::milliseconds step) {
  auto& m = eventvekManual();
  if (!m.on) return;
  const qint64 target = m.now + step.count();
  // begin() is read again on each pass, so a timer started by a firing callback fires in the same
  // advance when it falls inside the step; e.g. at now 0, advance(100) fires a timer due at 40
  // whose callback starts a 30 ms timer, which is then due at 70 and fires too.
  for (;;) {
    auto it = m.pending.begin();
    if (it == m.pending.end() || it->first.first > target) break;
    EventvekTimer_c* t = it->second;
    m.now = std::max(m.now, it->first.first);
    m.pending.erase(it);
    t->fire();
  }
  m.now = target;
}

EventvekTimer_c::EventvekTimer_c() = default;

EventvekTimer_c::~EventvekTimer_c() {
  stop();
  // The owner may be destroyed from inside this timer's own timeout signal.
  if (qtimer_) {
    qtimer_->disconnect();
    qtimer_.release()->deleteLater();
  }
}

void EventvekTimer_c::start(std::chrono::milliseconds delay, Fn fn) {
  stop();
  fn_ = std::move(fn);
  active_ = true;
  auto& m = eventvekManual();
  if (m.on) {
    // A negative delay is clamped to 0, so the timer is due at the current manual time.
    manualDue_ = m.now + std::max<qint64>(0, delay.count());
    manualSeq_ = ++m.seq;
    m.pending[{manualDue_, manualSeq_}] = this;
    return;
  }
  if (!qtimer_) {
    qtimer_ = std::make_unique<QTimer>();
    qtimer_->setSingleShot(true);
    QObject::connect(qtimer_.get(), &QTimer::timeout, [this] { fire(); });
  }
  qtimer_->start(delay);
}

void EventvekTimer_c::stop() {
  if (!active_) return;
  active_ = false;
  if (qtimer_) qtimer_->stop();
  eventvekManual().pending.erase({manualDue_, manualSeq_});
}

void EventvekTimer_c::fire() {
  if (!active_) return;
  active_ = false;
  // The callback may restart this timer or destroy its owner (and this timer):
  // take the function out first and touch nothing afterwards.
  Fn f = std::move(fn_);
  fn_ = nullptr;
  if (f) f();
}
