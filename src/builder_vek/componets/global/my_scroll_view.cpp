/*
 * Provides a transparent scroll area that stacks children along one axis, plus shared scroll bar
 * styling taken from the theme. Children sit in a box layout that always ends with a stretch and,
 * when centred, also begins with one; addChild inserts before the trailing stretch. Padding and
 * the scroll bar style sheets are reapplied on each kit change.
 */
#include "builder_vek/componets/global/my_scroll_view.h"

#include <QScrollBar>

#include <algorithm>

MyScrollView::MyScrollView(Qt::Orientation axis, const QList<QWidget*>& children, bool isCenter, MyEdgeInsets padding,
                           QWidget* parent)
    : QScrollArea(parent), axis_(axis), isCenter_(isCenter) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setAttribute(Qt::WA_TranslucentBackground);
  viewport()->setAutoFillBackground(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // This view hides both bars; themeScrollBars is for other scroll areas.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget;
  lay_ = new QBoxLayout(axis == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, inner);
  lay_->setSpacing(0);
  // Only as large as the children: the rest of the axis stays empty.
  if (isCenter_) lay_->addStretch(1);
  // When centred, the stretches on both sides keep the children in the middle of the axis.
  for (QWidget* c : children) lay_->addWidget(c, 0, isCenter_ ? Qt::AlignCenter : Qt::Alignment());
  lay_->addStretch(1);
  setWidget(inner);
  inner->setAutoFillBackground(false);
  setAlignment(isCenter_ ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
  // Padding is kept in design px and turned into margins again on each kit change.
  myKitFollow(this, [this, padding] { lay_->setContentsMargins(padding.toMargins()); });
}

QString MyScrollView::scrollBarStyleSheet() {
  QColor handle = MyKitEnv::instance().theme().secondaryTextColor;
  handle.setAlphaF(0.6f);
  // Width is at least 4 px; e.g. myDpInt(12) = 6 gives width 6, handle radius 3 and a minimum
  // handle length of 24.
  const int w = std::max(4, myDpInt(12));
  return QStringLiteral(
             "QScrollBar:vertical { background: transparent; width: %1px; margin: 0; border: none; }"
             "QScrollBar:horizontal { background: transparent; height: %1px; margin: 0; border: none; }"
             "QScrollBar::handle { background: %2; border-radius: %3px; min-height: %4px; min-width: %4px; }"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
             "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
      .arg(w)
      .arg(handle.name(QColor::HexArgb))
      .arg(w / 2)
      .arg(4 * w);
}

void MyScrollView::themeScrollBars(QAbstractScrollArea* area) {
  if (!area) return;
  // Tied to the area: nothing runs once it is gone.
  myKitFollow(area, [area] {
    const QString sheet = scrollBarStyleSheet();
    area->verticalScrollBar()->setStyleSheet(sheet);
    area->horizontalScrollBar()->setStyleSheet(sheet);
  });
}

void MyScrollView::addChild(QWidget* child) {
  // count() - 1 is the index of the trailing stretch, so new children go just before it.
  lay_->insertWidget(lay_->count() - 1, child, 0, isCenter_ ? Qt::AlignCenter : Qt::Alignment());
}

QSize MyScrollView::sizeHint() const {
  // Reports the inner widget's hint, so the view asks for the size of its content.
  const QSize inner = widget()->sizeHint();
  return inner;
}
