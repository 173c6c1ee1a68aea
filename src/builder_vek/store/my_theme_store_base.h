#pragma once
// Which built-in theme is active and why (fixed, following the system, or two
// times of day), the theme object the application is drawn with, the window
// effect, scale and padding, background pictures and the night picture tint.
// Persistence belongs to the application's theme store, which extends this.

#include "builder_vek/store/my_store.h"
#include "builder_vek/store/my_theme.h"
#include "util_vek/streamvek.h"

#include <QTime>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

enum class MyThemeIndex_e { None, sonavelLight, sonavelNight };

class MyThemeIndex_c {
public:
  static QString toName(MyThemeIndex_e e);
  // 0 light, 1 night; None has no code.
  static std::optional<int> toCode(MyThemeIndex_e e);
  static std::optional<MyThemeIndex_e> toEnum(qint64 code);
};

enum class MyThemeUseModel_e : int { Light = 1, Night = 2, followSystem = 3, followTime = 4 };

class MyThemeUseModel_c {
public:
  static QString toName(MyThemeUseModel_e e);
  static int toCode(MyThemeUseModel_e e) { return static_cast<int>(e); }
  static std::optional<MyThemeUseModel_e> toEnum(qint64 code);
};

enum class MyThemeWindowBackgroundStyle_e : int { None = 1, Transparent = 2, TransparentColor = 3, Acrylic = 4, Mica = 5 };

class MyThemeWindowBackgroundStyle_c {
public:
  static QString toName(MyThemeWindowBackgroundStyle_e e);
  static int toCode(MyThemeWindowBackgroundStyle_e e) { return static_cast<int>(e); }
  static std::optional<MyThemeWindowBackgroundStyle_e> toEnum(qint64 code);
};

// Window padding, each side a fraction of the window.
struct MyPadding_c {
  double top = 0, bottom = 0, left = 0, right = 0;
  Json toJson() const;
  // Missing keys are 0; a present value must be a real number (throws otherwise).
  static MyPadding_c fromJson(const Json& j);
  // Anything that does not read gives all sides 0, silently.
  static MyPadding_c fromJsonStr(const QString& text);
  bool operator==(const MyPadding_c&) const = default;
};

class MyThemeStoreBase : public MyStore {
  Q_OBJECT
public:
  explicit MyThemeStoreBase(bool isMainApp, QObject* parent = nullptr);
  ~MyThemeStoreBase() override;

  Streamvek_c<MyThemeIndex_e> themeIndex{MyThemeIndex_e::None};
  QTime followingTimeToLightTime{7, 0};
  QTime followingTimeToNightTime{18, 0};
  std::optional<int> followTimePoint;
  MyThemeUseModel_e useModel = MyThemeUseModel_e::followSystem;
  MyThemeIndex_e lightIndex = MyThemeIndex_e::sonavelLight;
  MyThemeIndex_e nightIndex = MyThemeIndex_e::sonavelNight;
  MyThemeBackgroundImg_c lightBackgroundImg;
  MyThemeBackgroundImg_c nightBackgroundImg;
  MyThemeWindowBackgroundStyle_e windowBackgroundStyle = MyThemeWindowBackgroundStyle_e::None;
  MyThemeWindowBackgroundStyle_e useWindowBackgroundStyle = MyThemeWindowBackgroundStyle_e::None;
  double windowScan = 1;
  MyPadding_c windowPadding;
  bool enableNightImageForegroundColor = false;
  QColor nightImageForegroundColor = MyTheme_c::withOpacityPercent(Qt::black, 50);
  const bool isMainApp;
  MyThemeData_c themeData;

  // Injected by tests: the time of day, the follow-time period, the system's
  // dark setting. Defaults: the clock, 60 s, the application palette.
  std::function<QTime()> clock;
  int followTimeIntervalMs = 60000;
  std::function<bool()> platformIsDark;

  bool isLight() const { return themeIndex.value() == MyThemeIndex_e::sonavelLight; }
  bool isNight() const { return themeIndex.value() == MyThemeIndex_e::sonavelNight; }
  bool isUseLightIndex() const { return themeIndex.value() == lightIndex; }
  bool isUseNightIndex() const { return themeIndex.value() == nightIndex; }
  std::optional<MySrcImage_c> getBackgroundImg() const;
  std::optional<MySrcImage_c> getMusicWarpBackgroundImg() const;
  bool useNormalStyle() const;
  bool useSimpleStyle() const { return !useNormalStyle(); }
  std::optional<QColor> imageForegroundColor() const;
  double windowWidth() const;
  double windowHeight() const;
  double windowMinLine() const { return std::min(windowWidth(), windowHeight()); }

  virtual QCoro::Task<void> setIndex(MyThemeIndex_e index, bool doForceUpdate = true);
  void useLight(bool doForceUpdate = true);
  void useNight(bool doForceUpdate = true);
  virtual void setUseModel(MyThemeUseModel_e model, bool doRebuild = true);
  std::optional<int> followingTime(bool doForceUpdate = true, std::optional<int> notDoPoint = std::nullopt);
  void followingSystem(bool doForceUpdate = true);
  void setFollowingTime();
  void setFollowingSystem();
  void cancleFollowTime();
  void cancleFollowSystem();
  bool isFollowTimeRunning() const { return followTimeTimer_ != nullptr; }
  bool isFollowSystemInstalled() const { return static_cast<bool>(systemHandler_); }
  // The system's brightness changed (the platform layer calls this).
  void notifyPlatformBrightnessChanged();

  virtual QCoro::Task<void> setWindowPadding(MyPadding_c padding, bool doRebuild = true);
  virtual QCoro::Task<void> setWindowScan(double scale, bool doRebuild = true);
  virtual QCoro::Task<void> setEnableNightImageForegroundColor(bool flag, bool doForceUpdate = true);
  virtual QCoro::Task<void> setWindowBackgroundStyle(MyThemeWindowBackgroundStyle_e style);
  QCoro::Task<void> initWindowsBackgroundStyle(std::optional<MyThemeWindowBackgroundStyle_e> style);
  // Applies the effect of the style in effect to the window; the application's store provides it.
  virtual QCoro::Task<void> updateWindowBackgroundStyle();

  // Points of the follow-time periods.
  static std::optional<int> followTimePointAt(int lightMinutes, int nightMinutes, int nowMinutes);

protected:
  // Pushes the look to the widget kit (colours, scale, padding, tint).
  void pushToKit();

private:
  QTimer* followTimeTimer_ = nullptr;
  std::function<void()> systemHandler_;
  QObject* paletteWatcher_ = nullptr;
};
