#pragma once
// A short scrolling row or column: button rows in sheets, control bars, menus.

#include "builder_vek/componets/global/my_screen.h"

#include <QBoxLayout>
#include <QScrollArea>

class MyScrollView : public QScrollArea {
  Q_OBJECT
public:
  MyScrollView(Qt::Orientation axis, const QList<QWidget*>& children, bool isCenter = false,
               MyEdgeInsets padding = {}, QWidget* parent = nullptr);

  Qt::Orientation axis() const { return axis_; }
  bool isCenter() const { return isCenter_; }
  QWidget* content() const { return widget(); }
  void addChild(QWidget* child);

  QSize sizeHint() const override;

  // Slim scroll bars in the theme's colours on a clear track, following theme
  // changes: the toolkit's own bars stay light in the night theme.
  static void themeScrollBars(QAbstractScrollArea* area);
  // The style sheet those bars get under the current theme.
  static QString scrollBarStyleSheet();

private:
  Qt::Orientation axis_;
  bool isCenter_;
  QBoxLayout* lay_ = nullptr;
};
