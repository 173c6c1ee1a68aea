#pragma once
// Base of the application's global store: the set-once references through which
// the UI kit reaches the theme, global and settings stores, and the
// whole-application rebuild.

#include "builder_vek/store/my_store.h"
#include "util_vek/eventvek_throttle.h"
#include "util_vek/streamvek.h"

#include <functional>

class MyThemeStoreBase;
class MySettingStoreBase;

class MyGlobalStoreBase : public MyStore {
  Q_OBJECT
public:
  using MyStore::MyStore;

  // Set once per process; a second binding throws std::logic_error naming the field.
  static MyThemeStoreBase* theme_s();
  static MyGlobalStoreBase* global_s();
  static MySettingStoreBase* setting_s();
  static void setTheme_s(MyThemeStoreBase* s);
  static void setGlobal_s(MyGlobalStoreBase* s);
  static void setSetting_s(MySettingStoreBase* s);

  // Notified after every whole-application rebuild.
  static Streamvek_c<Null>& rebuildAppEvent();
  // Trailing, 300 ms: merges rebuild requests into one per window.
  static EventvekThrottle_c<Null>& _rebuildAppThrottle();

  // With `immediately`, rebuilds every view at once; otherwise at the end of
  // the throttle's window.
  static void appRebuild(bool immediately = false);

  // The UI layer installs what rebuilds every view; without it only the event is notified.
  static void setAppRebuildHook(std::function<void()> hook);

  // Tests only: forget the bindings so a test can bind again.
  static void resetBindingsForTest();
};
