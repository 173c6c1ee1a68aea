#pragma once
// This instance's LAN sharing settings (settings key 1230009), with the codes
// and texts of its enums.

#include "builder_vek/store/my_setting_codes.h"
#include "util_vek/json.h"

#include <QString>

#include <optional>

enum class MyLanServerType_e { Disable, InAndOut, OnlyIn };
enum class LanServerConfig_AcceptRemoteCtrl_e { No, Self, Public };

class MyLanServerType_c {
public:
  // Disable 1, InAndOut 2, OnlyIn 3.
  static int toCode(MyLanServerType_e v);
  static std::optional<MyLanServerType_e> toEnum(qint64 code);
  static QString toName(MyLanServerType_e v);
  static QString toDepict(MyLanServerType_e v);
  static QString useMulticastToName(MyAbilityState_e v);
  static QString showNotifyToDepict(MyAbilityState_e v);
};

class LanServerConfig_c {
public:
  MyLanServerType_e type = MyLanServerType_e::InAndOut;
  LanServerConfig_AcceptRemoteCtrl_e acceptRemoteCtrl = LanServerConfig_AcceptRemoteCtrl_e::Self;
  MyAbilityState_e showNotify = MyAbilityState_e::Auto;
  MyAbilityState_e useMulticast = MyAbilityState_e::Auto;
  std::optional<QString> viewName;

  // No 1, Self 2, Public 3.
  static int acceptRemoteCtrlToCode(LanServerConfig_AcceptRemoteCtrl_e v);
  static std::optional<LanServerConfig_AcceptRemoteCtrl_e> acceptRemoteCtrlToEnum(qint64 code);
  static QString acceptRemoteCtrlToName(LanServerConfig_AcceptRemoteCtrl_e v);
  static QString acceptRemoteCtrlToDepict(LanServerConfig_AcceptRemoteCtrl_e v);

  // A missing or unknown code keeps that field's default.
  static LanServerConfig_c fromJson(const Json& j);
  // Text that does not decode gives the defaults (logged).
  static LanServerConfig_c fromJsonStr(const QString& text);
  Json toJson() const;
  QString toJsonStr() const { return jsonvek::dump(toJson()); }
  bool operator==(const LanServerConfig_c&) const = default;
};
