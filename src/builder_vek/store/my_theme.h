#pragma once
// The two built-in looks (light and night) and the record the widget kit reads
// beyond Qt's palette: colours, part records and decoration builders. Sizes in
// builders are design px scaled by the kit's screen adapter; values given in
// px are logical pixels.

#include "util/my_src.h"
#include "util_vek/json.h"

#include <QColor>
#include <QPalette>
#include <QPointF>

#include <functional>
#include <optional>

enum class MyDirection_e : int { LeftToRight = 1, RightToLeft = 2, TopToBottom = 3, BottomToTop = 4 };

class MyDirection_c {
public:
  static int toCode(MyDirection_e e) { return static_cast<int>(e); }
  static std::optional<MyDirection_e> toEnum(int code);
};

struct MyBorderRadius {
  double topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
  // All four corners one circular radius of v design px, truncated after scaling.
  static MyBorderRadius circularRInt(double v);
  static MyBorderRadius circularPx(double px) { return {px, px, px, px}; }
  bool operator==(const MyBorderRadius&) const = default;
};

struct MyBoxShadow {
  QColor color;
  QPointF offset;  // logical px
  double blur = 0;
  double spread = 0;
  bool operator==(const MyBoxShadow&) const = default;
};

struct MyGradient {
  // Alignment points in -1..1 (x, y), as the kit draws them over the box.
  QPointF begin{-1, 0}, end{1, 0};
  QList<QColor> colors;
  bool operator==(const MyGradient&) const = default;
};

struct MyBorder {
  double width = 0;  // logical px
  QColor color;
  bool operator==(const MyBorder&) const = default;
};

struct MyBoxDecoration {
  std::optional<QColor> color;
  std::optional<MyGradient> gradient;
  std::optional<MyBorderRadius> borderRadius;
  bool circle = false;
  QList<MyBoxShadow> boxShadow;
  std::optional<MyBorder> border;
  bool operator==(const MyBoxDecoration&) const = default;
};

enum class MyBtnShape_e { Rect, Circle };
enum class MyLoadingStyle_e { Light, Dark };

struct MyThemeSwitchDecoration_c {
  QColor trackColor{0xFFF2F2F9};
  QColor knobOffColor{Qt::white};
  QColor dropdownColor{0xFFF5F5F5};
  QColor dropdownMenuColor{Qt::white};
  // The default border width of the rolling switch, design px.
  static double defBorderWidth() { return 10; }
};

struct MyThemeContentDecoration_c {
  QColor btnColor{Qt::white};
  QColor blockColor{Qt::white};
  QColor sheetBtnColor{0xFFF2F2F9};
  QColor cardColor{0xFFFAFAFA};
};

struct MyThemeIconDecoration_c {
  std::function<MyBoxDecoration(double size)> photoCircleDecoration;
  std::function<MyBoxDecoration(double radius, double size)> photoRectDecoration;
  QColor borderColor{0xFFF0F0F7};
  std::function<MyBoxDecoration(double height, double width)> videoDecoration;

  static MyBoxDecoration defLightPhotoCircleDecoration(double s);
  static MyBoxDecoration defLightPhotoRectDecoration(double r, double s);
  static MyBoxDecoration defLightVideoDecoration(double h, double w);
  static MyBoxDecoration defNightPhotoCircleDecoration(double s);
  static MyBoxDecoration defNightPhotoRectDecoration(double r, double s);
  static MyBoxDecoration defNightVideoDecoration(double h, double w);
};

struct MyThemeProgress_c {
  std::optional<QColor> color;
  std::optional<MyGradient> gradient;
  std::function<MyBoxDecoration()> boxDecoration;
  std::function<std::optional<MyBoxDecoration>()> borderDecoration;

  static MyThemeProgress_c defLight();
  static MyThemeProgress_c defNight();
  static MyBoxDecoration defBoxDecoration();
};

struct MyThemeFavoryListDecoration_c {
  std::function<std::optional<MyBoxDecoration>()> decoration;
};

struct MyThemeImageStyle_c {
  QColor borderColor{0xFF2F363E};
  QColor backgroundColor{Qt::black};
  QColor ringColor{0xFF141E18};
  std::function<QList<MyBoxShadow>(double size)> boxShadow;
  std::function<MyBorder(double size)> indexIconBorder;
  std::function<MyBoxDecoration(double size)> indexIconDecoration;

  static QList<MyBoxShadow> defNight(double s);
  static MyBorder defNightIndexIconBorder(double s);
  static MyBoxDecoration defNightIndexIconDecoration(double s);
};

struct MyThemeMusicWarp_c {
  QColor backgroundColor{0xFFD4E5F7};
  MyGradient gradient{QPointF(-1, -1), QPointF(0, 1), {QColor(0xFFD2E6FA), QColor(0xFFF0F0FA)}};
};

class MyTheme_c {
public:
  MyTheme_c();

