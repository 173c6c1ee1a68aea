// Records without sources: drive tokens, the stored session, server versions
// and notices, queue states and audio qualities.
#include "entity/download_src_state.h"
#include "entity/drive_tokens.h"
#include "entity/music_cloud_upload_state.h"
#include "entity/my_audio_quality.h"
#include "entity/procedure_update_entity.h"
#include "entity/user_private_entity.h"

#include "entity_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

TEST(DriveTokens, RoundTripAndAuthorization) {
  // Tokens round-trip exactly. AliDrive authorization is the type and the token joined by a space,
  // "Bearer at", and there is none when type is missing; Baidu uses the bare access token, and a
  // default token has none.
  const QString ali = R"({"type":"Bearer","accessToken":"at","reflushToken":"rt","expires":1700000000})";
  auto a = AliDriveToken_c::fromJsonStr(ali);
  EXPECT_EQ(jsonvek::dump(a.toJson()), ali);
  EXPECT_EQ(a.getAuthorization().value_or(""), "Bearer at");
  EXPECT_FALSE(AliDriveToken_c::fromJsonStr(R"({"accessToken":"at"})").getAuthorization().has_value());

  const QString baidu = R"({"scope":"basic","accessToken":"at","reflushToken":"rt","expires":9})";
  auto b = BaiduPanToken_c::fromJsonStr(baidu);
  EXPECT_EQ(jsonvek::dump(b.toJson()), baidu);
  EXPECT_EQ(b.getAuthorization().value_or(""), "at");
  EXPECT_FALSE(BaiduPanToken_c().getAuthorization().has_value());
}

TEST(DriveTokens, FailuresLogOnlyTheLengthOfTheSecretText) {
  tnrtest::LogCapture log;
  // A string expires fails the Baidu read, giving an empty token and expires 0, and plain text
  // fails the Ali read. Each logs once, no message contains the token text, and the first entry's
  // second part holds the input's length instead.
  const QString secret = R"({"accessToken":"TOPSECRET","expires":"soon"})";
  auto b = BaiduPanToken_c::fromJsonStr(secret);
  EXPECT_EQ(b.accessToken, "");
  EXPECT_EQ(b.expires, 0);
  auto a = AliDriveToken_c::fromJsonStr("not json TOPSECRET");
  EXPECT_EQ(a.accessToken, "");
  ASSERT_EQ(log.countPrefix("json 解析错误"), 2);
  for (const auto& r : log.entries) EXPECT_FALSE(r.message.contains("TOPSECRET"));
  EXPECT_EQ(log.items()[0].msg->at(1), QString::number(secret.size()));
}

TEST(DriveTokens, BiliCookiesSkipBadEntriesAndFormTheHeader) {
  tnrtest::LogCapture log;
  // Cookies are read from Set-Cookie values: Path, Domain and HttpOnly are left out of the header,
  // the non-string 3 is skipped with one log line, and the name=value pairs are joined with "; ".
  auto t = BiliToken_c::fromJsonStr(
      R"({"token":"r","cookies":["SESSDATA=abc; Path=/; Domain=.example.invalid; HttpOnly",3,"bili_jct=def"]})");
  EXPECT_EQ(t.token, "r");
  ASSERT_EQ(t.cookies.size(), 2);
  EXPECT_EQ(t.getCookieStr().value_or(""), "SESSDATA=abc; bili_jct=def");
  EXPECT_EQ(log.countPrefix("Cookie.fromSetCookieValue 失败"), 1);
  // The header survives a round trip, no cookies give no header, and broken text gives an empty
  // token.
  auto back = BiliToken_c::fromJson(t.toJson());
  EXPECT_EQ(back.getCookieStr(), t.getCookieStr());
  EXPECT_FALSE(BiliToken_c::fromJsonStr("{}").getCookieStr().has_value());
  EXPECT_EQ(BiliToken_c::fromJsonStr("{bad").token, "");
}

