/*
 * Converts window offsets and sizes to and from two-key JSON objects. Reading goes through one
 * helper that needs an object holding both keys as floating-point numbers.
 */
#include "util/my_json_obj.h"

namespace {
// Answers none when the value is not an object, either key is absent, or either value fails
// is_number_float (an integer-typed number fails).
std::optional<std::pair<double, double>> myJsonObjPair(const Json& map, const char* a, const char* b) {
  if (!map.is_object()) return std::nullopt;
  auto ia = map.find(a);
  auto ib = map.find(b);
  if (ia == map.end() || ib == map.end() || !ia->is_number_float() || !ib->is_number_float()) return std::nullopt;
  return std::make_pair(ia->get<double>(), ib->get<double>());
}
}  // namespace

// Values are stored as doubles, so fromJson_Offset reads back what this writes.
Json MyJsonObj_c::toJson_Offset(const QPointF& offset) {
  Json j = Json::object();
  j["dx"] = offset.x();
  j["dy"] = offset.y();
  return j;
}

Json MyJsonObj_c::toJson_Size(const QSizeF& size) {
  Json j = Json::object();
  j["width"] = size.width();
  j["height"] = size.height();
  return j;
}

std::optional<QPointF> MyJsonObj_c::fromJson_Offset(const Json& map) {
  auto p = myJsonObjPair(map, "dx", "dy");
  if (!p) return std::nullopt;
  return QPointF(p->first, p->second);
}

std::optional<QSizeF> MyJsonObj_c::fromJson_Size(const Json& map) {
  auto p = myJsonObjPair(map, "width", "height");
  if (!p) return std::nullopt;
  return QSizeF(p->first, p->second);
}
