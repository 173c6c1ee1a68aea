/*
 * Holds the code, name and description tables for the LAN server mode, remote-control acceptance
 * and ability-state choices, plus JSON read and write for LanServerConfig_c. Each enum field is
 * stored as an integer code. fromJson keeps the default for any code that is missing, not an
 * integer, or unknown. The names and descriptions are the user-facing Chinese labels.
 */
#include "store/plugin/lan_server_config.h"

#include "util_vek/loggervek.h"

int MyLanServerType_c::toCode(MyLanServerType_e v) {
  switch (v) {
    case MyLanServerType_e::Disable: return 1;
    case MyLanServerType_e::InAndOut: return 2;
    case MyLanServerType_e::OnlyIn: return 3;
  }
  // Reached only for a value outside the listed enumerators; it returns InAndOut's code.
  return 2;
}

// Taking qint64 means a large stored value reaches the default branch and gives none, instead of
// being narrowed first.
std::optional<MyLanServerType_e> MyLanServerType_c::toEnum(qint64 code) {
  switch (code) {
    case 1: return MyLanServerType_e::Disable;
    case 2: return MyLanServerType_e::InAndOut;
    case 3: return MyLanServerType_e::OnlyIn;
    default: return std::nullopt;
  }
}

QString MyLanServerType_c::toName(MyLanServerType_e v) {
  switch (v) {
    case MyLanServerType_e::Disable: return QStringLiteral("关闭");
    case MyLanServerType_e::InAndOut: return QStringLiteral("开启");
    case MyLanServerType_e::OnlyIn: return QStringLiteral("仅接收");
  }
  return {};
}

QString MyLanServerType_c::toDepict(MyLanServerType_e v) {
  switch (v) {
    case MyLanServerType_e::Disable: return QStringLiteral("禁用接收和对其他设备共享");
    case MyLanServerType_e::InAndOut:
      return QStringLiteral("• 启用接收局域网内其他设备的歌曲\n• 启用将本机的歌曲共享给其他设备");
    case MyLanServerType_e::OnlyIn:
      return QStringLiteral("• 仅启用接收局域网内其他设备的歌曲\n• 不允许将本机的歌曲共享给其他设备");
  }
  return {};
}

QString MyLanServerType_c::useMulticastToName(MyAbilityState_e v) {
  switch (v) {
    case MyAbilityState_e::Auto: return QStringLiteral("自动");
    case MyAbilityState_e::Enable: return QStringLiteral("组播");
    case MyAbilityState_e::Disable: return QStringLiteral("广播");
  }
  return {};
}

QString MyLanServerType_c::showNotifyToDepict(MyAbilityState_e v) {
  switch (v) {
    case MyAbilityState_e::Auto: return QStringLiteral("有连接到其他设备时才会显示通知");
    case MyAbilityState_e::Enable: return QStringLiteral("常驻显示通知");
    case MyAbilityState_e::Disable: return QStringLiteral("不显示通知");
  }
  return {};
}

int LanServerConfig_c::acceptRemoteCtrlToCode(LanServerConfig_AcceptRemoteCtrl_e v) {
  switch (v) {
    case LanServerConfig_AcceptRemoteCtrl_e::No: return 1;
    case LanServerConfig_AcceptRemoteCtrl_e::Self: return 2;
    case LanServerConfig_AcceptRemoteCtrl_e::Public: return 3;
  }
  // Reached only for a value outside the listed enumerators; it returns Self's code.
  return 2;
}

std::optional<LanServerConfig_AcceptRemoteCtrl_e> LanServerConfig_c::acceptRemoteCtrlToEnum(qint64 code) {
  switch (code) {
    case 1: return LanServerConfig_AcceptRemoteCtrl_e::No;
    case 2: return LanServerConfig_AcceptRemoteCtrl_e::Self;
    case 3: return LanServerConfig_AcceptRemoteCtrl_e::Public;
    default: return std::nullopt;
  }
}

QString LanServerConfig_c::acceptRemoteCtrlToName(LanServerConfig_AcceptRemoteCtrl_e v) {
  switch (v) {
    case LanServerConfig_AcceptRemoteCtrl_e::No: return QStringLiteral("不允许");
    case LanServerConfig_AcceptRemoteCtrl_e::Self: return QStringLiteral("仅自己账号");
    case LanServerConfig_AcceptRemoteCtrl_e::Public: return QStringLiteral("公开");
  }
  return {};
}

QString LanServerConfig_c::acceptRemoteCtrlToDepict(LanServerConfig_AcceptRemoteCtrl_e v) {
  switch (v) {
    case LanServerConfig_AcceptRemoteCtrl_e::No: return QStringLiteral("不允许远程控制");
    case LanServerConfig_AcceptRemoteCtrl_e::Self: return QStringLiteral("仅登录着自己账号的其他设备可以远程控制本机");
    case LanServerConfig_AcceptRemoteCtrl_e::Public:
      return QStringLiteral("任意设备可以远程控制本机，一般适用于电视、车机等允许多人操作的设备");
  }
  return {};
}

namespace {
std::optional<qint64> lanCode(const Json& j, const char* key) {
  auto it = j.find(key);
  // Only integer JSON values are accepted, so a real such as 2.0 counts as missing.
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<qint64>();
}
}  // namespace

LanServerConfig_c LanServerConfig_c::fromJson(const Json& j) {
  LanServerConfig_c c;
  if (!j.is_object()) return c;
  if (auto v = lanCode(j, "type")) c.type = MyLanServerType_c::toEnum(*v).value_or(c.type);
  if (auto v = lanCode(j, "acceptRemoteCtrl")) c.acceptRemoteCtrl = acceptRemoteCtrlToEnum(*v).value_or(c.acceptRemoteCtrl);
  // Unlike type and acceptRemoteCtrl, these two codes are cast to int before
  // MyAbilityState_c::toEnum; an empty result keeps the default.
  if (auto v = lanCode(j, "showNotify")) c.showNotify = MyAbilityState_c::toEnum(int(*v)).value_or(c.showNotify);
  if (auto v = lanCode(j, "useMulticast")) c.useMulticast = MyAbilityState_c::toEnum(int(*v)).value_or(c.useMulticast);
  auto name = j.find("viewName");
  // A missing or non-string viewName leaves the field at its default.
  if (name != j.end() && name->is_string()) c.viewName = name->get<QString>();
  return c;
}

LanServerConfig_c LanServerConfig_c::fromJsonStr(const QString& text) {
  try {
    // On a parse failure the error and text are logged and the default configuration is returned.
    return fromJson(jsonvek::parse(text));
  } catch (const std::exception& e) {
    Loggervek::instance().severe("json 解析错误", {QString::fromUtf8(e.what()), text});
    return {};
  }
}

Json LanServerConfig_c::toJson() const {
  Json j = Json::object();
  j["type"] = MyLanServerType_c::toCode(type);
  j["acceptRemoteCtrl"] = acceptRemoteCtrlToCode(acceptRemoteCtrl);
  j["showNotify"] = MyAbilityState_c::toCode(showNotify);
  j["useMulticast"] = MyAbilityState_c::toCode(useMulticast);
  // An unset viewName is written as JSON null, so the key is always present.
  j["viewName"] = viewName ? Json(*viewName) : Json();
  return j;
}
