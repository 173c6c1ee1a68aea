#pragma once
// The application's root overlay: a layer above every page of the main
// window where the message drawer and other floating parts are inserted.

#include <QPointer>
#include <QWidget>

class MyOverlayManager {
public:
  // The root overlay, or none while the application view does not exist yet.
  static QWidget* getState();
  static void setRoot(QWidget* root);
  // Inserts the entry at the top of the root overlay; false, inserting nothing, without one.
  static bool insert(QWidget* entry);
};
