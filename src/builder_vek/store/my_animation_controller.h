#pragma once
// A value that runs between two bounds over time, driven by frame ticks from
// a ticker provider (which may mute it while nothing is shown). Views read its
// value; stores start, stop and dispose it. No widgets here.

#include "builder_vek/store/my_ticker_provider_state_mixin.h"
#include "util_vek/streamvek.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Easing of one run; the value maps run time 0..1 to progress 0..1.
enum class MyAnimationCurve_e { linear, easeInOut, easeOut };

double myAnimationCurveTransform(MyAnimationCurve_e curve, double t);

enum class MyAnimationStatus_e { dismissed, forward, reverse, completed };

class MyAnimationController_c {
public:
  MyAnimationController_c(MyTickerProviderStateMixin* vsync, std::chrono::milliseconds duration,
                          double lowerBound = 0.0, double upperBound = 1.0);
  ~MyAnimationController_c();
  MyAnimationController_c(const MyAnimationController_c&) = delete;
  MyAnimationController_c& operator=(const MyAnimationController_c&) = delete;

  std::chrono::milliseconds duration;
  const double lowerBound;
  const double upperBound;

  double value() const { return valueEvent.value(); }
  // Stops any run and jumps to v (clamped to the bounds).
  void setValue(double v);
  MyAnimationStatus_e status() const { return status_; }
  bool isAnimating() const;
  bool isRepeating() const { return repeat_.has_value(); }
  bool isDisposed() const { return disposed_; }

  // Runs to the upper (lower) bound over the part of `duration` still left.
  void forward(std::optional<double> from = std::nullopt);
  void reverse(std::optional<double> from = std::nullopt);
  // Runs to target over `over` (default: the share of `duration` the distance takes).
  void animateTo(double target, std::optional<std::chrono::milliseconds> over = std::nullopt,
                 MyAnimationCurve_e curve = MyAnimationCurve_e::linear);
  // Runs lower→upper forever from the current value, one run per `duration`;
  // with `reverse` it goes back and forth.
  void repeat(bool reverse = false);
  // Keeps the value where it is.
  void stop();
  // Stops and gives the frame ticker back; the controller does nothing afterwards.
  void dispose();

  // Notified with the value on every frame and every jump.
  Streamvek_c<double> valueEvent{0.0};

private:
  struct Run {
    double from;
    double to;
    std::chrono::milliseconds over;
    MyAnimationCurve_e curve;
  };
  struct Repeat {
    bool reverse;
    double startPhase;  // position in the cycle at the start, in runs
  };
  void startTicker();
  void onTick(std::chrono::milliseconds elapsed);
  double clamp(double v) const;
  void set(double v);

  MyWidgetTicker* ticker_ = nullptr;
  MyAnimationStatus_e status_ = MyAnimationStatus_e::dismissed;
  std::optional<Run> run_;
  std::optional<Repeat> repeat_;
  bool disposed_ = false;
};

// A view of a controller's value mapped onto [begin, end] through a curve.
class MyAnimationTween_c {
public:
  MyAnimationTween_c(std::shared_ptr<MyAnimationController_c> parent, double begin, double end,
                     MyAnimationCurve_e curve = MyAnimationCurve_e::linear)
      : parent(std::move(parent)), begin(begin), end(end), curve(curve) {}
  std::shared_ptr<MyAnimationController_c> parent;
  double begin;
  double end;
  MyAnimationCurve_e curve;
  double value() const;
};
