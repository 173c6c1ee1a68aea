/*
 * Builds the light and night themes: plain colour fields plus callbacks that produce box
 * decorations on demand from a size, a shape or a selected flag. The helpers turn packed ARGB
 * values into colours and scale lengths by the kit environment's dp factor. Builders query the
 * theme store each time they run, so one installed theme gives different shadows when the store's
 * normal style changes. lerp mixes only the plain colour fields. MyThemeData_c wraps a theme with
 * the app-level colours and turns them into a QPalette. The background-image pair is read from and
 * written to JSON.
 */
#include "builder_vek/store/my_theme.h"

#include "builder_vek/store/my_global_store_base.h"
#include "builder_vek/store/my_kit_env.h"
#include "builder_vek/store/my_theme_store_base.h"

#include <algorithm>
#include <cmath>

namespace {

// Scales a length by the current dp factor of the kit environment. themeDpInt then drops the
// fraction, so a scaled 40.7 becomes 40.
double themeDp(double v) { return MyKitEnv::instance().dp(v); }
double themeDpInt(double v) { return std::trunc(themeDp(v)); }
// The value is packed with alpha in the top byte, as QColor::fromRgba reads it.
QColor themeArgb(quint32 v) { return QColor::fromRgba(v); }

// Builders ask each time whether the page is drawn on the theme's own colours.
bool themeNormal() {
  // A missing theme store counts as the normal style.
  auto* s = MyGlobalStoreBase::theme_s();
  return s ? s->useNormalStyle() : true;
}

// shDp scales offset, blur and spread by dp, while shPx keeps them as given. Callers that want
// only the blur scaled pass themeDp() for that argument alone.
MyBoxShadow shDp(quint32 c, double x, double y, double blur = 0, double spread = 0) {
  return {themeArgb(c), QPointF(themeDp(x), themeDp(y)), themeDp(blur), themeDp(spread)};
}
MyBoxShadow shPx(quint32 c, double x, double y, double blur = 0, double spread = 0) {
  return {themeArgb(c), QPointF(x, y), blur, spread};
}

// An absent radius leaves the corners unrounded, and shadows default to none.
MyBoxDecoration deco(quint32 color, std::optional<MyBorderRadius> r, QList<MyBoxShadow> shadows = {}) {
  MyBoxDecoration d;
  d.color = themeArgb(color);
  d.borderRadius = r;
  d.boxShadow = std::move(shadows);
  return d;
}

// Circle buttons get no radius because the decoration's circle flag shapes them. Other shapes get
// a quarter of the size, truncated, so s = 50 gives 12 px.
std::optional<MyBorderRadius> btnRadius(double s, MyBtnShape_e shape) {
  if (shape == MyBtnShape_e::Circle) return std::nullopt;
  return MyBorderRadius::circularPx(std::trunc(s / 4));
}

// The pair used outside the normal style: one shadow down-right and one up-left, each offset 3 px,
// with a dp-scaled blur.
QList<MyBoxShadow> lightSoftShadows() {
  return {shPx(0x7FE6F0FF, 3, 3, themeDp(20)), shPx(0xCCFCFCFF, -3, -3, themeDp(20))};
}

void installLightBuilders(MyTheme_c& t) {
  // Unselected rows get no decoration, so only the selected item is drawn raised.
  t.listItemDecoration = [](bool selected) -> std::optional<MyBoxDecoration> {
    if (!selected) return std::nullopt;
    return deco(0xFFF2F5FA, MyBorderRadius::circularRInt(40), {shDp(0xFFF7FAFF, 0, 0, 20)});
  };
  t.gridItemDecoration = [](bool selected) -> std::optional<MyBoxDecoration> {
    if (!selected) return std::nullopt;
    return deco(0xFFF5FAFF, MyBorderRadius::circularRInt(50), {shDp(0xB2FFFFFF, 0, 0, 20)});
  };
  // The corner radius is a sixth of the height, truncated, so h = 40 gives 6 px. Inside a block
  // the field is a flat fill with no shadow.
  t.inputDecoration = [](double h, bool inBlock) -> std::optional<MyBoxDecoration> {
    auto d = deco(inBlock ? 0xFFF3F4F5 : 0xFFF8F8F8, MyBorderRadius::circularPx(std::trunc(h / 6)));
    if (inBlock) return d;
    if (themeNormal())
      d.boxShadow = {shDp(0x26505050, 16, 16, 20, 8), shDp(0xFFFDFDFD, -16, -16, 16, 8), shDp(0xFFFFFFFF, -6, -6)};
    else
      d.boxShadow = lightSoftShadows();
    return d;
  };
  // The second size argument is unused. Inside a block the button is a flat fill; elsewhere it
  // gets a two-colour gradient and the shadows that themeNormal() picks at call time.
  t.btnDecoration = [](double s, double, MyBtnShape_e shape, bool inBlock) -> std::optional<MyBoxDecoration> {
    MyBoxDecoration d;
    d.borderRadius = btnRadius(s, shape);
    d.circle = shape == MyBtnShape_e::Circle;
    if (inBlock) {
      d.color = themeArgb(0xFFF3F4F5);
      return d;
    }
    d.gradient = MyGradient{QPointF(-1, -1), QPointF(1, 1), {themeArgb(0xFFF4F6FA), QColor(Qt::white)}};
    if (themeNormal())
      d.boxShadow = {shDp(0x2632465A, 16, 16, 20, 8), shDp(0xFFFCFDFE, -16, -16, 16, 10), shDp(0xFFFFFFFF, -4, -4)};
    else
      d.boxShadow = lightSoftShadows();
    return d;
  };
  // The selected look ignores inBlock and the style, so it is the same in every context.
  t.btnSelectDecoration = [](double s, double, MyBtnShape_e shape, bool) -> std::optional<MyBoxDecoration> {
    auto d = deco(0xFF66CCFF, btnRadius(s, shape), {shPx(0x7F66CCFF, 2, 2, 10, 2), shPx(0xB2FFFFFF, -2, -2, 10, 2)});
    d.circle = shape == MyBtnShape_e::Circle;
    return d;
  };
  t.favoryListDecoration.decoration = []() -> std::optional<MyBoxDecoration> {
    return deco(0xFFF2F2F9, MyBorderRadius::circularRInt(30),
                {shDp(0x33000000, 20, 20, 50, 5), shDp(0xFFFAFAFD, -24, -24, 30, 8), shPx(0xFFFFFFFF, -2, -2)});
  };
  // b is the thin highlight offset: s/120 held between 1.5 and 3, so s = 240 gives 2 and s = 120
  // gives 1.5. The other two shadows move s/16 each way, which is 15 px for s = 240.
  t.imageStyle.boxShadow = [](double s) -> QList<MyBoxShadow> {
    const double b = std::clamp(s / 120, 1.5, 3.0);
    return {shPx(0x333C3C3C, s / 16, s / 16, themeDp(50)), shPx(0xFFFAFAFD, -s / 16, -s / 16, themeDp(16)),
            shPx(0xFFFFFFFF, -b, -b)};
  };
  t.imageStyle.indexIconBorder = [](double) { return MyBorder{themeDp(8), themeArgb(0xFFF0F4F6)}; };
  // The normal and the other style differ in fill colour as well as in shadows.
  t.imageStyle.indexIconDecoration = [](double) {
    MyBoxDecoration d;
    d.circle = true;
    if (themeNormal()) {
      d.color = themeArgb(0xFFF5F5F5);
      d.boxShadow = {shDp(0x33000000, 18, 18, 75), shDp(0xFFFAFAFD, -18, -18, 24), shPx(0xFFFFFFFF, -1, -1)};
    } else {
      d.color = themeArgb(0xFFF5F5FA);
      d.boxShadow = {shDp(0x19000000, 12, 12, 24, 12), shDp(0xFFFAFAFD, -12, -12, 20), shPx(0xFFFFFFFF, -1, -1)};
    }
    return d;
  };
}

void installNightBuilders(MyTheme_c& t) {
  // The night builders follow the light ones, but most draw raised shadows only in the normal
  // style and are otherwise flat fills.
  t.listItemDecoration = [](bool selected) -> std::optional<MyBoxDecoration> {
    if (!selected) return std::nullopt;
    return deco(0xFF23282D, MyBorderRadius::circularRInt(40), {shDp(0xFF1E2328, 0, 0, 20)});
  };
  t.gridItemDecoration = [](bool selected) -> std::optional<MyBoxDecoration> {
    if (!selected) return std::nullopt;
    return deco(0xFF23282D, MyBorderRadius::circularRInt(50), {shDp(0xFF1E2328, 0, 0, 30)});
  };
  // Outside the normal style, or inside a block, the field is a flat fill of the colour chosen for
  // that style.
  t.inputDecoration = [](double h, bool inBlock) -> std::optional<MyBoxDecoration> {
    const bool normal = themeNormal();
    auto d = deco(normal ? 0xFF2F363E : 0xFF282D32, MyBorderRadius::circularPx(std::trunc(h / 6)));
    if (!inBlock && normal)
      d.boxShadow = {shDp(0xFF19191E, 12, 12, 30, 4), shDp(0xFF3F4451, -12, -12, 20, 8), shPx(0xFF4B4B55, -1, -1)};
    return d;
  };
  t.btnDecoration = [](double s, double, MyBtnShape_e shape, bool inBlock) -> std::optional<MyBoxDecoration> {
    const bool normal = themeNormal();
    // Outside the normal style the fill keeps the same RGB but takes a lower alpha byte. Shadows
    // appear only outside a block and in the normal style.
    auto d = deco(normal ? 0xFF323741 : 0xB2323741, btnRadius(s, shape));
    d.circle = shape == MyBtnShape_e::Circle;
    if (!inBlock && normal)
      d.boxShadow = {shDp(0xFF19191E, 16, 16, 30), shDp(0xFF3F4451, -16, -16, 30), shPx(0xFF4B4B55, -1, -1)};
    return d;
  };
  t.btnSelectDecoration = [](double s, double, MyBtnShape_e shape, bool) -> std::optional<MyBoxDecoration> {
    auto d = deco(0xFF66CCFF, btnRadius(s, shape));
    d.circle = shape == MyBtnShape_e::Circle;
    if (themeNormal())
      d.boxShadow = {shDp(0xFF19191E, 20, 20, 35), shDp(0xFF434653, -20, -20, 25), shPx(0xFF4B4B55, -1, -1)};
    return d;
  };
  // Unlike the night input and button builders, the non-normal style here still gets a soft shadow
  // pair, offset 20 dp on y only.
  t.favoryListDecoration.decoration = []() -> std::optional<MyBoxDecoration> {
    auto d = deco(0xFF2F363E, MyBorderRadius::circularRInt(30));
    if (themeNormal())
      d.boxShadow = {shDp(0xFF19191E, 26, 26, 50), shDp(0xFF434853, -20, -20, 30), shPx(0xFF4B4B55, -1, -1)};
    else
      d.boxShadow = {shDp(0x7F000000, 0, 20, 60), shDp(0xFF1E1E1E, 0, 20, 60)};
    return d;
  };
  t.imageStyle.boxShadow = [](double s) -> QList<MyBoxShadow> {
    // The offsets differ by side: s/18 down-right but s/35 up-left, so s = 350 gives about 19.4
    // and 10.
    return {shPx(0xFF19191E, s / 18, s / 18, themeDp(60)), shPx(0xFF3F4451, -s / 35, -s / 35, themeDp(50)),
            shPx(0xFF4B4B55, -1, -1)};
  };
  t.imageStyle.indexIconBorder = [](double) { return MyBorder{themeDp(8), themeArgb(0xFF353B45)}; };
  t.imageStyle.indexIconDecoration = [](double) {
    MyBoxDecoration d;
    d.circle = true;
    d.color = themeArgb(0xFF2F363E);
    if (themeNormal())
      d.boxShadow = {shDp(0xFF19191E, 12, 12, 50, 16), shDp(0xFF3F4451, -24, -24, 30), shPx(0xFF4B4B55, -1, -1)};
    else
      d.boxShadow = {shDp(0x7F000000, 0, 20, 60), shDp(0xFF1E1E1E, 0, 20, 60)};
    return d;
  };
}

}  // namespace

