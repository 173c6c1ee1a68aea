#pragma once
// The colour picker of the colour sheet: "推荐" (standard primary swatches) and
// "自定义选色盘" (Qt's colour dialog embedded), with a row of at most five
// recent colours. Every change is reported at once.

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class QColorDialog;
class QStackedWidget;
class QHBoxLayout;

class MyColorPicker : public QWidget {
  Q_OBJECT
public:
  MyColorPicker(QColor color, QList<QColor> recent, std::function<void(QColor)> onChange, QWidget* parent = nullptr);

  QColor color() const { return color_; }
  QList<QColor> recentColors() const { return recent_; }
  // Picks `c` as if the user chose it.
  void pick(QColor c);
  void showPage(int index);
  int pageIndex() const;
  QColorDialog* dialog() const { return dialog_; }

  static QList<QColor> primarySwatches();

private:
  void rebuildRecent();

  QColor color_;
  QList<QColor> recent_;
  std::function<void(QColor)> onChange_;
  QStackedWidget* pages_ = nullptr;
  QColorDialog* dialog_ = nullptr;
  QHBoxLayout* recentRow_ = nullptr;
  bool syncing_ = false;
};
