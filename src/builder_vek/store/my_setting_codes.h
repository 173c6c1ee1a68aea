#pragma once
// The enums held by the settings store base, each with its stored code.
// Codes are written to the settings table as decimal text, so they never follow
// declaration order.

#include <QString>

#include <optional>

enum class MyAnimatedLevel_e { Undefined, Disable, Low, Medium, Height };

class MyAnimatedLevel_c {
public:
  static int toCode(MyAnimatedLevel_e v);
  // The levels a stored row may name: 10, 20, 30, 40. 255 (Undefined) is never applied.
  static std::optional<MyAnimatedLevel_e> toEnum(int code);
  // Position in declaration order, for the "comes before" test of the animation gate.
  static int order(MyAnimatedLevel_e v) { return static_cast<int>(v); }
};

enum class MyImmersionModel_e { OnlyHide, HideAndLock, Disable };

class MyImmersionModel_c {
public:
  static int toCode(MyImmersionModel_e v);
  static std::optional<MyImmersionModel_e> toEnum(int code);
  static QString toName(MyImmersionModel_e v);
  static QString toDepict(MyImmersionModel_e v);
};

enum class MyListLayoutType_e { Auto, ListBox, GridBox, MultiListBox };

class MyListLayoutType_c {
public:
  static int toCode(MyListLayoutType_e v);
  static std::optional<MyListLayoutType_e> toEnum(int code);
  static QString toName(MyListLayoutType_e v);
  static QString toDepict(MyListLayoutType_e v);
};

// The three-way switch (automatic, on, off) of the LAN settings and the plug-in store.
enum class MyAbilityState_e { Auto, Enable, Disable };

class MyAbilityState_c {
public:
  static int toCode(MyAbilityState_e v);
  static std::optional<MyAbilityState_e> toEnum(int code);
  static QString toName(MyAbilityState_e v);
};
