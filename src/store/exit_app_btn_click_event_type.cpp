/*
 * Names the close-button behaviours and maps stored codes 1 to 3 back to them.
 */
#include "store/exit_app_btn_click_event_type.h"

QString ExitAppBtnClickEventType_c::toName(ExitAppBtnClickEventType_e v) {
  switch (v) {
    case ExitAppBtnClickEventType_e::AskForUser: return QStringLiteral("询问");
    case ExitAppBtnClickEventType_e::CloseApp: return QStringLiteral("退出");
    case ExitAppBtnClickEventType_e::HideApp: return QStringLiteral("后台播放");
  }
  // Only a value outside the three enumerators reaches here, giving an empty name.
  return {};
}

std::optional<ExitAppBtnClickEventType_e> ExitAppBtnClickEventType_c::toEnum(qint64 code) {
  switch (code) {
    case 1: return ExitAppBtnClickEventType_e::AskForUser;
    case 2: return ExitAppBtnClickEventType_e::CloseApp;
    case 3: return ExitAppBtnClickEventType_e::HideApp;
    default: return std::nullopt;
  }
}
