/*
 * Implements the theme store: enum names and codes, window padding read from JSON, and switching
 * the active built-in theme. setUseModel tears down the old follow mode, then either applies a
 * fixed theme through useLight or useNight, applies the theme for the clock and starts a repeating
 * timer, or applies the system's setting and installs a palette watcher. Every path ends in
 * setIndex, which records the index, replaces themeData, awaits the window-style hook and pushes
 * the colours to the kit. The padding, scale and tint setters also push to the kit before
 * update().
 */
#include "builder_vek/store/my_theme_store_base.h"

#include "builder_vek/store/my_global_store_base.h"
#include "builder_vek/store/my_kit_env.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

QString MyThemeIndex_c::toName(MyThemeIndex_e e) {
  switch (e) {
    case MyThemeIndex_e::None: return "None";
    case MyThemeIndex_e::sonavelLight: return "sonavelLight";
    case MyThemeIndex_e::sonavelNight: return "sonavelNight";
  }
  return "None";
}

std::optional<int> MyThemeIndex_c::toCode(MyThemeIndex_e e) {
  if (e == MyThemeIndex_e::sonavelLight) return 0;
  if (e == MyThemeIndex_e::sonavelNight) return 1;
  return std::nullopt;
}

// Only 0 and 1 map back; any other code, negatives included, gives nullopt.
std::optional<MyThemeIndex_e> MyThemeIndex_c::toEnum(qint64 code) {
  if (code == 0) return MyThemeIndex_e::sonavelLight;
  if (code == 1) return MyThemeIndex_e::sonavelNight;
  return std::nullopt;
}

QString MyThemeUseModel_c::toName(MyThemeUseModel_e e) {
  switch (e) {
    case MyThemeUseModel_e::Light: return "固定白昼";
    case MyThemeUseModel_e::Night: return "固定夜间";
    case MyThemeUseModel_e::followSystem: return "跟随系统";
    case MyThemeUseModel_e::followTime: return "跟随时间";
  }
  return QString();
}

// The cast relies on the enumerators being numbered 1 to 4, so 0, 5 or a negative code gives
// nullopt.
std::optional<MyThemeUseModel_e> MyThemeUseModel_c::toEnum(qint64 code) {
  if (code >= 1 && code <= 4) return static_cast<MyThemeUseModel_e>(code);
  return std::nullopt;
}

QString MyThemeWindowBackgroundStyle_c::toName(MyThemeWindowBackgroundStyle_e e) {
  switch (e) {
    case MyThemeWindowBackgroundStyle_e::None: return "默认";
    case MyThemeWindowBackgroundStyle_e::Transparent: return "透明";
    case MyThemeWindowBackgroundStyle_e::TransparentColor: return "半透明";
    case MyThemeWindowBackgroundStyle_e::Acrylic: return "模糊 • 毛玻璃";
    case MyThemeWindowBackgroundStyle_e::Mica: return "模糊 • 云母";
  }
  return QString();
}

// Same scheme as the use model, over the five codes 1 to 5.
std::optional<MyThemeWindowBackgroundStyle_e> MyThemeWindowBackgroundStyle_c::toEnum(qint64 code) {
  if (code >= 1 && code <= 5) return static_cast<MyThemeWindowBackgroundStyle_e>(code);
  return std::nullopt;
}

Json MyPadding_c::toJson() const {
  Json j = Json::object();
  j["top"] = top;
  j["bottom"] = bottom;
  j["left"] = left;
  j["right"] = right;
  return j;
}

MyPadding_c MyPadding_c::fromJson(const Json& j) {
  if (!j.is_object()) throw std::runtime_error("padding is not an object");
  auto side = [&](const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return 0.0;
    if (!it->is_number_float()) throw std::runtime_error(std::string(key) + " is not a real number");
    return it->get<double>();
  };
  // Aggregate initialisation is positional, so this argument order must match the field order top,
  // bottom, left, right.
  return MyPadding_c{side("top"), side("bottom"), side("left"), side("right")};
}

MyPadding_c MyPadding_c::fromJsonStr(const QString& text) {
  try {
    return fromJson(jsonvek::parse(text));
  } catch (...) {
    return {};
  }
}

