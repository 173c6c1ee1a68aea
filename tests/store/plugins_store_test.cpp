/*
 * Exercises PluginsStore through its public calls: installing, updating and removing plugin items,
 * restoring installed plugins and settings at start, merging the server's plugin list with the
 * built-in catalogue, editing plugin settings, and the music cloud requests. The tests build fresh
 * PluginsStore objects on the account test environment, drive coroutine calls to completion with
 * runTask, and check the store's flags, the plugins table rows, stored setting keys, recorded UI
 * alerts, toasts and snack bars, and the requests the test server saw. Side effects outside the
 * store are observed by replacing PluginsStore::hooks() callbacks with recording lambdas. Some
 * writes are read back only after spinFor lets the event loop run.
 */
#include "store/plugins_store.h"

#include "account_test_env.h"
#include "builder_vek/store/my_global_store_base.h"
#include "store/plugin/plugin_catalogue.h"

#include <QFile>

#include <gtest/gtest.h>

using tnrtest::FakeReply;
using tnrtest::FakeRequest;

namespace {

// An item whose hooks the test scripts and counts.
class PluginsStoreScriptedItem : public MyPluginItem_c {
public:
  // Scripted answers: installAnswer is what onInstall returns, and initThrows makes onInit throw
  // after it has counted the call.
  bool installAnswer = true;
  bool initThrows = false;
  // Call counters compared against what the store is expected to invoke; each counts every entry,
  // including a call that then throws.
  int installs = 0, inits = 0, removes = 0;

