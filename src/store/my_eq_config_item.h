#pragma once
// One equalizer band, and the named presets of the equalizer page. Only the
// centre frequency and the gain reach the engine; width and width type are
// kept for the page and the stored form.

#include "util_vek/json.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class Loggervek;

class MyEQConfigItem_c {
public:
  // Bands the engine accepts: a finite centre frequency in (0, kMaxFrequency] Hz.
  static constexpr double kMaxFrequency = 20000.0;

  double centerFrequency = 0.0;
  double gain = 0.0;
  double width = 200.0;
  QString widthType = QStringLiteral("h");

  MyEQConfigItem_c() = default;
  MyEQConfigItem_c(double centerFrequency, double gain, double width = 200.0, QString widthType = QStringLiteral("h"))
      : centerFrequency(centerFrequency), gain(gain), width(width), widthType(std::move(widthType)) {}

  // All four keys; the numbers as reals (31.0, not 31). A value that is not a
  // finite number is written as its default, so the stored form always reads back.
  Json toJson() const;
  // A key that is missing or of the wrong type reads as its default
  // (0.0, 0.0, 200.0, "h"); a value that is not an object gives a default band.
  static MyEQConfigItem_c fromJson(const Json& j);

  // Whether the engine can take this band: frequency finite and in (0, 20000], gain finite.
  bool isValidBand() const;

  // The bands of a JSON list text. None when the text is empty, does not
  // decode (logged severe "Json 解析失败" on `log` with [error, text]) or is
  // not a list; elements that are not objects are skipped.
  static std::optional<QList<MyEQConfigItem_c>> listFromJsonStr(const QString& text, const Loggervek& log);
  static QList<MyEQConfigItem_c> listFromJson(const Json& list);
  static Json listToJson(const QList<MyEQConfigItem_c>& bands);
  static QString listToJsonStr(const QList<MyEQConfigItem_c>& bands);

  bool operator==(const MyEQConfigItem_c& o) const = default;
};

// A named equalizer preset. Its JSON form holds the band list as the JSON
// text of the array inside a string: {"name", "depict", "list": "[...]"}.
class MyEQConfigPage_c {
public:
  QString name;
  QString depict;
  QList<MyEQConfigItem_c> list;

  Json toJson() const;
  // "name" missing gives "[未知]", "depict" missing "". "list" must be a
  // string; a text that does not decode to an array gives no bands.
  static MyEQConfigPage_c fromJson(const Json& j);

  // The one built-in preset "自定义预设": bands at 31, 62, 250, 1000, 2000,
  // 4000 and 8000 Hz, all at 0 dB.
  static MyEQConfigPage_c defaultPage();
  static QList<MyEQConfigPage_c> defaultPagelist();

  // Stored presets (key 1130014): none when absent or unreadable (logged).
  static QCoro::Task<std::optional<QList<MyEQConfigPage_c>>> loadPagelist();
  static QCoro::Task<void> savePagelist(QList<MyEQConfigPage_c> pages);
  // The active preset's bands (key 1130006), the list the audio store applies.
  static QCoro::Task<void> saveEQlist(QList<MyEQConfigItem_c> bands);
  // The selected preset (key 1130015); index 0 is stored as absence.
  static QCoro::Task<void> saveEQPageIndex(int index);
  // The stored index, clamped into the preset count: 0 when absent, unreadable or out of range.
  static QCoro::Task<int> loadEQPageIndex(int pageCount);

  bool operator==(const MyEQConfigPage_c& o) const = default;
};
