/*
 * Holds the kit-facing settings with their defaults and gates animations on the chosen level.
 * Changing the level also pushes it into the kit environment before listeners are rebuilt.
 */
#include "builder_vek/store/my_setting_store_base.h"

#include "builder_vek/store/my_global_store_base.h"
#include "builder_vek/store/my_kit_env.h"

MySettingStoreBase::MySettingStoreBase(QObject* parent) : MyStore(parent) { buildInstance(); }

void MySettingStoreBase::buildInstance() {
  immersionModel = MyImmersionModel_e::OnlyHide;
  enableAnimatedLevel = MyAnimatedLevel_e::Height;
  isShowIconInSongs = true;
  isShowListMask = false;
  listLayoutType = MyListLayoutType_e::Auto;
}

bool MySettingStoreBase::isableAnimated(MyAnimatedLevel_e level) const {
  return MyKitEnv::isAllowed(enableAnimatedLevel, level);
}

int MySettingStoreBase::switchValueAnimatedLevel(const MySettingStoreBase& store) {
  return store.isableAnimated(MyAnimatedLevel_e::Low) ? 500 : 0;
}

void MySettingStoreBase::setEnableAnimatedLevel(MyAnimatedLevel_e level, bool doRebuild) {
  enableAnimatedLevel = level;
  // The kit's views read the level from their environment.
  MyKitEnv::instance().setAnimatedLevel(level);
  update();
  if (doRebuild) MyGlobalStoreBase::appRebuild();
}
