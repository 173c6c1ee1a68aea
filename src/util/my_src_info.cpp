/*
 * Base info behaviour: the kind is written to and read from JSON, a parser logs bad strings, and
 * hashing is built on the addHashFields hook.
 */
#include "util/my_src_info.h"

#include "util_vek/loggervek.h"

Json MySrcInfo_c::toJson() const {
  Json j = Json::object();
  // Undefined writes no keys, so a source with this info has its bare text as its text form.
  if (type == MySrcType_e::Undefined) return j;
  j["type"] = typeStr().toStdString();
  return j;
}

bool MySrcInfo_c::oFromJson(const Json& map) {
  auto it = map.find("type");
  if (it == map.end() || it->is_null()) return false;
  if (!it->is_string()) {
    throw std::runtime_error("\"type\" is not a text");
  }
  auto t = MySrcTypeStr_e::toType(QString::fromStdString(it->get<std::string>()));
  if (!t) return false;
  type = *t;
  return true;
}

bool MySrcInfo_c::oFromJsonStr(const QString& text) {
  try {
    Json j = jsonvek::parse(text);
    // A non-object is turned into an exception so it is logged and answered like a parse error.
    if (!j.is_object()) throw std::runtime_error("info is not a JSON object");
    return oFromJson(j);
  } catch (const std::exception& e) {
    Loggervek::instance().severe("Json解析错误", {QString::fromUtf8(e.what()), text});
  } catch (...) {
    Loggervek::instance().severe("Json解析错误", {QStringLiteral("unknown error"), text});
  }
  return false;
}

qint64 MySrcInfo_c::hashCode() const {
  MySrcHasher_c h;
  // addHashFields is virtual, so a subclass's own fields also go into the digest.
  addHashFields(h);
  return h.result();
}
