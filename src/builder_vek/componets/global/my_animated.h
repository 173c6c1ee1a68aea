#pragma once
// The animation gate: an animated place declares its level and animates only
// when the global level allows it; otherwise the plain form is built and no
// animation object is created.

#include "builder_vek/store/my_kit_env.h"

#include <QEasingCurve>

#include <functional>

class QObject;
class QVariantAnimation;
class QWidget;

class MyAnimated {
public:
  static bool isAllowed(MyAnimatedLevel_e level) { return MyKitEnv::instance().isableAnimated(level); }

  // animatedBuilder(builder, true, value) when allowed, else builder(false, value).
  template <typename R, typename V>
  static R MyAnimatedBuilder(const std::function<R(const std::function<R(bool, const V&)>&, bool, const V&)>& animatedBuilder,
                             const V& value, const std::function<R(bool, const V&)>& builder,
                             MyAnimatedLevel_e level) {
    if (isAllowed(level)) return animatedBuilder(builder, true, value);
    return builder(false, value);
  }

  // The wrapper applied to the child when allowed, else the child unchanged.
  static QWidget* MyAnimatedSimpleBuilder(const std::function<QWidget*(QWidget*)>& wrapper, QWidget* child,
                                          MyAnimatedLevel_e level = MyAnimatedLevel_e::Medium) {
    return isAllowed(level) ? wrapper(child) : child;
  }

  // `ms` when the level may animate, else 0 (an instant change).
  static int duration(int ms, MyAnimatedLevel_e level) { return isAllowed(level) ? ms : 0; }

  // Runs `value` from `from` to `to` over `ms`, calling `onStep` after each step and
  // `onDone` at the end. The animation belongs to `owner` (which owns `value`) and
  // deletes itself when it stops.
  static QVariantAnimation* animateValue(QObject* owner, double& value, double from, double to, int ms,
                                         QEasingCurve curve, std::function<void()> onStep,
                                         std::function<void()> onDone = {});
};