  // A false answer makes the store refuse the install, leaving no flag and no row, as the refusal
  // test checks.
  QCoro::Task<bool> onInstall() override {
    ++installs;
    co_return installAnswer;
  }
  QCoro::Task<void> onInit() override {
    ++inits;
    // The counter moves before the throw, so a test can see both that the store called onInit and
    // that it carried on afterwards.
    if (initThrows) throw std::runtime_error("init broke");
    co_return;
  }
  QCoro::Task<void> onRemove() override {
    ++removes;
    co_return;
  }
};

// Scripted item for a catalogue tag with version 2 and the given app-version bounds; -1 means no
// bound, and the first limit case shows 0 as an upper bound also means none.
std::shared_ptr<PluginsStoreScriptedItem> pluginsStoreScripted(qint64 tag, qint64 minV, qint64 maxV) {
  auto item = std::make_shared<PluginsStoreScriptedItem>();
  item->tag = tag;
  item->name = PluginCatalogue::nameOf(tag);
  item->version = 2;
  item->minLimitAppVersion = minV;
  item->maxLimitAppVersion = maxV;
  return item;
}

// Server-side plugin record as the plugin list endpoint returns it; version defaults to 3 so the
// merge test can count items with version 3 as taken from the server.
Json pluginStoreJsonOf(qint64 tag, qint64 version = 3) {
  return Json{{"tag", tag}, {"name", "srv"}, {"info", ""}, {"depict", ""}, {"version", version},
              {"config", Json::object()}, {"minLimitAppVersion", -1}, {"maxLimitAppVersion", -1},
              {"isInstalled", false}, {"mainRoute", nullptr}};
}

class PluginsStoreTest : public tnrstoretest::AccountStoreTest {
protected:
  // Returns the stored payload text of the plugins table row for a tag, or nullopt when no row
  // exists.
  std::optional<QString> pluginRow(qint64 tag) {
    auto row = tnrtest::runTask(TnrDataBase::plugins->get(tag));
    if (!row) return std::nullopt;
    return row->info.data;
  }
};

TEST_F(PluginsStoreTest, InstallHonoursTheVersionLimits) {
  // The alert text shows the app version under test is 6000, so the second case, with both bounds
  // at 6000, proves the bounds are inclusive; alertEnd is only read when ok is false.
  struct Case {
    const char* name;
    qint64 minV, maxV;
    bool ok;
    const char* alertEnd;
  } cases[] = {
      {"no limits (0 means no upper limit)", -1, 0, true, nullptr},
      {"exactly this version", 6000, 6000, true, nullptr},
      {"too old for it", 6001, -1, false, "* 可用该插件的App版本：6001 - 不限\n"},
      {"too new for it", -1, 5999, false, "* 可用该插件的App版本：不限 - 5999\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears alerts from the previous case so each case counts only its own.
    ui_.alerts.clear();
    // A new store per case keeps installed state in memory from carrying over between cases.
    PluginsStore store;
    auto item = pluginsStoreScripted(9, c.minV, c.maxV);
    EXPECT_EQ(tnrtest::runTask(store.install(item)), c.ok);
    EXPECT_EQ(store.hasInstall(9), c.ok);
    EXPECT_EQ(pluginRow(9).has_value(), c.ok);
    EXPECT_EQ(item->installs, c.ok ? 1 : 0);
    EXPECT_EQ(item->inits, c.ok ? 1 : 0);
    EXPECT_EQ(item->isInstalled, c.ok);
    if (c.ok) {
      EXPECT_TRUE(ui_.alerts.isEmpty());
      // Removing the item clears what the successful install left before the next case installs
      // tag 9 again.
      tnrtest::runTask(store.remove(item));
    } else {
      ASSERT_EQ(ui_.alerts.size(), 1);
      EXPECT_EQ(ui_.alerts[0].title, "该插件和当前app版本不兼容");
      // The alert body begins with the current version line and ends with the plugin's range,
      // where a -1 bound is written as the no-limit word.
      EXPECT_TRUE(ui_.alerts[0].contentStr.startsWith("* 当前App版本：6000\n"));
      EXPECT_TRUE(ui_.alerts[0].contentStr.endsWith(c.alertEnd));
    }
  }
}

TEST_F(PluginsStoreTest, InstallUpdateRemoveAndRefusals) {
  PluginsStore store;
  auto refused = pluginsStoreScripted(7, -1, -1);
  // The install hook answers false, so nothing may be recorded for tag 7.
  refused->installAnswer = false;
  EXPECT_FALSE(tnrtest::runTask(store.install(refused)));
  EXPECT_FALSE(store.hasInstall(7));
  EXPECT_FALSE(pluginRow(7).has_value());

  auto first = pluginsStoreScripted(7, -1, -1);
  first->initThrows = true;  // a failing start does not undo the install
  EXPECT_TRUE(tnrtest::runTask(store.install(first)));
  // The throw from onInit is logged once under the init-error prefix instead of reaching the
  // caller of install.
  EXPECT_EQ(logs_.countPrefix("插件初始化异常"), 1);
  EXPECT_TRUE(store.hasInstall(7));

  // An update of an installed tag: no second install hook, a new start and a new row.
  auto update = pluginsStoreScripted(7, -1, -1);
  update->version = 5;
  EXPECT_TRUE(tnrtest::runTask(store.install(update)));
  EXPECT_EQ(update->installs, 0);
  EXPECT_EQ(update->inits, 1);
  // The store now holds the new item object for tag 7 and the list still has one entry, so an
  // update replaces rather than adds.
  EXPECT_EQ(store.pluginOf(7), update);
  // The row payload was rewritten with the update's version 5.
  EXPECT_EQ(jsonvek::parse(*pluginRow(7)).value("version", 0), 5);
  EXPECT_EQ(store.pluginList().size(), 1);

  tnrtest::runTask(store.remove(update));
  EXPECT_EQ(update->removes, 1);
  EXPECT_FALSE(update->isInstalled);
  EXPECT_FALSE(store.hasInstall(7));
  // The row deletion is checked only after the event loop has run for 20 ms.
  tnrtest::spinFor(20);
  EXPECT_FALSE(pluginRow(7).has_value());
  // An item for tag 0 that was never installed: remove must not call its onRemove hook.
  auto zero = pluginsStoreScripted(0, -1, -1);
  tnrtest::runTask(store.remove(zero));
  EXPECT_EQ(zero->removes, 0);
}

TEST_F(PluginsStoreTest, RestoreAtStartSwitchesFlagsAndConfigurations) {
  {
    // This store installs and configures, then is destroyed at the block end, so the restore below
    // starts from storage alone.
    PluginsStore store;
    for (qint64 tag : {qint64(1), qint64(9), qint64(13), qint64(11)})
      ASSERT_TRUE(tnrtest::runTask(store.install(store.autoSwitchInitByTag(tag))));
    // Installing tags 1, 9, 13 and 11 turns on these four flags; only tag 13's link to
    // enableMusicBgWeather is pinned down, by the removal at the end.
    EXPECT_TRUE(store.enableBilibili && store.enableSonavelClock && store.enableMusicBgWeather && store.enableLanServer);
    store.setSonavelClockFeedback(false);
    // Takes no value and flips the flag: this call turns it on, and the call after the restore
    // turns it off again.
    store.setSonavelClockShowIcon();
    LanServerConfig_c lan;
    // Non-default LAN settings, so the restore can be seen to bring them back.
    lan.showNotify = MyAbilityState_e::Disable;
    lan.viewName = "desk";
    store.setLanServerConfig(lan);
  }
  // Rows the restore must not take: the screen mask (not offered) and a broken payload.
  auto mask = PluginEntityDB::fromCreate(jsonvek::dump(pluginStoreJsonOf(4)), 4);
  tnrtest::runTask(TnrDataBase::plugins->set(mask));
  // A payload that fails to parse: the restore must log one json parse error and go on.
  auto broken = PluginEntityDB::fromCreate("{not json", 10);
  tnrtest::runTask(TnrDataBase::plugins->set(broken));
  tnrtest::spinFor(20);

  PluginsStore restored;
  tnrtest::runTask(restored.initDo());
  EXPECT_TRUE(restored.inited);
  // Only the four plugins installed above come back; the rows for tags 4 and 10 add nothing.
  EXPECT_EQ(restored.pluginList().size(), 4);
  EXPECT_TRUE(restored.enableBilibili);
  EXPECT_TRUE(restored.enableSonavelClock);
  EXPECT_TRUE(restored.enableMusicBgWeather);
  EXPECT_FALSE(restored.enableScreenMask);
  EXPECT_FALSE(restored.hasInstall(4));
  // A flag whose plugin was never installed stays off after the restore.
  EXPECT_FALSE(restored.enableBaiduPan);
  EXPECT_EQ(logs_.countPrefix("json解析错误"), 1);
  EXPECT_TRUE(pluginRow(10).has_value());  // the broken row stays
  EXPECT_FALSE(restored.sonavelClockFeedback);
  EXPECT_TRUE(restored.sonavelClockShowIcon);
  EXPECT_EQ(restored.lanServerConfig().showNotify, MyAbilityState_e::Disable);
  EXPECT_EQ(restored.lanServerConfig().viewName, "desk");

  // Settings at their defaults are stored as absence.
  restored.setSonavelClockFeedback(true);
  restored.setSonavelClockShowIcon();
  EXPECT_FALSE(restored.sonavelClockShowIcon);
  restored.setLanServerConfig(LanServerConfig_c());
  tnrtest::spinFor(20);
  EXPECT_FALSE(stored(PluginsStore::kClockFeedbackKey).has_value());
  EXPECT_FALSE(stored(PluginsStore::kClockShowIconKey).has_value());
  EXPECT_FALSE(stored(PluginsStore::kLanServerConfigKey).has_value());

  // Removing tag 13 turns its flag off on the store at once.
  tnrtest::runTask(restored.remove(restored.pluginOf(13)));
  EXPECT_FALSE(restored.enableMusicBgWeather);
}

TEST_F(PluginsStoreTest, ScriptManagerStartsAfterRestoreOnlyWhenScriptsAreOn) {
  int started = 0;
  // hooks() is shared by all stores, so every store in this test uses this counting callback.
  PluginsStore::hooks().scriptManagerInitDo = [&]() -> QCoro::Task<void> {
    ++started;
    co_return;
  };
  {
    // A store with nothing installed restores without starting the script manager.
    PluginsStore none;
    tnrtest::runTask(none.initDo());
  }
  EXPECT_EQ(started, 0);
  {
    PluginsStore store;
    // started is still 0 after this install and ends at 1, so only the later restore called the
    // hook.
    ASSERT_TRUE(tnrtest::runTask(store.install(store.autoSwitchInitByTag(5))));
  }
  PluginsStore restored;
  tnrtest::runTask(restored.initDo());
  EXPECT_TRUE(restored.enableScript);
  EXPECT_EQ(started, 1);
}

TEST_F(PluginsStoreTest, ServerListIsMergedByTagWithTheCatalogue) {
  // The catalogue's ordered tag list; all cases but one expect exactly this order back.
  const auto& support = PluginsStore::supportPluginTags();
  struct Case {
    const char* name;
    FakeReply reply;
    QList<qint64> expectTags;
    int fromServer;  // items with the server's version 3
  } cases[] = {
      {"five items fill in with built-ins", FakeReply::envelope(2000, Json::array({pluginStoreJsonOf(2), pluginStoreJsonOf(1), pluginStoreJsonOf(9), pluginStoreJsonOf(14), pluginStoreJsonOf(3)})),
       support, 5},
      {"duplicates are merged by tag, never shown twice",
       FakeReply::envelope(2000, [&] {
         // Every supported tag once, then a second tag-1 record with version 99; the expected 13
         // server items show the later copy was dropped, not merged over the first.
         Json all = Json::array();
         for (qint64 t : support) all.push_back(pluginStoreJsonOf(t));
         all.push_back(pluginStoreJsonOf(1, 99));
         return all;
       }()),
       support, 13},
      {"a complete list keeps the server's order",
       FakeReply::envelope(2000, [&] {
         Json all = Json::array();
         // Every supported tag in reverse catalogue order; with the list complete, the result
         // follows the server's order.
         for (auto it = support.rbegin(); it != support.rend(); ++it) all.push_back(pluginStoreJsonOf(*it));
         return all;
       }()),
       [&] {
         QList<qint64> r(support.rbegin(), support.rend());
         return r;
       }(),
       13},
      {"unknown tags are skipped", FakeReply::envelope(2000, Json::array({pluginStoreJsonOf(77), pluginStoreJsonOf(7)})), support, 1},
      {"server failure falls back to the catalogue", FakeReply::envelope(4011, nullptr), support, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case replaces the reply for the route, and a new store per case avoids reusing a
    // previous merge.
    fake_.on("/api/plugins/get/pluginList", c.reply);
    PluginsStore store;
    const auto list = tnrtest::runTask(store.getSupportPluginList());
    QList<qint64> tags;
    int server = 0;
    for (const auto& item : list) {
      tags << item->tag;
      // Catalogue items carry other versions, so version 3 marks an item supplied by the server.
      if (item->version == 3) ++server;
    }
    EXPECT_EQ(tags, c.expectTags);
    EXPECT_EQ(server, c.fromServer);
  }
  // The last request comes from the failing case; it still sent the app version and one tag
  // parameter per supported tag, with tag 7 second.
  const FakeRequest last = fake_.last("/api/plugins/get/pluginList");
  EXPECT_EQ(last.query.queryItemValue("appVersion"), "6000");
  EXPECT_EQ(last.query.allQueryItemValues("tag").size(), support.size());
  EXPECT_EQ(last.query.allQueryItemValues("tag").value(1), "7");
  // The final 4011 reply raised the list fetch failure toast.
  EXPECT_EQ(ui_.toasts.last(), "插件信息获取失败");
  PluginsStore store;
  fake_.clearRequests();
  // An empty tag list gives an empty result without any request.
  EXPECT_EQ(tnrtest::runTask(store.getPluginList({}))->size(), 0);
  EXPECT_EQ(fake_.requests().size(), 0);
}

TEST_F(PluginsStoreTest, ScreenMaskConfigIsEditedSavedAndShown) {
  QList<QPair<int, Json>> sent;
  QList<bool> shown;
  std::function<std::optional<QPair<QString, QString>>()> button;
  int refreshes = 0;
  // Hooks record overlay commands, mask show calls, the media extra button provider and playback
  // refreshes.
  PluginsStore::hooks().overlayOut = [&](int cmd, const Json& content) { sent.append(QPair<int, Json>(cmd, content)); };
  PluginsStore::hooks().overlayScreenMask = [&](bool show) -> QCoro::Task<void> {
    shown << show;
    co_return;
  };
  PluginsStore::hooks().setMediaExtraButton = [&](std::function<std::optional<QPair<QString, QString>>()> b) { button = b; };
  PluginsStore::hooks().updatePlaybackState = [&] { ++refreshes; };

  PluginsStore store;
  tnrtest::runTask(store.setScreenMaskConfig([](ScreenMaskConfig_c& c) {
    c.enable = true;
    c.opacity = 0.95;  // beyond what the mask allows
  }));
  ASSERT_TRUE(store.screenMaskConfig);
  // The 0.95 set by the editor is clamped down to 0.7.
  EXPECT_DOUBLE_EQ(store.screenMaskConfig->opacity, 0.7);
  // Enabling sends two overlay messages; the first has command 1200 and carries enable true.
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].first, 1200);
  EXPECT_EQ(sent[0].second.value("enable", false), true);
  EXPECT_EQ(shown, QList<bool>{true});
  ASSERT_TRUE(button);
  // While the mask is on, the media extra button offers the HideScreenMask action, and playback is
  // refreshed once.
  EXPECT_EQ(button()->second, "HideScreenMask");
  EXPECT_EQ(refreshes, 1);
  tnrtest::spinFor(20);
  // The saved JSON under kScreenMaskKey records the enabled mask.
  EXPECT_EQ(ScreenMaskConfig_c::fromJsonStr(*stored(PluginsStore::kScreenMaskKey)).enable, true);

  tnrtest::runTask(store.setScreenMaskConfig([](ScreenMaskConfig_c& c) {
    c.enable = false;
    c.showNotifyButton = false;
  }));
  // Disabling sends no further overlay message, hides the mask once and clears the media button
  // provider.
  EXPECT_EQ(sent.size(), 2);
  EXPECT_EQ(shown, (QList<bool>{true, false}));
  EXPECT_FALSE(button);

  // A new store loads the saved mask before editing it.
  PluginsStore again;
  // Passing no edit function still leaves a config loaded from storage, carrying the
  // showNotifyButton false saved by the first store.
  tnrtest::runTask(again.setScreenMaskConfig(nullptr, false));
  ASSERT_TRUE(again.screenMaskConfig);
  EXPECT_FALSE(again.screenMaskConfig->showNotifyButton);
}

TEST_F(PluginsStoreTest, AudioWaveControllerLivesExactlyWhileOn) {
  int made = 0;
  // Each call makes a new controller and counts it.
  PluginsStore::hooks().makeAudioWaveController = [&]() -> QCoro::Task<std::shared_ptr<QObject>> {
    ++made;
    co_return std::make_shared<QObject>();
  };
  PluginsStore store;
  tnrtest::runTask(store.setEnableAudioWave(true));
  EXPECT_TRUE(store.enableAudioWave);
  // A weak pointer watches the first controller so its disposal can be seen.
  std::weak_ptr<QObject> first = store.audioWaveController;
  EXPECT_FALSE(first.expired());
  // Enabling while already on builds a second controller and drops the first instead of reusing
  // it.
  tnrtest::runTask(store.setEnableAudioWave(true));
  EXPECT_TRUE(first.expired());  // the old one is disposed
  EXPECT_EQ(made, 2);
  tnrtest::runTask(store.setEnableAudioWave(false));
  EXPECT_FALSE(store.enableAudioWave);
  // Turning off releases the controller.
  EXPECT_FALSE(store.audioWaveController);
}

TEST_F(PluginsStoreTest, GreetingShowsOnlyWithAConfig) {
  QList<int> waited;
  // Records requested delays instead of sleeping.
  PluginsStore::hooks().waitMs = [&](int ms) -> QCoro::Task<void> {
    waited << ms;
    co_return;
  };
  PluginsStore store;
  // With no helloYSDConfig nothing is shown and nothing is awaited, since waited ends with a
  // single entry.
  tnrtest::runTask(store.helloYSDShowTip());
  EXPECT_TRUE(ui_.snackBars.isEmpty());
  // A default config shows the default title for 2000 ms and waits the same 2000 ms.
  store.helloYSDConfig = HelloYSDConfig_c{};
  tnrtest::runTask(store.helloYSDShowTip());
  ASSERT_EQ(ui_.snackBars.size(), 1);
  EXPECT_EQ(ui_.snackBars[0].title, "你好你好~");
  EXPECT_EQ(ui_.snackBars[0].durationMs, 2000);
  EXPECT_EQ(waited, QList<int>{2000});  // done only when the notice has gone
  store.helloYSDConfig->title = "早";
  store.saveHelloYSDConfig();
  tnrtest::spinFor(20);
  EXPECT_EQ(HelloYSDConfig_c::fromJsonStr(*stored(PluginsStore::kHelloYSDConfigKey))->title, "早");
  // Resetting the config and then saving deletes the stored key.
  store.helloYSDConfig.reset();
  store.saveHelloYSDConfig();
  tnrtest::spinFor(20);
  EXPECT_FALSE(stored(PluginsStore::kHelloYSDConfigKey).has_value());
}

TEST_F(PluginsStoreTest, LanNoticeFollowsTheSettingAndRecentPeers) {
  // Fixed clock: a peer seen 8 minutes before kNow counts as stale, one seen 1 second before as
  // recent.
  constexpr qint64 kNow = 10'000'000;
  QMap<int, QString> drawer;
  int nextId = 1;
  QList<qint64> peers;
  auto& h = PluginsStore::hooks();
  h.nowMs = [] { return kNow; };
  h.lanPeersLastSeenMs = [&] { return peers; };
  // Message drawer kept in a map; inserts get increasing ids from 1, so the expected maps can name
  // them.
  h.msgInsert = [&](QString svg, QString text, std::function<void()>) {
    EXPECT_EQ(svg, "server");
    drawer.insert(nextId, text);
    return nextId++;
  };
  h.msgHas = [&](int id) { return drawer.contains(id); };
  h.msgSetText = [&](int id, QString text) { drawer[id] = text; };
  h.msgRemove = [&](int id) { drawer.remove(id); };

  PluginsStore store;
  struct Step {
    const char* name;
    MyAbilityState_e mode;
    QList<qint64> peers;
    QMap<int, QString> drawer;
  } steps[] = {
      {"auto without peers", MyAbilityState_e::Auto, {}, {}},
      {"auto with only stale peers", MyAbilityState_e::Auto, {kNow - 8 * 60000}, {}},
      {"auto with a recent peer counts all", MyAbilityState_e::Auto, {kNow - 8 * 60000, kNow - 1000}, {{1, "共享与控制『2』"}}},
      {"the message is updated in place", MyAbilityState_e::Enable, {kNow - 8 * 60000}, {{1, "共享与控制『1』"}}},
      {"disabled removes it", MyAbilityState_e::Disable, {kNow}, {}},
      {"enabled shows it even without peers", MyAbilityState_e::Enable, {}, {{2, "共享与控制『0』"}}},
  };
  // The steps share one store and drawer, so each depends on the last: in auto mode a message
  // appears only when a peer is recent and then counts all peers (2 in step 3), enable mode counts
  // peers regardless (1, then 0), step 4 rewrites id 1 in place, step 5 removes it and step 6
  // inserts afresh as id 2.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    peers = s.peers;
    LanServerConfig_c c = store.lanServerConfig();
    c.showNotify = s.mode;
    store.setLanServerConfig(c, false);
    EXPECT_EQ(drawer, s.drawer);
    // lanServerNotifyId is held exactly while a message is in the drawer.
    EXPECT_EQ(store.lanServerNotifyId.has_value(), !s.drawer.isEmpty());
  }
}

