#pragma once
// The translation table of the core screens: locale tag -> key -> text.
// Lookup: the full locale ("zh_CH"), then any table of the same language
// ("zh_CN"), else the key itself. No fallback locale.

#include <QHash>
#include <QString>

class MyViewStr_c {
public:
  using Table = QHash<QString, QHash<QString, QString>>;

  static const Table& keys();

  // The application's locale: fixed to language "zh", region "CH".
  static void setLocale(const QString& language, const QString& region);
  static QString language();
  static QString region();

  static QString lookup(const QString& key);
};
