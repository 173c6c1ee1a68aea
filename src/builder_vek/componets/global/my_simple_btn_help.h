#pragma once
// The small help button of feature pages: the icon "help", centred; a tap
// opens a bottom sheet with the title and the Markdown text.

#include <QWidget>

class MyBtn;

class MySimpleBtn_help : public QWidget {
  Q_OBJECT
public:
  MySimpleBtn_help(const QString& title, const QString& markdown, QWidget* parent = nullptr);
  MyBtn* button() const { return btn_; }

private:
  MyBtn* btn_ = nullptr;
};
