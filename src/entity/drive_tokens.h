#pragma once
// Tokens of the outside services bound to the account. They live in the user's
// record on the account server (UserDataEntity_c) and carry credentials: a
// failed read logs only the input's length, never its text.

#include "util_vek/json.h"

#include <QList>
#include <QNetworkCookie>
#include <QString>

#include <optional>

struct AliDriveToken_c {
  QString type;
  QString accessToken;
  QString reflushToken;
  qint64 expires = 0;  // absolute, Unix seconds

  static AliDriveToken_c fromJson(const Json& map);
  static AliDriveToken_c fromJsonStr(const QString& text);
  Json toJson() const;
  std::optional<QString> getAuthorization() const;
};

struct BaiduPanToken_c {
  QString scope;
  QString accessToken;
  QString reflushToken;
  qint64 expires = 0;

  static BaiduPanToken_c fromJson(const Json& map);
  static BaiduPanToken_c fromJsonStr(const QString& text);
  Json toJson() const;
  std::optional<QString> getAuthorization() const;
};

struct BiliToken_c {
  QString token;
  QList<QNetworkCookie> cookies;

  static BiliToken_c fromJson(const Json& map);
  static BiliToken_c fromJsonStr(const QString& text);
  Json toJson() const;
  // "name=value; name=value" in list order, none without cookies.
  std::optional<QString> getCookieStr() const;
};
