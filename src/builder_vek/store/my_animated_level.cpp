/*
 * Converts animation levels to and from stored integer codes and display names, and decides
 * whether a requested level is allowed under the global one by declaration order.
 */
#include "builder_vek/store/my_animated_level.h"

int MyAnimatedLevel_c::toCode(MyAnimatedLevel_e level) {
  switch (level) {
    case MyAnimatedLevel_e::Disable: return 10;
    case MyAnimatedLevel_e::Low: return 20;
    case MyAnimatedLevel_e::Medium: return 30;
    case MyAnimatedLevel_e::Height: return 40;
    // Undefined has no stored code and falls through to 0, which toEnum reads back as Undefined.
    case MyAnimatedLevel_e::Undefined: break;
  }
  return 0;
}

MyAnimatedLevel_e MyAnimatedLevel_c::toEnum(int code) {
  switch (code) {
    case 10: return MyAnimatedLevel_e::Disable;
    case 20: return MyAnimatedLevel_e::Low;
    case 30: return MyAnimatedLevel_e::Medium;
    case 40: return MyAnimatedLevel_e::Height;
    default: return MyAnimatedLevel_e::Undefined;
  }
}

QString MyAnimatedLevel_c::toName(MyAnimatedLevel_e level) {
  switch (level) {
    case MyAnimatedLevel_e::Disable: return "Disable";
    case MyAnimatedLevel_e::Low: return "Low";
    case MyAnimatedLevel_e::Medium: return "Medium";
    case MyAnimatedLevel_e::Height: return "Height";
    case MyAnimatedLevel_e::Undefined: break;
  }
  return "Undefined";
}

bool MyAnimatedLevel_c::isAllowed(MyAnimatedLevel_e global, MyAnimatedLevel_e requested) {
  // Disable on either side refuses before any order is compared; otherwise global Medium (3)
  // allows Low (2) and Medium but not Height (4).
  if (global == MyAnimatedLevel_e::Disable || requested == MyAnimatedLevel_e::Disable) return false;
  return position(global) >= position(requested);
}
