#pragma once
// The one JSON type of the code base: key order and reals with a fraction are
// part of every stored and wire form, so it is nlohmann's ordered_json.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QStringList>

using Json = nlohmann::ordered_json;

namespace jsonvek {

inline std::string toStd(const QString& s) { return s.toStdString(); }
inline QString toQ(const std::string& s) { return QString::fromStdString(s); }

// Compact text (no blanks), UTF-8 kept as is.
inline QString dump(const Json& j) {
  return QString::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Parses text; throws Json::parse_error on bad input.
inline Json parse(const QString& s) { return Json::parse(s.toStdString()); }
inline Json parse(const QByteArray& b) { return Json::parse(b.constData(), b.constData() + b.size()); }

inline Json fromStringList(const QStringList& l) {
  Json a = Json::array();
  for (const auto& s : l) a.push_back(s.toStdString());
  return a;
}

}  // namespace jsonvek

// Lets `Json j = someQString;` and `j.get<QString>()` work.
namespace nlohmann {
template <>
struct adl_serializer<QString> {
  static void to_json(ordered_json& j, const QString& s) { j = s.toStdString(); }
  static void from_json(const ordered_json& j, QString& s) { s = QString::fromStdString(j.get<std::string>()); }
  static void to_json(json& j, const QString& s) { j = s.toStdString(); }
  static void from_json(const json& j, QString& s) { s = QString::fromStdString(j.get<std::string>()); }
};
}  // namespace nlohmann
