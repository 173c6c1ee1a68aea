#pragma once
// What the widget kit needs at the root of the application, installed once on
// the main window: the screen adapter (the window's size drives the design-px
// scale, and every resize rebuilds the kit's views), the window popups are shown
// over, and the popup-backed UI port through which stores reach the screen.

#include <QObject>

class QWidget;

class MyKitRoot : public QObject {
  Q_OBJECT
public:
  // Installs everything on `root`; the adapter lives as long as `root`.
  static MyKitRoot* install(QWidget* root);

protected:
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  explicit MyKitRoot(QWidget* root);
  void measure();
  QWidget* root_;
};
