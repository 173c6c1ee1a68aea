#pragma once
// Shows the navigator's top page. Pages that are widgets are stacked here and
// owned by the view until the navigator removes them.

#include "builder_vek/manager/my_navigator.h"

#include <QPointer>
#include <QStackedWidget>

class MyNavigatorView : public QStackedWidget {
  Q_OBJECT
public:
  explicit MyNavigatorView(MyNavigator_c* navigator, QWidget* parent = nullptr);
  MyNavigator_c* navigator() const { return navigator_; }

private:
  void onPageAdded(QObject* page, const MyRouteOptions_c& options);
  void onPageRemoved(QObject* page, const MyRouteOptions_c& options);
  void onTopChanged(QObject* page);
  QPointer<MyNavigator_c> navigator_;
};
