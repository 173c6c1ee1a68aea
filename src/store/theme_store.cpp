/*
 * Implements ThemeStore on top of MyThemeStoreBase. Most setters update the base state, notify
 * listeners and persist their value through write(), which does nothing outside the main app. The
 * settings table is reached only through hooks(): its defaults use TnrDataBase::singletion and can
 * be replaced, and every other hook starts unset and is skipped while null. initDo reads all keys
 * in one batch, ignores values that do not parse to a known code and replays the rest through the
 * setters. Cover colours are computed off the GUI thread by MyPalette_c::fromImage, and lyric
 * styles reach the overlay process as overlayOut messages and as getBarrageInitData's JSON.
 */
#include "store/theme_store.h"

#include "builder_vek/store/my_global_store_base.h"
#include "builder_vek/store/my_kit_env.h"
#include "database/tnr_data_base.h"
#include "database/sql/singletion_entity_db.h"
#include "frame_util_vek/frame_parsevek.h"

#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>
#include <map>

// Accepts only the codes 1 to 4, which are the enum's own values, so 0 or 5 give no value.
std::optional<MyLyricOverlayType_e> MyLyricOverlayType_c::toEnum(qint64 code) {
  if (code >= 1 && code <= 4) return static_cast<MyLyricOverlayType_e>(code);
  return std::nullopt;
}

// The copy is scaled to fit 64x64 so the work stays small for any cover size. It is converted to
// ARGB32 so each scan line can be read as QRgb values.
MyPalette_c MyPalette_c::fromImage(const QImage& source) {
  MyPalette_c p;
  if (source.isNull()) return p;
  const QImage img = source.scaled(64, 64, Qt::KeepAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_ARGB32);
  // Colours bucketed to 4 bits a channel; the most common bucket is the dominant colour.
  std::map<quint32, int> counts;
  // The best bucket found so far for one swatch class. A count of 0 means no bucket fell in that
  // class.
  struct Best {
    int count = 0;
    QColor color;
  } lightVibrant, darkVibrant, lightMuted, darkMuted;
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      // Pixels below half opacity are ignored. An image with no other pixels leaves counts empty
      // and returns an empty palette.
      if (qAlpha(line[x]) < 128) continue;
      // The mask keeps the top 4 bits of R, G and B and drops alpha, for example 0xFF3A7BC2
      // becomes 0x003070C0.
      counts[line[x] & 0x00F0F0F0]++;
    }
  }
  if (counts.empty()) return p;
  // std::map walks buckets in key order, and the strict > keeps the first bucket of equal count,
  // so ties go to the smaller key.
  std::map<quint32, int>::const_iterator top = counts.begin();
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    if (it->second > top->second) top = it;
    // ORing with 0xFF080808 sets full alpha and moves each channel to the middle of its 16-wide
    // bucket, for example 0x003070C0 becomes 0xFF3878C8.
    const QColor c = QColor::fromRgb(it->first | 0xFF080808);
    const double s = c.hslSaturationF(), l = c.lightnessF();
    Best* slot = nullptr;
    // Saturation from 0.35 counts as vibrant, otherwise muted. Lightness from 0.5 is light, from
    // 0.15 up to 0.5 is dark, and below 0.15 the bucket fills no swatch.
    if (s >= 0.35) slot = l >= 0.5 ? &lightVibrant : (l >= 0.15 ? &darkVibrant : nullptr);
    else slot = l >= 0.5 ? &lightMuted : (l >= 0.15 ? &darkMuted : nullptr);
    // Each swatch keeps the most common bucket of its class, the first one on ties.
    if (slot && it->second > slot->count) *slot = {it->second, c};
  }
  p.dominant = QColor::fromRgb(top->first | 0xFF080808);
  auto take = [](const Best& b) { return b.count ? std::optional<QColor>(b.color) : std::nullopt; };
  p.lightVibrant = take(lightVibrant);
  p.darkVibrant = take(darkVibrant);
  p.lightMuted = take(lightMuted);
  p.darkMuted = take(darkMuted);
  return p;
}

