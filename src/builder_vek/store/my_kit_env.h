#pragma once
// What the widget kit reads from the theme, settings and global stores: theme
// colours, the window size and scale, the animation level and window-frame
// facts. The stores push their values here when they change; until they do,
// the light theme's values and the settings' defaults apply. Every change
// emits `changed`, on which kit views re-read sizes and colours.

#include "builder_vek/store/my_setting_codes.h"

#include <QColor>
#include <QObject>
#include <QSizeF>

#include <optional>

struct MyThemeValues_c {
  QColor iconColor{0xFF323232};
  QColor raisedBtnContentColor{0xFF323232};
  QColor selectedBtnContentColor{0xFFFFFFFF};
  QColor disabledBtnContentColor{0xFFEBC2CE};
  QColor selectedItemColor{0xFFFFFFFF};
  QColor contentPillColor{0xFFFFFFFF};
  QColor errorColor{0xFFEBC2CE};
  QColor accentColor{0xFF66CCFF};
  QColor mainTextColor{0xFF3C3C3C};
  QColor innerLineTextColor{0xFF3C3C3C};
  QColor innerLineHighlightColor{QColor::fromRgba(0x2666CCFF)};
  QColor secondaryTextColor{0xFF969696};
  QColor surfaceColor{0xFFFFFFFF};
  QColor sheetBackgroundColor{0xFFFFFFFF};
  QColor barrierColor{QColor::fromRgba(0xB2656D78)};
  QColor panelColor{0xFFFFFFFF};
  QColor loadingDotsColor{0xFF3C3C3C};
  // The overlay's loading style: light boxes in the light theme.
  bool loadingStyleLight = true;
  QColor pageBackgroundColor{0xFFF5F5F5};
  // The four content-block colours.
  QColor contentBlockColor1{0xFFFAFAFA};
  QColor contentBlockColor2{0xFFFAFAFA};
  QColor contentBlockColor3{0xFFF2F2F9};
  QColor contentBlockColor4{0xFFF5F5F5};
  // Raised and selected button looks.
  QColor raisedBtnColor{0xFFF7F8FC};
  QColor raisedBtnShadowDark{QColor::fromRgba(0x26A3B1C6)};
  QColor raisedBtnShadowLight{0xFFFFFFFF};
  QColor selectedBtnColor{0xFF66CCFF};
  QColor selectedBtnGlowColor{QColor::fromRgba(0x6666CCFF)};
  // Switch decoration (track, off knob).
  QColor switchTrackColor{0xFFF2F2F9};
  QColor switchOffKnobColor{0xFFFFFFFF};

  // The built-in night theme's values where they are known.
  static MyThemeValues_c night();
};

class MyKitEnv : public QObject {
  Q_OBJECT
public:
  static MyKitEnv& instance();

  const MyThemeValues_c& theme() const { return theme_; }
  bool isLight() const { return isLight_; }
  void setTheme(const MyThemeValues_c& theme, bool isLight);

  // The window scale setting s (design size 1080 s × 1920 s).
  double windowScale() const { return windowScale_; }
  // Values of 0 or less, or not finite, are refused (the old value stays).
  void setWindowScale(double s);

  // Logical size of the window content the adapter measures.
  QSizeF windowSize() const { return windowSize_; }
  void setWindowSize(QSizeF size);

  // Window padding fractions: top, bottom, left, right.
  struct Padding {
    double top = 0, bottom = 0, left = 0, right = 0;
  };
  Padding windowPadding() const { return padding_; }
  void setWindowPadding(Padding p);

  // N design px = N × designScale() logical px.
  double designScale() const;
  double dp(double designPx) const { return designPx * designScale(); }

  // Usable window width and height in logical px (less the padding fractions).
  double windowWidth() const;
  double windowHeight() const;
  // The usable height, less 130 design px in full screen.
  double windowContentHeight() const;
  // Column layout: usable width / usable height below 1.
  bool isColumn() const;
  // The page frame's side bar: row layout, usable width over 2000 design px and
  // content height at most 1200 design px.
  bool isBuildPageLeftBar() const;
  // The page frame's bottom bar: content height over 1200 design px.
  bool isBuildPageBottomBar() const;
  double pageContentWidth() const;
  double pageContentHeight() const;

  MyAnimatedLevel_e animatedLevel() const { return animatedLevel_; }
  void setAnimatedLevel(MyAnimatedLevel_e level);
  bool isableAnimated(MyAnimatedLevel_e requested) const { return isAllowed(animatedLevel_, requested); }
  // The one rule: neither level is Disable and the global one stands at or after the requested one.
  static bool isAllowed(MyAnimatedLevel_e global, MyAnimatedLevel_e requested);
  // 500 ms when Low may animate, else 0.
  int switchValueAnimatedLevel() const { return isableAnimated(MyAnimatedLevel_e::Low) ? 500 : 0; }

  bool isFullScreen() const { return isFullScreen_; }
  void setFullScreen(bool on);

  // Whether the window background style in effect is None (only then the
  // window frame draws the page colour and picture).
  bool drawWindowBackground() const { return drawWindowBackground_; }
  void setDrawWindowBackground(bool on);
  // Local file of the active theme's background picture; empty for none.
  QString backgroundImgPath() const { return backgroundImgPath_; }
  void setBackgroundImgPath(const QString& path);

  // The night-image tint option and the tint laid over pictures.
  bool nightImageTint() const { return nightImageTint_; }
  void setNightImageTint(bool on);
  // Black at 50 % when the option is on in the night theme, else none.
  std::optional<QColor> imageForegroundColor() const;

  // Asks every kit view to re-read sizes and colours (a whole-application rebuild).
  void notifyChanged() { Q_EMIT changed(); }

Q_SIGNALS:
  void changed();

private:
  MyKitEnv() = default;
  MyThemeValues_c theme_;
  bool isLight_ = true;
  double windowScale_ = 1.0;
  QSizeF windowSize_{1920, 1080};
  Padding padding_;
  MyAnimatedLevel_e animatedLevel_ = MyAnimatedLevel_e::Height;
  bool isFullScreen_ = false;
  bool drawWindowBackground_ = true;
  QString backgroundImgPath_;
  bool nightImageTint_ = false;
};
