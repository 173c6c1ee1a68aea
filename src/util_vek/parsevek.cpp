/*
 * Formats durations, file sizes and counts as display texts, and reads integer lists leniently.
 * Durations are split from microseconds by integer division. Sizes climb through powers of 1024
 * using exact integers. Counts switch to ten-thousand and hundred-million units. The list readers
 * keep what reads as a decimal integer and drop the rest. Only the text entry point logs.
 */
#include "util_vek/parsevek.h"

#include "util_vek/loggervek.h"

#include <QLocale>

#include <cmath>

// A function-local static builds the table once, on first use. The enum-code helpers in Parsevek_c
// scan its pairs in this order.
const CodeTablevek<WeathervekType_e>& WeathervekType_c::codes() {
  static const CodeTablevek<WeathervekType_e> table = {
      {WeathervekType_e::HeavySnow, 10}, {WeathervekType_e::MediumSnow, 11}, {WeathervekType_e::LightSnow, 12},
      {WeathervekType_e::Cloudy, 13},    {WeathervekType_e::Overcast, 14},   {WeathervekType_e::Sunny, 15},
      {WeathervekType_e::HeavyRain, 20}, {WeathervekType_e::CloudyNight, 21}, {WeathervekType_e::LightRain, 22},
      {WeathervekType_e::MediumRain, 23}, {WeathervekType_e::Thunder, 24},   {WeathervekType_e::ClearNight, 25},
      {WeathervekType_e::Haze, 30},      {WeathervekType_e::Fog, 31},        {WeathervekType_e::Dust, 32},
  };
  return table;
}

QString Parsevek_c::formatDurationToStr(std::chrono::microseconds duration, FormatvekDurationType_e type,
                                        SeparatorvekType_e separator) {
  const qint64 us = duration.count();
  // All totals truncate toward zero, and the per-hour and per-minute parts come by subtraction.
  // For 3725 s: hours 1, totalMinutes 62, minutesOfHour 2, secondsOfMinute 5.
  const qint64 hours = us / 3600000000LL;
  const qint64 totalMinutes = us / 60000000LL;
  const qint64 totalSeconds = us / 1000000LL;
  const qint64 minutesOfHour = totalMinutes - hours * 60;
  const qint64 secondsOfMinute = totalSeconds - totalMinutes * 60;
  auto pad2 = [](qint64 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };

  QString h, m, s;
  // For 3725 s with Symbol, hhMMSS gives 1:02:05, MMSS gives 62:05 and AutoHM gives 1:2. Empty
  // parts are skipped, so AutoHM under one minute gives an empty text.
  switch (type) {
    case FormatvekDurationType_e::hhMMSS:
      if (hours >= 1) h = QString::number(hours);
      m = pad2(minutesOfHour);
      s = pad2(secondsOfMinute);
      break;
    case FormatvekDurationType_e::MMSS:
      m = pad2(totalMinutes);
      s = pad2(secondsOfMinute);
      break;
    case FormatvekDurationType_e::AutoHM:
      if (hours >= 1) h = QString::number(hours);
      if (minutesOfHour >= 1) m = QString::number(minutesOfHour);
      break;
  }
  if (separator == SeparatorvekType_e::Char) {
    QString out;
    if (!h.isEmpty()) out += h + QStringLiteral("小时");
    if (!m.isEmpty()) out += m + QStringLiteral("分钟");
    if (!s.isEmpty()) out += s + QStringLiteral("秒");
    return out;
  }
  QStringList parts;
  for (const QString* p : {&h, &m, &s})
    if (!p->isEmpty()) parts << *p;
  return parts.join(QLatin1Char(':'));
}

std::optional<QString> Parsevek_c::tryFormatDurationToStr(std::optional<std::chrono::microseconds> duration) {
  if (!duration) return std::nullopt;
  return formatDurationToStr(*duration);
}

QString Parsevek_c::formatFileSizeToStr(qint64 bytes) {
  static const char* const units[] = {"B", "KB", "MB", "GB", "TB", "PB"};
  if (bytes <= 0) return QStringLiteral("0 B");
  // Whole powers found with integers: a logarithm ratio puts 1024^5 one unit low.
  int index = 0;
  qint64 divisor = 1;
  // Stops at index 5, so any larger size stays in PB. For 1536 bytes the loop ends with divisor
  // 1024, index 1 and value 1.5.
  while (index < 5 && bytes / divisor >= 1024) {
    divisor *= 1024;
    ++index;
  }
  const double value = static_cast<double>(bytes) / static_cast<double>(divisor);

  QString num;
  const QString shortest = QString::number(value, 'g', QLocale::FloatingPointShortest);
  const qsizetype dot = shortest.indexOf(QLatin1Char('.'));
  const bool hasFraction = value != std::floor(value);
  // The shortest form is kept when it has exactly one decimal place, as with 1.5. Otherwise the
  // fraction times 100 decides: two decimals when it is at least 0.5 (1.234 gives 1.23), else a
  // whole number (1.003 gives 1).
  if (hasFraction && dot >= 0 && !shortest.contains(QLatin1Char('e')) && shortest.size() - dot - 1 < 2) {
    num = shortest;
  } else if (std::fmod(value * 100.0, 100.0) >= 0.5) {
    num = QString::number(value, 'f', 2);
  } else {
    num = QString::number(value, 'f', 0);
  }
  return num + QLatin1Char(' ') + QLatin1String(units[index]);
}

std::optional<QString> Parsevek_c::tryFormatFileSizeToStr(std::optional<qint64> bytes) {
  if (!bytes) return std::nullopt;
  return formatFileSizeToStr(*bytes);
}

QString Parsevek_c::formatNumStr(qint64 num) {
  if (num < 10000) return QString::number(num);
  // 12345 gives 1.2 with the ten-thousand suffix, and 150000000 gives 1.5 with the hundred-million
  // suffix. Negative numbers stay plain.
  if (num > 99999999) return QString::number(static_cast<double>(num) / 100000000.0, 'f', 1) + QStringLiteral("亿");
  return QString::number(static_cast<double>(num) / 10000.0, 'f', 1) + QStringLiteral("万");
}

QList<qint64> Parsevek_c::parseListDynamicToInt(const Json& list) {
  QList<qint64> out;
  if (!list.is_array()) return out;
  for (const Json& e : list) {
    if (e.is_number_integer()) {
      out << e.get<qint64>();
      continue;
    }
    // A string is read as its own text, and any other value through its dumped JSON text. A value
    // whose text is not a decimal integer is dropped, so ["12", 3, "x"] gives 12 and 3.
    const QString text = e.is_string() ? QString::fromStdString(e.get<std::string>()) : jsonvek::dump(e);
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    if (ok) out << v;
  }
  return out;
}

std::optional<QList<qint64>> Parsevek_c::tryParseStringToListInt(const QString& text) {
  try {
    const Json j = jsonvek::parse(text);
    // The handler below catches this throw too, so a non-array text is logged and answers none,
    // just like unreadable JSON.
    if (!j.is_array()) throw std::runtime_error("not a JSON array");
    return parseListDynamicToInt(j);
  } catch (const std::exception& e) {
    Loggervek::instance().severe("json 解析错误", {QString::fromUtf8(e.what()), text});
  }
  return std::nullopt;
}