std::optional<MyDirection_e> MyDirection_c::toEnum(int code) {
  // The code is cast directly, so the enumerators must hold the values 1 to 4; 0, 5 or a negative
  // code gives none.
  if (code >= 1 && code <= 4) return static_cast<MyDirection_e>(code);
  return std::nullopt;
}

// All four corners get the same dp-scaled radius, with the fraction dropped.
MyBorderRadius MyBorderRadius::circularRInt(double v) {
  const double r = themeDpInt(v);
  return {r, r, r, r};
}

// A radius of half the size makes the shape round. b is s/150 held between 1.5 and 3, so s = 300
// gives 2.
MyBoxDecoration MyThemeIconDecoration_c::defLightPhotoCircleDecoration(double s) {
  const double b = std::clamp(s / 150, 1.5, 3.0);
  return deco(0xFFF2F2F9, MyBorderRadius::circularPx(std::trunc(s / 2)),
              {shPx(0x26000F1E, s / 16, s / 16, s / 12), shPx(0xFFFAFCFD, -s / 20, -s / 20, s / 16),
               shPx(0xFFFFFFFF, -b, -b)});
}

MyBoxDecoration MyThemeIconDecoration_c::defLightPhotoRectDecoration(double r, double s) {
  // Here b has only a lower bound, so s = 600 gives 4.
  const double b = std::max(s / 150, 1.5);
  return deco(0xFFF2F2F9, MyBorderRadius::circularPx(r),
              {shPx(0x7F000000, s / 16, s / 16, s / 8), shPx(0xE5FFFFFF, -s / 24, -s / 24, s / 20),
               shPx(0xFFF7F8FC, -b, -b)});
}

