/*
 * Checks the tables that convert four setting enums to and from the integer codes they are stored
 * as. The tests cover several things: each listed value round-trips through toCode and toEnum;
 * each code is a fixed number that does not follow declaration order; unknown codes give an empty
 * result; and the display names and descriptions.
 */
#include "builder_vek/store/my_setting_codes.h"

#include <gtest/gtest.h>

namespace {

// Undefined is left out of the round trip because its code, 255, does not map back (see the
// unknown-code checks below).
TEST(MySettingCodes, EveryEnumRoundTripsThroughItsStoredCode) {
  for (auto v : {MyAnimatedLevel_e::Disable, MyAnimatedLevel_e::Low, MyAnimatedLevel_e::Medium,
                 MyAnimatedLevel_e::Height})
    EXPECT_EQ(MyAnimatedLevel_c::toEnum(MyAnimatedLevel_c::toCode(v)), v);
  for (auto v : {MyImmersionModel_e::OnlyHide, MyImmersionModel_e::HideAndLock, MyImmersionModel_e::Disable})
    EXPECT_EQ(MyImmersionModel_c::toEnum(MyImmersionModel_c::toCode(v)), v);
  for (auto v : {MyListLayoutType_e::Auto, MyListLayoutType_e::ListBox, MyListLayoutType_e::GridBox,
                 MyListLayoutType_e::MultiListBox})
    EXPECT_EQ(MyListLayoutType_c::toEnum(MyListLayoutType_c::toCode(v)), v);
  for (auto v : {MyAbilityState_e::Auto, MyAbilityState_e::Enable, MyAbilityState_e::Disable})
    EXPECT_EQ(MyAbilityState_c::toEnum(MyAbilityState_c::toCode(v)), v);
}

TEST(MySettingCodes, CodesAreTheStoredOnesNotDeclarationOrder) {
  // Undefined has a code but is one-way: toEnum(255) is empty.
  EXPECT_EQ(MyAnimatedLevel_c::toCode(MyAnimatedLevel_e::Undefined), 255);
  EXPECT_EQ(MyAnimatedLevel_c::toCode(MyAnimatedLevel_e::Height), 40);
  // The codes 3, 4 and 2 are listed here in declaration order, so the order of the codes does not
  // follow the order of the values.
  EXPECT_EQ(MyImmersionModel_c::toCode(MyImmersionModel_e::OnlyHide), 3);
  EXPECT_EQ(MyImmersionModel_c::toCode(MyImmersionModel_e::HideAndLock), 4);
  EXPECT_EQ(MyImmersionModel_c::toCode(MyImmersionModel_e::Disable), 2);
  EXPECT_EQ(MyListLayoutType_c::toCode(MyListLayoutType_e::MultiListBox), 30);
  EXPECT_EQ(MyAbilityState_c::toCode(MyAbilityState_e::Disable), 3);
  // Unknown codes, 255 included, never map to a level.
  for (int bad : {255, 35, 0, -1, 1}) EXPECT_FALSE(MyAnimatedLevel_c::toEnum(bad)) << bad;
  // Only the codes 2 to 4 are known for immersion, so 1 and 5, on either side of that range, are
  // rejected.
  for (int bad : {0, 1, 5}) EXPECT_FALSE(MyImmersionModel_c::toEnum(bad)) << bad;
  // 40 is a valid animation level but not a list layout: each enum has its own table of codes.
  for (int bad : {0, 2, 11, 40}) EXPECT_FALSE(MyListLayoutType_c::toEnum(bad)) << bad;
  for (int bad : {0, 4}) EXPECT_FALSE(MyAbilityState_c::toEnum(bad)) << bad;
}

TEST(MySettingCodes, Labels) {
  EXPECT_EQ(MyImmersionModel_c::toName(MyImmersionModel_e::HideAndLock), "隐藏并锁定");
  // A value may have an empty description. Only the tail of the HideAndLock description is
  // checked.
  EXPECT_EQ(MyImmersionModel_c::toDepict(MyImmersionModel_e::Disable), "");
  EXPECT_TRUE(MyImmersionModel_c::toDepict(MyImmersionModel_e::HideAndLock).endsWith("使用鼠标时效果等同 [隐藏]"));
  EXPECT_EQ(MyAbilityState_c::toName(MyAbilityState_e::Enable), "开启");
  EXPECT_EQ(MyListLayoutType_c::toName(MyListLayoutType_e::MultiListBox), "多列列表");
}

}  // namespace
