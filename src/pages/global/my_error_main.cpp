/*
 * Builds a window with a title bar over a scroll area holding five plain-text blocks: a heading,
 * the contact note, the error, the stack and the info block. title and blockTexts return the same
 * texts the widgets display.
 */
#include "pages/global/my_error_main.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

QString MyErrorMain::contactText() {
  return "如需帮助，请将以上与以下信息一并通过软件的反馈渠道发送给开发者。";
}

QString MyErrorMain::infoText(const QString& branch) {
  return QString("## Info\n- Platform: %1\n- Version: %2\n- Branch: %3").arg("linux", "0.60.0", branch);
}

MyErrorMain::MyErrorMain(QString where, QString error, QString stack, QWidget* parent)
    : QWidget(parent), where_(std::move(where)), error_(std::move(error)), stack_(std::move(stack)) {
  setObjectName("MyErrorMain");
  setWindowTitle(title());
  resize(960, 540);
  if (auto* screen = QGuiApplication::primaryScreen()) {
    const QRect g = screen->availableGeometry();
    // Centres the 960 by 540 window on the primary screen's work area: for a 1920 by 1080 area at
    // the origin, the top-left goes to (480, 270).
    move(g.center() - rect().center());
  }

  // This order fixes the object names block1 to block5 given below.
  blocks_ = {"## 我们遇到了严重错误，请复制下面的错误信息并反馈开发者解决", contactText(), error_, stack_,
             infoText()};

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* bar = new QLabel(title(), this);
  bar->setObjectName("appBar");
  bar->setTextFormat(Qt::PlainText);
  bar->setStyleSheet("QLabel{background:#3f51b5;color:white;font-size:20px;padding:14px 16px;}");
  root->addWidget(bar);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  auto* page = new QWidget;
  page->setStyleSheet("background:white;");
  auto* list = new QVBoxLayout(page);
  list->setContentsMargins(16, 16, 16, 16);
  list->setSpacing(12);
  for (int i = 0; i < blocks_.size(); ++i) {
    auto* block = new QLabel(blocks_[i], page);
    block->setObjectName(QString("block%1").arg(i + 1));
    block->setTextFormat(Qt::PlainText);  // error texts are shown as they are, never as markup
    block->setWordWrap(true);
    QString style = "QLabel{background:#f2f2f2;border-radius:10px;padding:12px;color:#222;}";
    // Every block except the heading can be selected by mouse and keyboard, so the user can copy
    // it.
    if (i == 0) {
      style = "QLabel{background:#f2f2f2;border-radius:10px;padding:12px;color:#222;font-weight:bold;font-size:20px;}";
    } else {
      block->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    block->setStyleSheet(style);
    list->addWidget(block);
  }
  // The stretch keeps short blocks packed at the top of the page.
  list->addStretch(1);
  scroll->setWidget(page);
  // Stretch factor 1 lets the scroll area take all the height below the bar.
  root->addWidget(scroll, 1);
}

QString MyErrorMain::title() const { return "严重错误-" + where_; }

QStringList MyErrorMain::blockTexts() const { return blocks_; }