namespace {
// The settings table serves reads and writes unless a test installs its own.
ThemeStore::Hooks themeDefaultHooks() {
  ThemeStore::Hooks h;
  // Returns an empty list when there is no database, and initDo then treats every key as unset.
  h.readSettings = [](QList<qint64> keys) -> QCoro::Task<QList<std::optional<QString>>> {
    QList<std::optional<QString>> out;
    if (!TnrDataBase::singletion) co_return out;
    auto read = TnrDataBase::singletion->gets(keys);
    const auto rows = co_await std::move(read);
    // One entry per returned row: a missing row or a row without data becomes no value, and initDo
    // pairs entries with keys by position.
    for (const auto& row : rows) out << (row ? row->info.data : std::nullopt);
    co_return out;
  };
  h.writeSetting = [](qint64 key, std::optional<QString> value) {
    if (!TnrDataBase::singletion) return;
    // A null value is passed on as a null single value. The returned task is not awaited here.
    auto write = TnrDataBase::setSingle(value ? std::optional<TnrSingleValue>(*value) : std::nullopt, key);
    Q_UNUSED(write);
  };
  return h;
}
}  // namespace

// One function-local table is shared by every ThemeStore and built on the first call. Callers may
// assign entries afterwards.
ThemeStore::Hooks& ThemeStore::hooks() {
  static Hooks h = themeDefaultHooks();
  return h;
}

Loggervek& ThemeStore::mylog() {
  static Loggervek log("ThemeStore");
  return log;
}

ThemeStore::ThemeStore(bool isMainApp, QObject* parent) : MyThemeStoreBase(isMainApp, parent) {}

// NaN, infinities, zero and negative scales become 1.0. Others are clamped to 0.3 to 3.0, so 5
// becomes 3.0 and 0.1 becomes 0.3.
double ThemeStore::saneWindowScan(double scale) {
  if (!std::isfinite(scale) || scale <= 0) return 1.0;
  return std::clamp(scale, 0.3, 3.0);
}

MyPadding_c ThemeStore::sanePadding(MyPadding_c p) {
  // Each side is clamped to 0 to 0.45 and non-finite sides become 0, so -0.2 becomes 0 and 0.6
  // becomes 0.45.
  auto side = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 0.45) : 0.0; };
  return {side(p.top), side(p.bottom), side(p.left), side(p.right)};
}

namespace {
QString themeDoubleText(double v) {
  // The 17-digit text stays as the fallback, which NaN always reaches because it never compares
  // equal to itself.
  QString s = QString::number(v, 'g', 17);
  // Shortest text that reads back as the same value, always with a decimal point.
  for (int prec = 1; prec <= 17; ++prec) {
    const QString t = QString::number(v, 'g', prec);
    if (t.toDouble() == v) {
      s = t;
      break;
    }
  }
  // For example, 1.25 stays "1.25", 2.0 first reads "2" and gets ".0", and exponent forms such as
  // "1e+20" are left as they are.
  if (!s.contains('.') && !s.contains('e') && !s.contains("inf") && !s.contains("nan")) s += ".0";
  return s;
}
}  // namespace

namespace {
// A missing key or text that is not a whole number gives no value. Whitespace is trimmed, so " 42
// " gives 42, while "4.0" gives none.
std::optional<qint64> themeStoredInt(const std::map<qint64, QString>& v, qint64 k) {
  auto it = v.find(k);
  if (it == v.end()) return std::nullopt;
  bool ok = false;
  const qint64 n = it->second.trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}
}  // namespace

// Only the main app persists settings. The overlay process never writes the table.
void ThemeStore::write(qint64 key, std::optional<QString> value) {
  if (!isMainApp) return;
  if (hooks().writeSetting) hooks().writeSetting(key, std::move(value));
}

void ThemeStore::sendOverlay(int cmd, const Json& content) {
  if (hooks().overlayOut) hooks().overlayOut(cmd, content);
}

