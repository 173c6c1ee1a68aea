/*
 * Typed reads of keys from a JSON object, all built on find: a missing or null key gives none (or
 * the caller's default), a value of the expected JSON type is converted, and any other type throws
 * TypeError naming the key, the found type and the wanted one. Two helpers render a value for log
 * lines and parse text that must hold an object.
 */
#include "entity/entity_json.h"

namespace entityjson {

namespace {
// Never returns, so each opt reader can end with this call and needs no return after it.
[[noreturn]] void entityJsonWrongType(const char* key, const Json& v, const char* want) {
  throw TypeError(std::string("type '") + v.type_name() + "' is not a subtype of type '" + want +
                  "' for key '" + key + "'");
}
}  // namespace

const Json* find(const Json& m, const char* key) {
  if (!m.is_object()) throw TypeError(std::string("type '") + m.type_name() + "' is not a map");
  auto it = m.find(key);
  // A key that is present but holds null is treated exactly like an absent key.
  if (it == m.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<qint64> optInt(const Json& m, const char* key) {
  const Json* v = find(m, key);
  if (!v) return std::nullopt;
  // Only JSON integers pass; a float such as 3.0 or a numeric string throws.
  if (v->is_number_integer()) return v->get<qint64>();
  entityJsonWrongType(key, *v, "int");
}

// The default covers only a missing or null key; a value of the wrong type still throws through
// optInt.
qint64 getInt(const Json& m, const char* key, qint64 def) { return optInt(m, key).value_or(def); }

std::optional<QString> optStr(const Json& m, const char* key) {
  const Json* v = find(m, key);
  if (!v) return std::nullopt;
  if (v->is_string()) return QString::fromStdString(v->get_ref<const std::string&>());
  entityJsonWrongType(key, *v, "String");
}

QString getStr(const Json& m, const char* key, const QString& def) { return optStr(m, key).value_or(def); }

std::optional<bool> optBool(const Json& m, const char* key) {
  const Json* v = find(m, key);
  if (!v) return std::nullopt;
  if (v->is_boolean()) return v->get<bool>();
  entityJsonWrongType(key, *v, "bool");
}

bool getBool(const Json& m, const char* key, bool def) { return optBool(m, key).value_or(def); }

std::optional<double> optReal(const Json& m, const char* key) {
  const Json* v = find(m, key);
  if (!v) return std::nullopt;
  // Only floats pass, so a stored integer such as 3 is rejected.
  if (v->is_number_float()) return v->get<double>();
  entityJsonWrongType(key, *v, "double");
}

QString valueText(const Json& v) {
  if (v.is_string()) return QString::fromStdString(v.get_ref<const std::string&>());
  // Non-string values, including numbers and null, come out in their encoded JSON form.
  return jsonvek::dump(v);
}

Json parseObject(const QString& text) {
  Json j = jsonvek::parse(text);
  if (!j.is_object()) throw TypeError(std::string("type '") + j.type_name() + "' is not a map");
  return j;
}

}  // namespace entityjson
