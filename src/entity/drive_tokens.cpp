/*
 * Reads and writes the three service tokens as JSON objects. Each fromJsonStr parses the text and
 * falls back to an empty token on any exception, logging the error and the text's length.
 * BiliToken_c stores cookies as raw Set-Cookie strings. It skips and logs each entry that is not a
 * string or does not parse to exactly one named cookie, so one bad entry does not lose the rest.
 */
#include "entity/drive_tokens.h"

#include "entity/entity_json.h"
#include "util_vek/loggervek.h"

namespace {
const Loggervek& driveTokenLog() {
  // Created on first use and shared by all three token types.
  static const Loggervek log("UserStore");
  return log;
}
}  // namespace

AliDriveToken_c AliDriveToken_c::fromJson(const Json& map) {
  AliDriveToken_c t;
  t.type = entityjson::getStr(map, "type");
  t.accessToken = entityjson::getStr(map, "accessToken");
  t.reflushToken = entityjson::getStr(map, "reflushToken");
  t.expires = entityjson::getInt(map, "expires", 0);
  return t;
}

AliDriveToken_c AliDriveToken_c::fromJsonStr(const QString& text) {
  try {
    return fromJson(entityjson::parseObject(text));
  } catch (const std::exception& e) {
    driveTokenLog().severe("json 解析错误", {QString::fromUtf8(e.what()), QString::number(text.size())});
    // An unreadable text gives a default token, whose empty fields make getAuthorization return
    // none.
    return {};
  }
}

Json AliDriveToken_c::toJson() const {
  Json j = Json::object();
  j["type"] = type.toStdString();
  j["accessToken"] = accessToken.toStdString();
  j["reflushToken"] = reflushToken.toStdString();
  j["expires"] = expires;
  return j;
}

std::optional<QString> AliDriveToken_c::getAuthorization() const {
  // Both parts are needed, and the value is the type and token joined by one space: type "Bearer"
  // with token "abc" gives "Bearer abc".
  if (type.isEmpty() || accessToken.isEmpty()) return std::nullopt;
  return type + " " + accessToken;
}

BaiduPanToken_c BaiduPanToken_c::fromJson(const Json& map) {
  BaiduPanToken_c t;
  t.scope = entityjson::getStr(map, "scope");
  t.accessToken = entityjson::getStr(map, "accessToken");
  t.reflushToken = entityjson::getStr(map, "reflushToken");
  t.expires = entityjson::getInt(map, "expires", 0);
  return t;
}

BaiduPanToken_c BaiduPanToken_c::fromJsonStr(const QString& text) {
  try {
    return fromJson(entityjson::parseObject(text));
  } catch (const std::exception& e) {
    driveTokenLog().severe("json 解析错误", {QString::fromUtf8(e.what()), QString::number(text.size())});
    return {};
  }
}

Json BaiduPanToken_c::toJson() const {
  Json j = Json::object();
  j["scope"] = scope.toStdString();
  j["accessToken"] = accessToken.toStdString();
  j["reflushToken"] = reflushToken.toStdString();
  j["expires"] = expires;
  return j;
}

std::optional<QString> BaiduPanToken_c::getAuthorization() const {
  // Only the access token is required, and it is returned bare without a type prefix.
  if (accessToken.isEmpty()) return std::nullopt;
  return accessToken;
}

BiliToken_c BiliToken_c::fromJson(const Json& map) {
  BiliToken_c t;
  t.token = entityjson::getStr(map, "token");
  // Missing or non-array cookies leave the list empty.
  const Json* list = entityjson::find(map, "cookies");
  if (list && list->is_array()) {
    for (const auto& e : *list) {
      try {
        // Each entry has its own try, so a bad entry is logged and skipped while the loop goes on.
        if (!e.is_string()) throw std::runtime_error(std::string("type '") + e.type_name() + "' is not a String");
        const auto parsed = QNetworkCookie::parseCookies(QByteArray::fromStdString(e.get<std::string>()));
        // parseCookies may yield several cookies or none from one string; only a single named
        // cookie is accepted.
        if (parsed.size() != 1 || parsed.first().name().isEmpty()) throw std::runtime_error("not a Set-Cookie value");
        t.cookies.append(parsed.first());
      } catch (const std::exception& ex) {
        // Logs the entry's length in characters, or 0 for an entry that is not a string.
        const qsizetype len = e.is_string() ? QString::fromStdString(e.get<std::string>()).size() : 0;
        driveTokenLog().severe("Cookie.fromSetCookieValue 失败", {QString::fromUtf8(ex.what()), QString::number(len)});
      }
    }
  }
  return t;
}

BiliToken_c BiliToken_c::fromJsonStr(const QString& text) {
  try {
    return fromJson(entityjson::parseObject(text));
  } catch (const std::exception& e) {
    driveTokenLog().severe("json 解析错误", {QString::fromUtf8(e.what()), QString::number(text.size())});
    return {};
  }
}

Json BiliToken_c::toJson() const {
  Json j = Json::object();
  j["token"] = token.toStdString();
  Json list = Json::array();
  // The full raw form keeps attributes such as domain and expiry, so fromJson can parse them back.
  for (const auto& c : cookies) list.push_back(c.toRawForm(QNetworkCookie::Full).toStdString());
  j["cookies"] = std::move(list);
  return j;
}

std::optional<QString> BiliToken_c::getCookieStr() const {
  if (cookies.isEmpty()) return std::nullopt;
  QStringList parts;
  // Only name and value go into the string and attributes are dropped: cookies a=1 and b=2 give
  // "a=1; b=2".
  for (const auto& c : cookies) parts << QString::fromUtf8(c.name()) + "=" + QString::fromUtf8(c.value());
  return parts.join("; ");
}
