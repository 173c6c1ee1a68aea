#pragma once
// Shown for a route name that has no page.

#include <QWidget>

class UnknownPage : public QWidget {
  Q_OBJECT
public:
  explicit UnknownPage(const QString& routeName = QString(), QWidget* parent = nullptr);
  QString routeName() const { return routeName_; }

private:
  QString routeName_;
};
