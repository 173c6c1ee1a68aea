/*
 * Implements the scaled sizing helpers. Values kept in design px become logical px through myDp
 * each time they are read, and myKitFollow reapplies a setting on each kit change, so built
 * widgets follow scale changes.
 */
#include "builder_vek/componets/global/my_screen.h"

#include <QWidget>

#include <limits>

void myKitFollow(QWidget* owner, std::function<void()> apply) {
  apply();
  // `apply` runs once right away. The connection takes `owner` as context, so it ends when the
  // owner is destroyed.
  QObject::connect(&MyKitEnv::instance(), &MyKitEnv::changed, owner, [apply = std::move(apply)] { apply(); });
}

std::optional<double> MySizedBox::width() const {
  if (!width_) return std::nullopt;
  return myDp(*width_);
}

std::optional<double> MySizedBox::height() const {
  if (!height_) return std::nullopt;
  return myDp(*height_);
}

void MySizedBox::applyTo(QWidget* w) const {
  // An unset axis is reset to the range 0..QWIDGETSIZE_MAX, which undoes an earlier fixed size.
  constexpr int kFree = QWIDGETSIZE_MAX;
  if (auto v = width()) {
    w->setFixedWidth(static_cast<int>(std::lround(*v)));
  } else {
    w->setMinimumWidth(0);
    w->setMaximumWidth(kFree);
  }
  if (auto v = height()) {
    w->setFixedHeight(static_cast<int>(std::lround(*v)));
  } else {
    w->setMinimumHeight(0);
    w->setMaximumHeight(kFree);
  }
}

QWidget* MySizedBox::build(QWidget* parent) const {
  auto* w = new QWidget(parent);
  w->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The box is copied into the lambda, so it stays valid after this object is gone.
  const MySizedBox box = *this;
  myKitFollow(w, [w, box] { box.applyTo(w); });
  return w;
}

QMargins MyEdgeInsets::toMargins() const {
  // Each side is rounded separately from its scaled value.
  return {static_cast<int>(std::lround(left())), static_cast<int>(std::lround(top())),
          static_cast<int>(std::lround(right())), static_cast<int>(std::lround(bottom()))};
}
