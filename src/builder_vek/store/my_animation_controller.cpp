/*
 * Drives a value between lowerBound and upperBound over time. On each frame the ticker calls
 * onTick, which advances either a single run (run_, set by forward, reverse or animateTo) or an
 * endless cycle (repeat_). Starting one resets the other, and stop resets both. Every new value
 * goes through valueEvent, which views read. A tween maps the controller's progress onto its own
 * range through a curve.
 */
#include "builder_vek/store/my_animation_controller.h"

#include <algorithm>
#include <cmath>

double myAnimationCurveTransform(MyAnimationCurve_e curve, double t) {
  // Input outside 0..1 is clamped first; easeInOut is cubic, e.g. t = 0.25 gives 0.0625 and t =
  // 0.75 gives 1 − 0.5³/2 = 0.9375.
  t = std::clamp(t, 0.0, 1.0);
  switch (curve) {
    case MyAnimationCurve_e::linear: return t;
    case MyAnimationCurve_e::easeInOut: return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
    case MyAnimationCurve_e::easeOut: return 1 - std::pow(1 - t, 3);
  }
  // Reached only for enum values outside the three cases.
  return t;
}

MyAnimationController_c::MyAnimationController_c(MyTickerProviderStateMixin* vsync, std::chrono::milliseconds duration,
                                                 double lowerBound, double upperBound)
    : duration(duration), lowerBound(lowerBound), upperBound(upperBound) {
  valueEvent.setValue(lowerBound);
  // Without a provider there is no ticker: animateTo then jumps straight to its target, and repeat
  // produces no frames.
  if (vsync) ticker_ = vsync->createTicker([this](std::chrono::milliseconds e) { onTick(e); });
}

MyAnimationController_c::~MyAnimationController_c() { dispose(); }

double MyAnimationController_c::clamp(double v) const { return std::clamp(v, lowerBound, upperBound); }

void MyAnimationController_c::set(double v) { valueEvent.notify(v); }

bool MyAnimationController_c::isAnimating() const { return ticker_ && ticker_->isActive() && (run_ || repeat_); }

void MyAnimationController_c::setValue(double v) {
  if (disposed_) return;
  stop();
  v = clamp(v);
  // Status follows where the jump lands; a value strictly between the bounds reads as forward.
  status_ = v == lowerBound ? MyAnimationStatus_e::dismissed
            : v == upperBound ? MyAnimationStatus_e::completed
                              : MyAnimationStatus_e::forward;
  set(v);
}

void MyAnimationController_c::startTicker() {
  if (!ticker_) return;
  // Stop then start, so a ticker already running begins anew for the new run or cycle.
  ticker_->stop();
  ticker_->start();
}

void MyAnimationController_c::forward(std::optional<double> from) {
  if (disposed_) return;
  if (from) set(clamp(*from));
  const double range = upperBound - lowerBound;
  // Run time scales with the distance left: bounds 0..1, duration 400 ms and value 0.25 give share
  // 0.75 and a 300 ms run; a zero-width range gives 0 ms.
  const double share = range > 0 ? (upperBound - value()) / range : 0.0;
  animateTo(upperBound, std::chrono::milliseconds(qint64(std::llround(double(duration.count()) * share))));
}

void MyAnimationController_c::reverse(std::optional<double> from) {
  if (disposed_) return;
  if (from) set(clamp(*from));
  const double range = upperBound - lowerBound;
  const double share = range > 0 ? (value() - lowerBound) / range : 0.0;
  animateTo(lowerBound, std::chrono::milliseconds(qint64(std::llround(double(duration.count()) * share))));
}

