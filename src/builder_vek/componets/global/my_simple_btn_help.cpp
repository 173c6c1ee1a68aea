/*
 * Builds a centred help icon button, with no selection or shadow, whose tap opens a bottom sheet
 * showing the title above a Markdown view of the text.
 */
#include "builder_vek/componets/global/my_simple_btn_help.h"

#include "builder_vek/componets/global/my_btn.h"
#include "builder_vek/componets/global/my_markdown.h"
#include "builder_vek/componets/global/my_popup.h"

#include <QHBoxLayout>

MySimpleBtn_help::MySimpleBtn_help(const QString& title, const QString& markdown, QWidget* parent) : QWidget(parent) {
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  MyBtnArgs a;
  a.svgName = "help";
  a.selected = false;
  a.shadow = false;
  // Both strings are captured by value, so later taps do not depend on the constructor's
  // arguments.
  a.onTap = [title, markdown] {
    std::function<QWidget*()> body = [markdown]() -> QWidget* { return new MyMarkdown(markdown); };
    // Fire and forget: the sheet lives on its own until it is closed.
    auto shown = MyPopup::showBottomSheet(body, title);
  };
  btn_ = new MyBtn(std::move(a));
  btn_->setObjectName("helpBtn");
  lay->addWidget(btn_, 0, Qt::AlignCenter);
}