namespace {
// Tells the store when the application palette (and with it the system's light
// or dark setting) changes.
class ThemePaletteWatcher : public QObject {
public:
  // Without an application object no filter is installed and the callback never runs.
  ThemePaletteWatcher(std::function<void()> cb, QObject* parent) : QObject(parent), cb_(std::move(cb)) {
    if (qApp) qApp->installEventFilter(this);
  }
  // Only observes: returning false lets every event through, and the callback fires just for
  // palette changes sent to the application itself.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == qApp && e->type() == QEvent::ApplicationPaletteChange && cb_) cb_();
    return false;
  }

private:
  std::function<void()> cb_;
};

// Without a QGuiApplication the system counts as light; otherwise a window colour of lightness
// below 128 (0..255) is dark, e.g. a #202020 window has lightness 32 and counts as dark.
bool themeSystemIsDark() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}
}  // namespace

// The index starts at None, so isLight and isNight are both false until setIndex runs; the
// constructor neither applies useModel nor pushes to the kit.
MyThemeStoreBase::MyThemeStoreBase(bool mainApp, QObject* parent)
    : MyStore(parent), isMainApp(mainApp), themeData(MyThemeData_c::getBaseTheme()) {
  clock = [] { return QTime::currentTime(); };
  platformIsDark = &themeSystemIsDark;
}

MyThemeStoreBase::~MyThemeStoreBase() = default;

// Only sonavelLight selects the light record; None and sonavelNight both read the night record.
std::optional<MySrcImage_c> MyThemeStoreBase::getBackgroundImg() const {
  return isLight() ? lightBackgroundImg.img : nightBackgroundImg.img;
}

std::optional<MySrcImage_c> MyThemeStoreBase::getMusicWarpBackgroundImg() const {
  return isLight() ? lightBackgroundImg.musicWarpImg : nightBackgroundImg.musicWarpImg;
}

// Either a window effect in use or a picture for the active theme makes the style simple.
bool MyThemeStoreBase::useNormalStyle() const {
  return useWindowBackgroundStyle == MyThemeWindowBackgroundStyle_e::None && !getBackgroundImg();
}

// The tint applies only while night is active and the flag is on.
std::optional<QColor> MyThemeStoreBase::imageForegroundColor() const {
  if (isNight() && enableNightImageForegroundColor) return nightImageForegroundColor;
  return std::nullopt;
}

// The kit's width minus the side padding fractions: 1000 px with left 0.1 and right 0.05 gives
// 1000 × 0.85 = 850.
double MyThemeStoreBase::windowWidth() const {
  return MyKitEnv::instance().windowSize().width() * (1 - windowPadding.left - windowPadding.right);
}

double MyThemeStoreBase::windowHeight() const {
  return MyKitEnv::instance().windowSize().height() * (1 - windowPadding.top - windowPadding.bottom);
}

void MyThemeStoreBase::pushToKit() {
  const MyTheme_c& t = themeData.ext;
  // What the theme record does not carry (button faces and shadows, pills,
  // selected rows) comes from the kit's look of the same brightness: light
  // button faces under night text would leave their labels unreadable.
  MyThemeValues_c v = isNight() ? MyThemeValues_c::night() : MyThemeValues_c{};
  v.iconColor = t.btnColor;
  v.raisedBtnContentColor = t.btnShadowColor;
  v.selectedBtnContentColor = t.btnSelectColor;
  v.disabledBtnContentColor = t.btnInactiveColor;
  v.errorColor = t.errorColor;
  v.accentColor = t.accentColor;
  v.mainTextColor = t.textMainColor;
  v.innerLineTextColor = t.textInnerLineColor;
  v.innerLineHighlightColor = t.lineColor;
  v.secondaryTextColor = t.textCrossColor;
  v.surfaceColor = t.panelColor;
  v.sheetBackgroundColor = t.contentDecoration.blockColor;
  v.barrierColor = t.barrierColor;
  v.panelColor = t.panelColor;
  v.loadingDotsColor = t.textMainColor;
  v.loadingStyleLight = t.loadingStyle == MyLoadingStyle_e::Light;
  v.pageBackgroundColor = t.backgroundColor;
  v.contentBlockColor1 = t.contentDecoration.blockColor;
  v.contentBlockColor2 = t.contentDecoration.btnColor;
  v.contentBlockColor3 = t.contentDecoration.sheetBtnColor;
  v.contentBlockColor4 = t.contentDecoration.cardColor;
  v.switchTrackColor = t.switchDecoration.trackColor;
  v.switchOffKnobColor = t.switchDecoration.knobOffColor;
  auto& kit = MyKitEnv::instance();
  // The light flag is true for the None index as well as for sonavelLight.
  kit.setTheme(v, !isNight());
  kit.setWindowScale(windowScan);
  kit.setWindowPadding({windowPadding.top, windowPadding.bottom, windowPadding.left, windowPadding.right});
  kit.setNightImageTint(enableNightImageForegroundColor);
  // The kit paints its own window background only while no window effect is in use.
  kit.setDrawWindowBackground(useWindowBackgroundStyle == MyThemeWindowBackgroundStyle_e::None);
  // The window frame draws the active theme's picture from its local file.
  const auto bg = getBackgroundImg();
  kit.setBackgroundImgPath(bg ? bg->src : QString());
}

