#pragma once
// Typed readers shared by the records' fromJson: a key holding JSON null counts
// as missing, a value of another JSON type fails the whole read (the record's
// text entry point catches it, logs it and falls back to its defaults).

#include "util_vek/json.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace entityjson {

class TypeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The value under key, or nullptr when missing or null. Throws when m is not an object.
const Json* find(const Json& m, const char* key);

std::optional<qint64> optInt(const Json& m, const char* key);
qint64 getInt(const Json& m, const char* key, qint64 def);
std::optional<QString> optStr(const Json& m, const char* key);
QString getStr(const Json& m, const char* key, const QString& def = QString());
std::optional<bool> optBool(const Json& m, const char* key);
bool getBool(const Json& m, const char* key, bool def);
// Reals are stored with a fraction; an integer here is a type error.
std::optional<double> optReal(const Json& m, const char* key);

// Value writers: none becomes JSON null.
inline Json ofInt(const std::optional<qint64>& v) { return v ? Json(*v) : Json(nullptr); }
inline Json ofStr(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }
inline Json ofReal(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

// The text of a JSON value as a log line: strings as they are, others encoded.
QString valueText(const Json& v);

// Parses text that must hold a JSON object; throws otherwise.
Json parseObject(const QString& text);

}  // namespace entityjson