TEST_F(PluginsStoreTest, FirstRunInstallsTheVideoSiteAndAnimationConfigIsKept) {
  int rebuilds = 0;
  // Counts app rebuild requests through the global hook, which is cleared again once the rebuild
  // is seen.
  MyGlobalStoreBase::setAppRebuildHook([&] { ++rebuilds; });
  PluginsStore store;
  // firstRunDo installs tag 1 with its row and flag and asks for one rebuild, which may arrive
  // later, hence spinUntil.
  tnrtest::runTask(store.firstRunDo());
  EXPECT_TRUE(store.hasInstall(1));
  EXPECT_TRUE(store.enableBilibili);
  EXPECT_TRUE(pluginRow(1).has_value());
  ASSERT_TRUE(tnrtest::spinUntil([&] { return rebuilds == 1; }));
  MyGlobalStoreBase::setAppRebuildHook(nullptr);

  EXPECT_EQ(store.appAnimateConfig().scrollLyricAnimateType, ScrollLyricAnimateStyleType_e::Scale);
  AppAnimateConfig_c c;
  c.musicWarpMiniLyricType = MiniLyricAutoType_e::Scroll;
  store.setAppAnimateConfig(c);
  tnrtest::spinFor(20);
  EXPECT_EQ(AppAnimateConfig_c::fromJsonStr(*stored(PluginsStore::kAppAnimateConfigKey)).musicWarpMiniLyricType,
            MiniLyricAutoType_e::Scroll);
  // Tag 12 is installed so the next store's restore turns on enableAppAnimate and reads the saved
  // config.
  ASSERT_TRUE(tnrtest::runTask(store.install(store.autoSwitchInitByTag(12))));
  PluginsStore next;
  tnrtest::runTask(next.initDo());
  EXPECT_TRUE(next.enableAppAnimate);
  EXPECT_EQ(next.appAnimateConfig().musicWarpMiniLyricType, MiniLyricAutoType_e::Scroll);
  // Setting the default config removes the stored key.
  next.setAppAnimateConfig(AppAnimateConfig_c());
  tnrtest::spinFor(20);
  EXPECT_FALSE(stored(PluginsStore::kAppAnimateConfigKey).has_value());
}

