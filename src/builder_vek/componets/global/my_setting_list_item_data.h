#pragma once
// One row of a setting list, popup menu or selection sheet, and the small
// controller that holds such rows for one page or sheet.

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class MySimpleListControllerBase;

// Named options of MySettingListItemData_c::buildSwitchTextGetBuilder.
template <typename V>
struct MySwitchTextGetOptions {
  // The store's update id the value text rebuilds on; empty: every update.
  QString builderId = QString();
  QString infoCross = QString();
  QString leaderSvgName = QString();
  QString popupDepict = QString();
  std::function<QString(const V&)> toDepict = nullptr;
};

struct MySettingListItemData_c {
  QString leaderSvgName = QString();
  QString leaderSvgImg = QString();
  QString title = QString();
  // Secondary line; an empty text shows none.
  QString infoCross = QString();
  // Builds the control at the row's end (switch, value text, chevron).
  std::function<QWidget*()> trailing = nullptr;
  bool isIgnoreTrailing = false;
  bool isTrailingInTitle = false;
  bool isTitleMain = true;
  std::function<void(MySimpleListControllerBase* controller, MySettingListItemData_c& item, int index)> onTap = nullptr;

  // A row whose value is chosen in a simple selection sheet: the trailing text
  // shows the store's current value and follows its updates; a tap opens the
  // sheet and a choice goes to `onChange` (a dismissed sheet changes nothing).
  // Defined in my_popup.h, which callers include.
  template <typename S, typename V>
  static MySettingListItemData_c buildSwitchTextGetBuilder(S* store, std::vector<V> options, V defaultValue,
                                                           std::function<V(S*)> getValue, const QString& title,
                                                           std::function<void(S*, V)> onChange,
                                                           std::function<QString(const V&)> toName,
                                                           MySwitchTextGetOptions<V> o = {});
};

// Rows and the loading flag; views rebuild on `changed`.
class MySimpleListControllerBase : public QObject {
  Q_OBJECT
public:
  explicit MySimpleListControllerBase(bool isAllShimmer = false, QObject* parent = nullptr)
      : QObject(parent), isAllShimmer_(isAllShimmer) {}
  bool isAllShimmer() const { return isAllShimmer_; }
  // Turns the placeholder off and rebuilds.
  void setIsAllShimmer() {
    isAllShimmer_ = false;
    update();
  }
  void update() { Q_EMIT changed(); }

Q_SIGNALS:
  void changed();

private:
  bool isAllShimmer_;
};

template <typename T>
class MySimpleListController : public MySimpleListControllerBase {
public:
  explicit MySimpleListController(std::vector<T> list = {}, bool isAllShimmer = false, QObject* parent = nullptr)
      : MySimpleListControllerBase(isAllShimmer, parent), list(std::move(list)) {}
  std::vector<T> list;
  void update_list(std::vector<T> rows, bool doUpdate = true) {
    list = std::move(rows);
    if (doUpdate) update();
  }
};

using MySettingListController = MySimpleListController<MySettingListItemData_c>;
