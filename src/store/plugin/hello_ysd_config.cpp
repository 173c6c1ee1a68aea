/*
 * Reads and writes the greeting configuration. Fields that are absent stay unset optionals, and
 * the header's use* accessors supply the defaults.
 */
#include "store/plugin/hello_ysd_config.h"

#include "util_vek/loggervek.h"

HelloYSDConfig_c HelloYSDConfig_c::fromJson(const Json& j) {
  HelloYSDConfig_c c;
  if (!j.is_object()) return c;
  auto text = [&](const char* key) -> std::optional<QString> {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    // A value of the wrong type leaves the field unset rather than raising an error.
    return it->get<QString>();
  };
  c.icon = text("icon");
  c.title = text("title");
  c.depict = text("depict");
  if (auto it = j.find("time"); it != j.end() && it->is_number_integer()) c.time = it->get<qint64>();
  return c;
}

std::optional<HelloYSDConfig_c> HelloYSDConfig_c::fromJsonStr(const QString& text) {
  try {
    const Json j = jsonvek::parse(text);
    // A non-object decodes without error but is thrown here, so it shares the logging path and
    // gives none.
    if (!j.is_object()) throw std::runtime_error("not an object");
    return fromJson(j);
  } catch (const std::exception& e) {
    Loggervek::instance().severe("json 解析错误", {QString::fromUtf8(e.what()), text});
    return std::nullopt;
  }
}

Json HelloYSDConfig_c::toJson() const {
  Json j = Json::object();
  // Unset fields are written as JSON null, so all four keys are always present.
  j["icon"] = icon ? Json(*icon) : Json();
  j["title"] = title ? Json(*title) : Json();
  j["depict"] = depict ? Json(*depict) : Json();
  j["time"] = time ? Json(*time) : Json();
  return j;
}
