/*
 * Maps the animation enums to stored integer codes and back, and reads and writes
 * AppAnimateConfig_c as a JSON object of those codes. The codes do not follow enum order: Scale is
 * the third enumerator but has code 5.
 */
#include "store/plugin/app_animate_config.h"

#include "util_vek/loggervek.h"

int ScrollLyricAnimateStyleType_c::toCode(ScrollLyricAnimateStyleType_e v) {
  switch (v) {
    case ScrollLyricAnimateStyleType_e::None: return 1;
    case ScrollLyricAnimateStyleType_e::TextAnimate: return 2;
    case ScrollLyricAnimateStyleType_e::ScaleAndFade: return 3;
    case ScrollLyricAnimateStyleType_e::ScaleAndPadding: return 4;
    case ScrollLyricAnimateStyleType_e::Scale: return 5;
  }
  // Reached only for a value outside the listed enumerators; it returns Scale's code.
  return 5;
}

std::optional<ScrollLyricAnimateStyleType_e> ScrollLyricAnimateStyleType_c::toEnum(int code) {
  switch (code) {
    case 1: return ScrollLyricAnimateStyleType_e::None;
    case 2: return ScrollLyricAnimateStyleType_e::TextAnimate;
    case 3: return ScrollLyricAnimateStyleType_e::ScaleAndFade;
    case 4: return ScrollLyricAnimateStyleType_e::ScaleAndPadding;
    case 5: return ScrollLyricAnimateStyleType_e::Scale;
    default: return std::nullopt;
  }
}

// Relies on the enumerator order Auto, Mini, Scroll, which gives codes 1, 2, 3.
int MiniLyricAutoType_c::toCode(MiniLyricAutoType_e v) { return static_cast<int>(v) + 1; }

std::optional<MiniLyricAutoType_e> MiniLyricAutoType_c::toEnum(int code) {
  if (code < 1 || code > 3) return std::nullopt;
  return static_cast<MiniLyricAutoType_e>(code - 1);
}

Json AppAnimateConfig_c::toJson() const {
  Json j = Json::object();
  j["scrollLyricAnimateType"] = ScrollLyricAnimateStyleType_c::toCode(scrollLyricAnimateType);
  j["musicWarpMiniLyricType"] = MiniLyricAutoType_c::toCode(musicWarpMiniLyricType);
  return j;
}

AppAnimateConfig_c AppAnimateConfig_c::fromJson(const Json& j) {
  AppAnimateConfig_c c;
  if (!j.is_object()) return c;
  // A non-integer value such as 2.5, or an unknown code, keeps the default Scale.
  if (auto it = j.find("scrollLyricAnimateType"); it != j.end() && it->is_number_integer())
    c.scrollLyricAnimateType =
        ScrollLyricAnimateStyleType_c::toEnum(it->get<int>()).value_or(c.scrollLyricAnimateType);
  if (auto it = j.find("musicWarpMiniLyricType"); it != j.end() && it->is_number_integer())
    c.musicWarpMiniLyricType = MiniLyricAutoType_c::toEnum(it->get<int>()).value_or(c.musicWarpMiniLyricType);
  return c;
}

AppAnimateConfig_c AppAnimateConfig_c::fromJsonStr(const QString& text) {
  // Parse errors are logged under "PluginsStore" and return the defaults; valid JSON that is not
  // an object also returns the defaults through fromJson, without logging.
  try {
    return fromJson(jsonvek::parse(text));
  } catch (const std::exception& e) {
    Loggervek("PluginsStore").severe("json 解析错误", {QString::fromUtf8(e.what()), text});
    return {};
  }
}
