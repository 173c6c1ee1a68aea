#pragma once
// The stored session (settings key 1000000): enough to restore the sign-in at start.

#include "util_vek/json.h"

#include <QString>

#include <optional>

struct UserPrivateEntity_c {
  qint64 uid = -1;
  QString name;
  QString passwd;  // never written: always stored empty
  std::optional<QString> jwt;

  static UserPrivateEntity_c fromJson(const Json& map);
  // Never fails: bad text is logged (its length only: it holds the token) and gives the defaults.
  static UserPrivateEntity_c fromJsonStr(const QString& text);
  Json toJson() const;
  QString toJsonStr() const { return jsonvek::dump(toJson()); }
};