TEST(UserPrivateEntity, PasswordNeverWrittenAndBadTextGivesDefaults) {
  // passwd is read but always written as "", and a reset jwt is written as null.
  auto u = UserPrivateEntity_c::fromJsonStr(R"({"uid":7,"name":"n","passwd":"pw","jwt":"j"})");
  EXPECT_EQ(u.uid, 7);
  EXPECT_EQ(u.passwd, "pw");
  EXPECT_EQ(u.toJsonStr(), R"({"uid":7,"name":"n","passwd":"","jwt":"j"})");
  u.jwt.reset();
  EXPECT_EQ(u.toJsonStr(), R"({"uid":7,"name":"n","passwd":"","jwt":null})");

  tnrtest::LogCapture log;
  // Non-JSON, a string uid and an array each give uid -1 and no jwt, logging once each under
  // UserStore.
  for (const char* bad : {"nope", R"({"uid":"7"})", "[]"}) {
    auto d = UserPrivateEntity_c::fromJsonStr(bad);
    EXPECT_EQ(d.uid, -1) << bad;
    EXPECT_FALSE(d.jwt.has_value());
  }
  EXPECT_EQ(log.countPrefix("json 解析错误", "UserStore"), 3);
}

TEST(ProcedureUpdateEntity, FixtureAndDefaults) {
  auto r = ProcedureUpdateEntity_c::fromJson(Json::parse(tnrtest::entityFixture("procedure_update.json").toStdString()));
  EXPECT_EQ(r.version, 6100);
  EXPECT_EQ(r.branch, "Main");  // null
  EXPECT_EQ(r.important, 100);
  // The second download entry has no link or depict, and downlistToJsonStr writes both as empty
  // strings.
  ASSERT_EQ(r.downlist.size(), 2);
  EXPECT_EQ(r.downlist[1].name, "only");
  EXPECT_EQ(r.downlist[1].link, "");
  EXPECT_EQ(r.downlistToJsonStr(),
            R"([{"name":"deb","depict":"x","link":"https://example.invalid/a.deb"},{"name":"only","depict":"","link":""}])");

  // With only version present, branch is "Main", type is the current platform, necessary and
  // important are -1 and downlist is empty; constructing with 100 sets type "android".
  auto m = ProcedureUpdateEntity_c::fromJson(Json{{"version", 6100}});
  EXPECT_EQ(m.version, 6100);
  EXPECT_EQ(m.branch, "Main");
  EXPECT_EQ(m.type, ProcedureUpdateEntity_c::currentPlatform());
  EXPECT_EQ(m.necessary, -1);
  EXPECT_EQ(m.important, -1);
  EXPECT_TRUE(m.downlist.isEmpty());
  EXPECT_EQ(ProcedureUpdateEntity_c(100).type, "android");
}

TEST(ProcedureUpdateEntity, BrokenDownlistAndWrongTypesNeverStopTheRead) {
  tnrtest::LogCapture log;
  // An empty string or "[]" downlist gives no entries and no log; non-JSON text also gives none
  // but logs once under SettingStore.
  for (const char* dl : {"", "[]"}) EXPECT_TRUE(ProcedureUpdateEntity_c::fromJson(Json{{"downlist", dl}}).downlist.isEmpty());
  EXPECT_EQ(log.count(), 0);
  EXPECT_TRUE(ProcedureUpdateEntity_c::fromJson(Json{{"downlist", "not json"}}).downlist.isEmpty());
  EXPECT_EQ(log.countPrefix("json 解析错误", "SettingStore"), 1);

  log.clear();
  // A string version falls back to -1 while name is still read, so this read goes on past a bad
  // key and logs it once.
  auto r = ProcedureUpdateEntity_c::fromJson(Json{{"version", "6100"}, {"name", "n"}});
  EXPECT_EQ(r.version, -1);
  EXPECT_EQ(r.name, "n");
  EXPECT_EQ(log.count(), 1);
}

TEST(ProcedureNoticeEntity, DefaultsAndIgnoredKeys) {
  // id is absent and stays -1, uid and state are not used, and a string id also gives -1.
  auto n = ProcedureNoticeEntity_c::fromJson(Json::parse(R"({"uid":1,"title":"t","content":"**c**","created_time":5,"state":1})"));
  EXPECT_EQ(n.id, -1);
  EXPECT_EQ(n.title, "t");
  EXPECT_EQ(n.content, "**c**");
  EXPECT_EQ(n.created_time, 5);
  EXPECT_EQ(ProcedureNoticeEntity_c::fromJson(Json{{"id", "x"}}).id, -1);
}

TEST(EntityEnums, TextFormsCodesAndQualities) {
  // toString prefixes each member with its enum's type name, and sheetText for Ignore ends its
  // message with ": " and the given name.
  EXPECT_EQ(DownloadSrcState_c::toString(DownloadSrcState_e::Downloading), "DownloadSrcState_e.Downloading");
  EXPECT_EQ(DownloadSrcState_c::toString(DownloadSrcItemState_e::Faild), "DownloadSrcItemState_e.Faild");
  EXPECT_EQ(MusicCloudUploadState_c::toString(MusicCloudUploadItemState_e::UPloadingFile),
            "MusicCloudUploadItemState_e.UPloadingFile");
  EXPECT_EQ(MusicCloudUploadState_c::sheetText(MusicCloudUploadItemState_e::Ignore, "歌"), "已存在，忽略上传: 歌");
  EXPECT_EQ(MusicCloudUploadState_c::sheetText(MusicCloudUploadState_e::Stop), "已全部完成上传");

  struct Row {
    MyAudioQuality_e q;
    int code;
    const char* name;
  } rows[] = {{MyAudioQuality_e::Undefined, 0, "undefined"}, {MyAudioQuality_e::Lower, 1, "lower"},
              {MyAudioQuality_e::Standard, 10, "standard"},  {MyAudioQuality_e::HQ, 20, "hq"},
              {MyAudioQuality_e::SQ, 30, "sq"},              {MyAudioQuality_e::Hifi, 40, "hires"},
              {MyAudioQuality_e::Upper, 100, "upper"}};
  // Each quality maps to its code and lowercase name in both directions; Hifi's name is "hires",
  // and 25 has no quality.
  for (const auto& r : rows) {
    EXPECT_EQ(MyAudioQuality_c::toCode(r.q), r.code);
    EXPECT_EQ(MyAudioQuality_c::toEnum(r.code), r.q);
    EXPECT_EQ(MyAudioQuality_c::toName(r.q), r.name);
  }
  EXPECT_FALSE(MyAudioQuality_c::toEnum(25).has_value());
  // Size 0 gives Undefined. At duration 1000, 1411*1024 gives Hifi, 321*1024 SQ, 320*1024 HQ and
  // 128*1024 Standard, so SQ begins just above 320*1024; compareTo ranks HQ below SQ.
  EXPECT_EQ(MyAudioQuality_c::getQuality_bySizeDur(0, 1000), MyAudioQuality_e::Undefined);
  EXPECT_EQ(MyAudioQuality_c::getQuality_bySizeDur(1411 * 1024, 1000), MyAudioQuality_e::Hifi);
  EXPECT_EQ(MyAudioQuality_c::getQuality_bySizeDur(321 * 1024, 1000), MyAudioQuality_e::SQ);
  EXPECT_EQ(MyAudioQuality_c::getQuality_bySizeDur(320 * 1024, 1000), MyAudioQuality_e::HQ);
  EXPECT_EQ(MyAudioQuality_c::getQuality_bySizeDur(128 * 1024, 1000), MyAudioQuality_e::Standard);
  EXPECT_LT(MyAudioQuality_c::compareTo(MyAudioQuality_e::HQ, MyAudioQuality_e::SQ), 0);
}

}  // namespace
