#pragma once
// The behaviour of the title bar's close button, stored by code under
// settings key 1400000.

#include <QString>
#include <QtGlobal>

#include <optional>

enum class ExitAppBtnClickEventType_e { AskForUser = 1, CloseApp = 2, HideApp = 3 };

class ExitAppBtnClickEventType_c {
public:
  static int toCode(ExitAppBtnClickEventType_e v) { return static_cast<int>(v); }
  // "询问", "退出", "后台播放".
  static QString toName(ExitAppBtnClickEventType_e v);
  static QString toDepict(ExitAppBtnClickEventType_e v) { return toName(v); }
  // None for any code but 1, 2 and 3.
  static std::optional<ExitAppBtnClickEventType_e> toEnum(qint64 code);
};