void MyAnimationController_c::animateTo(double target, std::optional<std::chrono::milliseconds> over,
                                        MyAnimationCurve_e curve) {
  if (disposed_) return;
  target = clamp(target);
  const double range = upperBound - lowerBound;
  if (!over) {
    // Default run time is the distance's share of duration: from 0.2 to 0.7 in 0..1 with 1000 ms
    // takes 500 ms.
    const double share = range > 0 ? std::abs(target - value()) / range : 0.0;
    over = std::chrono::milliseconds(qint64(std::llround(double(duration.count()) * share)));
  }
  repeat_.reset();
  // A target equal to the value counts as forward.
  status_ = target >= value() ? MyAnimationStatus_e::forward : MyAnimationStatus_e::reverse;
  // The run captures its start value now; onTick interpolates from it, not from the live value.
  run_ = Run{value(), target, *over, curve};
  // A zero-length run or a missing ticker finishes at once: onTick with elapsed equal to over
  // gives t = 1, setting the final status and value before returning.
  if (over->count() <= 0 || !ticker_) {
    onTick(*over);
    return;
  }
  startTicker();
}

void MyAnimationController_c::repeat(bool reverse) {
  if (disposed_) return;
  run_.reset();
  const double range = upperBound - lowerBound;
  // Phase is the value's fraction of the range, e.g. 0.4 in bounds 0..1 starts 40 % into the first
  // run.
  double phase = range > 0 ? (value() - lowerBound) / range : 0.0;
  // Going forward from the current value; at the top a back-and-forth run turns.
  if (phase >= 1.0) phase = reverse ? 1.0 : 0.0;
  repeat_ = Repeat{reverse, phase};
  status_ = MyAnimationStatus_e::forward;
  startTicker();
}

void MyAnimationController_c::stop() {
  run_.reset();
  repeat_.reset();
  if (ticker_) ticker_->stop();
}

void MyAnimationController_c::dispose() {
  if (disposed_) return;
  stop();
  // Flagged after stop, so the guards on the public methods turn later calls into no-ops.
  disposed_ = true;
  if (ticker_) {
    // ticker_ is cleared before the ticker is disposed; a second dispose, such as the
    // destructor's, returns at the disposed_ guard.
    MyWidgetTicker* t = ticker_;
    ticker_ = nullptr;
    t->dispose();
  }
}

void MyAnimationController_c::onTick(std::chrono::milliseconds elapsed) {
  const double range = upperBound - lowerBound;
  if (run_) {
    const Run r = *run_;
    // Progress t is elapsed time over run length; a run of 0 ms or less counts as finished.
    const double t = r.over.count() > 0 ? double(elapsed.count()) / double(r.over.count()) : 1.0;
    if (t >= 1.0) {
      run_.reset();
      if (ticker_) ticker_->stop();
      // Status becomes completed or dismissed only when the run ends at a bound; an inner target
      // keeps the forward or reverse set by animateTo.
      if (r.to >= upperBound) status_ = MyAnimationStatus_e::completed;
      else if (r.to <= lowerBound) status_ = MyAnimationStatus_e::dismissed;
      set(r.to);
      return;
    }
    set(r.from + (r.to - r.from) * myAnimationCurveTransform(r.curve, t));
    return;
  }
  // A cycle with zero duration never moves the value.
  if (repeat_ && duration.count() > 0) {
    // Whole runs since the start plus the start phase: startPhase 0.4, 600 ms elapsed and duration
    // 1000 ms give 1.0.
    const double cycles = repeat_->startPhase + double(elapsed.count()) / double(duration.count());
    double p;
    if (repeat_->reverse) {
      // Back-and-forth folds two runs into one period: cycles 1.3 gives status reverse and a value
      // at 0.7 of the range.
      p = std::fmod(cycles, 2.0);
      status_ = p <= 1.0 ? MyAnimationStatus_e::forward : MyAnimationStatus_e::reverse;
      if (p > 1.0) p = 2.0 - p;
    } else {
      // One-way cycles keep only the fraction, so the value snaps from upper back to lower at each
      // whole run.
      p = cycles - std::floor(cycles);
    }
    set(lowerBound + range * p);
  }
}

double MyAnimationTween_c::value() const {
  if (!parent) return begin;
  const double range = parent->upperBound - parent->lowerBound;
  // Uses the controller's progress, not its raw value: a controller at 0.5 in 0..1 with begin 10,
  // end 20, linear, gives 15.
  const double t = range > 0 ? (parent->value() - parent->lowerBound) / range : 0.0;
  return begin + (end - begin) * myAnimationCurveTransform(curve, t);
}
