#include "builder_vek/componets/global/my_overlay_manager.h"

#include "builder_vek/componets/global/my_popup.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace {

// Keeps an inserted entry as large as the window it covers.
class MyOverlayFollower : public QObject {
public:
  MyOverlayFollower(QWidget* host, QWidget* entry) : QObject(entry), host_(host), entry_(entry) {
    host->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == host_ && e->type() == QEvent::Resize && host_ && entry_) entry_->setGeometry(host_->rect());
    return QObject::eventFilter(o, e);
  }

private:
  QPointer<QWidget> host_;
  QPointer<QWidget> entry_;
};

}  // namespace

QWidget* MyOverlayManager::getState() { return MyPopup::overlayHost(); }

bool MyOverlayManager::insert(QWidget* entry) {
  QWidget* host = getState();
  if (!host || !entry) return false;
  entry->setParent(host);
  entry->setGeometry(host->rect());
  new MyOverlayFollower(host, entry);
  entry->show();
  entry->raise();
  return true;
}

void MyOverlayManager::remove(QWidget* entry) {
  if (!entry) return;
  delete entry;
}

void MyOverlayManager::insertLater(QObject* owner, QWidget* entry, int delayMs) {
  if (!entry) return;
  if (!owner) {
    delete entry;
    return;
  }
  QPointer<QWidget> guard(entry);
  // The entry goes with its owner, inserted or not.
  QObject::connect(owner, &QObject::destroyed, entry, [guard] { delete guard.data(); });
  // The timer belongs to the owner: once the owner is gone it never fires.
  QTimer::singleShot(std::max(0, delayMs), owner, [guard] {
    if (guard) insert(guard);
  });
}
