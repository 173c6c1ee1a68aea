#include "builder_vek/componets/global/my_scroll_view.h"

#include <QScrollBar>

MyScrollView::MyScrollView(Qt::Orientation axis, const QList<QWidget*>& children, bool isCenter, MyEdgeInsets padding,
                           QWidget* parent)
    : QScrollArea(parent), axis_(axis), isCenter_(isCenter) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setAttribute(Qt::WA_TranslucentBackground);
  viewport()->setAutoFillBackground(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget;
  lay_ = new QBoxLayout(axis == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, inner);
  lay_->setSpacing(0);
  // Only as large as the children: the rest of the axis stays empty.
  if (isCenter_) lay_->addStretch(1);
  for (QWidget* c : children) lay_->addWidget(c, 0, isCenter_ ? Qt::AlignCenter : Qt::Alignment());
  lay_->addStretch(1);
  setWidget(inner);
  inner->setAutoFillBackground(false);
  setAlignment(isCenter_ ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
  myKitFollow(this, [this, padding] { lay_->setContentsMargins(padding.toMargins()); });
}

void MyScrollView::addChild(QWidget* child) {
  lay_->insertWidget(lay_->count() - 1, child, 0, isCenter_ ? Qt::AlignCenter : Qt::Alignment());
}

QSize MyScrollView::sizeHint() const {
  const QSize inner = widget()->sizeHint();
  return inner;
}