MyBoxDecoration MyThemeIconDecoration_c::defLightVideoDecoration(double h, double) {
  // c is at least 1 px: h = 500 gives 2, and h = 100 gives 1.
  const double c = std::max(h / 250, 1.0);
  return deco(0xFFF2F2F9, MyBorderRadius::circularRInt(20),
              {shPx(0x4C000000, h / 16, h / 16, h / 16), shPx(0xCCFFFFFF, -h / 16, -h / 16, h / 16),
               shPx(0xFFFFFFFF, -c, -c)});
}

MyBoxDecoration MyThemeIconDecoration_c::defNightPhotoCircleDecoration(double s) {
  // b is at least 1 px: s = 400 gives 2.
  const double b = std::max(s / 200, 1.0);
  return deco(0xFF2F363E, MyBorderRadius::circularPx(std::trunc(s / 2)),
              {shPx(0xFF232328, s / 16, s / 16, themeDp(60)), shPx(0xFF41465A, -s / 20, -s / 20, themeDp(60)),
               shPx(0xFF505055, -b, -b)});
}

MyBoxDecoration MyThemeIconDecoration_c::defNightPhotoRectDecoration(double r, double s) {
  const double b = std::max(s / 150, 1.0);
  return deco(0xFF2F363E, MyBorderRadius::circularPx(r),
              {shPx(0xFF19191E, s / 16, s / 16, themeDp(60)), shPx(0xFF3F4451, -s / 30, -s / 30, themeDp(60)),
               shPx(0xFF4B4B55, -b, -b)});
}

