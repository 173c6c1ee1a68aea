/*
 * Holds the process-wide tables behind the catalogue: the registered per-tag factories, the plain
 * items' flag setter and their async switch hook. Each is a function-local static, filled through
 * the static setters. Builders look a tag up in the factories first and fall back to a plain item,
 * whose init and remove hooks call the switch hook or else the flag setter. The JSON builders
 * reject anything without an integer tag in 1..14 and turn parse or read exceptions into a logged
 * null.
 */
#include "store/plugin/plugin_catalogue.h"

#include "util_vek/loggervek.h"

#include <QHash>
#include <QSet>

namespace {

struct PluginFactory {
  PluginCatalogue::BaseInit baseInit;
  PluginCatalogue::FromJson fromJson;
};

QHash<qint64, PluginFactory>& pluginFactories() {
  static QHash<qint64, PluginFactory> f;
  return f;
}

PluginCatalogue::FlagSetter& pluginFlagSetter() {
  static PluginCatalogue::FlagSetter f;
  return f;
}

PluginCatalogue::SwitchHook& pluginSwitchHook() {
  static PluginCatalogue::SwitchHook f;
  return f;
}

// A catalogue item whose feature has no item class of its own yet.
class MyPluginFlagItem_c : public MyPluginItem_c {
public:
  QCoro::Task<void> onInit() override { return flip(true); }
  QCoro::Task<void> onRemove() override { return flip(false); }

private:
  // The switch hook wins when both are set; with neither set, the item switches nothing.
  QCoro::Task<void> flip(bool on) {
    if (const auto sw = pluginSwitchHook()) {
      auto t = sw(tag, on);
      co_await t;
    } else if (auto& f = pluginFlagSetter()) {
      f(tag, on);
    }
  }
};

MyPluginItemPtr pluginPlainItem(qint64 tag, bool installed) {
  auto item = std::make_shared<MyPluginFlagItem_c>();
  item->tag = tag;
  item->name = PluginCatalogue::nameOf(tag);
  // Plain items carry version 1 and only a name; info, depict, limits and config keep their
  // defaults.
  item->version = 1;
  item->isInstalled = installed;
  return item;
}

}  // namespace

const QList<qint64>& PluginCatalogue::supportPluginTags() {
  static const QList<qint64> tags = {1, 7, 10, 2, 3, 11, 8, 6, 5, 12, 13, 9, 14};
  return tags;
}

bool PluginCatalogue::isSupport(qint64 tag) { return supportPluginTags().contains(tag); }

QString PluginCatalogue::nameOf(qint64 tag) {
  static const char* const names[] = {"Bilibili", "音乐云盘", "Webdav", "屏幕遮罩", "自动任务",
                                      "音效",     "阿里云盘", "音乐动效", "拟物时钟", "百度云盘",
                                      "共享与控制", "动画效果", "vuro",   "欢迎光临"};
  // Tags index the table from 1, so tag 11 reads names[10]; anything outside 1..14 gives an empty
  // string.
  if (tag < 1 || tag > 14) return {};
  return QString::fromUtf8(names[tag - 1]);
}

void PluginCatalogue::registerItem(qint64 tag, BaseInit baseInit, FromJson fromJson) {
  // Registering a tag again replaces its earlier factories.
  pluginFactories().insert(tag, PluginFactory{std::move(baseInit), std::move(fromJson)});
}

void PluginCatalogue::setFlagSetter(FlagSetter f) { pluginFlagSetter() = std::move(f); }
void PluginCatalogue::setSwitchHook(SwitchHook f) { pluginSwitchHook() = std::move(f); }

MyPluginItemPtr PluginCatalogue::autoSwitchInitByTag(qint64 tag, bool installed) {
  if (tag < 1 || tag > 14) return nullptr;
  auto it = pluginFactories().constFind(tag);
  // A registered tag without a base builder still falls back to the plain item.
  if (it != pluginFactories().constEnd() && it->baseInit) return it->baseInit(installed);
  return pluginPlainItem(tag, installed);
}

MyPluginItemPtr PluginCatalogue::autoSwitchInit(const Json& j) {
  if (!j.is_object()) return nullptr;
  auto t = j.find("tag");
  if (t == j.end() || !t->is_number_integer()) return nullptr;
  const qint64 tag = t->get<qint64>();
  if (tag < 1 || tag > 14) return nullptr;
  try {
    auto it = pluginFactories().constFind(tag);
    // A feature that registered its own reader gets the whole object. Otherwise the base fields
    // are read into a fresh plain item, which starts as not installed.
    if (it != pluginFactories().constEnd() && it->fromJson) return it->fromJson(j);
    auto item = pluginPlainItem(tag, false);
    MyPluginItem_c::readJson(j, *item);
    return item;
  } catch (const std::exception& e) {
    Loggervek::instance().severe("json解析错误", {QString::fromUtf8(e.what()), jsonvek::toQ(j.dump())});
    return nullptr;
  }
}

MyPluginItemPtr PluginCatalogue::autoSwitchInitByJsonStr(const QString& text) {
  Json j;
  try {
    j = jsonvek::parse(text);
  } catch (const std::exception& e) {
    Loggervek::instance().severe("json解析错误", {QString::fromUtf8(e.what()), text});
    return nullptr;
  }
  if (!j.is_object()) {
    Loggervek::instance().severe("json解析错误", {"not an object", text});
    return nullptr;
  }
  return autoSwitchInit(j);
}

QList<MyPluginItemPtr> PluginCatalogue::mergeSupportList(const QList<MyPluginItemPtr>& server,
                                                         const std::function<bool(qint64)>& isInstalled) {
  QList<MyPluginItemPtr> unique;
  QSet<qint64> seen;
  for (const auto& item : server) {
    // Null entries are dropped, and the first item of each tag wins.
    if (!item || seen.contains(item->tag)) continue;
    seen.insert(item->tag);
    unique << item;
  }
  bool complete = true;
  for (qint64 tag : supportPluginTags()) complete = complete && seen.contains(tag);
  // When every supported tag is present, the deduplicated server list is returned as it is,
  // including any tags outside the supported list.
  if (complete) return unique;
  QList<MyPluginItemPtr> out;
  // Otherwise the list is rebuilt in supportPluginTags order. For example, a server list missing
  // tag 3 yields thirteen items, with a built-in item for 3 whose installed flag comes from the
  // callback (false with no callback). Unsupported server tags are dropped.
  for (qint64 tag : supportPluginTags()) {
    MyPluginItemPtr found;
    for (const auto& item : unique) {
      if (item->tag == tag) {
        found = item;
        break;
      }
    }
    if (!found) found = autoSwitchInitByTag(tag, isInstalled ? isInstalled(tag) : false);
    if (found) out << found;
  }
  return out;
}

QString PluginCatalogue::incompatibleText(const MyPluginItem_c& item, qint64 appVersion) {
  // Negative limits print as the no-limit text.
  auto limit = [](qint64 v) { return v < 0 ? QStringLiteral("不限") : QString::number(v); };
  return QStringLiteral("* 当前App版本：") + QString::number(appVersion) + QStringLiteral("\n* 可用该插件的App版本：") +
         limit(item.minLimitAppVersion) + " - " + limit(item.maxLimitAppVersion) + "\n";
}
