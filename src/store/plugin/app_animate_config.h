#pragma once
// The animation plug-in's configuration (settings key 1230010), with the two
// enums it stores by code.

#include "util_vek/json.h"

#include <QString>

#include <optional>

// The scrolling lyric's animation style.
enum class ScrollLyricAnimateStyleType_e { None, TextAnimate, Scale, ScaleAndFade, ScaleAndPadding };

class ScrollLyricAnimateStyleType_c {
public:
  // None 1, TextAnimate 2, ScaleAndFade 3, ScaleAndPadding 4, Scale 5.
  static int toCode(ScrollLyricAnimateStyleType_e v);
  static std::optional<ScrollLyricAnimateStyleType_e> toEnum(int code);
};

// The now-playing screen's mini-lyric type.
enum class MiniLyricAutoType_e { Auto, Mini, Scroll };

class MiniLyricAutoType_c {
public:
  // Auto 1, Mini 2, Scroll 3.
  static int toCode(MiniLyricAutoType_e v);
  static std::optional<MiniLyricAutoType_e> toEnum(int code);
};

struct AppAnimateConfig_c {
  ScrollLyricAnimateStyleType_e scrollLyricAnimateType = ScrollLyricAnimateStyleType_e::Scale;
  MiniLyricAutoType_e musicWarpMiniLyricType = MiniLyricAutoType_e::Mini;

  Json toJson() const;
  QString toJsonStr() const { return jsonvek::dump(toJson()); }
  // A missing or unlisted code gives that field's default.
  static AppAnimateConfig_c fromJson(const Json& j);
  // A text that does not decode gives the defaults (logged).
  static AppAnimateConfig_c fromJsonStr(const QString& text);
  bool operator==(const AppAnimateConfig_c&) const = default;
};
