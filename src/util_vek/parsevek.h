#pragma once
// Display texts for durations, file sizes and counts, and lenient readers of
// integer lists and enum codes.

#include "util_vek/json.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

enum class FormatvekDurationType_e { hhMMSS, MMSS, AutoHM };
enum class SeparatorvekType_e { Symbol, Char };

// An enum's stored codes: (value, code) pairs.
template <class E>
using CodeTablevek = std::vector<std::pair<E, int>>;

// Weather kinds of the now-playing weather background, stored as these codes.
enum class WeathervekType_e {
  HeavySnow,
  MediumSnow,
  LightSnow,
  Cloudy,
  Overcast,
  Sunny,
  HeavyRain,
  CloudyNight,
  LightRain,
  MediumRain,
  Thunder,
  ClearNight,
  Haze,
  Fog,
  Dust,
};

class WeathervekType_c {
public:
  static const CodeTablevek<WeathervekType_e>& codes();
};

class Parsevek_c {
public:
  static QString formatDurationToStr(std::chrono::microseconds duration,
                                     FormatvekDurationType_e type = FormatvekDurationType_e::hhMMSS,
                                     SeparatorvekType_e separator = SeparatorvekType_e::Symbol);
  static std::optional<QString> tryFormatDurationToStr(std::optional<std::chrono::microseconds> duration);

  // "0 B" up to "PB"; at most two decimals.
  static QString formatFileSizeToStr(qint64 bytes);
  static std::optional<QString> tryFormatFileSizeToStr(std::optional<qint64> bytes);

  // 9999, 1.0万, 1.0亿.
  static QString formatNumStr(qint64 num);

  // Integers stay; anything else is read from its text form as a decimal integer or dropped.
  static QList<qint64> parseListDynamicToInt(const Json& list);
  // A JSON array text read with parseListDynamicToInt; failures are logged and give none.
  static std::optional<QList<qint64>> tryParseStringToListInt(const QString& text);

  template <class E>
  static std::optional<E> parseIntStr2Enum(const std::optional<QString>& text, const CodeTablevek<E>& table) {
    if (!text) return std::nullopt;
    bool ok = false;
    const qint64 code = text->toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    for (const auto& [v, c] : table)
      if (c == code) return v;
    return std::nullopt;
  }
  template <class E>
  static QList<qint64> parseListItemToInt(const QList<E>& items, const CodeTablevek<E>& table) {
    QList<qint64> out;
    for (const E& item : items)
      for (const auto& [v, c] : table)
        if (v == item) {
          out << c;
          break;
        }
    return out;
  }
  template <class E>
  static QList<E> parseListIntToEnum(const QList<qint64>& codes, const CodeTablevek<E>& table) {
    QList<E> out;
    for (qint64 code : codes)
      for (const auto& [v, c] : table)
        if (c == code) {
          out << v;
          break;
        }
    return out;
  }
};
