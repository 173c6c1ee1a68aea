#pragma once
// Colours as "#aarrggbb" text and minutes of the day as a time of day.
// Colours are 32-bit ARGB values (this layer has no QtGui).

#include <QString>
#include <QTime>

#include <optional>

class FrameParsevek_c {
public:
  // "#" + alpha, red, green, blue as lower-case hex pairs.
  static QString parseColor2String(quint32 argb);
  // One leading "#" dropped; up to six digits read as opaque RGB, longer as AARRGGBB.
  static std::optional<quint32> parseString2Color(const std::optional<QString>& text);
  // 0..1439 only: a value outside one day is rejected, so callers keep their default.
  static std::optional<QTime> parseMinute2TimeOfDay(qint64 minutes);
};
