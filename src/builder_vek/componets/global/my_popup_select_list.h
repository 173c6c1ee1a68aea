#pragma once
// The rows of a selection sheet: title, secondary line, trailing control and a
// selected mark; a grey placeholder while the controller loads.

#include "builder_vek/componets/global/my_setting_list_item_data.h"

#include <QPointer>
#include <QScrollArea>

class QVBoxLayout;

class MyPopupSelectList : public QScrollArea {
  Q_OBJECT
public:
  using IsSelect = std::function<bool(const MySettingListItemData_c&, int)>;
  using OnLongPress = std::function<void(MySimpleListControllerBase*, MySettingListItemData_c&, int)>;

  MyPopupSelectList(MySettingListController* controller, IsSelect isSelect, OnLongPress onLongPress,
                    QWidget* parent = nullptr);

  // Row widgets in order (none while the placeholder shows).
  QList<QWidget*> rows() const;
  bool showsPlaceholder() const { return placeholder_; }
  int rebuildCount() const { return rebuilds_; }

private:
  void rebuild();

  QPointer<MySettingListController> controller_;
  IsSelect isSelect_;
  OnLongPress onLongPress_;
  QVBoxLayout* lay_ = nullptr;
  bool placeholder_ = false;
  int rebuilds_ = 0;
};
