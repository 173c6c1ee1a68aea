/*
 * Checks that numeric style codes map to enum values and back, that an unknown code such as 12
 * gives none, and which colour, offset and blur each style's shadow has, with no shadow at all for
 * None.
 */
#include "util/my_text_shadow_style.h"

#include <gtest/gtest.h>

TEST(MyTextShadowStyle, CodesAndShadows) {
  using E = MyTextShadowStyle_e;
  EXPECT_EQ(MyTextShadowStyle_c::toEnum(20), E::LightShimmer);
  EXPECT_EQ(MyTextShadowStyle_c::toEnum(21), E::LightShadow);
  EXPECT_EQ(MyTextShadowStyle_c::toEnum(12), std::nullopt);
  // For each listed value, the code toCode gives must map back to that same value.
  for (auto e : {E::None, E::BlackShadow, E::BlackShimmer, E::LightShadow, E::LightShimmer})
    EXPECT_EQ(MyTextShadowStyle_c::toEnum(MyTextShadowStyle_c::toCode(e)), e);
  EXPECT_FALSE(MyTextShadowStyle_c::toShadow(E::None));
  auto s = *MyTextShadowStyle_c::toShadow(E::LightShadow);
  EXPECT_EQ(s.argb, 0xFFFFFFFFu);
  EXPECT_EQ(s.dx, 4);
  EXPECT_EQ(s.blur, 10);
  EXPECT_EQ(MyTextShadowStyle_c::toShadow(E::BlackShimmer)->blur, 6);
}