MyBoxDecoration MyThemeIconDecoration_c::defNightVideoDecoration(double h, double) {
  const double c = std::max(h / 250, 1.0);
  return deco(0xFF2F363E, MyBorderRadius::circularRInt(20),
              {shPx(0xFF19191E, h / 20, h / 20, themeDp(60)), shPx(0xFF3F4451, -h / 30, -h / 30, themeDp(50)),
               shPx(0xFF4B4B55, -c, -c)});
}

// An empty decoration, so the default progress box draws nothing of its own.
MyBoxDecoration MyThemeProgress_c::defBoxDecoration() { return MyBoxDecoration{}; }

MyThemeProgress_c MyThemeProgress_c::defLight() {
  MyThemeProgress_c p;
  p.boxDecoration = [] {
    return deco(0xFFF2F2F9, MyBorderRadius::circularRInt(35),
                {shPx(0x19000000, 3, 3, 10, 1.5), shPx(0xFFFFFFFF, -2, -2, 8, 1), shPx(0xFFFFFFFF, -1, -1)});
  };
  // The ring is an 8 dp border on a 35 dp radius, with no fill colour assigned.
  p.borderDecoration = []() -> std::optional<MyBoxDecoration> {
    MyBoxDecoration d;
    d.border = MyBorder{themeDp(8), themeArgb(0xFFF7F8FC)};
    d.borderRadius = MyBorderRadius::circularRInt(35);
    return d;
  };
  return p;
}

