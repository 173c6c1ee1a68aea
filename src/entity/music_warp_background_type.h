#pragma once
// The now-playing page's background styles, and the two weather lists the
// weather style draws from (day and night), stored under settings keys
// 1210028 and 1210029 as JSON lists of weather codes.

#include "util_vek/parsevek.h"

#include <QList>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

enum class MusicWarpBackgroundType_e { None, Auto, MaskStaticColorful, MaskDynamicColorful, WeatherAuto };

class MusicWarpBackgroundType_c {
public:
  static constexpr int kLightWeatherKey = 1210028;
  static constexpr int kNightWeatherKey = 1210029;

  static int toCode(MusicWarpBackgroundType_e t);
  static std::optional<MusicWarpBackgroundType_e> toEnum(qint64 code);
  static QString toName(MusicWarpBackgroundType_e t);
  static QString toDepict(MusicWarpBackgroundType_e t);

  static QList<WeathervekType_e>& lightWeather();
  static QList<WeathervekType_e>& nightWeather();
  // Set by the weather plug-in's start hook, cleared by its removal hook.
  static bool enableWeatherPlugin;
  static bool useWeatherTypeInited;

  // A uniformly drawn kind of the day or night list.
  static WeathervekType_e getLightWeather();
  static WeathervekType_e getNightWeather();

  // Keeps the kinds the period allows; false, and nothing changed, when none
  // remain. Otherwise replaces the list and stores its codes (not awaited).
  static bool setUseWeatherType(const QList<WeathervekType_e>& types, bool isDay);
  // Once per plug-in start: loads both stored lists.
  static QCoro::Task<void> initUseWeatherType();
  // The weather plug-in's hooks.
  static void onWeatherPluginStart();
  static void onWeatherPluginRemove();

  // The settings table, installed by the database at start: a write that is
  // not awaited, and a batch read of several keys (absent keys are missing).
  struct SettingsPort {
    std::function<void(int key, QString value)> write;
    std::function<QCoro::Task<QMap<int, QString>>(QList<int> keys)> read;
  };
  static void setSettingsPort(SettingsPort port);
};
