#pragma once
// How a text is shaded; stored in saved styles by code. The light pair is
// stored in the opposite order to the dark pair.

#include <QString>

#include <cstdint>
#include <optional>

enum class MyTextShadowStyle_e : int { None = 0, BlackShadow = 1, BlackShimmer = 2, LightShadow = 3, LightShimmer = 4 };

// The shadow a style gives, in design px; colour as 0xAARRGGBB.
struct MyTextShadowSpec_c {
  std::uint32_t argb = 0xFF000000;
  double dx = 0, dy = 0, blur = 0;
};

class MyTextShadowStyle_c {
public:
  static int toCode(MyTextShadowStyle_e e);
  // A code that matches none reads as absent.
  static std::optional<MyTextShadowStyle_e> toEnum(int code);
  static QString toName(MyTextShadowStyle_e e);
  // None has no shadow.
  static std::optional<MyTextShadowSpec_c> toShadow(MyTextShadowStyle_e e);
};
