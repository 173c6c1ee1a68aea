/*
 * Serialises a plug-in item to JSON, reads JSON back over an existing item, and decides whether an
 * app version may run the item. readJson overwrites only the fields whose keys are present, so a
 * factory can prefill an item and let stored JSON override it. A value of the wrong kind throws
 * std::runtime_error, and the catalogue's builders catch it.
 */
#include "store/plugin/my_plugin_item.h"

#include <stdexcept>

// The default hooks do nothing, and onInstall accepts, so an install goes ahead unless a subclass
// refuses.
QCoro::Task<bool> MyPluginItem_c::onInstall() { co_return true; }
QCoro::Task<void> MyPluginItem_c::onInit() { co_return; }
QCoro::Task<void> MyPluginItem_c::onRemove() { co_return; }

Json MyPluginItem_c::toJson() const {
  Json j = Json::object();
  j["tag"] = tag;
  j["name"] = name.toStdString();
  j["info"] = info.toStdString();
  j["depict"] = depict.toStdString();
  j["version"] = version;
  j["config"] = config;
  j["minLimitAppVersion"] = minLimitAppVersion;
  j["maxLimitAppVersion"] = maxLimitAppVersion;
  j["isInstalled"] = isInstalled;
  // An absent route is written as JSON null, and readJson turns that back into an empty optional.
  j["mainRoute"] = mainRoute ? Json(mainRoute->toStdString()) : Json();
  return j;
}

namespace {
// A missing key or a null value keeps def, which is the caller's current value; any other
// non-integer value throws.
qint64 pluginItemInt(const Json& j, const char* key, qint64 def) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return def;
  if (!it->is_number_integer()) throw std::runtime_error(std::string("plugin ") + key + " is not an integer");
  return it->get<qint64>();
}
QString pluginItemText(const Json& j, const char* key, const QString& def) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return def;
  if (!it->is_string()) throw std::runtime_error(std::string("plugin ") + key + " is not a text");
  return QString::fromStdString(it->get<std::string>());
}
}  // namespace

void MyPluginItem_c::readJson(const Json& j, MyPluginItem_c& into) {
  if (!j.is_object()) throw std::runtime_error("plugin item is not an object");
  into.tag = pluginItemInt(j, "tag", into.tag);
  into.name = pluginItemText(j, "name", into.name);
  into.info = pluginItemText(j, "info", into.info);
  into.depict = pluginItemText(j, "depict", into.depict);
  into.version = pluginItemInt(j, "version", into.version);
  into.minLimitAppVersion = pluginItemInt(j, "minLimitAppVersion", into.minLimitAppVersion);
  into.maxLimitAppVersion = pluginItemInt(j, "maxLimitAppVersion", into.maxLimitAppVersion);
  if (auto it = j.find("isInstalled"); it != j.end() && !it->is_null()) {
    if (!it->is_boolean()) throw std::runtime_error("plugin isInstalled is not a bool");
    into.isInstalled = it->get<bool>();
  }
  // Unlike the other keys, an explicit null here clears the route instead of keeping it.
  if (auto it = j.find("mainRoute"); it != j.end()) {
    if (it->is_null()) into.mainRoute.reset();
    else if (it->is_string()) into.mainRoute = QString::fromStdString(it->get<std::string>());
    else throw std::runtime_error("plugin mainRoute is not a text");
  }
  // Config is replaced only by an object; a null value keeps the current map.
  if (auto it = j.find("config"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) throw std::runtime_error("plugin config is not a map");
    into.config = *it;
  }
}

// With min -1 and max 0, every version passes. With min 6100, version 6000 fails. A max of 6000
// still admits 6000, because both bounds are inclusive.
bool MyPluginItem_c::isCompatible(qint64 appVersion) const {
  return minLimitAppVersion <= appVersion && (maxLimitAppVersion < 1 || maxLimitAppVersion >= appVersion);
}
