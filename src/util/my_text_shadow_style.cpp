/*
 * Maps each text shadow style to its stored integer code, its display name and the shadow that is
 * drawn. Each mapping is a switch over the five styles.
 */
#include "util/my_text_shadow_style.h"

// Stored codes differ from the enum's own values (BlackShadow is 1 in the enum but 10 when
// stored), so saved styles must go through this table.
int MyTextShadowStyle_c::toCode(MyTextShadowStyle_e e) {
  switch (e) {
    case MyTextShadowStyle_e::None: return 1;
    case MyTextShadowStyle_e::BlackShadow: return 10;
    case MyTextShadowStyle_e::BlackShimmer: return 11;
    case MyTextShadowStyle_e::LightShadow: return 21;
    case MyTextShadowStyle_e::LightShimmer: return 20;
  }
  // Fallback for an integer cast to the enum outside its five values.
  return 1;
}

// Exact inverse of toCode: toEnum(toCode(e)) gives back e for every style, while codes such as 0
// or 2 answer none.
std::optional<MyTextShadowStyle_e> MyTextShadowStyle_c::toEnum(int code) {
  switch (code) {
    case 1: return MyTextShadowStyle_e::None;
    case 10: return MyTextShadowStyle_e::BlackShadow;
    case 11: return MyTextShadowStyle_e::BlackShimmer;
    case 21: return MyTextShadowStyle_e::LightShadow;
    case 20: return MyTextShadowStyle_e::LightShimmer;
    default: return std::nullopt;
  }
}

QString MyTextShadowStyle_c::toName(MyTextShadowStyle_e e) {
  switch (e) {
    case MyTextShadowStyle_e::None: return "None";
    case MyTextShadowStyle_e::BlackShadow: return "BlackShadow";
    case MyTextShadowStyle_e::BlackShimmer: return "BlackShimmer";
    case MyTextShadowStyle_e::LightShadow: return "LightShadow";
    case MyTextShadowStyle_e::LightShimmer: return "LightShimmer";
  }
  // Same fallback as toCode for an out-of-range value.
  return "None";
}

std::optional<MyTextShadowSpec_c> MyTextShadowStyle_c::toShadow(MyTextShadowStyle_e e) {
  switch (e) {
    case MyTextShadowStyle_e::None: return std::nullopt;
    // Shadow styles offset the shadow by (4, 4) with blur 10. Shimmer styles keep it at (0, 0)
    // with a tighter blur of 6.
    case MyTextShadowStyle_e::BlackShadow: return MyTextShadowSpec_c{0xFF000000, 4, 4, 10};
    case MyTextShadowStyle_e::BlackShimmer: return MyTextShadowSpec_c{0xFF000000, 0, 0, 6};
    case MyTextShadowStyle_e::LightShadow: return MyTextShadowSpec_c{0xFFFFFFFF, 4, 4, 10};
    case MyTextShadowStyle_e::LightShimmer: return MyTextShadowSpec_c{0xFFFFFFFF, 0, 0, 6};
  }
  // Out-of-range values draw no shadow.
  return std::nullopt;
}
