/*
 * Keeps process-wide pointers to the theme, global and settings stores, each bindable once, and
 * runs whole-application rebuilds. A rebuild calls the installed hook, logs anything it throws,
 * then notifies rebuildAppEvent. appRebuild either runs this at once or sends a request through a
 * 300 ms throttle whose callback runs the same routine.
 */
#include "builder_vek/store/my_global_store_base.h"

#include "util_vek/loggervek.h"

#include <stdexcept>

namespace {

struct MyGlobalStoreBindings {
  MyThemeStoreBase* theme = nullptr;
  MyGlobalStoreBase* global = nullptr;
  MySettingStoreBase* setting = nullptr;
  std::function<void()> rebuildHook;
};

// A function-local static is built on first use, so binding works whatever order static
// initialization takes.
MyGlobalStoreBindings& myGlobalStoreBindings() {
  static MyGlobalStoreBindings b;
  return b;
}

template <typename P>
void myGlobalStoreBindOnce(P*& slot, P* value, const char* field) {
  // A second bind throws even when it repeats the same pointer; binding nullptr leaves the slot
  // empty, so it can be bound again.
  if (slot) throw std::logic_error(std::string("Field '") + field + "' has already been initialized.");
  slot = value;
}

void myGlobalStoreRebuildNow() {
  auto& hook = myGlobalStoreBindings().rebuildHook;
  if (hook) {
    // A throwing hook is only logged; the event below is still notified, so listeners hear of
    // every rebuild.
    try {
      hook();
    } catch (...) {
      Loggervek::instance().severe("MyGlobalStoreBase.appRebuild Error", {streamvekErrorText(std::current_exception())});
    }
  }
  MyGlobalStoreBase::rebuildAppEvent().notify(Null{});
}

}  // namespace

MyThemeStoreBase* MyGlobalStoreBase::theme_s() { return myGlobalStoreBindings().theme; }
MyGlobalStoreBase* MyGlobalStoreBase::global_s() { return myGlobalStoreBindings().global; }
MySettingStoreBase* MyGlobalStoreBase::setting_s() { return myGlobalStoreBindings().setting; }

void MyGlobalStoreBase::setTheme_s(MyThemeStoreBase* s) { myGlobalStoreBindOnce(myGlobalStoreBindings().theme, s, "theme_s"); }
void MyGlobalStoreBase::setGlobal_s(MyGlobalStoreBase* s) { myGlobalStoreBindOnce(myGlobalStoreBindings().global, s, "global_s"); }
void MyGlobalStoreBase::setSetting_s(MySettingStoreBase* s) {
  myGlobalStoreBindOnce(myGlobalStoreBindings().setting, s, "setting_s");
}

// Both live for the process (never destroyed: they hold timers that must not
// outlive the event loop's teardown).
Streamvek_c<Null>& MyGlobalStoreBase::rebuildAppEvent() {
  static auto* s = new Streamvek_c<Null>();
  return *s;
}

EventvekThrottle_c<Null>& MyGlobalStoreBase::_rebuildAppThrottle() {
  // Built on the first call; each throttled request ends in the same rebuild routine as an
  // immediate one.
  static auto* t = new EventvekThrottle_c<Null>(std::chrono::milliseconds(300), [](const Null&) { myGlobalStoreRebuildNow(); }, false);
  return *t;
}

void MyGlobalStoreBase::appRebuild(bool immediately) {
  if (immediately)
    myGlobalStoreRebuildNow();
  else
    _rebuildAppThrottle().notify(Null{});
}

void MyGlobalStoreBase::setAppRebuildHook(std::function<void()> hook) { myGlobalStoreBindings().rebuildHook = std::move(hook); }

void MyGlobalStoreBase::resetBindingsForTest() {
  auto& b = myGlobalStoreBindings();
  b.theme = nullptr;
  b.global = nullptr;
  b.setting = nullptr;
  // Only the bindings and the hook are reset; the throttle and the rebuild event, with their
  // listeners, are not touched.
  b.rebuildHook = nullptr;
}
