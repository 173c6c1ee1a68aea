#pragma once
// The screen that replaces the application when start-up fails: where it
// failed, the error and the stack, for the user to copy into a report.

#include <QWidget>

class MyErrorMain : public QWidget {
  Q_OBJECT
public:
  MyErrorMain(QString where, QString error, QString stack, QWidget* parent = nullptr);

  QString title() const;
  // The texts of the five blocks, in order.
  QStringList blockTexts() const;

  static QString contactText();
  static QString infoText(const QString& branch = "Main");

private:
  QString where_, error_, stack_;
  QStringList blocks_;
};
