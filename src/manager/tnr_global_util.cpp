/*
 * Keeps process-wide state in one static record: the full-screen state the program requested, plus
 * the device name and UA read once at start. resetForTest clears the whole record, including the
 * guard that makes initDeviceInfo run once.
 */
#include "manager/tnr_global_util.h"

#include "builder_vek/store/my_global_store_base.h"
#include "frame_util_vek/device_infovek.h"
#include "manager/tnr_window_manager.h"

#include <stdexcept>

struct TnrGlobalUtilState {
  bool fullScreen = false;
  std::optional<QString> viewName;
  std::optional<Json> ua;
};
static TnrGlobalUtilState& globalUtilState() {
  static TnrGlobalUtilState s;
  return s;
}

bool TnrGlobalUtil_c::isFullScreen() { return globalUtilState().fullScreen; }

QCoro::Task<void> TnrGlobalUtil_c::setFullScreen(bool flag) {
  // Recorded first, so isFullScreen reports the request even without a window manager; the rebuild
  // runs in both cases.
  globalUtilState().fullScreen = flag;
  if (TnrWindowManager* wm = TnrWindowManager::instance(); wm && wm->isFullScreen() != flag) {
    auto t = wm->setFullScreen(flag);
    co_await t;
  }
  MyGlobalStoreBase::appRebuild();
}

std::optional<QString> TnrGlobalUtil_c::deviceViewName() { return globalUtilState().viewName; }
std::optional<Json> TnrGlobalUtil_c::deviceUA() { return globalUtilState().ua; }

QCoro::Task<void> TnrGlobalUtil_c::initDeviceInfo() {
  auto& s = globalUtilState();
  // Either value already present counts as initialised.
  if (s.viewName || s.ua) throw std::logic_error("device information is already set");
  const DeviceInfovek_c d = DeviceInfovek_c::read();
  s.viewName = d.viewName;
  s.ua = d.ua;
  co_return;
}

bool TnrGlobalUtil_c::isVaildString(const QString& text) {
  static const QString skip = QStringLiteral(".-?|/\\=:_：、，。？");
  for (const QChar c : text) {
    // Example: "12:30", " -- " and "" give false; "a1" gives true at 'a'.
    if (c.isSpace() || (c >= '0' && c <= '9') || skip.contains(c)) continue;
    return true;
  }
  return false;
}

void TnrGlobalUtil_c::resetForTest() { globalUtilState() = {}; }