  MyThemeSwitchDecoration_c switchDecoration;
  MyThemeContentDecoration_c contentDecoration;
  MyThemeIconDecoration_c iconDecoration;
  MyThemeProgress_c progress;
  MyThemeFavoryListDecoration_c favoryListDecoration;
  MyThemeImageStyle_c imageStyle;
  MyThemeMusicWarp_c musicWarp;
  std::function<std::optional<MyBoxDecoration>(double size, double width, MyBtnShape_e shape, bool inBlock)>
      btnDecoration;
  std::function<std::optional<MyBoxDecoration>(double size, double width, MyBtnShape_e shape, bool inBlock)>
      btnSelectDecoration;
  std::function<std::optional<MyBoxDecoration>(double height, bool inBlock)> inputDecoration;
  std::function<std::optional<MyBoxDecoration>(bool selected)> listItemDecoration;
  std::function<std::optional<MyBoxDecoration>(bool selected)> gridItemDecoration;
  MyLoadingStyle_e loadingStyle = MyLoadingStyle_e::Light;
  QColor shimmerBaseColor{QColor::fromRgba(0x80000000)};
  QColor shimmerHighlightColor{QColor::fromRgba(0x33000000)};
  QColor shimmerItemColor{QColor::fromRgba(0x4D000000)};
  QColor searchBarColor{0xFFF7F8FC};
  QColor btnShadowColor{0xFFA3B4CE};
  QColor btnColor{0xFFA3B4CE};
  QColor btnSelectColor{Qt::white};
  QColor btnInactiveColor{0xFFEBC2CE};
  QColor backgroundColor{0xFFF2F2F9};
  QColor panelColor{Qt::white};
  QColor barrierColor{QColor::fromRgba(0xB2656D78)};
  QColor errorColor{0xFFEBC2CE};
  QColor coverBorderColor{QColor::fromRgba(0xB2FFFFFF)};
  QColor accentColor{0xFF66CCFF};
  QColor textMainColor{0xFF3C3C3C};
  QColor textInnerLineColor{0xFF3C3C3C};
  QColor lineColor{QColor::fromRgba(0x33C8C8D2)};
  QColor textCrossColor{0xFF969696};

  static MyTheme_c light();
  static MyTheme_c night();

  // Colours interpolated at t; part records, builders and loading style stay this one's.
  MyTheme_c lerp(const MyTheme_c& other, double t) const;

  // A colour at p % opacity: alpha = 255 × p ÷ 100, halves rounded up.
  static QColor withOpacityPercent(QColor c, int percent);
};

enum class MyBrightness_e { Light, Dark };

// The toolkit-level theme: what Qt's palette and the app bar need, plus the extension.
struct MyThemeData_c {
  MyBrightness_e brightness = MyBrightness_e::Light;
  QColor primaryColor{0xFF66CCFF};
  QColor primaryColorLight{0xFFA3B4CE};
  QColor primaryColorDark{0xFF656D78};
  QColor cardColor{Qt::white};
  QColor focusColor{Qt::white};
  QColor highlightColor{0xFF66CCFF};
  QColor disabledColor{0xFFA3B4CE};
  QColor scaffoldBackgroundColor{0xFFF7F8FC};
  QColor secondaryHeaderColor{Qt::white};
  QColor shadowColor{Qt::white};
  QColor cursorColor{0xFF66CCFF};
  QColor selectionColor{0xFFBAE2F4};
  QColor selectionHandleColor{0xFF66CCFF};
  int buttonMinWidth = 88;
  int buttonHeight = 36;
  QColor appBarIconColor{0xFFA3B4CE};
  QColor appBarBackground{0xFFF7F8FC};
  bool appBarCenterTitle = true;
  // The system overlay style of the app bar: dark icons on a light bar, or light icons.
  std::optional<MyBrightness_e> appBarOverlayIcons = MyBrightness_e::Dark;
  QColor iconColor{0xFFA3B4CE};
  QColor bottomNavBackground{0xFFF7F8FC};
  QColor bottomNavSelected{0xFF66CCFF};
  QColor bottomNavUnselected{0xFFA3B4CE};
  MyTheme_c ext;

  static MyThemeData_c getBaseTheme();
  static MyThemeData_c sonavelLight();
  static MyThemeData_c sonavelNight();

  // Qt's palette for widgets that draw with it.
  QPalette toPalette() const;
};

// Background pictures of one theme.
class MyThemeBackgroundImg_c {
public:
  std::optional<MySrcImage_c> img;
  std::optional<MySrcImage_c> musicWarpImg;

  Json toJson() const;
  static MyThemeBackgroundImg_c fromJson(const Json& j);
  // Text that does not decode gives both pictures none.
  static MyThemeBackgroundImg_c fromJsonStr(const QString& text);
  bool isEmpty() const { return !img && !musicWarpImg; }
};