MyThemeProgress_c MyThemeProgress_c::defNight() {
  MyThemeProgress_c p;
  p.color = themeArgb(0xFF282832);
  // Both gradient stops hold the same colour, so the bar reads as one flat colour across its
  // width.
  p.gradient = MyGradient{QPointF(-1, 0), QPointF(1, 0), {themeArgb(0xFF1E231E), themeArgb(0xFF1E231E)}};
  p.boxDecoration = [] {
    return deco(0xFF2F363E, MyBorderRadius::circularRInt(35),
                {shPx(0xFF19191E, 3, 3, 10, 1.5), shPx(0xFF3F4451, -3, -3, 8, 1), shPx(0xFF4B4B55, -1, -1)});
  };
  p.borderDecoration = []() -> std::optional<MyBoxDecoration> {
    MyBoxDecoration d;
    d.border = MyBorder{themeDp(8), themeArgb(0xFF353B45)};
    d.borderRadius = MyBorderRadius::circularRInt(35);
    return d;
  };
  return p;
}

// Blur s/20 and spread s/30 with no offset, so s = 600 gives 30 and 20.
QList<MyBoxShadow> MyThemeImageStyle_c::defNight(double s) { return {shPx(0xB22F363E, 0, 0, s / 20, s / 30)}; }

MyBorder MyThemeImageStyle_c::defNightIndexIconBorder(double) { return MyBorder{themeDp(7), themeArgb(0xFF2F363E)}; }

MyBoxDecoration MyThemeImageStyle_c::defNightIndexIconDecoration(double s) {
  MyBoxDecoration d;
  d.circle = true;
  d.color = themeArgb(0xFF2F363E);
  // Uses the same shadow as defNight(s), so the icon's shadow scales with the same s.
  d.boxShadow = defNight(s);
  return d;
}

MyTheme_c::MyTheme_c() {
  // Every callback gets a value here, so a default-built theme can call any of them. The list,
  // input and button builders answer none, the image style starts on the night helpers, and the
  // icons start on the light ones. light() and night() overwrite what they need.
  iconDecoration.photoCircleDecoration = &MyThemeIconDecoration_c::defLightPhotoCircleDecoration;
  iconDecoration.photoRectDecoration = &MyThemeIconDecoration_c::defLightPhotoRectDecoration;
  iconDecoration.videoDecoration = &MyThemeIconDecoration_c::defLightVideoDecoration;
  progress.boxDecoration = &MyThemeProgress_c::defBoxDecoration;
  progress.borderDecoration = []() -> std::optional<MyBoxDecoration> { return std::nullopt; };
  favoryListDecoration.decoration = []() -> std::optional<MyBoxDecoration> { return std::nullopt; };
  imageStyle.boxShadow = &MyThemeImageStyle_c::defNight;
  imageStyle.indexIconBorder = &MyThemeImageStyle_c::defNightIndexIconBorder;
  imageStyle.indexIconDecoration = &MyThemeImageStyle_c::defNightIndexIconDecoration;
  btnDecoration = [](double, double, MyBtnShape_e, bool) -> std::optional<MyBoxDecoration> { return std::nullopt; };
  // std::function copies the callable, so reassigning btnDecoration later leaves this one
  // unchanged.
  btnSelectDecoration = btnDecoration;
  inputDecoration = [](double, bool) -> std::optional<MyBoxDecoration> { return std::nullopt; };
  listItemDecoration = [](bool) -> std::optional<MyBoxDecoration> { return std::nullopt; };
  gridItemDecoration = listItemDecoration;
}

QColor MyTheme_c::withOpacityPercent(QColor c, int percent) {
  // Alpha is rounded to the nearest step: 70 percent gives (17850 + 50) / 100 = 179, and 20
  // percent gives 51. The colour channels are kept.
  c.setAlpha((255 * percent + 50) / 100);
  return c;
}

