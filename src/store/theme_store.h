#pragma once
// The application's theme store: persists every theme setting, applies the
// window effect, keeps the now-playing background helpers (cover colours,
// weather scene, mask refresh) and, in the main process, the lyric overlay's
// kind and styles. In the overlay process it only receives styles.

#include "builder_vek/store/my_theme_store_base.h"
#include "entity/my_lyric_style.h"
#include "util_vek/loggervek.h"

#include <QImage>

#include <memory>

enum class MyLyricOverlayType_e : int { Barrage = 1, StatuBar = 2, Desktop = 3, Gradient = 4 };

class MyLyricOverlayType_c {
public:
  static int toCode(MyLyricOverlayType_e e) { return static_cast<int>(e); }
  static std::optional<MyLyricOverlayType_e> toEnum(qint64 code);
};

// Dominant colour and the four swatches of an image; each may be absent.
struct MyPalette_c {
  std::optional<QColor> dominant, lightVibrant, darkVibrant, lightMuted, darkMuted;
  // Runs anywhere (a background worker): the image is a copy.
  static MyPalette_c fromImage(const QImage& image);
};

class ThemeStore : public MyThemeStoreBase {
  Q_OBJECT
public:
  // What this store needs of parts built elsewhere; unset hooks do nothing.
  struct Hooks {
    // One overlay message (cmd, content).
    std::function<void(int, const Json&)> overlayOut;
    // Shows (true) or closes (false) the lyric overlay; completes when done.
    std::function<QCoro::Task<void>(bool show)> overlayShowLyric;
    // Whether the lyric overlay user is registered with the overlay.
    std::function<bool()> overlayLyricRegistered;
    // Applies a window effect (style, night variant).
    std::function<void(MyThemeWindowBackgroundStyle_e, bool night)> applyWindowEffect;
    // The now-playing background type and mask style in effect.
    std::function<int()> musicWarpBackgroundType;
    std::function<bool()> musicWarpMaskStyle;
    // The enabled day and night weather scenes.
    std::function<QList<int>(bool light)> weatherScenes;
    // The current cover's picture (none when there is no cover or it does not load).
    std::function<QCoro::Task<std::optional<QImage>>()> loadCoverImage;
    // The settings table (key → stored text), and its writer; null value removes the row.
    std::function<QCoro::Task<QList<std::optional<QString>>>(QList<qint64>)> readSettings;
    std::function<void(qint64 key, std::optional<QString> value)> writeSetting;
  };
  static Hooks& hooks();

  // Background type codes used by the now-playing background helpers.
  static constexpr int kBgMaskStaticColorful = 2;
  static constexpr int kBgWeatherAuto = 3;
  static constexpr int kBgMaskDynamicColorful = 4;

  explicit ThemeStore(bool isMainApp, QObject* parent = nullptr);
  static Loggervek& mylog();

  MyLyricScrollStyle_c lyricScrollStyle;
  MyLyricBarrageStyle_c lyricBarrageStyle;
  MyLyricStatuBarStyle_c lyricStatuBarStyle;
  MyLyricDesktopStyle_c lyricDesktopStyle;
  MyLyricOverlayType_e lyricOverlayType = MyLyricOverlayType_e::Barrage;
  bool isShowLyricOverlay = false;
  bool showLyricOverlayLoading = false;
  std::optional<QColor> iconColor, iconLightVibrantColor, iconDarkVibrantColor, iconLightMutedColor,
      iconDarkMutedColor;
  std::optional<int> weatherType;

  QCoro::Task<void> initDo() override;

  QCoro::Task<void> setIndex(MyThemeIndex_e index, bool doForceUpdate = true) override;
  void setUseModel(MyThemeUseModel_e model, bool doRebuild = true) override;
  void setFollowingTimeToLightTime(QTime time);
  void setFollowingTimeToNightTime(QTime time);
  QCoro::Task<void> setEnableNightImageForegroundColor(bool flag, bool doForceUpdate = true) override;
  QCoro::Task<void> setWindowPadding(MyPadding_c padding, bool doRebuild = true) override;
  QCoro::Task<void> setWindowScan(double scale, bool doRebuild = true) override;
  QCoro::Task<void> setWindowBackgroundStyle(MyThemeWindowBackgroundStyle_e style) override;
  QCoro::Task<void> updateWindowBackgroundStyle() override;
  void saveLightBackgroundImg();
  void saveNightBackgroundImg();

  double windowContentHeight() const;
  bool isBuildPageBottomBar() const;
  bool isBuildPageLeftBar() const;
  double pageContentHeight() const;
  double pageContentWidth() const;

  QCoro::Task<void> flushMusicWarpBackground(bool isMust = true);
  QCoro::Task<void> getIconColor();
  void setIconColor(const MyPalette_c& palette);
  std::optional<int> setWeatherType();
  std::optional<int> useWeatherType();
  void setMaskStyle();

  void setLyricOverlayType(MyLyricOverlayType_e type, bool isMainApp = true);
  void setLyricBarrageStyle(const MyLyricBarrageStyle_c& style, bool isMainApp = true);
  void setLyricStatuBarStyle(const MyLyricStatuBarStyle_c& style, bool isMainApp = true);
  void setLyricDesktopStyle(const MyLyricDesktopStyle_c& style, bool isMainApp = true);
  void saveLyricScrollStyle();
  Json getBarrageInitData() const;
  void barrageInitDo(const Json& map);
  QCoro::Task<void> showLyricOverlay(std::optional<bool> show = std::nullopt);
  void setShowLyricOverlay(bool flag);
  void setShowLyricOverlayLoading(bool flag);

  // Sane values for stored geometry: scales out of range and padding that would
  // leave no window are brought back into range.
  static double saneWindowScan(double scale);
  static MyPadding_c sanePadding(MyPadding_c p);

  // Keys of the settings table.
  enum Key : qint64 {
    kUseModel = 1210000, kLightIndex = 1210001, kNightIndex = 1210002, kDesktopStyle = 1210009,
    kOverlayType = 1210010, kStatuBarStyle = 1210011, kBarrageStyle = 1210013, kLightTime = 1210014,
    kNightTime = 1210015, kNightTint = 1210016, kScrollStyle = 1210018, kPadding = 1210019, kScan = 1210020,
    kLightImg = 1210021, kNightImg = 1210022, kWindowStyle = 1210027, kShowOverlay = 1110001
  };

private:
  void write(qint64 key, std::optional<QString> value);
  void sendOverlay(int cmd, const Json& content);
};