// The base store initialises first. inited is reset so that anything looking during the awaits
// below sees a store that is not ready. The overlay process reads nothing and uses the fixed
// sonavelLight theme.
QCoro::Task<void> ThemeStore::initDo() {
  auto base = MyStore::initDo();
  co_await base;
  inited = false;
  if (!isMainApp) {
    themeData = MyThemeData_c::sonavelLight();
    pushToKit();
    inited = true;
    update();
    co_return;
  }
  const QList<qint64> keys = {kLightTime,  kNightTime,    kLightIndex,    kNightIndex, kUseModel, kOverlayType,
                              kBarrageStyle, kStatuBarStyle, kDesktopStyle, kScrollStyle, kNightTint, kPadding,
                              kScan,       kLightImg,     kNightImg,      kWindowStyle};
  QList<std::optional<QString>> rows;
  if (const auto read = hooks().readSettings) {
    auto t = read(keys);
    rows = co_await t;
  }
  // The loop stops at the shorter of keys and rows. Unset rows are left out, so a later count()
  // means the key holds stored text.
  std::map<qint64, QString> v;
  for (int i = 0; i < keys.size() && i < rows.size(); ++i)
    if (rows[i]) v[keys[i]] = *rows[i];

  // Times are stored as minutes since midnight, for example 450 is 07:30. Values
  // parseMinute2TimeOfDay rejects are ignored.
  if (auto m = themeStoredInt(v, kLightTime))
    if (auto t = FrameParsevek_c::parseMinute2TimeOfDay(*m)) followingTimeToLightTime = *t;
  if (auto m = themeStoredInt(v, kNightTime))
    if (auto t = FrameParsevek_c::parseMinute2TimeOfDay(*m)) followingTimeToNightTime = *t;
  if (auto c = themeStoredInt(v, kLightIndex))
    if (auto e = MyThemeIndex_c::toEnum(*c)) lightIndex = *e;
  if (auto c = themeStoredInt(v, kNightIndex))
    if (auto e = MyThemeIndex_c::toEnum(*c)) nightIndex = *e;
  // Night is the fallback when nothing valid is stored. Because setUseModel is this class's
  // override, the chosen model is written back, so a first run stores Night.
  MyThemeUseModel_e model = MyThemeUseModel_e::Night;
  if (auto c = themeStoredInt(v, kUseModel))
    if (auto e = MyThemeUseModel_c::toEnum(*c)) model = *e;
  setUseModel(model, false);
  // Goes through the main-app setter, so the type is also sent to the overlay and written back.
  // Barrage is written as no value.
  if (auto c = themeStoredInt(v, kOverlayType))
    if (auto e = MyLyricOverlayType_c::toEnum(*c)) setLyricOverlayType(*e);
  // The style setters also send each loaded style to the overlay and rewrite its row.
  if (v.count(kBarrageStyle)) {
    MyLyricBarrageStyle_c s;
    s.fromJsonStr(v[kBarrageStyle]);
    setLyricBarrageStyle(s);
  }
  if (v.count(kStatuBarStyle)) {
    MyLyricStatuBarStyle_c s;
    s.fromJsonStr(v[kStatuBarStyle]);
    setLyricStatuBarStyle(s);
  }
  if (v.count(kDesktopStyle)) {
    MyLyricDesktopStyle_c s;
    s.fromJsonStr(v[kDesktopStyle]);
    setLyricDesktopStyle(s);
  }
  // Parsed in place without a setter, so nothing is sent or written, and listeners see it only at
  // the update below.
  if (v.count(kScrollStyle)) lyricScrollStyle.fromJsonStr(v[kScrollStyle]);
  // The tint is stored only as "true" and applied only while it is off, so a stored value never
  // turns it off.
  if (v.count(kNightTint) && v[kNightTint] == "true" && !enableNightImageForegroundColor) {
    auto t = setEnableNightImageForegroundColor(true, false);
    co_await t;
  }
  // Going through setWindowPadding applies sanePadding to stored values as well.
  if (v.count(kPadding)) {
    auto t = setWindowPadding(MyPadding_c::fromJsonStr(v[kPadding]));
    co_await t;
  }
  // Text that is not a number is ignored. setWindowScan clamps the rest.
  if (v.count(kScan)) {
    bool ok = false;
    const double d = v[kScan].trimmed().toDouble(&ok);
    if (ok) {
      auto t = setWindowScan(d);
      co_await t;
    }
  }
  // Images are assigned directly, without saveLightBackgroundImg or saveNightBackgroundImg, so
  // nothing is rebuilt or rewritten here.
  if (v.count(kLightImg)) lightBackgroundImg = MyThemeBackgroundImg_c::fromJsonStr(v[kLightImg]);
  if (v.count(kNightImg)) nightBackgroundImg = MyThemeBackgroundImg_c::fromJsonStr(v[kNightImg]);
  if (auto c = themeStoredInt(v, kWindowStyle))
    if (auto e = MyThemeWindowBackgroundStyle_c::toEnum(*c)) {
      auto t = initWindowsBackgroundStyle(*e);
      co_await t;
    }
  // The kit receives the values, and listeners are notified once, only after every setting has
  // loaded.
  pushToKit();
  inited = true;
  update();
}