// ---------------------------------------------------------------- music cloud

class MusicCloudTest : public PluginsStoreTest {
protected:
  // Fixed clock used for the row sync time and the cache_time parameter.
  static constexpr qint64 kNow = 1'700'000'123'456;
  void SetUp() override {
    PluginsStoreTest::SetUp();
    PluginsStore::hooks().nowMs = [] { return kNow; };
  }
  // Root folder JSON whose files and dirs fields are JSON-encoded empty lists held as strings.
  static Json rootJson(const QString& name) {
    return Json{{"id", 1}, {"uid", 7}, {"name", name.toStdString()}, {"size", 0}, {"files", "[]"}, {"dirs", "[]"}};
  }
  // Writes a file of the given number of 'x' bytes and returns its path; the upload reads its size
  // from this file.
  QString songFile(qint64 bytes) {
    const QString path = xdg().root() + "/song.mp3";
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
    return path;
  }
};

TEST_F(MusicCloudTest, RootFolderAsksTheServerFirstAndFallsBackToItsCopy) {
  PluginsStore store;
  fake_.on("/api/cloud/rootDir/get", FakeReply::envelope(2000, rootJson("root-1")));
  // With no kept copy yet, no cache_time is sent; the answer is kept as a row whose syncTime is
  // kNow.
  auto first = tnrtest::runTask(store.cloud_netGetRootDir());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, "root-1");
  EXPECT_FALSE(fake_.last("/api/cloud/rootDir/get").query.hasQueryItem("cache_time"));
  tnrtest::spinFor(20);
  ASSERT_TRUE(row(PluginsStore::kMusicCloudRootKey));
  EXPECT_EQ(row(PluginsStore::kMusicCloudRootKey)->info.syncTime, kNow);

  struct Case {
    const char* name;
    FakeReply reply;
    std::optional<QString> answer;
  } cases[] = {
      {"not modified", FakeReply::envelope(2304), "root-1"},
      {"unreachable", FakeReply::dropped(), "root-1"},
      {"refused", FakeReply::envelope(4011, nullptr), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.on("/api/cloud/rootDir/get", c.reply);
    const auto got = tnrtest::runTask(store.cloud_netGetRootDir());
    EXPECT_EQ(got ? std::optional<QString>(got->name) : std::nullopt, c.answer);
    // Every later request sends cache_time as kNow in whole seconds: 1700000123456 / 1000 =
    // 1700000123.
    EXPECT_EQ(fake_.last("/api/cloud/rootDir/get").query.queryItemValue("cache_time"), QString::number(kNow / 1000));
  }
  // The refusal did not clear the kept root.
  EXPECT_EQ(store.musicCloudRoot->name, "root-1");
}

