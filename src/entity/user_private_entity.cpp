/*
 * Reads and writes the stored session. A missing uid becomes -1, a missing name or password
 * becomes empty, and a missing jwt stays unset. toJson always writes an empty password, so only
 * uid, name and jwt survive a round trip.
 */
#include "entity/user_private_entity.h"

#include "entity/entity_json.h"
#include "util_vek/loggervek.h"

UserPrivateEntity_c UserPrivateEntity_c::fromJson(const Json& map) {
  UserPrivateEntity_c u;
  u.uid = entityjson::getInt(map, "uid", -1);
  u.name = entityjson::getStr(map, "name");
  u.passwd = entityjson::getStr(map, "passwd");
  u.jwt = entityjson::optStr(map, "jwt");
  return u;
}

UserPrivateEntity_c UserPrivateEntity_c::fromJsonStr(const QString& text) {
  try {
    return fromJson(entityjson::parseObject(text));
  } catch (const std::exception& e) {
    Loggervek("UserStore").severe("json 解析错误", {QString::fromUtf8(e.what()), QString::number(text.size())});
    return {};
  }
}

Json UserPrivateEntity_c::toJson() const {
  Json j = Json::object();
  j["uid"] = uid;
  j["name"] = name.toStdString();
  j["passwd"] = "";
  j["jwt"] = entityjson::ofStr(jwt);
  return j;
}