// After the base switches the theme, the now-playing background is refreshed with isMust set. That
// task is started without being awaited, so setIndex can finish before the cover colours arrive.
QCoro::Task<void> ThemeStore::setIndex(MyThemeIndex_e index, bool doForceUpdate) {
  auto base = MyThemeStoreBase::setIndex(index, doForceUpdate);
  co_await base;
  // The system overlay style (status bar icons) has no counterpart on a desktop window.
  flushMusicWarpBackground(true);
}

void ThemeStore::setUseModel(MyThemeUseModel_e model, bool doRebuild) {
  MyThemeStoreBase::setUseModel(model, doRebuild);
  // The model's code is written on every call, including the one from initDo.
  write(kUseModel, QString::number(MyThemeUseModel_c::toCode(model)));
}

void ThemeStore::setFollowingTimeToLightTime(QTime time) {
  followingTimeToLightTime = time;
  if (useModel == MyThemeUseModel_e::followTime) followingTime(true);
  update();
  // Stored as minutes since midnight, for example 19:45 becomes 1185.
  write(kLightTime, QString::number(time.hour() * 60 + time.minute()));
}

void ThemeStore::setFollowingTimeToNightTime(QTime time) {
  followingTimeToNightTime = time;
  if (useModel == MyThemeUseModel_e::followTime) followingTime(true);
  update();
  write(kNightTime, QString::number(time.hour() * 60 + time.minute()));
}

QCoro::Task<void> ThemeStore::setEnableNightImageForegroundColor(bool flag, bool doForceUpdate) {
  // The row is written before the base applies the change. false removes it.
  write(kNightTint, flag ? std::optional<QString>("true") : std::nullopt);
  auto base = MyThemeStoreBase::setEnableNightImageForegroundColor(flag, doForceUpdate);
  co_await base;
}

QCoro::Task<void> ThemeStore::setWindowPadding(MyPadding_c padding, bool doRebuild) {
  padding = sanePadding(padding);
  // Padding is sanitised first. A value equal to a default MyPadding_c is stored as no value.
  write(kPadding, padding == MyPadding_c{} ? std::nullopt : std::optional<QString>(jsonvek::dump(padding.toJson())));
  auto base = MyThemeStoreBase::setWindowPadding(padding, doRebuild);
  co_await base;
}

QCoro::Task<void> ThemeStore::setWindowScan(double scale, bool doRebuild) {
  scale = saneWindowScan(scale);
  // Scale 1.0 is stored as no value. Otherwise themeDoubleText gives, for example, "1.25", or
  // "2.0" for 2.
  write(kScan, scale == 1.0 ? std::nullopt : std::optional<QString>(themeDoubleText(scale)));
  auto base = MyThemeStoreBase::setWindowScan(scale, doRebuild);
  co_await base;
}

