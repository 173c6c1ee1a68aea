/*
 * Builds the rows of a selection list from a settings list controller and rebuilds them each time
 * the controller emits `changed`. Each rebuild clears the layout, then shows either five shimmer
 * placeholders while the controller reports all-shimmer, or one gesture row per item with an
 * optional leading icon, a one-line title, an optional info line and an optional trailing widget.
 * Tap and long-press handlers look the item up again by index in the controller's current list, so
 * they never reach past its end.
 */
#include "builder_vek/componets/global/my_popup_select_list.h"

#include "builder_vek/componets/global/my_gesture_detector.h"
#include "builder_vek/componets/global/my_scroll_view.h"
#include "builder_vek/componets/global/my_svg.h"
#include "builder_vek/componets/global/my_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// One row's backdrop: the selected-item colour behind a selected row.
class MyPopupSelectRow : public MyGestureDetector {
public:
  // The row is translucent, and its paintEvent draws only for a selected row, so unselected rows
  // show what is behind them.
  MyPopupSelectRow(bool selected) : selected_(selected) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
  void paintEvent(QPaintEvent*) override {
    if (!selected_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(MyKitEnv::instance().theme().selectedItemColor);
    // MyRadius truncates to a whole logical pixel.
    const double r = MyRadius(30).x();
    p.drawRoundedRect(rect(), r, r);
  }

private:
  bool selected_;
};

class MyPopupShimmerRow : public QWidget {
protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(MyKitEnv::instance().theme().contentBlockColor3);
    const double r = MyRadius(20).x();
    // The grey bar is inset 20% of the height at top and bottom and 30% of the width on the right;
    // e.g. a 200×100 row gives a bar 140 wide and 60 tall at y 20.
    p.drawRoundedRect(QRectF(rect()).adjusted(0, height() * 0.2, -width() * 0.3, -height() * 0.2), r, r);
  }
};

}  // namespace

MyPopupSelectList::MyPopupSelectList(MySettingListController* controller, IsSelect isSelect, OnLongPress onLongPress,
                                     QWidget* parent)
    : QScrollArea(parent), controller_(controller), isSelect_(std::move(isSelect)), onLongPress_(std::move(onLongPress)) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
  MyScrollView::themeScrollBars(this);
  auto* inner = new QWidget;
  lay_ = new QVBoxLayout(inner);
  lay_->setContentsMargins(0, 0, 0, 0);
  lay_->setSpacing(0);
  setWidget(inner);
  inner->setAutoFillBackground(false);
  // A null controller gets no connection and keeps an empty list.
  if (controller_) connect(controller_, &MySimpleListControllerBase::changed, this, &MyPopupSelectList::rebuild);
  rebuild();
}

QList<QWidget*> MyPopupSelectList::rows() const {
  QList<QWidget*> out;
  for (int i = 0; i < lay_->count(); ++i)
    if (auto* w = lay_->itemAt(i)->widget(); w && w->objectName() == "selectRow") out << w;
  return out;
}

void MyPopupSelectList::rebuild() {
  // Counts every call, including those that build nothing.
  ++rebuilds_;
  while (QLayoutItem* it = lay_->takeAt(0)) {
    // deleteLater rather than delete: rebuild can run while a row's tap handler is still on the
    // stack, since onTap is handed the controller it may change.
    if (auto* w = it->widget()) w->deleteLater();
    delete it;
  }
  // False when there is no controller, so the list is then empty with no placeholder.
  placeholder_ = controller_ && controller_->isAllShimmer();
  if (!controller_) return;
  const int rowH = myDpInt(200);
  if (placeholder_) {
    // A fixed five grey rows stand in for the items until real data arrives.
    for (int i = 0; i < 5; ++i) {
      auto* s = new MyPopupShimmerRow;
      s->setFixedHeight(rowH);
      lay_->addWidget(s);
    }
    lay_->addStretch(1);
    return;
  }
  for (int i = 0; i < int(controller_->list.size()); ++i) {
    MySettingListItemData_c& item = controller_->list[size_t(i)];
    // A row is marked selected only when an `isSelect_` callback exists and returns true.
    const bool selected = isSelect_ && isSelect_(item, i);
    auto* row = new MyPopupSelectRow(selected);
    row->setObjectName("selectRow");
    row->setProperty("selected", selected);
    // Rows whose item has no `onTap` do not react to taps.
    row->setTapEnabled(bool(item.onTap));
    auto* content = new QWidget;
    auto* h = new QHBoxLayout(content);
    h->setContentsMargins(MyEdgeInsets::symmetric(40, 20).toMargins());
    h->setSpacing(myDpInt(30));
    if (!item.leaderSvgName.isEmpty()) {
      h->addWidget(new MySvg(item.leaderSvgName, 72, MyKitEnv::instance().theme().iconColor));
    } else if (!item.leaderSvgImg.isEmpty()) {
      h->addWidget(new MySvgImage(item.leaderSvgImg, 72, MyBoxFit::Contain, false));
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(myDpInt(8));
    auto* titleLine = new QHBoxLayout;
    MyText* title = nullptr;
    if (item.isTitleMain) {
      MyTextMainStyle st(40);
      st.weight = 400;
      title = new MyTextMain(item.title, {.maxLines = 1, .overflow = MyTextOverflow::Ellipsis, .style = st});
    } else {
      title = new MyTextCross(item.title, {.maxLines = 1, .overflow = MyTextOverflow::Ellipsis,
                                           .style = MyTextCrossStyle(40)});
    }
    title->setObjectName("rowTitle");
    titleLine->addWidget(title, 1);
    // The trailing factory runs on each rebuild, so each row gets a new widget.
    QWidget* trailing = item.trailing ? item.trailing() : nullptr;
    // With `isIgnoreTrailing` set, presses on the trailing widget fall through to the row.
    if (trailing && item.isIgnoreTrailing) trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (trailing && item.isTrailingInTitle) titleLine->addWidget(trailing);
    texts->addLayout(titleLine);
    if (!item.infoCross.isEmpty()) {
      auto* info = new MyTextCross(item.infoCross, {.maxLines = 2, .overflow = MyTextOverflow::Ellipsis,
                                                    .style = MyTextCrossStyle(32)});
      info->setObjectName("rowInfo");
      texts->addWidget(info);
    }
    h->addLayout(texts, 1);
    if (trailing && !item.isTrailingInTitle) h->addWidget(trailing);
    row->setChild(content);
    row->setMinimumHeight(rowH);
    // The QPointer lets the handlers detect that the controller was destroyed.
    QPointer<MySettingListController> ctrl = controller_;
    connect(row, &MyGestureDetector::tapped, this, [ctrl, i] {
      // The index is checked again because the list may have shrunk since this row was built.
      if (!ctrl || i >= int(ctrl->list.size())) return;
      auto& it = ctrl->list[size_t(i)];
      if (it.onTap) it.onTap(ctrl, it, i);
    });
    if (onLongPress_) {
      // The handler captures `this`, and connecting with `this` as context drops it when the list
      // is destroyed.
      connect(row, &MyGestureDetector::longPressed, this, [this, ctrl, i] {
        if (!ctrl || i >= int(ctrl->list.size())) return;
        onLongPress_(ctrl, ctrl->list[size_t(i)], i);
      });
    }
    lay_->addWidget(row);
  }
  // The final stretch keeps the rows packed at the top.
  lay_->addStretch(1);
}
