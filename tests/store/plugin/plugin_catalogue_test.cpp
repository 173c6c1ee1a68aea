/*
 * Covers plugin items and the catalogue that builds them: JSON key order and round trip,
 * app-version limits, building items by tag or from JSON, and merging the server's list with the
 * built-in one. The support tags give both the known plugins and the default order used when the
 * server's list is incomplete. The last test checks the AppAnimateConfig_c codes and defaults.
 */
#include "store/plugin/app_animate_config.h"
#include "store/plugin/plugin_catalogue.h"

#include "util_vek/loggervek.h"

#include <gtest/gtest.h>

namespace {

// The info text marks items as coming from the server, so merged lists show which entries were
// kept.
MyPluginItemPtr serverItem(qint64 tag, const QString& info = "srv") {
  auto item = PluginCatalogue::autoSwitchInitByTag(tag, false);
  item->info = info;
  return item;
}

QList<qint64> tagsOf(const QList<MyPluginItemPtr>& l) {
  QList<qint64> t;
  for (const auto& i : l) t << i->tag;
  return t;
}

TEST(MyPluginItem, JsonKeyOrderAndRoundTrip) {
  auto item = PluginCatalogue::autoSwitchInitByTag(11, true);
  item->mainRoute = "/plugins/lanServer";
  item->config = Json{{"a", 1}};
  EXPECT_EQ(item->toJsonStr().toStdString(),
            R"({"tag":11,"name":"共享与控制","info":"","depict":"","version":1,"config":{"a":1},)"
            R"("minLimitAppVersion":-1,"maxLimitAppVersion":-1,"isInstalled":true,"mainRoute":"/plugins/lanServer"})");
  auto back = PluginCatalogue::autoSwitchInitByJsonStr(item->toJsonStr());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->toJsonStr(), item->toJsonStr());
}

TEST(MyPluginItem, VersionLimits) {
  struct Case {
    qint64 min, max;
    bool ok;
  };
  // A min of -1, or a max of -1 or 0, means no limit on that side; otherwise 6000 must lie within
  // [min, max] inclusive.
  const Case cases[] = {{-1, 0, true},     {-1, -1, true},  {-1, 5999, false}, {6000, 6000, true},
                        {6001, 0, false}, {100, 7000, true}, {-1, 1, false}};
  for (const auto& c : cases) {
    MyPluginItem_c item;
    item.minLimitAppVersion = c.min;
    item.maxLimitAppVersion = c.max;
    EXPECT_EQ(item.isCompatible(6000), c.ok) << c.min << " " << c.max;
  }
  MyPluginItem_c item;
  item.minLimitAppVersion = -1;
  item.maxLimitAppVersion = 5999;
  EXPECT_EQ(PluginCatalogue::incompatibleText(item, 6000),
            "* 当前App版本：6000\n* 可用该插件的App版本：不限 - 5999\n");
}

TEST(PluginCatalogue, BuildingItems) {
  EXPECT_FALSE(PluginCatalogue::autoSwitchInitByTag(0, false));
  EXPECT_FALSE(PluginCatalogue::autoSwitchInitByTag(15, false));
  EXPECT_EQ(PluginCatalogue::autoSwitchInitByTag(13, false)->name, "vuro");
  EXPECT_FALSE(PluginCatalogue::isSupport(4));
  EXPECT_TRUE(PluginCatalogue::isSupport(14));

  int severe = 0;
  const int id = LogvekRoot::subscribe([&](const LogvekRawRecord& r) {
    if (r.level == LogvekLevel::Severe && r.message.contains("json解析错误")) ++severe;
  });
  // Unknown or mistyped tags give no item without logging. Unparseable or non-object text, or a
  // field of the wrong type, logs one severe record each.
  EXPECT_FALSE(PluginCatalogue::autoSwitchInit(Json{{"tag", "3"}}));
  EXPECT_FALSE(PluginCatalogue::autoSwitchInit(Json{{"tag", 99}}));
  EXPECT_EQ(severe, 0);
  EXPECT_FALSE(PluginCatalogue::autoSwitchInitByJsonStr("not json"));
  EXPECT_FALSE(PluginCatalogue::autoSwitchInitByJsonStr("[1]"));
  EXPECT_EQ(severe, 2);
  // A value of the wrong kind is logged and gives no item.
  EXPECT_FALSE(PluginCatalogue::autoSwitchInit(Json{{"tag", 2}, {"version", "x"}}));
  EXPECT_EQ(severe, 3);
  LogvekRoot::unsubscribe(id);
}

TEST(PluginCatalogue, ManagerListMerging) {
  auto none = [](qint64) { return false; };
  // 5 from the server: 13 in support order, the 5 from the server and 8 built-in.
  QList<MyPluginItemPtr> five = {serverItem(3), serverItem(1), serverItem(14), serverItem(8), serverItem(2)};
  // Missing tags are filled with built-in items, and the result follows support order.
  auto merged = PluginCatalogue::mergeSupportList(five, none);
  EXPECT_EQ(tagsOf(merged), PluginCatalogue::supportPluginTags());
  int fromServer = 0;
  for (const auto& i : merged) fromServer += i->info == "srv";
  EXPECT_EQ(fromServer, 5);

  // A complete list keeps the server's order.
  QList<MyPluginItemPtr> all;
  for (auto it = PluginCatalogue::supportPluginTags().rbegin(); it != PluginCatalogue::supportPluginTags().rend(); ++it)
    all << serverItem(*it);
  // All 13 support tags present keeps the server's order, here reversed so 14 comes first.
  auto kept = PluginCatalogue::mergeSupportList(all, none);
  EXPECT_EQ(kept.size(), 13);
  EXPECT_EQ(kept.first()->tag, 14);

  // Thirteen items that are one tag repeated are not a complete list.
  QList<MyPluginItemPtr> dup;
  for (int i = 0; i < 13; ++i) dup << serverItem(1, QString("copy%1").arg(i));
  // Duplicates make the list incomplete. The first copy of tag 1 is kept, and built-in items ask
  // the callback whether they are installed.
  auto fixed = PluginCatalogue::mergeSupportList(dup, [](qint64 t) { return t == 7; });
  EXPECT_EQ(tagsOf(fixed), PluginCatalogue::supportPluginTags());
  EXPECT_EQ(fixed[0]->info, "copy0");
  EXPECT_TRUE(fixed[1]->isInstalled);  // built-in item takes the store's installed flag
  // An empty server list gives all 13 built-in items.
  EXPECT_TRUE(PluginCatalogue::mergeSupportList({}, none).size() == 13);
}

TEST(AppAnimateConfig, CodesAndDefaults) {
  AppAnimateConfig_c def;
  EXPECT_EQ(def.toJsonStr().toStdString(), R"({"scrollLyricAnimateType":5,"musicWarpMiniLyricType":2})");
  auto c = AppAnimateConfig_c::fromJsonStr(R"({"scrollLyricAnimateType":3,"musicWarpMiniLyricType":3})");
  EXPECT_EQ(c.scrollLyricAnimateType, ScrollLyricAnimateStyleType_e::ScaleAndFade);
  EXPECT_EQ(c.musicWarpMiniLyricType, MiniLyricAutoType_e::Scroll);
  // An unknown code sends the whole config back to defaults, as unparseable text does.
  EXPECT_EQ(AppAnimateConfig_c::fromJsonStr(R"({"scrollLyricAnimateType":9})"), def);
  EXPECT_EQ(AppAnimateConfig_c::fromJsonStr("nope"), def);
  EXPECT_EQ(AppAnimateConfig_c::fromJson(c.toJson()), c);
}

}  // namespace