QCoro::Task<void> ThemeStore::setWindowBackgroundStyle(MyThemeWindowBackgroundStyle_e style) {
  auto base = MyThemeStoreBase::setWindowBackgroundStyle(style);
  co_await base;
  // The effect is applied again with the new style only when both the style in effect and the
  // requested one are other than None. None itself is written as no value.
  if (useWindowBackgroundStyle != MyThemeWindowBackgroundStyle_e::None &&
      style != MyThemeWindowBackgroundStyle_e::None) {
    useWindowBackgroundStyle = style;
    auto t = updateWindowBackgroundStyle();
    co_await t;
  }
  write(kWindowStyle, style == MyThemeWindowBackgroundStyle_e::None
                          ? std::nullopt
                          : std::optional<QString>(QString::number(MyThemeWindowBackgroundStyle_c::toCode(style))));
}

QCoro::Task<void> ThemeStore::updateWindowBackgroundStyle() {
  // Without an applyWindowEffect hook nothing is applied. The night flag selects the effect's
  // night variant.
  if (hooks().applyWindowEffect) hooks().applyWindowEffect(useWindowBackgroundStyle, isNight());
  co_return;
}

void ThemeStore::saveLightBackgroundImg() {
  // The app is rebuilt before the image is saved. An empty image removes the row.
  MyGlobalStoreBase::appRebuild(false);
  write(kLightImg, lightBackgroundImg.isEmpty() ? std::nullopt
                                                : std::optional<QString>(jsonvek::dump(lightBackgroundImg.toJson())));
}

void ThemeStore::saveNightBackgroundImg() {
  MyGlobalStoreBase::appRebuild(false);
  write(kNightImg, nightBackgroundImg.isEmpty() ? std::nullopt
                                                : std::optional<QString>(jsonvek::dump(nightBackgroundImg.toJson())));
}

double ThemeStore::windowContentHeight() const {
  auto& kit = MyKitEnv::instance();
  // In full screen, 130 dp are taken from the window height.
  return windowHeight() - (kit.isFullScreen() ? kit.dp(130) : 0.0);
}

bool ThemeStore::isBuildPageBottomBar() const { return windowContentHeight() > MyKitEnv::instance().dp(1200); }

bool ThemeStore::isBuildPageLeftBar() const {
  auto& kit = MyKitEnv::instance();
  // Needs a content height of at most 1200 dp, while the bottom bar needs more than that, so the
  // two bars are never both built.
  return !kit.isColumn() && windowWidth() > kit.dp(2000) && windowContentHeight() <= kit.dp(1200);
}

// For example, with a content height of 1500 dp the bottom bar applies and 1170 dp are left. With
// a left bar the full height is left, and otherwise 200 dp are taken.
double ThemeStore::pageContentHeight() const {
  auto& kit = MyKitEnv::instance();
  if (isBuildPageBottomBar()) return windowContentHeight() - kit.dp(330);
  if (isBuildPageLeftBar()) return windowContentHeight();
  return windowContentHeight() - kit.dp(200);
}

double ThemeStore::pageContentWidth() const {
  return windowWidth() - (isBuildPageLeftBar() ? MyKitEnv::instance().dp(330) : 0.0);
}

QCoro::Task<void> ThemeStore::flushMusicWarpBackground(bool isMust) {
  // With no hook the type is 1. Unless isMust is set, only the two colourful mask types go on, so
  // the weather case is reached only with isMust.
  const int type = hooks().musicWarpBackgroundType ? hooks().musicWarpBackgroundType() : 1;
  const bool mask = type == kBgMaskStaticColorful || type == kBgMaskDynamicColorful;
  if (!isMust && !mask) co_return;
  if (type == kBgWeatherAuto) {
    // Weather auto picks a new scene and skips the cover colours and the mask refresh.
    setWeatherType();
    co_return;
  }
  if (mask) {
    auto t = getIconColor();
    co_await t;
  }
  // The mask style hook decides whether listeners of the mask style are notified.
  if (hooks().musicWarpMaskStyle && hooks().musicWarpMaskStyle()) setMaskStyle();
}

