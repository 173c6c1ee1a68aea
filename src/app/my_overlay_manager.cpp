/*
 * Holds the root overlay in a QPointer, which turns null when that widget is destroyed; insert
 * then returns false and reparents nothing.
 */
#include "app/my_overlay_manager.h"

namespace {
QPointer<QWidget>& overlayRoot() {
  static QPointer<QWidget> r;
  return r;
}
}  // namespace

QWidget* MyOverlayManager::getState() { return overlayRoot(); }
void MyOverlayManager::setRoot(QWidget* root) { overlayRoot() = root; }

bool MyOverlayManager::insert(QWidget* entry) {
  QWidget* root = overlayRoot();
  if (!root || !entry) return false;
  entry->setParent(root);
  entry->show();
  entry->raise();
  return true;
}
