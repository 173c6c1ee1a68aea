/*
 * Holds the single environment the kit reads: theme colours, window geometry and scale, animation
 * level and window-frame options. Each setter stores its value and emits changed, except that
 * invalid scales are refused with a warning and unchanged or non-positive window sizes are dropped
 * silently. Layout answers are worked out on each call from the size, padding and scale through
 * designScale, so they always follow the latest setters.
 */
#include "builder_vek/store/my_kit_env.h"

#include "util_vek/loggervek.h"

#include <algorithm>
#include <cmath>

// Starts from the light defaults; errorColor, accentColor, selectedBtnColor and
// selectedBtnGlowColor are not assigned and keep their light values.
MyThemeValues_c MyThemeValues_c::night() {
  MyThemeValues_c t;
  t.iconColor = QColor(0xFFDDE8FC);
  t.raisedBtnContentColor = QColor(0xFFDDE8FC);
  t.selectedBtnContentColor = QColor(0xFFFFFFFF);
  t.disabledBtnContentColor = QColor(0xFF000000);
  t.selectedItemColor = QColor(0xFF2F363E);
  t.contentPillColor = QColor(0xFF000000);
  t.mainTextColor = QColor(0xFFDDE8FC);
  t.innerLineTextColor = QColor(0xFFDDE8FC);
  // Translucent colours go through fromRgba because the QColor(QRgb) constructor drops the alpha
  // byte and makes the colour opaque.
  t.innerLineHighlightColor = QColor::fromRgba(0x33C8C8D2);
  t.secondaryTextColor = QColor(0xFF656D78);
  t.surfaceColor = QColor(0xFF2F363E);
  t.sheetBackgroundColor = QColor(0xFF2F363E);
  t.barrierColor = QColor::fromRgba(0xB3000000);
  t.panelColor = QColor(0xFF2F363E);
  t.loadingDotsColor = QColor(0xFFDDE8FC);
  t.loadingStyleLight = false;
  t.pageBackgroundColor = QColor(0xFF23282D);
  t.contentBlockColor1 = QColor(0xFF2F363E);
  t.contentBlockColor2 = QColor(0xFF2F363E);
  t.contentBlockColor3 = QColor(0xFF23282D);
  t.contentBlockColor4 = QColor(0xFF23282D);
  t.raisedBtnColor = QColor(0xFF2F363E);
  t.raisedBtnShadowDark = QColor::fromRgba(0x66000000);
  t.raisedBtnShadowLight = QColor::fromRgba(0x1AFFFFFF);
  t.switchTrackColor = QColor(0xFF23282D);
  t.switchOffKnobColor = QColor(0xFF2F363E);
  return t;
}

MyKitEnv& MyKitEnv::instance() {
  static MyKitEnv env;
  return env;
}

void MyKitEnv::setTheme(const MyThemeValues_c& theme, bool isLight) {
  // No equality check: every call emits, even with the same theme.
  theme_ = theme;
  isLight_ = isLight;
  Q_EMIT changed();
}

void MyKitEnv::setWindowScale(double s) {
  // NaN, infinities, zero and negatives are refused, which keeps designScale from dividing by
  // zero.
  if (!std::isfinite(s) || s <= 0) {
    Loggervek("MyKitEnv").warning("窗口缩放值无效", {QString::number(s)});
    return;
  }
  windowScale_ = s;
  Q_EMIT changed();
}

void MyKitEnv::setWindowSize(QSizeF size) {
  // Repeated reports of the same size trigger no re-read.
  if (size == windowSize_ || size.width() <= 0 || size.height() <= 0) return;
  windowSize_ = size;
  Q_EMIT changed();
}

void MyKitEnv::setWindowPadding(Padding p) {
  padding_ = p;
  Q_EMIT changed();
}

double MyKitEnv::designScale() const {
  // Fits the 1080 × 1920 design area, times windowScale, into the window by its tighter side, with
  // height counted as at least 700 px; a 1920 × 1080 window at scale 1 gives factors 1.778 and
  // 0.5625, so 1 design px is 0.5625 px.
  const double widthFactor = windowSize_.width() / (1080.0 * windowScale_);
  const double heightFactor = std::max(windowSize_.height(), 700.0) / (1920.0 * windowScale_);
  return std::min(widthFactor, heightFactor);
}

double MyKitEnv::windowWidth() const {
  // Left plus right padding above 1 yields width 0, not a negative width.
  return windowSize_.width() * std::max(0.0, 1.0 - padding_.left - padding_.right);
}

double MyKitEnv::windowHeight() const {
  return windowSize_.height() * std::max(0.0, 1.0 - padding_.top - padding_.bottom);
}

double MyKitEnv::windowContentHeight() const {
  return windowHeight() - (isFullScreen_ ? dp(130) : 0.0);
}

bool MyKitEnv::isColumn() const {
  const double h = windowHeight();
  // A zero usable height counts as column and avoids dividing by zero.
  if (h <= 0) return true;
  return windowWidth() / h < 1.0;
}

bool MyKitEnv::isBuildPageLeftBar() const {
  // In a 1920 × 1080 window at scale 1, dp(1200) is 675 px, so the 1080 px content height rules
  // out the side bar and selects the bottom bar.
  return !isColumn() && windowWidth() > dp(2000) && windowContentHeight() <= dp(1200);
}

double MyKitEnv::pageContentWidth() const { return windowWidth() - (isBuildPageLeftBar() ? dp(330) : 0.0); }

bool MyKitEnv::isBuildPageBottomBar() const { return windowContentHeight() > dp(1200); }

double MyKitEnv::pageContentHeight() const {
  // The two bar cases exclude each other through the 1200 design px test; each bar takes 330
  // design px, and with neither, 200 design px are taken off.
  if (isBuildPageBottomBar()) return windowContentHeight() - dp(330);
  if (isBuildPageLeftBar()) return windowContentHeight();
  return windowContentHeight() - dp(200);
}

void MyKitEnv::setAnimatedLevel(MyAnimatedLevel_e level) {
  animatedLevel_ = level;
  Q_EMIT changed();
}

bool MyKitEnv::isAllowed(MyAnimatedLevel_e global, MyAnimatedLevel_e requested) {
  // Disable on either side refuses before the two levels are ranked.
  if (global == MyAnimatedLevel_e::Disable || requested == MyAnimatedLevel_e::Disable) return false;
  return MyAnimatedLevel_c::order(global) >= MyAnimatedLevel_c::order(requested);
}

void MyKitEnv::setFullScreen(bool on) {
  isFullScreen_ = on;
  Q_EMIT changed();
}

void MyKitEnv::setDrawWindowBackground(bool on) {
  drawWindowBackground_ = on;
  Q_EMIT changed();
}

void MyKitEnv::setBackgroundImgPath(const QString& path) {
  backgroundImgPath_ = path;
  Q_EMIT changed();
}

void MyKitEnv::setNightImageTint(bool on) {
  nightImageTint_ = on;
  Q_EMIT changed();
}

std::optional<QColor> MyKitEnv::imageForegroundColor() const {
  // The tint needs both the option and a night theme; a light theme never tints.
  if (nightImageTint_ && !isLight_) return QColor(0, 0, 0, 128);
  return std::nullopt;
}
