/*
 * Mirrors a MyNavigator_c page stack in a QStackedWidget. An added page becomes current,
 * optionally sliding up from below. A removed page leaves the stack but is not deleted here. A top
 * change switches to that page only if the stack holds it. Pages that are not widgets are ignored.
 */
#include "builder_vek/componets/global/my_navigator_view.h"

#include <QPropertyAnimation>

MyNavigatorView::MyNavigatorView(MyNavigator_c* navigator, QWidget* parent)
    : QStackedWidget(parent), navigator_(navigator) {
  connect(navigator, &MyNavigator_c::pageAdded, this, &MyNavigatorView::onPageAdded);
  connect(navigator, &MyNavigator_c::pageRemoved, this, &MyNavigatorView::onPageRemoved);
  connect(navigator, &MyNavigator_c::topChanged, this, &MyNavigatorView::onTopChanged);
}

void MyNavigatorView::onPageAdded(QObject* page, const MyRouteOptions_c& options) {
  auto* w = qobject_cast<QWidget*>(page);
  if (!w) return;
  addWidget(w);
  setCurrentWidget(w);
  const int ms = options.transitionDurationMs.value_or(0);
  // The slide runs only for SlideUp with a positive duration while the view is visible. Its
  // animation, owned by the page, moves the page from one view height below up to 0.
  if (options.transition == MyRouteTransition_e::SlideUp && ms > 0 && isVisible()) {
    auto* anim = new QPropertyAnimation(w, "pos", w);
    anim->setDuration(ms);
    anim->setEasingCurve(options.curve);
    anim->setStartValue(QPoint(0, height()));
    anim->setEndValue(QPoint(0, 0));
    anim->start(QAbstractAnimation::DeleteWhenStopped);
  }
}

void MyNavigatorView::onPageRemoved(QObject* page, const MyRouteOptions_c&) {
  // The navigator deletes the page; the stack just lets go of it.
  if (auto* w = qobject_cast<QWidget*>(page)) removeWidget(w);
}

void MyNavigatorView::onTopChanged(QObject* page) {
  if (auto* w = qobject_cast<QWidget*>(page); w && indexOf(w) >= 0) setCurrentWidget(w);
}