QCoro::Task<void> ThemeStore::getIconColor() {
  if (!hooks().loadCoverImage) co_return;
  // The QPointer tells whether the store was destroyed during either await, and the work stops
  // there if so.
  QPointer<ThemeStore> self(this);
  auto load = hooks().loadCoverImage();
  std::optional<QImage> image = co_await std::move(load);
  if (!self || !image || image->isNull()) co_return;
  // QtConcurrent::run keeps its own copy of the image and computes the palette on the thread pool.
  QFuture<MyPalette_c> work = QtConcurrent::run(&MyPalette_c::fromImage, *image);
  MyPalette_c palette = co_await work;
  if (!self) co_return;
  // An image with no opaque enough pixels yields no dominant colour, and the previous colours are
  // then kept.
  if (palette.dominant) setIconColor(palette);
}

// All five colours are replaced, so a swatch missing from the new palette clears the old one. Only
// the "IconColor" key is notified.
void ThemeStore::setIconColor(const MyPalette_c& p) {
  iconColor = p.dominant;
  iconLightVibrantColor = p.lightVibrant;
  iconDarkVibrantColor = p.darkVibrant;
  iconLightMutedColor = p.lightMuted;
  iconDarkMutedColor = p.darkMuted;
  update(QStringList{"IconColor"});
}

std::optional<int> ThemeStore::setWeatherType() {
  // The scene set depends on light or night. bounded(n) picks an index from 0 to n-1, and an empty
  // list clears weatherType.
  const QList<int> scenes = hooks().weatherScenes ? hooks().weatherScenes(isLight()) : QList<int>{};
  weatherType = scenes.isEmpty() ? std::nullopt
                                 : std::optional<int>(scenes[QRandomGenerator::global()->bounded(scenes.size())]);
  update(QStringList{"weatherType"});
  return weatherType;
}

// Picks a scene only when none is set, and notifies nobody. An empty list leaves it unset, so the
// next call tries again.
std::optional<int> ThemeStore::useWeatherType() {
  if (!weatherType) {
    const QList<int> scenes = hooks().weatherScenes ? hooks().weatherScenes(isLight()) : QList<int>{};
    if (!scenes.isEmpty()) weatherType = scenes[QRandomGenerator::global()->bounded(scenes.size())];
  }
  return weatherType;
}

void ThemeStore::setMaskStyle() { update(QStringList{"MusicWarpMaskStyle"}); }

// With mainApp false, as barrageInitDo calls it, only the local state changes. Otherwise command
// 1002 carries the code, and Barrage, also the member's default, is written as no value.
void ThemeStore::setLyricOverlayType(MyLyricOverlayType_e type, bool mainApp) {
  lyricOverlayType = type;
  update();
  if (!mainApp) return;
  sendOverlay(1002, MyLyricOverlayType_c::toCode(type));
  write(kOverlayType, type == MyLyricOverlayType_e::Barrage
                          ? std::nullopt
                          : std::optional<QString>(QString::number(MyLyricOverlayType_c::toCode(type))));
}

void ThemeStore::setLyricBarrageStyle(const MyLyricBarrageStyle_c& style, bool mainApp) {
  lyricBarrageStyle = style;
  update();
  if (!mainApp) return;
  // Command 1110 carries the full style. The style is always written, even when it equals the
  // default.
  sendOverlay(1110, style.toJson());
  write(kBarrageStyle, jsonvek::dump(style.toJson()));
}

void ThemeStore::setLyricStatuBarStyle(const MyLyricStatuBarStyle_c& style, bool mainApp) {
  lyricStatuBarStyle = style;
  update();
  if (!mainApp) return;
  // Same flow as the barrage style, with command 1120.
  sendOverlay(1120, style.toJson());
  write(kStatuBarStyle, jsonvek::dump(style.toJson()));
}