// The index is recorded first, so isLight, isNight and the background-picture choice already see
// the new index when pushToKit runs. themeData is replaced wholesale, dropping earlier edits to
// it, and the window style is awaited before the push.
QCoro::Task<void> MyThemeStoreBase::setIndex(MyThemeIndex_e index, bool doForceUpdate) {
  themeIndex.notify(index);
  switch (index) {
    case MyThemeIndex_e::sonavelNight: themeData = MyThemeData_c::sonavelNight(); break;
    case MyThemeIndex_e::sonavelLight: themeData = MyThemeData_c::sonavelLight(); break;
    case MyThemeIndex_e::None: themeData = MyThemeData_c::getBaseTheme(); break;
  }
  auto style = updateWindowBackgroundStyle();
  co_await style;
  // The toast and loading overlay read their style from the kit's theme values.
  pushToKit();
  if (doForceUpdate) MyGlobalStoreBase::appRebuild(true);
}

// Applies the configurable lightIndex; isLight() is true afterwards only if that index is
// sonavelLight.
void MyThemeStoreBase::useLight(bool doForceUpdate) { setIndex(lightIndex, doForceUpdate); }

void MyThemeStoreBase::useNight(bool doForceUpdate) { setIndex(nightIndex, doForceUpdate); }

// The old mode is cancelled before useModel is overwritten, because the checks read the previous
// value. Both follow modes apply the matching theme once at once and then install their trigger;
// in followTime the recorded point is empty when the wanted theme was already active.
void MyThemeStoreBase::setUseModel(MyThemeUseModel_e model, bool doRebuild) {
  if (useModel == MyThemeUseModel_e::followTime) cancleFollowTime();
  if (useModel == MyThemeUseModel_e::followSystem) cancleFollowSystem();
  useModel = model;
  switch (model) {
    case MyThemeUseModel_e::followTime:
      followTimePoint = followingTime(doRebuild);
      setFollowingTime();
      break;
    case MyThemeUseModel_e::followSystem:
      followingSystem(doRebuild);
      setFollowingSystem();
      break;
    case MyThemeUseModel_e::Night: useNight(doRebuild); break;
    case MyThemeUseModel_e::Light: useLight(doRebuild); break;
  }
  update();
}

// Times are minutes of the day. With night after light (l=420, n=1080): t=600 gives 1, t=1100
// gives 2. With night before light (l=1200, n=360): t=100 gives 4, t=700 gives 3. Points 1 and 4
// mean light; equal times always give 2.
std::optional<int> MyThemeStoreBase::followTimePointAt(int l, int n, int t) {
  if (n < l) return (t < n || t >= l) ? 4 : 3;
  return (t < l || t >= n) ? 2 : 1;
}

// Seconds are dropped. Nothing changes, and nullopt comes back, when the wanted index is already
// active or the point equals notDoPoint; e.g. a tick at 12:01 with notDoPoint 1 leaves a night
// theme chosen at 12:00 in place.
std::optional<int> MyThemeStoreBase::followingTime(bool doForceUpdate, std::optional<int> notDoPoint) {
  const auto minutes = [](QTime t) { return t.hour() * 60 + t.minute(); };
  const QTime now = clock ? clock() : QTime::currentTime();
  // followTimePointAt returns a value on every path, so there is always one to dereference.
  const int point =
      *followTimePointAt(minutes(followingTimeToLightTime), minutes(followingTimeToNightTime), minutes(now));
  const bool wantLight = point == 1 || point == 4;
  if ((wantLight ? isUseLightIndex() : isUseNightIndex()) || notDoPoint == point) return std::nullopt;
  if (wantLight)
    useLight(doForceUpdate);
  else
    useNight(doForceUpdate);
  return point;
}

