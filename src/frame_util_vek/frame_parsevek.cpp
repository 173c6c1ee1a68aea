/*
 * Converts between ARGB integers and "#aarrggbb" text, and between minute counts and QTime; both
 * parsers answer none for input they cannot take.
 */
#include "frame_util_vek/frame_parsevek.h"

#include <cctype>

QString FrameParsevek_c::parseColor2String(quint32 argb) {
  // Padding to eight digits keeps a zero alpha pair visible: 0x00000abc prints as "#00000abc".
  return QLatin1Char('#') + QString::number(argb, 16).rightJustified(8, QLatin1Char('0'));
}

std::optional<quint32> FrameParsevek_c::parseString2Color(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString hex = *text;
  if (hex.startsWith(QLatin1Char('#'))) hex.remove(0, 1);
  if (hex.isEmpty()) return std::nullopt;
  for (QChar c : hex)
    if (c.unicode() >= 128 || !std::isxdigit(static_cast<unsigned char>(c.toLatin1()))) return std::nullopt;
  bool ok = false;
  quint64 value = hex.toULongLong(&ok, 16);
  if (!ok) return std::nullopt;
  // Six digits or fewer get full alpha: "#abc" reads as 0xABC and becomes 0xFF000ABC; longer text
  // keeps only its low 32 bits as given.
  if (hex.size() <= 6 && value <= 0xFFFFFFu) value |= 0xFF000000u;
  return static_cast<quint32>(value & 0xFFFFFFFFu);
}

std::optional<QTime> FrameParsevek_c::parseMinute2TimeOfDay(qint64 minutes) {
  if (minutes < 0 || minutes >= 24 * 60) return std::nullopt;
  return QTime(static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
}
