/*
 * Tests the stored server address settings and the network client: reading and saving the JSON
 * server setting, the user-agent JSON with its nested device info, the per-source header builders,
 * header merging, and the cookies of a GET sent to a local fake server. The fixture restores the
 * default addresses and removes the save hook after each test, so the global settings do not leak
 * between tests.
 */
#include "manager/my_url.h"
#include "manager/tnr_net_client.h"

#include "fixtures/fake_server.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace {

class MyUrlTest : public ::testing::Test {
protected:
  void TearDown() override {
    MyUrl_e::resetDefaults();
    MyUrl_e::setSaveHook({});
  }
};

TEST_F(MyUrlTest, StoredServerSetting) {
  const QString defPrefix = MyUrl_e::myUrl_prefix();
  EXPECT_TRUE(defPrefix.endsWith("/"));
  EXPECT_FALSE(MyUrl_e::myUrl_origin().endsWith("/"));
  EXPECT_EQ("https://" + MyUrl_e::myUrl_host() + "/", defPrefix);

  MyUrl_e::applyStored(R"({"prefix":"http://127.0.0.1:9/api/"})");
  EXPECT_EQ(MyUrl_e::myUrl_prefix(), "http://127.0.0.1:9/api/");
  EXPECT_EQ(MyUrl_e::myUrl_host(), MyUrl_e::kDefApiHost);  // the others keep their defaults

  MyUrl_e::resetDefaults();
  tnrtest::LogCapture logs;
  // Five inputs must produce exactly two parse-error logs, and afterwards the null host field has
  // kept its default while the origin string has been applied.
  for (const char* bad : {"not json", "[1]"}) MyUrl_e::applyStored(QString(bad));
  MyUrl_e::applyStored(QString("null"));
  MyUrl_e::applyStored(std::nullopt);
  MyUrl_e::applyStored(QString(R"({"host":null,"origin":"o"})"));
  EXPECT_EQ(logs.severe("Json解析错误").size(), 2);
  EXPECT_EQ(logs.severe("Json解析错误")[0].logger, "MyNet_c");
  EXPECT_EQ(MyUrl_e::myUrl_prefix(), defPrefix);
  EXPECT_EQ(MyUrl_e::myUrl_host(), MyUrl_e::kDefApiHost);
  EXPECT_EQ(MyUrl_e::myUrl_origin(), "o");

  // The hook receives the storage key and the serialised JSON in place of real storage, with
  // fields written in prefix, referer, origin, host order.
  qint64 key = 0;
  QString text;
  MyUrl_e::setSaveHook([&](qint64 k, QString t) {
    key = k;
    text = t;
  });
  MyUrl_e::setServer("p/", "r/", "o", "h");
  MyUrl_e::save_myServer();
  EXPECT_EQ(key, 1200007);
  EXPECT_EQ(text, R"({"prefix":"p/","referer":"r/","origin":"o","host":"h"})");
}

TEST(TnrNetClient, ClientInfo) {
  // The user agent is JSON whose device_info field is itself a JSON string, hence the second
  // parse.
  const Json info = jsonvek::parse(TnrNetClient_c::getUserAgentStr());
  EXPECT_EQ(info["name"], "SonavelMusic");
  EXPECT_EQ(info["version"], 6000);
  EXPECT_EQ(info["versionStr"], "0.60.0");
  EXPECT_EQ(info["appBranch"], "Main");
  EXPECT_EQ(info["system_type"], "linux");
  ASSERT_TRUE(info["device_info"].is_string());
  const Json device = jsonvek::parse(QString::fromStdString(info["device_info"].get<std::string>()));
  for (const char* k : {"majorVersion", "buildLab", "buildLabEx", "buildNumber", "platformId", "minorVersion", "csdVersion",
                        "displayVersion", "productName", "releaseId", "deviceId"})
    EXPECT_TRUE(device.contains(k)) << k;
  // Never the raw machine id, which other programs can match.
  const QString machine = QString::fromLatin1(QSysInfo::machineUniqueId());
  // Skipped where the platform gives no machine id, since an empty string would match any text.
  if (!machine.isEmpty()) {
    EXPECT_FALSE(TnrNetClient_c::getUserAgentStr().contains(machine));
  }
  // Two calls must give the same text, so whatever device id is derived stays stable within a run.
  EXPECT_EQ(TnrNetClient_c::getUserAgentStr(), TnrNetClient_c::getUserAgentStr());
}

TEST(TnrNetClient, HeaderBuilders) {
  // The Host header is the URL's authority, port included.
  const auto my = TnrNetClient_c::getMySrcHeaders("https://files.example:81/a.mp3");
  EXPECT_EQ(my.get("Host"), "files.example:81");
  EXPECT_EQ(my.get("Referer"), MyUrl_e::myUrl_referer());
  EXPECT_EQ(my.get("Origin"), MyUrl_e::myUrl_origin());
  EXPECT_EQ(my.get("User-Agent"), TnrNetClient_c::getUserAgentStr());
  // Text that is not a URL falls back to the configured API host; with false as the second
  // argument, no User-Agent is set.
  EXPECT_EQ(TnrNetClient_c::getOrvaneHeaders("no-host", false).get("Host"), MyUrl_e::myUrl_host());
  EXPECT_FALSE(TnrNetClient_c::getOrvaneHeaders("no-host", false).has("User-Agent"));

  const auto bili = TnrNetClient_c::getBiliSrcHeaders("https://upos-media.example/v.m4s");
  EXPECT_EQ(bili.get("Host"), "upos-media.example");
  EXPECT_EQ(bili.get("Referer"), "https://www.bilibili.com/");
  EXPECT_EQ(bili.get("Origin"), "https://www.bilibili.com");
  EXPECT_NE(bili.get("User-Agent"), TnrNetClient_c::kBiliPresetUA);
  EXPECT_EQ(TnrNetClient_c::getBiliSpaceHeaders("x").get("Origin"), "https://space.bilibili.com");

  MyNetHeaders_c into{{"content-type", "a"}, {"X", "1"}};
  // Keys match without regard to case: the incoming Content-Type value overwrites the existing
  // entry, the existing spelling of the key is kept, and new keys are appended.
  const auto merged = TnrNetClient_c::setHeaders({{"Content-Type", "b"}, {"Y", "2"}}, into);
  EXPECT_EQ(merged, (MyNetHeaders_c{{"content-type", "b"}, {"X", "1"}, {"Y", "2"}}));

  EXPECT_EQ(tnrtest::runTask(TnrNetClient_c::autoGetHeaders(MySrc_c<>::fromString("/music/a.flac"))), std::nullopt);
  EXPECT_EQ(tnrtest::runTask(TnrNetClient_c::getBaiduPanHeaders()).get("User-Agent"), "pan.baidu.com");
  EXPECT_EQ(tnrtest::runTask(TnrNetClient_c::getAliDriveHeaders()), std::nullopt);
  EXPECT_EQ(TnrBiliHeaders_c::toString(TnrBiliHeaders_e::Space), "TnrBiliHeaders_e.Space");
}

TEST(TnrNetClient, BiliGetCookies) {
  tnrtest::FakeServer fake;
  fake.on("/v", tnrtest::FakeReply::raw("{}"));
  TnrNetClient_c client("h", "o", fake.baseUrl() + "/", "r", "{}");
  TnrNetClient_c::setHeaderProviders({.aliDriveAuthorization = {}, .webdav = {}, .biliTokenCookie = [] { return QString("SESSDATA=tok"); }});
  // With the token cookie requested, the provider's cookie is appended to the caller's Cookie with
  // "; ". With it off and no header type, neither Cookie nor Referer is sent.
  tnrtest::runTask(client.bili_get(fake.url("/v"), {.addBiliTokenCookie = true, .header = {{"Cookie", "a=1"}}}));
  EXPECT_EQ(fake.last("/v").header("Cookie"), "a=1; SESSDATA=tok");
  EXPECT_EQ(fake.last("/v").header("Referer"), "https://www.bilibili.com/");
  tnrtest::runTask(client.bili_get(fake.url("/v"), {.addBiliTokenCookie = false, .headerType = TnrBiliHeaders_e::None}));
  EXPECT_FALSE(fake.last("/v").hasHeader("Cookie"));
  EXPECT_FALSE(fake.last("/v").hasHeader("Referer"));
  // Removes the providers so the lambda does not stay installed for later tests.
  TnrNetClient_c::setHeaderProviders({});
}

}  // namespace