void ThemeStore::setLyricDesktopStyle(const MyLyricDesktopStyle_c& style, bool mainApp) {
  lyricDesktopStyle = style;
  update();
  if (!mainApp) return;
  // Same flow as the barrage style, with command 1130.
  sendOverlay(1130, style.toJson());
  write(kDesktopStyle, jsonvek::dump(style.toJson()));
}

// Callers edit lyricScrollStyle in place and then call this. The scroll style is not sent to the
// overlay.
void ThemeStore::saveLyricScrollStyle() {
  update();
  write(kScrollStyle, jsonvek::dump(lyricScrollStyle.toJson()));
}

// These key names are the ones barrageInitDo reads back.
Json ThemeStore::getBarrageInitData() const {
  Json j = Json::object();
  j["lyricOverlayType"] = MyLyricOverlayType_c::toCode(lyricOverlayType);
  j["lyricBarrageStyle"] = lyricBarrageStyle.toJson();
  j["lyricStatuBarStyle"] = lyricStatuBarStyle.toJson();
  j["lyricDesktopStyle"] = lyricDesktopStyle.toJson();
  return j;
}

// Anything but a JSON object is ignored and each key is optional. Every setter is called with
// false, so nothing is sent on or written.
void ThemeStore::barrageInitDo(const Json& map) {
  if (!map.is_object()) return;
  // The type must be a JSON integer. An unknown code is ignored.
  if (auto it = map.find("lyricOverlayType"); it != map.end() && it->is_number_integer())
    if (auto e = MyLyricOverlayType_c::toEnum(it->get<qint64>())) setLyricOverlayType(*e, false);
  // record is a fresh default of the matching style type. A key that is missing or not an object
  // is skipped.
  auto apply = [&](const char* key, auto record, auto setter) {
    auto it = map.find(key);
    if (it == map.end() || !it->is_object()) return;
    try {
      record.fromJson(*it);
    } catch (const std::exception& e) {
      // A std::exception from fromJson is logged with its message and the raw JSON, and that
      // setter is skipped.
      mylog().severe("json 解析错误", {QString::fromUtf8(e.what()), jsonvek::dump(*it)});
      return;
    }
    (this->*setter)(record, false);
  };
  apply("lyricBarrageStyle", MyLyricBarrageStyle_c(), &ThemeStore::setLyricBarrageStyle);
  apply("lyricStatuBarStyle", MyLyricStatuBarStyle_c(), &ThemeStore::setLyricStatuBarStyle);
  apply("lyricDesktopStyle", MyLyricDesktopStyle_c(), &ThemeStore::setLyricDesktopStyle);
}

QCoro::Task<void> ThemeStore::showLyricOverlay(std::optional<bool> show) {
  setShowLyricOverlayLoading(true);
  // With no argument this toggles: it shows the overlay unless its lyric user is registered. An
  // unset hook counts as not registered.
  const bool doShow = show.value_or(!(hooks().overlayLyricRegistered && hooks().overlayLyricRegistered()));
  if (const auto showHook = hooks().overlayShowLyric) {
    auto t = showHook(doShow);
    co_await t;
  }
  // Persists isShowLyricOverlay as it stands after the hook completes, which may differ from
  // doShow. The loading flag stays on across the await.
  write(kShowOverlay, isShowLyricOverlay ? std::optional<QString>("true") : std::nullopt);
  setShowLyricOverlayLoading(false);
}

void ThemeStore::setShowLyricOverlay(bool flag) {
  isShowLyricOverlay = flag;
  update(QStringList{"ShowLyricOverlay"});
}

// Shares the "ShowLyricOverlay" notification key with setShowLyricOverlay, so one listener sees
// both flags.
void ThemeStore::setShowLyricOverlayLoading(bool flag) {
  showLyricOverlayLoading = flag;
  update(QStringList{"ShowLyricOverlay"});
}
