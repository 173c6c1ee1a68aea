/*
 * Reads version and notice records from server JSON without throwing. ProcedureReader keeps the
 * default for each key whose value has the wrong type, collects those keys, and reports them in
 * one log entry once reading is done. The version record's downlist arrives as JSON text inside a
 * string field and is parsed on its own; downlistToJsonStr produces that text again.
 */
#include "entity/procedure_update_entity.h"

#include "entity/entity_json.h"
#include "util_vek/loggervek.h"

#include <QStringList>

namespace {

const Loggervek& procedureLog() {
  static const Loggervek log("SettingStore");
  return log;
}

// Lenient reads: a wrong type keeps the default and remembers the key.
struct ProcedureReader {
  const Json& map;
  QStringList bad;

  // Any exception from a read keeps def and records the key, so one bad key does not lose the
  // others.
  qint64 i(const char* key, qint64 def) {
    try {
      return entityjson::getInt(map, key, def);
    } catch (const std::exception&) {
      bad << key;
      return def;
    }
  }
  QString s(const char* key, const QString& def = QString()) {
    try {
      return entityjson::getStr(map, key, def);
    } catch (const std::exception&) {
      bad << key;
      return def;
    }
  }
  void report() const {
    if (!bad.isEmpty()) procedureLog().severe("json 解析错误", {"wrong value type for " + bad.join(", "), jsonvek::dump(map)});
  }
};

}  // namespace

// There is no type guard or catch here: a throw from getStr reaches the catch around the downlist
// loop in fromJson.
ProcedureUpdateDownlistEntity_c ProcedureUpdateDownlistEntity_c::fromJson(const Json& map) {
  ProcedureUpdateDownlistEntity_c d;
  d.name = entityjson::getStr(map, "name");
  d.depict = entityjson::getStr(map, "depict");
  d.link = entityjson::getStr(map, "link");
  return d;
}

Json ProcedureUpdateDownlistEntity_c::toJson() const {
  Json j = Json::object();
  j["name"] = name.toStdString();
  j["depict"] = depict.toStdString();
  j["link"] = link.toStdString();
  return j;
}

QString ProcedureUpdateEntity_c::currentPlatform() { return "linux"; }

ProcedureUpdateEntity_c ProcedureUpdateEntity_c::fromJson(const Json& map) {
  if (!map.is_object()) {
    procedureLog().severe("json 解析错误", {"version record is not a map", jsonvek::dump(map)});
    // necessary is a constructor argument, so a non-map still gets -1 for it and the platform name
    // as type, like a record with every key missing.
    ProcedureUpdateEntity_c r(-1);
    r.type = currentPlatform();
    return r;
  }
  ProcedureReader rd{map, {}};
  ProcedureUpdateEntity_c r(rd.i("necessary", -1));
  r.name = rd.s("name");
  r.version = rd.i("version", -1);
  r.version_str = rd.s("version_str");
  // A missing "type" therefore becomes currentPlatform() rather than the member's own initialiser.
  r.type = rd.s("type", currentPlatform());
  r.branch = rd.s("branch", "Main");
  r.access = rd.i("access", -1);
  r.important = rd.i("important", -1);
  r.link = rd.s("link");
  r.depict = rd.s("depict");
  r.log = rd.s("log");
  r.created_time = rd.i("created_time", -1);
  rd.report();

  auto it = map.find("downlist");
  // Only a non-empty string is parsed; a missing, empty or non-string downlist stays empty. A
  // broken element stops the loop but keeps the entries appended before it.
  if (it != map.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
    const QString text = QString::fromStdString(it->get<std::string>());
    try {
      Json list = jsonvek::parse(text);
      if (!list.is_array()) throw entityjson::TypeError(std::string("type '") + list.type_name() + "' is not a List");
      for (const auto& e : list) r.downlist.append(ProcedureUpdateDownlistEntity_c::fromJson(e));
    } catch (const std::exception& e) {
      procedureLog().severe("json 解析错误", {QString::fromUtf8(e.what()), text});
    }
  }
  return r;
}

QString ProcedureUpdateEntity_c::downlistToJsonStr() const {
  Json list = Json::array();
  for (const auto& d : downlist) list.push_back(d.toJson());
  return jsonvek::dump(list);
}

ProcedureNoticeEntity_c ProcedureNoticeEntity_c::fromJson(const Json& map) {
  ProcedureNoticeEntity_c n;
  if (!map.is_object()) {
    procedureLog().severe("json 解析错误", {"notice is not a map", jsonvek::dump(map)});
    return n;
  }
  ProcedureReader rd{map, {}};
  n.id = rd.i("id", -1);
  n.title = rd.s("title");
  n.content = rd.s("content");
  n.created_time = rd.i("created_time", -1);
  rd.report();
  return n;
}