TEST_F(MusicCloudTest, UploadPutsOnlyWhenTheServerHasNoCopy) {
  PluginsStore store;
  const QString path = songFile(1024);
  QByteArray bytes(1024, 'x');
  auto upload = [&](qint64 lrcid = 0) {
    return tnrtest::runTask(store.cloud_netUpload(nullptr, bytes, "m5", "s1", "", Json{{"title", "t"}}, lrcid, {}, QFileInfo(path)));
  };
  // Stored already: the name comes back without a PUT.
  fake_.on("/api/proxy/cloud/upload/geturl", FakeReply::envelope(4013, "m5_s1"));
  auto src = upload();
  ASSERT_TRUE(src);
  EXPECT_EQ(src->src, "m5_s1");
  EXPECT_EQ(src->info().type, MySrcType_e::MyId);
  EXPECT_EQ(fake_.count("/cos/put"), 0);
  EXPECT_TRUE(ui_.toasts.isEmpty());
  const FakeRequest ask = fake_.last("/api/proxy/cloud/upload/geturl");
  // The size comes from the file, 1024 bytes; an lrcid of 0 is left out of the query.
  EXPECT_EQ(ask.query.queryItemValue("size"), "1024");
  EXPECT_FALSE(ask.query.hasQueryItem("lrcid"));
  EXPECT_EQ(ask.json().value("title", std::string()), "t");

  struct Case {
    const char* name;
    FakeReply put;
    bool ok;
  } cases[] = {{"stored", FakeReply::raw("", 200), true}, {"created is not the agreed answer", FakeReply::raw("", 201), false},
               {"no content", FakeReply::raw("", 204), false}, {"refused", FakeReply::raw("denied", 403), false}};
  // A 2000 reply gives the name and a PUT URL on the test server.
  fake_.on("/api/proxy/cloud/upload/geturl", FakeReply::envelope(2000, {{"name", "m5_s1"}, {"url", fake_.url("/cos/put").toStdString()}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.on("/cos/put", c.put);
    auto got = upload(12);
    EXPECT_EQ(got.has_value(), c.ok);
    const FakeRequest put = fake_.last("/cos/put");
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.body, bytes);
    EXPECT_EQ(put.header("x-cos-meta-md5"), "m5");
    // The PUT carries the file bytes and the md5 header but no JwtUser header.
    EXPECT_FALSE(put.hasHeader("JwtUser"));
    EXPECT_EQ(fake_.last("/api/proxy/cloud/upload/geturl").query.queryItemValue("lrcid"), "12");
  }
  fake_.clearRequests();
  // A file that does not exist makes the upload fail before any request.
  EXPECT_FALSE(tnrtest::runTask(store.cloud_netUpload(nullptr, {}, "m", "s", "", Json(), 0, {}, QFileInfo(xdg().root() + "/none.mp3"))));
  EXPECT_EQ(fake_.requests().size(), 0);

  struct Timeout {
    qint64 size;
    int ms;
  } timeouts[] = {{0, 20000}, {512 * 1024, 20000}, {1024 * 1024, 20000}, {3 * 1024 * 1024 / 2, 30000}, {100LL * 1024 * 1024, 2000000}};
  // The pairs fit 20000 ms per MiB with a floor of 20000 ms: 1.5 MiB gives 30000, 100 MiB gives
  // 2000000.
  for (const auto& t : timeouts) EXPECT_EQ(PluginsStore::uploadSendTimeoutMs(t.size), t.ms) << t.size;
}

TEST_F(MusicCloudTest, SmallCallsSendWhatTheyMustAndNothingOnEmptyInput) {
  PluginsStore store;
  // Empty input sends nothing: an empty name gives no URL and an empty removal list succeeds.
  EXPECT_EQ(tnrtest::runTask(store.cloud_netGetFileUrl("")), std::nullopt);
  EXPECT_TRUE(tnrtest::runTask(store.cloud_netRemoveFile({})));
  EXPECT_EQ(fake_.requests().size(), 0);

  fake_.on("/api/proxy/cloud/download/geturl", FakeReply::envelope(2000, "https://cos.example/a?sig=1"));
  EXPECT_EQ(tnrtest::runTask(store.cloud_netGetFileUrl("a&b")), "https://cos.example/a?sig=1");
  // The '&' in the name is encoded, so the decoded query value is the whole name.
  EXPECT_EQ(fake_.last("/api/proxy/cloud/download/geturl").query.queryItemValue("name", QUrl::FullyDecoded), "a&b");

  QList<MusicCloudFileEntity_c> files;
  for (const char* id : {"a1", "b&2", "c3"}) {
    MusicCloudFileEntity_c f;
    f.fileNameId = id;
    files << f;
  }
  fake_.on("/api/cloud/file/remove", FakeReply::envelope(5000, nullptr));
  EXPECT_FALSE(tnrtest::runTask(store.cloud_netRemoveFile(files)));
  EXPECT_EQ(ui_.toasts.last(), "删除失败");
  const FakeRequest removed = fake_.last("/api/cloud/file/remove");
  EXPECT_EQ(removed.method, "POST");
  // One hash parameter per file, in order, with the special character encoded, and an empty body.
  EXPECT_EQ(removed.query.allQueryItemValues("hash", QUrl::FullyDecoded), (QStringList{"a1", "b&2", "c3"}));
  EXPECT_TRUE(removed.body.isEmpty());

  fake_.on("/api/cloud/vip/get", FakeReply::envelope(2000, {{"has_size", 100}, {"use_size", 40}}));
  auto vip = tnrtest::runTask(store.cloud_getVipInfo());
  ASSERT_TRUE(vip);
  EXPECT_EQ(store.musicCloudUserInfo->use_size, 40);
  fake_.on("/api/cloud/vip/get", FakeReply::envelope(4011, nullptr));
  // A failed fetch returns nothing but keeps the earlier record.
  EXPECT_FALSE(tnrtest::runTask(store.cloud_getVipInfo()));
  EXPECT_EQ(store.musicCloudUserInfo->use_size, 40);  // the kept record stays

  fake_.on("/api/proxy/cloud/hasfile", FakeReply::envelope(4004, nullptr));
  ui_.toasts.clear();
  // hasFile hands back the reply code without showing a toast.
  EXPECT_EQ(tnrtest::runTask(store.cloud_hasFile("m", "s")).code, 4004);
  EXPECT_TRUE(ui_.toasts.isEmpty());
}

TEST_F(MusicCloudTest, FolderSaveSendsItsListsAndNeverAnUnreadList) {
  PluginsStore store;
  fake_.on("/api/cloud/dir/set", FakeReply::envelope(2000));
  MusicCloudEntity_c dir = MusicCloudEntity_c::fromJson(rootJson("mine"));
  EXPECT_TRUE(tnrtest::runTask(store.cloud_netSetDir(dir)));
  // The folder id and both lists travel as form fields.
  const QUrlQuery form = fake_.last("/api/cloud/dir/set").form();
  EXPECT_EQ(form.queryItemValue("id"), "1");
  EXPECT_EQ(form.queryItemValue("files", QUrl::FullyDecoded), "[]");
  EXPECT_EQ(form.queryItemValue("dirs", QUrl::FullyDecoded), "[]");

  MusicCloudEntity_c broken = dir;
  // Files text that does not parse as a list makes the save fail before any request.
  broken.files = "{this is not a list";
  fake_.clearRequests();
  EXPECT_FALSE(tnrtest::runTask(store.cloud_netSetDir(broken)));
  EXPECT_EQ(fake_.requests().size(), 0);
}

}  // namespace