MyTheme_c MyTheme_c::light() {
  // Starts from the default theme, so any field not set here keeps its default-constructed value.
  MyTheme_c t;
  t.searchBarColor = themeArgb(0xFFF5F5F5);
  t.btnShadowColor = themeArgb(0xFF323232);
  t.btnColor = themeArgb(0xFF323232);
  t.backgroundColor = Qt::white;
  t.lineColor = themeArgb(0x2666CCFF);
  t.contentDecoration.btnColor = themeArgb(0xFFFAFAFA);
  t.contentDecoration.blockColor = themeArgb(0xFFFAFAFA);
  t.contentDecoration.cardColor = themeArgb(0xFFF5F5F5);
  t.progress = MyThemeProgress_c::defLight();
  t.imageStyle.borderColor = themeArgb(0xFFF5F5FA);
  t.imageStyle.backgroundColor = themeArgb(0xFFFAF5FF);
  t.imageStyle.ringColor = Qt::white;
  installLightBuilders(t);
  return t;
}

MyTheme_c MyTheme_c::night() {
  MyTheme_c t;
  t.shimmerBaseColor = themeArgb(0xFFBAE2F4);
  t.shimmerHighlightColor = themeArgb(0xFFA3B4CE);
  t.searchBarColor = themeArgb(0xFF2F363E);
  t.btnShadowColor = themeArgb(0xFFDDE8FC);
  t.btnColor = themeArgb(0xFFDDE8FC);
  t.btnInactiveColor = Qt::black;
  t.backgroundColor = themeArgb(0xFF2F363E);
  t.panelColor = Qt::black;
  // 70 percent of black's alpha, which is 179.
  t.barrierColor = withOpacityPercent(Qt::black, 70);
  t.coverBorderColor = withOpacityPercent(themeArgb(0xFFBAE2F4), 20);
  t.textMainColor = themeArgb(0xFFDDE8FC);
  t.textInnerLineColor = themeArgb(0xFFDDE8FC);
  t.textCrossColor = themeArgb(0xFF656D78);
  t.loadingStyle = MyLoadingStyle_e::Dark;
  t.switchDecoration = {themeArgb(0xFF23282D), themeArgb(0xFF2F363E), themeArgb(0xFF2F363E), themeArgb(0xFF2A3138)};
  t.contentDecoration = {Qt::black, themeArgb(0xFF2A3138), themeArgb(0xFF2A3138), themeArgb(0xFF2F363E)};
  t.iconDecoration.photoCircleDecoration = &MyThemeIconDecoration_c::defNightPhotoCircleDecoration;
  t.iconDecoration.photoRectDecoration = &MyThemeIconDecoration_c::defNightPhotoRectDecoration;
  t.iconDecoration.videoDecoration = &MyThemeIconDecoration_c::defNightVideoDecoration;
  t.iconDecoration.borderColor = themeArgb(0xFF353B45);
  t.progress = MyThemeProgress_c::defNight();
  t.imageStyle.borderColor = themeArgb(0xFF3C414B);
  t.imageStyle.backgroundColor = themeArgb(0xFF28373C);
  t.imageStyle.ringColor = themeArgb(0xFF1E231E);
  t.musicWarp.backgroundColor = themeArgb(0xFF2F363E);
  t.musicWarp.gradient.colors = {themeArgb(0xFF323C55), themeArgb(0xFF323746), themeArgb(0xFF2F363E)};
  // Installed after the colours, replacing the constructor's callbacks that answer none.
  installNightBuilders(t);
  return t;
}

namespace {
QColor themeLerpColor(const QColor& a, const QColor& b, double t) {
  // Each channel moves from a toward b by t and is rounded: red going from 0 to 255 at t = 0.5
  // gives 127.5, which rounds to 128.
  auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), mix(a.alpha(), b.alpha()));
}
}  // namespace

MyTheme_c MyTheme_c::lerp(const MyTheme_c& o, double t) const {
  // Everything not in the list below, including the decoration callbacks and the sub-styles, is
  // taken from this theme unchanged; t = 0 returns these colours and t = 1 returns those of o.
  MyTheme_c r = *this;
  for (auto field : {&MyTheme_c::shimmerBaseColor, &MyTheme_c::shimmerHighlightColor, &MyTheme_c::shimmerItemColor,
                     &MyTheme_c::searchBarColor, &MyTheme_c::btnShadowColor, &MyTheme_c::btnColor,
                     &MyTheme_c::btnSelectColor, &MyTheme_c::btnInactiveColor, &MyTheme_c::backgroundColor,
                     &MyTheme_c::panelColor, &MyTheme_c::barrierColor, &MyTheme_c::errorColor,
                     &MyTheme_c::coverBorderColor, &MyTheme_c::accentColor, &MyTheme_c::textMainColor,
                     &MyTheme_c::textInnerLineColor, &MyTheme_c::lineColor, &MyTheme_c::textCrossColor})
    r.*field = themeLerpColor(this->*field, o.*field, t);
  return r;
}

