/*
 * Installs the kit on a root widget. This object, owned by the root, passes each root resize on to
 * MyKitEnv. install() takes one first measurement, then makes the root the popup host and installs
 * the popup UI port.
 */
#include "builder_vek/componets/global/my_kit_root.h"

#include "builder_vek/componets/global/my_popup.h"
#include "builder_vek/store/my_kit_env.h"

#include <QEvent>
#include <QWidget>

MyKitRoot::MyKitRoot(QWidget* root) : QObject(root), root_(root) { root->installEventFilter(this); }

MyKitRoot* MyKitRoot::install(QWidget* root) {
  if (!root) return nullptr;
  auto* kit = new MyKitRoot(root);
  kit->measure();
  MyPopup::setOverlayHost(root);
  MyPopup::installUiPort();
  return kit;
}

void MyKitRoot::measure() {
  // A window not laid out yet reports no size: the adapter keeps the last one.
  if (root_->width() > 0 && root_->height() > 0) MyKitEnv::instance().setWindowSize(root_->size());
}

bool MyKitRoot::eventFilter(QObject* o, QEvent* e) {
  if (o == root_ && e->type() == QEvent::Resize) measure();
  return QObject::eventFilter(o, e);
}
