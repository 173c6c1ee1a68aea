#pragma once
// The base of the plug-in items: what the plug-in manager shows, installs and
// restores. Each item's hooks switch its feature on and off in the plug-in
// state store; the feature's own item classes override them.

#include "util_vek/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class MyPluginItem_c {
public:
  qint64 tag = 0;
  QString name;
  QString info;
  QString depict;  // Markdown
  qint64 version = 0;
  qint64 minLimitAppVersion = -1;  // -1: no lower limit
  qint64 maxLimitAppVersion = -1;  // 0 or below: no upper limit
  bool isInstalled = false;
  std::optional<QString> mainRoute;
  Json config = Json::object();

  virtual ~MyPluginItem_c() = default;

  // Base answer: true.
  virtual QCoro::Task<bool> onInstall();
  virtual QCoro::Task<void> onInit();
  virtual QCoro::Task<void> onRemove();

  // {"tag","name","info","depict","version","config","minLimitAppVersion",
  //  "maxLimitAppVersion","isInstalled","mainRoute"}
  Json toJson() const;
  QString toJsonStr() const { return jsonvek::dump(toJson()); }
  // Reads the base fields into `into`; throws std::runtime_error on a value of the wrong kind.
  static void readJson(const Json& j, MyPluginItem_c& into);

  // Whether this app version (code 6000) may run the item.
  bool isCompatible(qint64 appVersion) const;
};

using MyPluginItemPtr = std::shared_ptr<MyPluginItem_c>;
