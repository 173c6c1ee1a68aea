// First-run agreement, update and notice checks of the settings store against
// the loopback stand-in of the account server.

#include "store/setting_store.h"

#include "fixtures/fake_server.h"
#include "manager/tnr_net_client.h"
#include "store/setting_procedure_views.h"
#include "store/store_test_env.h"
#include "support/recording_ui_port.h"

namespace {

using tnrtest::FakeReply;
namespace Key = SettingStoreKey;

// Version record as the procedure endpoints return it; important and necessary default to -1, and
// platform and branch default to linux and Main.
Json version(qint64 v, const char* str, qint64 important = -1, qint64 necessary = -1, const char* log = "",
             const char* type = "linux", const char* branch = "Main") {
  return Json{{"name", "SonavelMusic"}, {"version", v},       {"version_str", str}, {"type", type},
              {"branch", branch},       {"important", important}, {"necessary", necessary}, {"log", log},
              {"created_time", 0}};
}

class SettingProcedureTest : public tnrstoretest::StoreDbTest {
protected:
  // Points the net client at the test server, keeping the old prefix, then creates and restores a
  // SettingStore for each test.
  void SetUp() override {
    StoreDbTest::SetUp();
    savedPrefix_ = TnrNetClient_c::to().prefix;
    TnrNetClient_c::to().prefix = fake_.baseUrl();
    store_ = std::make_unique<SettingStore>();
    tnrtest::runTask(store_->initDo());
  }
  // Restores the prefix and clears the shared views and hooks singletons so callbacks set by one
  // test cannot fire in the next; the store is dropped before the database fixture tears down.
  void TearDown() override {
    TnrNetClient_c::to().prefix = savedPrefix_;
    SettingProcedureViews_c::instance() = {};
    SettingStore::hooks() = {};
    store_.reset();
    StoreDbTest::TearDown();
  }
  tnrtest::FakeServer fake_;
  tnrtest::RecordingUiPort ui_;
  std::unique_ptr<SettingStore> store_;
  QString savedPrefix_;
};

TEST_F(SettingProcedureTest, UpdateIsOfferedOnlyForANewerVersionNotSkipped) {
  struct Case {
    const char* name;
    qint64 last;
    qint64 ignoreVersion;
    bool enableIgnore;
    bool offered;
    int lowestRequests;
  };
  // The app version is 6000: an update is offered only when last is above it and, with skipping
  // on, differs from ignoreVersion; the lowest version is fetched once, only when offered.
  const Case cases[] = {
      {"same version", 6000, 6000, true, false, 0},
      {"older version", 5900, 6000, true, false, 0},
      {"newer version", 6100, 6000, true, true, 1},
      {"newer but skipped", 6100, 6100, true, false, 0},
      {"skipped, asked without skipping", 6100, 6100, false, true, 1},
  };
  fake_.on("/api/procedure/get/lowestVersion", FakeReply::envelope(2000, version(5000, "0.50.0")));
  for (const auto& c : cases) {
    fake_.clearRequests();
    fake_.on("/api/procedure/get/lastVersion", FakeReply::envelope(2000, version(c.last, "x")));
    store_->ignoreVersion = c.ignoreVersion;
    auto r = tnrtest::runTask(store_->checkUpdate(false, c.enableIgnore));
    EXPECT_EQ(r.has_value(), c.offered) << c.name;
    EXPECT_EQ(fake_.count("/api/procedure/get/lowestVersion"), c.lowestRequests) << c.name;
  }
  // The check sends the platform and branch, here linux and Main.
  const auto q = fake_.last("/api/procedure/get/lastVersion").query;
  EXPECT_EQ(q.queryItemValue("type"), "linux");
  EXPECT_EQ(q.queryItemValue("branch"), "Main");
}

TEST_F(SettingProcedureTest, NecessaryUpdateNeedsCode100AndANewerLowestVersion) {
  struct Case {
    const char* name;
    FakeReply reply;
    bool necessary;
    qint64 storedNecessary;
  };
  // Necessary needs necessary 100 and a lowest version above 6000; failure, empty data or no
  // connection still leave a lowestVersion, with necessary 200.
  const Case cases[] = {
      {"necessary", FakeReply::envelope(2000, version(6001, "a", -1, 100)), true, 100},
      {"lowest is this version", FakeReply::envelope(2000, version(6000, "a", -1, 100)), false, 100},
      {"not marked necessary", FakeReply::envelope(2000, version(6500, "a", -1, 50)), false, 50},
      {"server failure", FakeReply::envelope(5000, nullptr, "down"), false, 200},
      {"empty data", FakeReply::envelope(2000, Json::object()), false, 200},
      {"unreachable", FakeReply::dropped(), false, 200},
  };
  for (const auto& c : cases) {
    fake_.on("/api/procedure/get/lowestVersion", c.reply);
    // Cleared so each case fetches again instead of reusing the kept record.
    store_->lowestVersion.reset();
    EXPECT_EQ(tnrtest::runTask(store_->isNecessaryUpdate()), c.necessary) << c.name;
    ASSERT_TRUE(store_->lowestVersion) << c.name;
    EXPECT_EQ(store_->lowestVersion->necessary, c.storedNecessary) << c.name;
  }
}

TEST_F(SettingProcedureTest, SkippedVersionAndSeenNoticeOnlyGrow) {
  // Only larger values are kept: 5900 after 6100 changes neither the field nor the stored text.
  store_->setIgnoreVersion(6100);
  store_->setIgnoreVersion(5900);
  EXPECT_EQ(store_->ignoreVersion, 6100);
  EXPECT_EQ(stored(Key::ignoreVersion), QString("6100"));
  store_->setIgnoreNotice(7);
  store_->setIgnoreNotice(3);
  EXPECT_EQ(store_->ignoreNoticeId, 7);
  EXPECT_EQ(stored(Key::ignoreNoticeId), QString("7"));
}

TEST_F(SettingProcedureTest, NoticeIsShownOnceAndTheSheetMarksItSeen) {
  fake_.on("/api/procedure/get/lastNotice",
           FakeReply::envelope(2000, Json{{"id", 5}, {"title", "维护通知"}, {"content", "今晚维护"}, {"created_time", 0}}));
  auto n = tnrtest::runTask(store_->checkNotice(false));
  ASSERT_TRUE(n);
  EXPECT_EQ(n->title, "维护通知");
  // The sheet shows the title as a heading over the content, and id 5 is stored as seen.
  tnrtest::runTask(store_->showNotice());
  ASSERT_EQ(ui_.sheets.size(), 1);
  EXPECT_EQ(ui_.sheets[0].first, "新通知");
  EXPECT_EQ(ui_.sheets[0].second, "## 维护通知\n\n今晚维护\n");
  EXPECT_EQ(stored(Key::ignoreNoticeId), QString("5"));
  // Seen: not offered again, unless asked without skipping.
  EXPECT_FALSE(tnrtest::runTask(store_->checkNotice(false)));
  // A false second argument turns skipping off, so the seen notice comes back.
  EXPECT_TRUE(tnrtest::runTask(store_->checkNotice(false, false)));
}

TEST_F(SettingProcedureTest, NoNoticeOnlyToastsAndStoresNothing) {
  // An empty object means no notice: showNotice only toasts and stores nothing.
  fake_.on("/api/procedure/get/lastNotice", FakeReply::envelope(2000, Json::object()));
  EXPECT_FALSE(tnrtest::runTask(store_->checkNotice(false)));
  tnrtest::runTask(store_->showNotice());
  EXPECT_EQ(ui_.toasts, QStringList{"暂无新通知 ~ "});
  EXPECT_TRUE(ui_.sheets.isEmpty());
  EXPECT_FALSE(row(Key::ignoreNoticeId));
}

TEST_F(SettingProcedureTest, ChecksWithPromptsOffShowNothingWhenTheServerFails) {
  fake_.on("/api/procedure/get/lastVersion", FakeReply::envelope(4011, nullptr));
  fake_.on("/api/procedure/get/lastNotice", FakeReply::envelope(4011, nullptr));
  EXPECT_FALSE(tnrtest::runTask(store_->checkUpdate(false)));
  EXPECT_FALSE(tnrtest::runTask(store_->checkNotice(false)));
  EXPECT_TRUE(ui_.toasts.isEmpty());
  // With prompts on, the call's own text is shown.
  EXPECT_FALSE(tnrtest::runTask(store_->getLastVersion(true)));
  EXPECT_EQ(ui_.toasts, QStringList{"新版本信息获取失败"});
}

TEST_F(SettingProcedureTest, ChangeLogIsRenderedNewestFirst) {
  fake_.on("/api/procedure/get/versionLog",
           FakeReply::envelope(2000, Json::array({version(6001, "A", -1, -1, "a"), version(6002, "B", 100, -1, "b"),
                                                  version(6003, "C", -1, -1, "c")})));
  auto log = tnrtest::runTask(store_->getVersionLog());
  ASSERT_TRUE(log);
  // Newest first; an important value of 100 adds a marker line, and each entry ends with a rule
  // line.
  EXPECT_EQ(SettingStore::buildVersionLogToMDText(log),
            "## C\nc\n- - -\n## B\n` 重要 `\nb\n- - -\n## A\na\n- - -\n");
  // The default start point is the app version, 6000.
  EXPECT_EQ(fake_.last("/api/procedure/get/versionLog").query.queryItemValue("from"), "6000");
  EXPECT_TRUE(store_->versionLog);
  // Another start point is not kept.
  store_->versionLog.reset();
  // A log fetched from another start point is not kept in versionLog.
  tnrtest::runTask(store_->getVersionLog(5000));
  EXPECT_FALSE(store_->versionLog);
  EXPECT_EQ(SettingStore::buildVersionLogToMDText(std::nullopt), "");
  // A dated record carries its date line.
  QList<ProcedureUpdateEntity_c> dated = {ProcedureUpdateEntity_c::fromJson(version(6001, "D"))};
  // A nonzero created_time adds a date line, 16 characters long, in place of the marker.
  dated[0].created_time = 1700000000;
  EXPECT_EQ(SettingStore::buildVersionLogToMDText(dated),
            "## D\n` " + SettingStore::dateLine(1700000000) + " `\n\n- - -\n");
  EXPECT_EQ(SettingStore::dateLine(1700000000).size(), 16);
  // Data that is not a list gives none.
  fake_.on("/api/procedure/get/versionLog", FakeReply::envelope(2000, Json{{"a", 1}}));
  EXPECT_FALSE(tnrtest::runTask(store_->getVersionLog()));
}

TEST_F(SettingProcedureTest, UpdateSheetIsFixedWhenTheUpdateIsNecessary) {
  fake_.on("/api/procedure/get/lastVersion", FakeReply::envelope(2000, version(6100, "0.61.0", 100)));
  fake_.on("/api/procedure/get/versionLog", FakeReply::envelope(2000, Json::array({version(6100, "0.61.0")})));
  std::optional<SettingUpdateSheet_c> shown;
  SettingProcedureViews_c::instance().updateSheet = [&](SettingUpdateSheet_c s) -> QCoro::Task<void> {
    shown = s;
    co_return;
  };
  for (bool necessary : {false, true}) {
    // A lowest version of 6100, above 6000, with necessary 100 makes the sheet necessary.
    fake_.on("/api/procedure/get/lowestVersion",
             FakeReply::envelope(2000, version(necessary ? 6100 : 6000, "x", -1, 100)));
    store_->lowestVersion.reset();
    store_->versionLog.reset();
    shown.reset();
    ASSERT_TRUE(tnrtest::runTask(store_->checkUpdate(false)));
    tnrtest::runTask(store_->showUpdate());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->necessary, necessary);
    EXPECT_TRUE(shown->important);
    EXPECT_EQ(shown->versionStr, "0.61.0");
    EXPECT_TRUE(shown->markdown.startsWith("## 0.61.0\n"));
  }
  // "忽略本次" skips exactly this version; "更新" opens the download page.
  shown->onIgnore();
  EXPECT_EQ(store_->ignoreVersion, 6100);
  shown->onUpdate();
  ASSERT_EQ(ui_.navigations.size(), 1);
  EXPECT_EQ(ui_.navigations[0].route, "/serverManage/app/download");
  // Nothing to offer: no sheet.
  store_->lastVersion = ProcedureUpdateEntity_c::fromJson(version(6000, "same"));
  shown.reset();
  tnrtest::runTask(store_->showUpdate());
  EXPECT_FALSE(shown);
}

