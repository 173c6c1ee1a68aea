/*
 * Holds the process-wide window manager pointer and the listener list; implementations call
 * notifyListeners to pass each window event on to the registered listeners.
 */
#include "manager/tnr_window_manager.h"

#include "util_vek/loggervek.h"

#include <algorithm>

namespace {
TnrWindowManager*& windowManagerInstance() {
  static TnrWindowManager* m = nullptr;
  return m;
}
}  // namespace

TnrWindowManager::~TnrWindowManager() {
  // Clears the installed pointer only if this object is the one installed, so destroying a
  // replaced manager leaves the current one in place.
  if (windowManagerInstance() == this) windowManagerInstance() = nullptr;
}

TnrWindowManager* TnrWindowManager::instance() { return windowManagerInstance(); }
void TnrWindowManager::install(TnrWindowManager* manager) { windowManagerInstance() = manager; }

void TnrWindowManager::addListener(TnrWindowListener* listener) {
  // Null listeners and listeners already registered are ignored.
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void TnrWindowManager::removeListener(TnrWindowListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void TnrWindowManager::notifyListeners(const char* name, void (TnrWindowListener::*event)()) {
  // Iterates a copy so listeners may add or remove listeners while handling the event; one removed
  // meanwhile is skipped, and one added meanwhile first hears the next event.
  const auto copy = listeners_;
  for (TnrWindowListener* l : copy) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) continue;
    try {
      (l->*event)();
    } catch (const std::exception& e) {
      Loggervek::instance().severe("窗口事件处理失败", {QString::fromLatin1(name), QString::fromUtf8(e.what())});
    }
  }
}
