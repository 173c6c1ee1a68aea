#pragma once
// How much animation the user allows. Comparisons use the declaration order,
// never the stored code.

#include <QString>

#include <optional>

enum class MyAnimatedLevel_e : int { Undefined = 0, Disable = 1, Low = 2, Medium = 3, Height = 4 };

class MyAnimatedLevel_c {
public:
  // Stored codes: Disable 10, Low 20, Medium 30, Height 40.
  static int toCode(MyAnimatedLevel_e level);
  // Any other code reads as Undefined.
  static MyAnimatedLevel_e toEnum(int code);
  static QString toName(MyAnimatedLevel_e level);
  static int position(MyAnimatedLevel_e level) { return static_cast<int>(level); }
  // The one rule: the global level allows the requested one.
  static bool isAllowed(MyAnimatedLevel_e global, MyAnimatedLevel_e requested);
};
