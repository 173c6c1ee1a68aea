#pragma once
// The kit's half of the settings store: the five settings the widget kit reads
// (immersion mode, animation level, covers in lists, list edge fading, list
// layout) and the animation gate. The application's settings store extends it
// and persists every value.

#include "builder_vek/store/my_setting_codes.h"
#include "builder_vek/store/my_store.h"

class MySettingStoreBase : public MyStore {
  Q_OBJECT
public:
  explicit MySettingStoreBase(QObject* parent = nullptr);

  MyImmersionModel_e immersionModel = MyImmersionModel_e::OnlyHide;
  MyAnimatedLevel_e enableAnimatedLevel = MyAnimatedLevel_e::Height;
  bool isShowIconInSongs = true;
  bool isShowListMask = false;
  MyListLayoutType_e listLayoutType = MyListLayoutType_e::Auto;

  // Field defaults only; no storage.
  void buildInstance();

  // False when either level is Disable or the store's level comes before `level`.
  bool isableAnimated(MyAnimatedLevel_e level) const;
  // 500 ms when `store` may animate at Low, else 0.
  static int switchValueAnimatedLevel(const MySettingStoreBase& store);

  // Sets the level, update(), and with doRebuild the throttled application rebuild.
  virtual void setEnableAnimatedLevel(MyAnimatedLevel_e level, bool doRebuild = true);
};
