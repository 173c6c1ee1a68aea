/*
 * Shows a centred plain-text label; the route name is only kept for routeName() and is not
 * displayed.
 */
#include "pages/global/unknown_page.h"

#include <QLabel>
#include <QVBoxLayout>

UnknownPage::UnknownPage(const QString& routeName, QWidget* parent) : QWidget(parent), routeName_(routeName) {
  setObjectName("UnknownPage");
  auto* l = new QVBoxLayout(this);
  auto* label = new QLabel("页面不存在", this);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  l->addWidget(label);
}
