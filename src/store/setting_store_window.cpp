// SettingStore: the display under the pointer, placing a window on it, and
// the full-screen switch remembered across runs.

#include "database/tnr_data_base.h"
#include "manager/tnr_global_util.h"
#include "manager/tnr_screen_retriever.h"
#include "manager/tnr_window_manager.h"
#include "store/setting_store.h"

QCoro::Task<QSizeF> SettingStore::getDisplaySize() { co_return TnrScreenRetriever_c::displayUnderCursor().size; }

// Places a window of windowSize inside the visible area of the display under the pointer, with
// alignment -1, 0 and 1 on each axis meaning start, centre and end. For example, with an area 1920
// wide at origin x 0 and a window 800 wide, x = 0 gives 1120 * 1 / 2 = 560, x = -1 gives 0 and x =
// 1 gives 1120. Alignment is not clamped, so values beyond ±1 put the window outside the area.
QCoro::Task<QPointF> SettingStore::calcWindowPosition(QSizeF windowSize, QPointF alignment) {
  const TnrDisplay_c d = TnrScreenRetriever_c::displayUnderCursor();
  // When the display reports no visible area, the full size is used from origin (0, 0).
  const QSizeF area = d.visibleSize.value_or(d.size);
  const QPointF origin = d.visiblePosition.value_or(QPointF(0, 0));
  co_return QPointF(origin.x() + (area.width() - windowSize.width()) * (alignment.x() + 1) / 2,
                    origin.y() + (area.height() - windowSize.height()) * (alignment.y() + 1) / 2);
}

// Does nothing when no window manager exists. The target display is the one under the pointer,
// which need not be the display the window is on.
QCoro::Task<void> SettingStore::setWindosAlignment(QPointF alignment) {
  TnrWindowManager* wm = TnrWindowManager::instance();
  if (!wm) co_return;
  auto calc = calcWindowPosition(wm->getSize(), alignment);
  const QPointF p = co_await calc;
  auto move = wm->setPosition(p);
  co_await move;
}

QCoro::Task<void> SettingStore::initFullScreen() {
  if (!TnrDataBase::singletion) co_return;
  auto read = TnrDataBase::singletion->get(SettingStoreKey::fullScreen);
  const auto row = co_await read;
  // Only the exact text "true" turns full screen on. A missing row or any other text leaves the
  // window as it is.
  if (row && row->info.data == QStringLiteral("true")) {
    auto t = TnrGlobalUtil_c::setFullScreen(true);
    co_await t;
  }
}

QCoro::Task<void> SettingStore::setFullScreen() {
  const bool next = !TnrGlobalUtil_c::isFullScreen();
  auto t = TnrGlobalUtil_c::setFullScreen(next);
  co_await t;
  // Listeners are notified only after the switch has completed.
  update();
  // Off is stored as no value, which initFullScreen reads the same as a missing row.
  writeSetting(SettingStoreKey::fullScreen, next ? std::optional<QString>(QStringLiteral("true")) : std::nullopt);
}
