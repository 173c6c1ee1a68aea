#pragma once
// One row of a store's settings-key table.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

struct MySettingKeyEntry_c {
  qint64 key;
  const char* name;
  // The default as stored text; none when an absent row means "nothing set"
  // and every value is written.
  std::optional<QString> defaultText;

  // The default of `key` in `table`; none for keys without one or unknown keys.
  static std::optional<QString> defaultIn(const QList<MySettingKeyEntry_c>& table, qint64 key) {
    for (const auto& e : table)
      if (e.key == key) return e.defaultText;
    return std::nullopt;
  }
};