TEST_F(SettingProcedureTest, DownloadListIsSortedByPlatformAndBranch) {
  fake_.on("/api/procedure/get/download/list",
           FakeReply::envelope(2000, Json::array({version(6000, "w", -1, -1, "", "windows"),
                                                  version(6000, "b", -1, -1, "", "linux", "Beta"),
                                                  version(6000, "a", -1, -1, "", "android"),
                                                  version(6000, "l", -1, -1, "", "linux")})));
  auto list = tnrtest::runTask(store_->getDownloadList());
  ASSERT_TRUE(list);
  QStringList order;
  for (const auto& r : *list) order << r.version_str;
  // Android first with order value 60, windows next with 58, and linux Main before linux Beta.
  EXPECT_EQ(order, (QStringList{"a", "w", "l", "b"}));
  EXPECT_EQ(SettingStore::downloadOrderValue(list->at(0)), 60);
  EXPECT_EQ(SettingStore::downloadOrderValue(list->at(1)), 58);
}

TEST_F(SettingProcedureTest, PublishingSendsTheRecordInQueryAndForm) {
  // The route key names the method, so only a POST gets this reply.
  fake_.on("POST /api/procedure/add/version", FakeReply::envelope(2000));
  ProcedureUpdateEntity_c r = ProcedureUpdateEntity_c::fromJson(version(6100, "0.61.0", 100, -1, "更新日志"));
  r.downlist = {{"官网", "下载", "https://example.org/x"}};
  EXPECT_TRUE(tnrtest::runTask(store_->postAddVersion(r)));
  const auto req = fake_.last("/api/procedure/add/version");
  // Scalar fields travel in the query, while log and downlist go in the form body.
  EXPECT_EQ(req.query.queryItemValue("version"), "6100");
  EXPECT_EQ(req.query.queryItemValue("version_str"), "0.61.0");
  EXPECT_EQ(req.query.queryItemValue("important"), "100");
  EXPECT_EQ(req.form().queryItemValue("log", QUrl::FullyDecoded), "更新日志");
  EXPECT_TRUE(req.form().queryItemValue("downlist", QUrl::FullyDecoded).contains("https://example.org/x"));
  fake_.on("POST /api/procedure/add/version", FakeReply::envelope(4011));
  EXPECT_FALSE(tnrtest::runTask(store_->postAddVersion(r)));
}

}  // namespace
