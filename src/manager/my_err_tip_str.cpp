/*
 * Maps request error codes to user texts; global() holds the built-in table, and tryGet chooses
 * between a table entry, the caller's tip and the -1 fallback.
 */
#include "manager/my_err_tip_str.h"

MyErrTipStr_c::MyErrTipStr_c(bool doInit) {
  // A table built with false starts empty, ready for a request's own entries.
  if (!doInit) return;
  map_ = {
      {-1, "未知网络错误"},
      {403, "请求被拒绝"},
      {404, "请求不存在"},
      {500, "服务错误"},
      {502, "服务暂时不可用"},
      {503, "服务正在维护中"},
      {4000, "请登录账号"},
      {4001, "权限不足"},
      {4003, "请求被拒绝"},
      {4004, "请求资源无法找到"},
      {4010, "请求参数缺失"},
      {4011, "请求参数错误"},
      {4012, "已被删除"},
      {4013, "请勿重复操作"},
      {4014, "已被封禁"},
      {4015, "违反限制条件"},
      {4016, "访问太频繁"},
      {4017, "访问次数太多"},
      {4018, "验证失败"},
      {4019, "您的信用评估较低，被拒绝"},
      {5000, "服务器错误，可能正在更新维护"},
      {5100, "Velodia之外的外部服务错误"},
      {6001, "网络状态错误"},
      {7001, "网络连接超时"},
      {7002, "网络请求超时"},
      {7003, "网络接收超时"},
  };
}

const MyErrTipStr_c& MyErrTipStr_c::global() {
  static const MyErrTipStr_c table(true);
  return table;
}

MyErrTipStr_c& MyErrTipStr_c::addAll(const QMap<int, QString>& entries) {
  // A later entry overwrites the text already held for the same code.
  for (auto it = entries.begin(); it != entries.end(); ++it) map_[it.key()] = it.value();
  return *this;
}

std::optional<QString> MyErrTipStr_c::get(int code) const {
  const auto it = map_.constFind(code);
  if (it == map_.constEnd()) return std::nullopt;
  return it.value();
}

std::optional<QString> MyErrTipStr_c::tryGet(int code, const QString& tip) const {
  if (auto own = get(code)) return own;
  // For these four codes the tip is returned even when it is empty, so the -1 text is not used.
  if (code == 1777 || code == 2777 || code == 4777 || code == 5777) return tip;
  if (!tip.isEmpty()) return tip;
  // A table without a -1 entry gives none here, which mustGet turns into an empty string.
  return get(-1);
}

QString MyErrTipStr_c::mustGet(int code, const QString& tip) const { return tryGet(code, tip).value_or(QString()); }
