#pragma once
// The built-in plug-in catalogue: the fourteen tags, their names, the tags the
// manager offers, and the builders of items from a tag or from JSON. A feature
// registers its own item class for its tag; a tag without one gets a plain item
// whose hooks only switch the store's enable flag.

#include "store/plugin/my_plugin_item.h"

#include <QList>
#include <QString>

#include <functional>

class PluginCatalogue {
public:
  // Offered by the manager and restored at start, in this order (4, the screen mask, is neither).
  static const QList<qint64>& supportPluginTags();
  static bool isSupport(qint64 tag);
  // Name of a tag 1..14; empty otherwise.
  static QString nameOf(qint64 tag);

  using BaseInit = std::function<MyPluginItemPtr(bool installed)>;
  using FromJson = std::function<MyPluginItemPtr(const Json& j)>;  // may throw on a bad value
  static void registerItem(qint64 tag, BaseInit baseInit, FromJson fromJson);

  // The switch the plain items' hooks use: (tag, on).
  using FlagSetter = std::function<void(qint64 tag, bool on)>;
  static void setFlagSetter(FlagSetter f);
  // The plug-in store's switch: the flag and the configuration that goes with it.
  // When set, the plain items use it instead of the flag setter.
  using SwitchHook = std::function<QCoro::Task<void>(qint64 tag, bool on)>;
  static void setSwitchHook(SwitchHook f);

  // The built-in item of a tag 1..14 with the given installed flag; null otherwise.
  static MyPluginItemPtr autoSwitchInitByTag(qint64 tag, bool installed);
  // An item from JSON whose "tag" is an integer 1..14; null otherwise (also on a bad value).
  static MyPluginItemPtr autoSwitchInit(const Json& j);
  // Decodes a JSON object and builds it; a text that is not an object is logged
  // ("json解析错误") and gives null.
  static MyPluginItemPtr autoSwitchInitByJsonStr(const QString& text);

  // The manager's list from the server's items: duplicates of a tag are merged
  // (first wins); when every supported tag is then present the server's order is
  // kept, otherwise the list follows supportPluginTags with built-in items filling
  // the gaps.
  static QList<MyPluginItemPtr> mergeSupportList(const QList<MyPluginItemPtr>& server,
                                                 const std::function<bool(qint64)>& isInstalled);

  // The alert text for an item this app version cannot run.
  static QString incompatibleText(const MyPluginItem_c& item, qint64 appVersion);
};
