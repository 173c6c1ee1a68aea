/*
 * Describes the background styles through a row table indexed by enum value and keeps the day and
 * night weather lists in function statics. setUseWeatherType filters a list, installs it and
 * stores it through the settings port. initUseWeatherType reads both keys once per plug-in start
 * and passes them to setUseWeatherType, which writes them back. The plug-in hooks set the enable
 * flag and reset the init flag; removal also restores the one-kind defaults.
 */
#include "entity/music_warp_background_type.h"

#include "util_vek/loggervek.h"
#include "util_vek/utilvek.h"

bool MusicWarpBackgroundType_c::enableWeatherPlugin = false;
bool MusicWarpBackgroundType_c::useWeatherTypeInited = false;

namespace {

struct WarpRow {
  int code;
  const char* name;
  const char* depict;
};
// Rows follow the enum's order, not code order: None is code 1, Auto 5 and WeatherAuto 3. toCode
// and toName index by enum value, while toEnum searches by code.
const WarpRow kWarpRows[] = {
    {1, "纯色", "• 性能负担小"},
    {5, "随机", "• 根据当前主题和设置随机调整播放页面样式"},
    {2, "渐变色", "• 渐变色；性能负担较小"},
    {4, "动态渐变色", "• 性能负担较大"},
    {3, "天气", "• 跟随白昼、夜间主题随机使用多种动态明、暗天气\n• 安装插件『vuro』可扩展选择更多天气类型\n• 性能负担较大"},
};

// Empty until setSettingsPort runs; both callers test each function before calling it.
MusicWarpBackgroundType_c::SettingsPort& warpSettingsPort() {
  static MusicWarpBackgroundType_c::SettingsPort port;
  return port;
}

// Snow, rain and thunder suit either period, Cloudy and Overcast only the day, and CloudyNight
// only the night; every other kind is dropped.
bool warpAllowed(WeathervekType_e t, bool isDay) {
  using W = WeathervekType_e;
  switch (t) {
    case W::HeavySnow:
    case W::MediumSnow:
    case W::LightSnow:
    case W::HeavyRain:
    case W::LightRain:
    case W::MediumRain:
    case W::Thunder: return true;
    case W::Cloudy:
    case W::Overcast: return isDay;
    case W::CloudyNight: return !isDay;
    default: return false;
  }
}

WeathervekType_e warpPick(const QList<WeathervekType_e>& list, WeathervekType_e fallback) {
  if (list.isEmpty()) return fallback;
  // bounded draws an index in [0, size), so every kind is equally likely.
  return list[static_cast<qsizetype>(Utilvek_c::random().bounded(static_cast<quint32>(list.size())))];
}

}  // namespace

int MusicWarpBackgroundType_c::toCode(MusicWarpBackgroundType_e t) { return kWarpRows[static_cast<int>(t)].code; }

std::optional<MusicWarpBackgroundType_e> MusicWarpBackgroundType_c::toEnum(qint64 code) {
  // 5 is the row count; for example code 4 finds row 3, MaskDynamicColorful, and an unknown code
  // gives none.
  for (int i = 0; i < 5; ++i)
    if (kWarpRows[i].code == code) return static_cast<MusicWarpBackgroundType_e>(i);
  return std::nullopt;
}

QString MusicWarpBackgroundType_c::toName(MusicWarpBackgroundType_e t) { return kWarpRows[static_cast<int>(t)].name; }
QString MusicWarpBackgroundType_c::toDepict(MusicWarpBackgroundType_e t) { return kWarpRows[static_cast<int>(t)].depict; }

QList<WeathervekType_e>& MusicWarpBackgroundType_c::lightWeather() {
  static QList<WeathervekType_e> list{WeathervekType_e::MediumSnow};
  return list;
}

QList<WeathervekType_e>& MusicWarpBackgroundType_c::nightWeather() {
  static QList<WeathervekType_e> list{WeathervekType_e::LightRain};
  return list;
}

WeathervekType_e MusicWarpBackgroundType_c::getLightWeather() { return warpPick(lightWeather(), WeathervekType_e::MediumSnow); }
WeathervekType_e MusicWarpBackgroundType_c::getNightWeather() { return warpPick(nightWeather(), WeathervekType_e::LightRain); }

bool MusicWarpBackgroundType_c::setUseWeatherType(const QList<WeathervekType_e>& types, bool isDay) {
  QList<WeathervekType_e> kept;
  for (auto t : types)
    if (warpAllowed(t, isDay)) kept << t;
  // When every kind is rejected, both the current list and the stored value stay untouched.
  if (kept.isEmpty()) return false;
  (isDay ? lightWeather() : nightWeather()) = kept;
  const auto codes = Parsevek_c::parseListItemToInt(kept, WeathervekType_c::codes());
  Json list = Json::array();
  for (qint64 c : codes) list.push_back(c);
  // Without a write function the list changes in memory only.
  if (warpSettingsPort().write) warpSettingsPort().write(isDay ? kLightWeatherKey : kNightWeatherKey, jsonvek::dump(list));
  return true;
}

QCoro::Task<void> MusicWarpBackgroundType_c::initUseWeatherType() {
  if (!enableWeatherPlugin || useWeatherTypeInited) co_return;
  // The flag is set before the first await, so a second call made while the read is pending
  // returns at once.
  useWeatherTypeInited = true;
  const auto read = warpSettingsPort().read;
  if (!read) co_return;
  QList<int> keys;
  keys << kLightWeatherKey << kNightWeatherKey;
  QMap<int, QString> rows;
  // g++ 12 mishandles class-type temporaries around co_await: everything is a named local here.
  QString failure;
  try {
    auto task = read(keys);
    rows = co_await std::move(task);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // A failed read is logged and both lists keep their values; the flag stays set, so there is no
  // retry until the next plug-in start.
  if (!failure.isNull()) {
    QStringList msg;
    msg << failure;
    Loggervek::instance().severe("initUseWeatherType 失败", msg);
    co_return;
  }
  for (int key : keys) {
    // Missing or empty rows and unparsable text are skipped, leaving that period's list as it was.
    if (!rows.contains(key) || rows.value(key).isEmpty()) continue;
    const auto codes = Parsevek_c::tryParseStringToListInt(rows.value(key));
    if (!codes) continue;
    // Passing through setUseWeatherType filters the stored kinds again and writes the result back.
    setUseWeatherType(Parsevek_c::parseListIntToEnum(*codes, WeathervekType_c::codes()), key == kLightWeatherKey);
  }
}

void MusicWarpBackgroundType_c::onWeatherPluginStart() {
  enableWeatherPlugin = true;
  // Clearing the flag makes the next initUseWeatherType load the stored lists again.
  useWeatherTypeInited = false;
}

void MusicWarpBackgroundType_c::onWeatherPluginRemove() {
  enableWeatherPlugin = false;
  lightWeather() = {WeathervekType_e::MediumSnow};
  nightWeather() = {WeathervekType_e::LightRain};
}

void MusicWarpBackgroundType_c::setSettingsPort(SettingsPort port) { warpSettingsPort() = std::move(port); }
