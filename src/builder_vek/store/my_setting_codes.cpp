/*
 * Maps each settings enum to the integer code stored for it and back, and supplies the display
 * names and descriptions for the enums shown in settings. Each toCode has a fallback after its
 * switch. Each toEnum answers none for any code it does not list, so callers can tell an unknown
 * stored code from a valid one. The name and description functions answer an empty string where no
 * text is defined.
 */
#include "builder_vek/store/my_setting_codes.h"

int MyAnimatedLevel_c::toCode(MyAnimatedLevel_e v) {
  switch (v) {
    case MyAnimatedLevel_e::Undefined: return 255;
    case MyAnimatedLevel_e::Disable: return 10;
    case MyAnimatedLevel_e::Low: return 20;
    case MyAnimatedLevel_e::Medium: return 30;
    case MyAnimatedLevel_e::Height: return 40;
  }
  // Reached only for a value outside the five enumerators, and it falls back to the same code as
  // Undefined.
  return 255;
}

// 255 is not listed here, so Undefined has a code, but reading that code back gives none.
std::optional<MyAnimatedLevel_e> MyAnimatedLevel_c::toEnum(int code) {
  switch (code) {
    case 10: return MyAnimatedLevel_e::Disable;
    case 20: return MyAnimatedLevel_e::Low;
    case 30: return MyAnimatedLevel_e::Medium;
    case 40: return MyAnimatedLevel_e::Height;
    default: return std::nullopt;
  }
}

int MyImmersionModel_c::toCode(MyImmersionModel_e v) {
  switch (v) {
    case MyImmersionModel_e::OnlyHide: return 3;
    case MyImmersionModel_e::HideAndLock: return 4;
    case MyImmersionModel_e::Disable: return 2;
  }
  // The fallback is OnlyHide's code, the same value the settings store uses as its default
  // immersion mode.
  return 3;
}

std::optional<MyImmersionModel_e> MyImmersionModel_c::toEnum(int code) {
  switch (code) {
    case 2: return MyImmersionModel_e::Disable;
    case 3: return MyImmersionModel_e::OnlyHide;
    case 4: return MyImmersionModel_e::HideAndLock;
    default: return std::nullopt;
  }
}

// The names are fixed text, and a value outside the enum gives an empty string.
QString MyImmersionModel_c::toName(MyImmersionModel_e v) {
  switch (v) {
    case MyImmersionModel_e::OnlyHide: return QStringLiteral("隐藏");
    case MyImmersionModel_e::HideAndLock: return QStringLiteral("隐藏并锁定");
    case MyImmersionModel_e::Disable: return QStringLiteral("关闭");
  }
  return {};
}

// Disable and any unmatched value have no description and give an empty string. HideAndLock's text
// is one string whose lines are split by newlines.
QString MyImmersionModel_c::toDepict(MyImmersionModel_e v) {
  switch (v) {
    case MyImmersionModel_e::OnlyHide: return QStringLiteral("播放页面一段时间不操作后隐藏部分按钮。");
    case MyImmersionModel_e::HideAndLock:
      return QStringLiteral(
          "• 播放页面一段时间不操作后隐藏部分按钮。\n• 并锁定播放页面底部控制栏，上拉页面后显示。\n• "
          "使用鼠标时效果等同 [隐藏]");
    case MyImmersionModel_e::Disable: return QString();
  }
  return {};
}

int MyListLayoutType_c::toCode(MyListLayoutType_e v) {
  switch (v) {
    case MyListLayoutType_e::Auto: return 1;
    case MyListLayoutType_e::ListBox: return 10;
    case MyListLayoutType_e::GridBox: return 20;
    case MyListLayoutType_e::MultiListBox: return 30;
  }
  // Falls back to Auto's code, matching the settings store's default layout.
  return 1;
}

// Unlike the animation codes, every enumerator here, Auto included, has a code that reads back, so
// toEnum(toCode(v)) gives v for all four.
std::optional<MyListLayoutType_e> MyListLayoutType_c::toEnum(int code) {
  switch (code) {
    case 1: return MyListLayoutType_e::Auto;
    case 10: return MyListLayoutType_e::ListBox;
    case 20: return MyListLayoutType_e::GridBox;
    case 30: return MyListLayoutType_e::MultiListBox;
    default: return std::nullopt;
  }
}

QString MyListLayoutType_c::toName(MyListLayoutType_e v) {
  switch (v) {
    case MyListLayoutType_e::Auto: return QStringLiteral("自动");
    case MyListLayoutType_e::ListBox: return QStringLiteral("列表");
    case MyListLayoutType_e::GridBox: return QStringLiteral("网格");
    case MyListLayoutType_e::MultiListBox: return QStringLiteral("多列列表");
  }
  return {};
}

// Only Auto and MultiListBox carry a description; ListBox and GridBox answer an empty string.
QString MyListLayoutType_c::toDepict(MyListLayoutType_e v) {
  switch (v) {
    case MyListLayoutType_e::Auto:
      return QStringLiteral(
          "• 屏幕宽高比例接近手机时使用列表布局\n• 接近平板或横屏时使用网格布局\n• "
          "若高度不足则优先使用多列列表代替网格布局");
    case MyListLayoutType_e::ListBox: return QString();
    case MyListLayoutType_e::GridBox: return QString();
    case MyListLayoutType_e::MultiListBox: return QStringLiteral("根据宽度自动生成多个列表");
  }
  return {};
}

int MyAbilityState_c::toCode(MyAbilityState_e v) {
  switch (v) {
    case MyAbilityState_e::Auto: return 1;
    case MyAbilityState_e::Enable: return 2;
    case MyAbilityState_e::Disable: return 3;
  }
  // Falls back to Auto's code.
  return 1;
}

// Codes 1, 2 and 3 follow declaration order here; anything else, 0 included, gives none.
std::optional<MyAbilityState_e> MyAbilityState_c::toEnum(int code) {
  switch (code) {
    case 1: return MyAbilityState_e::Auto;
    case 2: return MyAbilityState_e::Enable;
    case 3: return MyAbilityState_e::Disable;
    default: return std::nullopt;
  }
}

QString MyAbilityState_c::toName(MyAbilityState_e v) {
  switch (v) {
    case MyAbilityState_e::Auto: return QStringLiteral("自动");
    case MyAbilityState_e::Enable: return QStringLiteral("开启");
    case MyAbilityState_e::Disable: return QStringLiteral("关闭");
  }
  return {};
}