// Without a platformIsDark function the light theme is chosen.
void MyThemeStoreBase::followingSystem(bool doForceUpdate) {
  if (platformIsDark && platformIsDark())
    useNight(doForceUpdate);
  else
    useLight(doForceUpdate);
}

void MyThemeStoreBase::setFollowingTime() {
  // Replaces a running timer; the recorded point stays.
  if (followTimeTimer_) {
    followTimeTimer_->stop();
    followTimeTimer_->deleteLater();
  }
  // Parented to the store, so it is deleted with it; the first check comes one interval later,
  // since setUseModel has already applied the theme.
  followTimeTimer_ = new QTimer(this);
  followTimeTimer_->setInterval(followTimeIntervalMs);
  connect(followTimeTimer_, &QTimer::timeout, this, [this] {
    // Only a tick that switched the theme moves the recorded point; skipped ticks keep the old
    // one.
    if (auto p = followingTime(true, followTimePoint)) followTimePoint = p;
  });
  followTimeTimer_->start();
}

void MyThemeStoreBase::setFollowingSystem() {
  // Cancelling first keeps at most one watcher; the watcher goes through systemHandler_, so the
  // handler is what makes a change re-read the system.
  cancleFollowSystem();
  systemHandler_ = [this] { followingSystem(true); };
  paletteWatcher_ = new ThemePaletteWatcher([this] { notifyPlatformBrightnessChanged(); }, this);
}

void MyThemeStoreBase::cancleFollowTime() {
  if (followTimeTimer_) {
    followTimeTimer_->stop();
    followTimeTimer_->deleteLater();
  }
  // deleteLater defers destruction to the event loop, so the timer is not destroyed while its
  // timeout is being delivered; clearing the point stops a later follow-time start from skipping
  // on a stale one.
  followTimeTimer_ = nullptr;
  followTimePoint.reset();
}

void MyThemeStoreBase::cancleFollowSystem() {
  systemHandler_ = nullptr;
  // delete on a null pointer does nothing, so repeated cancels are harmless.
  delete paletteWatcher_;
  paletteWatcher_ = nullptr;
}

void MyThemeStoreBase::notifyPlatformBrightnessChanged() {
  // Does nothing unless following the system.
  if (systemHandler_) systemHandler_();
}

QCoro::Task<void> MyThemeStoreBase::setWindowPadding(MyPadding_c padding, bool doRebuild) {
  // Sides are fractions of the window; pushToKit forwards them and windowWidth and windowHeight
  // read them.
  windowPadding = padding;
  pushToKit();
  update();
  if (doRebuild) MyGlobalStoreBase::appRebuild(true);
  co_return;
}

QCoro::Task<void> MyThemeStoreBase::setWindowScan(double scale, bool doRebuild) {
  windowScan = scale;
  pushToKit();
  update();
  if (doRebuild) MyGlobalStoreBase::appRebuild(true);
  co_return;
}

QCoro::Task<void> MyThemeStoreBase::setEnableNightImageForegroundColor(bool flag, bool doForceUpdate) {
  enableNightImageForegroundColor = flag;
  pushToKit();
  update();
  // The rebuild happens only at night, since the tint is applied only then.
  if (doForceUpdate && isNight()) MyGlobalStoreBase::appRebuild(false);
  co_return;
}

QCoro::Task<void> MyThemeStoreBase::setWindowBackgroundStyle(MyThemeWindowBackgroundStyle_e style) {
  // Only the chosen style changes; useWindowBackgroundStyle and the kit stay as they were.
  windowBackgroundStyle = style;
  update();
  co_return;
}

QCoro::Task<void> MyThemeStoreBase::initWindowsBackgroundStyle(std::optional<MyThemeWindowBackgroundStyle_e> style) {
  // A missing style becomes None, and the chosen and in-use styles are set alike; nothing is
  // pushed to the kit here.
  windowBackgroundStyle = style.value_or(MyThemeWindowBackgroundStyle_e::None);
  useWindowBackgroundStyle = windowBackgroundStyle;
  co_return;
}

// The base applies no effect and finishes at once; setIndex awaits it.
QCoro::Task<void> MyThemeStoreBase::updateWindowBackgroundStyle() { co_return; }
