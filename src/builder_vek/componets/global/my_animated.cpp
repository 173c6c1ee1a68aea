/*
 * Implements MyAnimated::animateValue: a QVariantAnimation owned by `owner` writes each
 * interpolated double straight into the caller's variable.
 */
#include "builder_vek/componets/global/my_animated.h"

#include <QVariantAnimation>

QVariantAnimation* MyAnimated::animateValue(QObject* owner, double& value, double from, double to, int ms,
                                            QEasingCurve curve, std::function<void()> onStep,
                                            std::function<void()> onDone) {
  auto* a = new QVariantAnimation(owner);
  a->setStartValue(from);
  a->setEndValue(to);
  a->setDuration(ms);
  a->setEasingCurve(curve);
  // Only the address is captured. The valueChanged connection uses `owner` as its context, so it
  // is dropped when `owner` dies, and `value` must stay valid until then.
  double* target = &value;
  QObject::connect(a, &QVariantAnimation::valueChanged, owner, [target, onStep = std::move(onStep)](const QVariant& v) {
    *target = v.toDouble();
    if (onStep) onStep();
  });
  if (onDone) QObject::connect(a, &QVariantAnimation::finished, owner, std::move(onDone));
  a->start(QAbstractAnimation::DeleteWhenStopped);
  return a;
}
