/*
 * A process-wide tray object. initDesktopSystemTray creates the icon and menu on its first call
 * and rebuilds the menu items on every call. A clicked item goes to the listener when one is set,
 * or else runs its own onClick. onClick reads the matching Actions slot at click time, so an
 * action installed after the menu was built still takes effect.
 */
#include "app/tnr_system_tray.h"

#include "util_vek/loggervek.h"

#include <QAction>

// The application's own pictures live in a static library: register them before use.
static void tnrAppAssetsInit() { Q_INIT_RESOURCE(app_assets); }

namespace {
// A member pointer lets one helper serve every Actions slot. The slot is read on each click, and
// an empty one only logs a config line with the given name.
std::function<void()> trayAction(const char* name, std::function<void()> TnrSystemTray::Actions::*member) {
  return [name, member] {
    const auto& fn = TnrSystemTray::actions().*member;
    if (fn) fn();
    else Loggervek::instance().config("托盘菜单动作不可用", {QString::fromLatin1(name)});
  };
}
}  // namespace

TnrSystemTray& TnrSystemTray::instance() {
  // Allocated once on the heap and never deleted; dispose releases only the icon and the menu.
  static TnrSystemTray* t = new TnrSystemTray;
  return *t;
}

TnrSystemTray::Actions& TnrSystemTray::actions() {
  static Actions a;
  return a;
}

QString TnrSystemTray::iconPath() { return QStringLiteral(":/app/images/app_icon.svg"); }

QList<TnrTrayMenuItem_c> TnrSystemTray::menuItems() {
  using A = Actions;
  return {
      {QStringLiteral("上一曲"), false, trayAction("prev", &A::prev)},
      {QStringLiteral("播放/暂停"), false, trayAction("playOrPause", &A::playOrPause)},
      {QStringLiteral("下一曲"), false, trayAction("next", &A::next)},
      {QString(), true, nullptr},
      {QStringLiteral("打开/关闭『悬浮歌词』"), false, trayAction("toggleLyricOverlay", &A::toggleLyricOverlay)},
      {QString(), true, nullptr},
      {QStringLiteral("显示窗口"), false, trayAction("showWindow", &A::showWindow)},
      {QStringLiteral("隐藏窗口"), false, trayAction("hideWindow", &A::hideWindow)},
      {QStringLiteral("退出Velodia"), false, trayAction("exitApp", &A::exitApp)},
  };
}

QCoro::Task<void> TnrSystemTray::initDesktopSystemTray() {
  tnrAppAssetsInit();
  // The icon is parented to the tray object, while the menu has no parent and is freed only by
  // dispose.
  if (!icon_) {
    icon_ = new QSystemTrayIcon(this);
    connect(icon_, &QSystemTrayIcon::activated, this, &TnrSystemTray::onActivated);
  }
  title_ = QStringLiteral("Velodia");
  icon_->setToolTip(QStringLiteral("Velodia"));
  icon_->setIcon(QIcon(iconPath()));
  if (!menu_) menu_ = new QMenu;
  // Clearing first keeps a repeated call from adding the items twice.
  menu_->clear();
  for (const TnrTrayMenuItem_c& item : menuItems()) {
    if (item.separator) {
      menu_->addSeparator()->setEnabled(false);
      continue;
    }
    QAction* a = menu_->addAction(item.label);
    // The item is copied into the lambda, so it outlives the temporary list returned by
    // menuItems().
    connect(a, &QAction::triggered, this, [this, item] {
      if (listener_) listener_->onTrayMenuItemClick(item);
      else if (item.onClick) item.onClick();
    });
  }
  icon_->setContextMenu(menu_);
  // A missing tray host is only logged, and the icon is still shown.
  if (!QSystemTrayIcon::isSystemTrayAvailable())
    Loggervek::instance().warning("系统托盘不可用", {"no tray host on this desktop"});
  icon_->show();
  co_return;
}

void TnrSystemTray::onActivated(QSystemTrayIcon::ActivationReason reason) {
  if (!listener_) return;
  // A right press opens the context menu by itself, without raising the application.
  if (reason == QSystemTrayIcon::Trigger) listener_->onTrayIconMouseDown();
  else if (reason == QSystemTrayIcon::Context) listener_->onTrayIconRightMouseDown();
}

void TnrSystemTray::dispose() {
  // Deleting through a QPointer nulls it, so a later initDesktopSystemTray creates a fresh icon
  // and menu.
  if (icon_) icon_->hide();
  delete icon_;
  delete menu_;
}