// A value-initialised theme data. The two named themes start from it and change only what they
// set.
MyThemeData_c MyThemeData_c::getBaseTheme() { return MyThemeData_c{}; }

MyThemeData_c MyThemeData_c::sonavelLight() {
  MyThemeData_c d = getBaseTheme();
  d.brightness = MyBrightness_e::Light;
  d.ext = MyTheme_c::light();
  return d;
}

MyThemeData_c MyThemeData_c::sonavelNight() {
  MyThemeData_c d = getBaseTheme();
  d.brightness = MyBrightness_e::Dark;
  d.cardColor = Qt::black;
  d.scaffoldBackgroundColor = themeArgb(0xFF2F363E);
  d.shadowColor = themeArgb(0xFFA3B4CE);
  d.selectionColor = themeArgb(0xFF656D78);
  d.selectionHandleColor = Qt::black;
  d.appBarBackground = themeArgb(0xFF2F363E);
  d.appBarOverlayIcons = MyBrightness_e::Light;
  d.bottomNavBackground = themeArgb(0xFF2F363E);
  d.ext = MyTheme_c::night();
  return d;
}

// Roles set without a group apply to every colour group. The three Disabled calls at the end then
// override only the disabled text, button text and window text.
QPalette MyThemeData_c::toPalette() const {
  QPalette p;
  const MyTheme_c& t = ext;
  p.setColor(QPalette::Window, scaffoldBackgroundColor);
  p.setColor(QPalette::WindowText, t.textMainColor);
  p.setColor(QPalette::Base, t.panelColor);
  p.setColor(QPalette::AlternateBase, t.backgroundColor);
  p.setColor(QPalette::Text, t.textMainColor);
  p.setColor(QPalette::PlaceholderText, t.textCrossColor);
  p.setColor(QPalette::Button, cardColor);
  p.setColor(QPalette::ButtonText, t.btnColor);
  p.setColor(QPalette::Highlight, selectionColor);
  p.setColor(QPalette::HighlightedText, t.textMainColor);
  p.setColor(QPalette::Link, t.accentColor);
  p.setColor(QPalette::ToolTipBase, t.panelColor);
  p.setColor(QPalette::ToolTipText, t.textMainColor);
  p.setColor(QPalette::Shadow, shadowColor);
  p.setColor(QPalette::Disabled, QPalette::Text, disabledColor);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledColor);
  p.setColor(QPalette::Disabled, QPalette::WindowText, disabledColor);
  return p;
}

Json MyThemeBackgroundImg_c::toJson() const {
  Json j = Json::object();
  // An absent image is written as JSON null, which fromJson reads back as none.
  j["img"] = img ? Json(img->toString().toStdString()) : Json(nullptr);
  j["musicWarpImg"] = musicWarpImg ? Json(musicWarpImg->toString().toStdString()) : Json(nullptr);
  return j;
}

MyThemeBackgroundImg_c MyThemeBackgroundImg_c::fromJson(const Json& j) {
  MyThemeBackgroundImg_c r;
  // Throws on a non-object input or on a non-text value, while a missing or null key just gives
  // none.
  if (!j.is_object()) throw std::runtime_error("background images are not an object");
  auto read = [&](const char* key) -> std::optional<MySrcImage_c> {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw std::runtime_error(std::string(key) + " is not a text");
    return MySrcImage_c::fromString(QString::fromStdString(it->get<std::string>()));
  };
  r.img = read("img");
  r.musicWarpImg = read("musicWarpImg");
  return r;
}

// Any failure, whether in parsing or in fromJson, gives a value with both images absent, so one
// bad key discards the other as well.
MyThemeBackgroundImg_c MyThemeBackgroundImg_c::fromJsonStr(const QString& text) {
  try {
    return fromJson(jsonvek::parse(text));
  } catch (...) {
    return {};
  }
}
