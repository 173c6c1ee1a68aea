/*
 * Reads, clamps and writes the screen-mask settings; fromJson starts from the defaults and takes
 * each key only when it has the right JSON type.
 */
#include "store/plugin/screen_mask_config.h"

#include "util_vek/loggervek.h"

#include <algorithm>
#include <cmath>

void ScreenMaskConfig_c::setOpacity(double v) {
  // NaN or infinity falls back to 0.5; otherwise 0.9 becomes 0.7 and -0.2 becomes 0.
  opacity = std::isfinite(v) ? std::clamp(v, 0.0, kMaxOpacity) : 0.5;
}

ScreenMaskConfig_c ScreenMaskConfig_c::fromJson(const Json& j) {
  ScreenMaskConfig_c c;
  if (!j.is_object()) return c;
  if (auto it = j.find("enable"); it != j.end() && it->is_boolean()) c.enable = it->get<bool>();
  if (auto it = j.find("color"); it != j.end() && it->is_string()) {
    const QColor col(it->get<QString>());
    // A colour text that does not parse keeps the default black.
    if (col.isValid()) c.color = col;
  }
  if (auto it = j.find("opacity"); it != j.end() && it->is_number()) c.setOpacity(it->get<double>());
  if (auto it = j.find("showNotifyButton"); it != j.end() && it->is_boolean()) c.showNotifyButton = it->get<bool>();
  return c;
}

ScreenMaskConfig_c ScreenMaskConfig_c::fromJsonStr(const QString& text) {
  try {
    return fromJson(jsonvek::parse(text));
  } catch (const std::exception& e) {
    Loggervek::instance().severe("json 解析错误", {QString::fromUtf8(e.what()), text});
    // Text that fails to parse is logged and yields the default configuration.
    return {};
  }
}

Json ScreenMaskConfig_c::toJson() const {
  Json j = Json::object();
  j["enable"] = enable;
  j["color"] = color.name(QColor::HexArgb);
  j["opacity"] = opacity;
  j["showNotifyButton"] = showNotifyButton;
  return j;
}
