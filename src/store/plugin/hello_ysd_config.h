#pragma once
// The greeting plug-in's configuration (settings key 1230011).

#include "util_vek/json.h"

#include <QString>

#include <optional>

class HelloYSDConfig_c {
public:
  std::optional<QString> icon;    // image source text
  std::optional<QString> title;   // default "你好你好~"
  std::optional<QString> depict;  // default empty
  std::optional<qint64> time;     // milliseconds; default 2000

  QString useTitle() const { return title.value_or(QStringLiteral("你好你好~")); }
  QString useDepict() const { return depict.value_or(QString()); }
  qint64 useTimeMs() const { return time.value_or(2000); }

  // {"icon", "title", "depict", "time"}; a key of the wrong type is left unset.
  static HelloYSDConfig_c fromJson(const Json& j);
  // None when the text does not decode to an object (logged).
  static std::optional<HelloYSDConfig_c> fromJsonStr(const QString& text);
  Json toJson() const;
  QString toJsonStr() const { return jsonvek::dump(toJson()); }
};
