/*
 * Converts a WebDAV connection record to and from JSON, using the same key names in both
 * directions. Missing id, uid, access and state default to -1, and the two times default to 0.
 * appinfo travels as the string form of its source and is parsed back with fromString. fromJsonStr
 * turns any parse or type error into a logged default record.
 */
#include "entity/webdav_entity.h"

#include "entity/entity_json.h"
#include "util_vek/loggervek.h"

WebdavEntity_c WebdavEntity_c::fromJson(const Json& map) {
  WebdavEntity_c w;
  w.id = entityjson::getInt(map, "id", -1);
  w.uid = entityjson::getInt(map, "uid", -1);
  w.access = entityjson::getInt(map, "access", -1);
  w.state = entityjson::getInt(map, "state", -1);
  w.name = entityjson::getStr(map, "name");
  w.depict = entityjson::getStr(map, "depict");
  w.link = entityjson::getStr(map, "link");
  w.username = entityjson::getStr(map, "username");
  w.passwd = entityjson::getStr(map, "passwd");
  w.selfSignedCertPEM = entityjson::getStr(map, "selfSignedCertPEM");
  w.appinfo = MySrc_c<WebdavAppInfo_c>::fromString(entityjson::getStr(map, "appinfo"));
  w.created_time = entityjson::getInt(map, "created_time", 0);
  w.lasted_time = entityjson::getInt(map, "lasted_time", 0);
  return w;
}

WebdavEntity_c WebdavEntity_c::fromJsonStr(const QString& text) {
  try {
    return fromJson(entityjson::parseObject(text));
  } catch (const std::exception& e) {
    Loggervek("WebdavStore").severe("json 解析错误", {QString::fromUtf8(e.what()), QString::number(text.size())});
    return {};
  }
}

Json WebdavEntity_c::toJson() const {
  Json j = Json::object();
  j["id"] = id;
  j["uid"] = uid;
  j["access"] = access;
  j["state"] = state;
  j["name"] = name.toStdString();
  j["depict"] = depict.toStdString();
  j["link"] = link.toStdString();
  j["username"] = username.toStdString();
  // Unlike the user records, the password is written exactly as it is held at the time.
  j["passwd"] = passwd.toStdString();
  j["selfSignedCertPEM"] = selfSignedCertPEM.toStdString();
  j["appinfo"] = appinfo.toString().toStdString();
  j["created_time"] = created_time;
  j["lasted_time"] = lasted_time;
  return j;
}
