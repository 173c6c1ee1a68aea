// Lyric, user, WebDAV connection, music-cloud and background-style records.
#include "entity/lyric_entity.h"
#include "entity/music_cloud_entity.h"
#include "entity/music_warp_background_type.h"
#include "entity/user_data_entity.h"
#include "entity/webdav_entity.h"

#include "entity_fixture.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

// The fixture must come back unchanged from toJsonStr_noSrc, so the no-src writer keeps the
// fixture's key order and escaping; src is empty after this read, yet srcAvailable is true, so
// that flag is not taken from whether src is filled.
TEST(LyricEntity, HeaderRoundTripAndSrc) {
  const QString text = tnrtest::entityFixture("lyric.json");
  auto l = LyricEntity_c::fromJsonStr(text);
  EXPECT_EQ(l->src_info.type, MySrcType_e::Local);
  EXPECT_EQ(l->src_info.src_position.value_or(""), "/music/晴天.lrc");
  EXPECT_TRUE(l->srcAvailable);
  EXPECT_FALSE(l->src.isNotEmpty());
  EXPECT_EQ(l->toJsonStr_noSrc(), text);

  // An empty object gives lrcid -1, and src_info is written as the string "{}", so src_info is
  // kept as nested JSON text rather than as an object.
  auto d = LyricEntity_c::fromJsonStr("{}");
  EXPECT_EQ(d->lrcid, -1);
  EXPECT_EQ(d->toJson_noSrc()["src_info"].get<std::string>(), "{}");

  // src may be given as a JSON object, from which the one lyric line is read, while toJson_noSrc
  // leaves the src key out entirely.
  auto withSrc = LyricEntity_c::fromJsonStr(R"({"src":{"ti":"t","lrc":[{"time":1.5,"content":"a"}]}})");
  ASSERT_EQ(withSrc->src.lrc.size(), 1);
  EXPECT_FALSE(withSrc->toJson_noSrc().contains("src"));
}

TEST(LyricEntity, SrcFailuresAndDigest) {
  tnrtest::LogCapture log;
  // An empty src string counts as no lyrics and logs nothing; the non-JSON src that follows logs
  // once under LyricStore but keeps lrcid 5.
  EXPECT_FALSE(LyricEntity_c::fromJsonStr(R"({"src":""})")->src.isNotEmpty());
  EXPECT_EQ(log.count(), 0);
  auto bad = LyricEntity_c::fromJsonStr(R"({"lrcid":5,"src":"abc"})");
  EXPECT_EQ(bad->lrcid, 5);
  EXPECT_EQ(log.countPrefix("json['src'] 解析错误", "LyricStore"), 1);
  // A string lrcid fails the top-level read, so lrcid stays -1 and the log prefix differs from the
  // nested src error; src_fromJsonStr logs with its own prefix that has no space.
  EXPECT_EQ(LyricEntity_c::fromJsonStr(R"({"lrcid":"5"})")->lrcid, -1);
  EXPECT_EQ(log.countPrefix("json 解析错误", "LyricStore"), 1);
  EXPECT_FALSE(LyricEntity_c::src_fromJsonStr("not json").isNotEmpty());
  EXPECT_EQ(log.countPrefix("json解析错误", "LyricStore"), 1);

  auto src = LyricEntity_c::src_fromJsonStr(R"({"ti":"t","lrc":[{"time":1.0,"content":"a"},{"time":2.0,"content":"b"}]})");
  // getLrcHash is the hex MD5 of the UTF-8 of src.toJsonStr(), so it is stable across calls and
  // changes when any line's content changes.
  const QString h = LyricEntity_c::getLrcHash(src);
  EXPECT_EQ(h, QString::fromLatin1(QCryptographicHash::hash(src.toJsonStr().toUtf8(), QCryptographicHash::Md5).toHex()));
  EXPECT_EQ(h, LyricEntity_c::getLrcHash(src));
  src.lrc[1].content = "c";
  EXPECT_NE(h, LyricEntity_c::getLrcHash(src));
}

TEST(LyricEntity, CopyForEditing) {
  // copyWith sets access to 200 rather than copying 0, and src_info and the lyric lines are deep
  // copies: edits to the copy leave the original's position "1" and content "a".
  auto l = LyricEntity_c::fromJsonStr(R"({"access":0,"src_info":"{\"type\":\"myid\",\"src_position\":\"1\"}","src":{"lrc":[{"time":1.0,"content":"a"}]}})");
  auto c = l->copyWith();
  EXPECT_EQ(c->access, 200);
  c->src_info.src_position = "2";
  c->src.lrc[0].content = "b";
  EXPECT_EQ(l->src_info.src_position.value_or(""), "1");
  EXPECT_EQ(l->src.lrc[0].content, "a");
}

TEST(UserDataEntity, ReadWriteAndTokens) {
  // token_alidrive arrives as JSON text inside a string and is parsed into alidriveToken, while
  // the empty token_bili leaves biliToken unset.
  auto u = UserDataEntity_c::fromJson(Json::parse(
      R"({"uid":7,"name":"n","passwd":"typed","icon":"https://example.invalid/a.png","level":3,"has_tag_qq":true,"token_alidrive":"{\"type\":\"Bearer\",\"accessToken\":\"a\",\"reflushToken\":\"r\",\"expires\":5}","token_bili":""})"));
  EXPECT_EQ(u.uid, 7);
  EXPECT_EQ(u.icon.src, "https://example.invalid/a.png");
  ASSERT_TRUE(u.alidriveToken.has_value());
  EXPECT_FALSE(u.biliToken.has_value());
  const Json j = u.toJson();
  // toJson blanks passwd, leaves out the unset bili token and writes the ali token back as compact
  // JSON text.
  EXPECT_EQ(j["passwd"], "");
  EXPECT_FALSE(j.contains("token_bili"));
  EXPECT_EQ(j["token_alidrive"].get<std::string>(), R"({"type":"Bearer","accessToken":"a","reflushToken":"r","expires":5})");
  // Walking the keys pins the writer's order: uid first, icon ninth and token_alidrive last.
  auto keys = std::vector<std::string>();
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys.front(), "uid");
  EXPECT_EQ(keys[8], "icon");
  EXPECT_EQ(keys.back(), "token_alidrive");

  // Missing keys give uid -1 and level 0, and the result writes exactly like a default-constructed
  // record.
  auto d = UserDataEntity_c::fromJson(Json::object());
  EXPECT_EQ(d.uid, -1);
  EXPECT_EQ(d.level, 0);
  EXPECT_EQ(d.toJsonStr(), UserDataEntity_c().toJsonStr());
}

TEST(UserDataEntity, WrongKindNeverThrows) {
  tnrtest::LogCapture log;
  // A string uid stops the read, so the valid name is not kept either; the one logged error must
  // not contain the token text.
  auto u = UserDataEntity_c::fromJson(Json::parse(R"({"uid":"7","name":"n","token_alidrive":"{\"accessToken\":\"SECRET\"}"})"));
  EXPECT_EQ(u.uid, -1);
  EXPECT_EQ(u.name, "");
  EXPECT_EQ(log.countPrefix("json 解析错误", "UserStore"), 1);
  for (const auto& e : log.entries) EXPECT_FALSE(e.message.contains("SECRET"));
  EXPECT_EQ(UserDataEntity_c::fromJson(Json::array()).uid, -1);
}

TEST(UserDataEntity, MergeRules) {
  // cFromJson merges into an existing record: a non-empty name overwrites, an empty passwd and a
  // null motto keep the old values, and an absent uid is untouched. Both tokens end up cleared
  // even though neither key is in the input.
  UserDataEntity_c r(5);
  r.name = "old";
  r.passwd = "pw";
  r.motto = "m";
  r.alidriveToken = AliDriveToken_c{"Bearer", "a", "r", 1};
  r.biliToken = BiliToken_c{};
  ASSERT_TRUE(UserDataEntity_c::cFromJson(Json{{"name", "new"}, {"passwd", ""}, {"motto", nullptr}}, r));
  EXPECT_EQ(r.name, "new");
  EXPECT_EQ(r.passwd, "pw");
  EXPECT_EQ(r.motto, "m");
  EXPECT_EQ(r.uid, 5);
  EXPECT_FALSE(r.alidriveToken.has_value());
  EXPECT_FALSE(r.biliToken.has_value());

  tnrtest::LogCapture log;
  // Keys before the wrong one are merged; the rest are not.
  EXPECT_FALSE(UserDataEntity_c::cFromJsonStr(R"({"uid":9,"name":"x","state":"bad","phone":"p"})", r));
  // uid and name come before the bad state and were merged; phone comes after it and stays empty.
  EXPECT_EQ(r.uid, 9);
  EXPECT_EQ(r.name, "x");
  EXPECT_EQ(r.phone, "");
  // Unparsable text also returns false, and each failure logs once under UserStore, which gives
  // two.
  EXPECT_FALSE(UserDataEntity_c::cFromJsonStr("nope", r));
  EXPECT_EQ(log.countPrefix("json 解析错误", "UserStore"), 2);
}

TEST(WebdavEntity, RoundTripDefaultsAndSecretSafeFailure) {
  // The stored text must round-trip exactly through toString, including the empty depict,
  // certificate and appinfo.
  const QString text =
      R"({"id":12,"uid":7,"access":200,"state":200,"name":"家","depict":"","link":"https://dav.example.invalid/","username":"u","passwd":"enc","selfSignedCertPEM":"","appinfo":"","created_time":1,"lasted_time":2})";
  auto w = WebdavEntity_c::fromJsonStr(text);
  EXPECT_EQ(w.id, 12);
  EXPECT_EQ(w.toString(), text);
  // The copy's appinfo is separate: changing its type leaves the original Undefined.
  auto c = w.copyWith();
  c.appinfo.info().type = MySrcType_e::UrlLink;
  EXPECT_EQ(w.appinfo.info().type, MySrcType_e::Undefined);

  // Defaults give id -1 and created_time 0, and appinfo is written as an empty string.
  auto d = WebdavEntity_c::fromJsonStr("{}");
  EXPECT_EQ(d.id, -1);
  EXPECT_EQ(d.created_time, 0);
  EXPECT_EQ(d.toJson()["appinfo"], "");

  tnrtest::LogCapture log;
  // A string id gives the default id and one log line under WebdavStore, and the passwd value must
  // not appear in any log message.
  const QString bad = R"({"passwd":"SECRET","id":"x"})";
  EXPECT_EQ(WebdavEntity_c::fromJsonStr(bad).id, -1);
  ASSERT_EQ(log.countPrefix("json 解析错误", "WebdavStore"), 1);
  for (const auto& e : log.entries) EXPECT_FALSE(e.message.contains("SECRET"));
}

TEST(WebdavEntity, OnlyTheStoredCertificateIsTrusted) {
  // Each PEM fixture gets a trailing newline before parsing, and both must load as non-null
  // certificates.
  QSslCertificate a(tnrtest::entityFixture("dav_cert_a.pem").toLatin1() + "\n");
  QSslCertificate b(tnrtest::entityFixture("dav_cert_b.pem").toLatin1() + "\n");
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  WebdavEntity_c w;
  // With no stored PEM no failing certificate is accepted; once a's PEM is stored only a is
  // accepted and b is still refused.
  EXPECT_FALSE(w.acceptsFailedCertificate(a));
  w.selfSignedCertPEM = QString::fromLatin1(a.toPem());
  EXPECT_TRUE(w.acceptsFailedCertificate(a));
  EXPECT_FALSE(w.acceptsFailedCertificate(b));
}

TEST(MusicCloud, FilesSongsAndSources) {
  // fileNameId is two parts joined by an underscore, and toJson must write all keys back in the
  // same order.
  auto f = MusicCloudFileEntity_c::fromJson(Json::parse(
      R"({"fileNameId":"0cc175b9c0f1b6a831c399e269772661_86f7e437faa5a7fce15d1ddcb9eaeaea377667b8","size":3000,"icon":"","info":"{\"name\":\"n\",\"artist\":\"a\",\"duration\":1000}","lrcid":57,"fileName":"n.mp3"})"));
  EXPECT_EQ(jsonvek::dump(f.toJson()),
            R"({"fileNameId":"0cc175b9c0f1b6a831c399e269772661_86f7e437faa5a7fce15d1ddcb9eaeaea377667b8","size":3000,"icon":"","info":"{\"name\":\"n\",\"artist\":\"a\",\"duration\":1000}","lrcid":57,"fileName":"n.mp3"})");
  // getAudioSrc gives a MyId source whose hash_md5 is the part before the underscore and whose
  // duration 1000 comes from info.
  auto src = f.getAudioSrc();
  EXPECT_EQ(src.info().type, MySrcType_e::MyId);
  EXPECT_EQ(src.info().hash_md5.value_or(""), "0cc175b9c0f1b6a831c399e269772661");
  EXPECT_EQ(src.info().duration.value_or(0), 1000);
  // toSong gives sid 1000000, info and icon equal to the file's, and turns lrcid 57 into a MyId
  // lyric "57"; lrcid 0 gives an empty lyric.
  auto s = f.toSong();
  EXPECT_EQ(s->sid, 1000000);
  EXPECT_EQ(s->info, f.info);
  EXPECT_EQ(s->icon, f.icon);
  EXPECT_EQ(s->lyric.info().type, MySrcType_e::MyId);
  EXPECT_EQ(s->lyric.src, "57");
  f.lrcid = 0;
  EXPECT_EQ(f.toSong()->lyric.toString(), "");
  // Without exactly one underscore no md5 is taken: "nounderscore" and "a_b_c" both give none.
  for (const char* id : {"nounderscore", "a_b_c"}) {
    f.fileNameId = id;
    EXPECT_FALSE(f.getAudioSrc().info().hash_md5.has_value()) << id;
  }
  // copyWith copies info deeply, so renaming the copy leaves the original's name "n".
  auto copy = f.copyWith();
  copy.info->name = "x";
  EXPECT_EQ(f.info->name, "n");

  tnrtest::LogCapture log;
  // A missing info still gives an info with an empty name, plus one log line.
  auto noInfo = MusicCloudFileEntity_c::fromJson(Json::parse(R"({"fileNameId":"x"})"));
  EXPECT_EQ(noInfo.info->name, "");
  EXPECT_EQ(log.count(), 1);
}

TEST(MusicCloud, FolderContentAndSaving) {
  tnrtest::LogCapture log;
  // An empty files string gives an empty list, while "{}" is an object rather than an array, so
  // parseContentFiles and getContentList return no value; none of these log.
  auto empty = MusicCloudEntity_c::fromJsonStr(R"({"id":1,"files":"","dirs":"[{\"id\":2}]"})");
  EXPECT_EQ(empty.getContentList()->size(), 0);
  auto obj = MusicCloudEntity_c::fromJsonStr(R"({"files":"{}"})");
  EXPECT_FALSE(obj.parseContentFiles().has_value());
  EXPECT_FALSE(obj.getContentList().has_value());
  EXPECT_EQ(log.count(), 0);

  auto folder = MusicCloudEntity_c::fromJsonStr(
      R"({"id":1,"uid":7,"name":"root","state":1,"type":1,"size":10,"files":"[{\"fileNameId\":\"a_b\",\"size\":10,\"info\":\"{\\\"name\\\":\\\"x\\\",\\\"artist\\\":\\\"\\\"}\"}]","dirs":"[{\"id\":2,\"name\":\"sub\"}]","created_time":1,"lasted_time":2})");
  // dirs is kept as the raw text and written back unchanged.
  EXPECT_EQ(folder.toJson()["dirs"], R"([{"id":2,"name":"sub"}])");
  auto items = folder.getContentList();
  ASSERT_TRUE(items.has_value());
  ASSERT_EQ(items->size(), 1);  // sub-folders are not listed
  // prevFile puts the new file at the front of the kept list and adds its size: 10 + 3000 = 3010.
  MusicCloudFileEntity_c up;
  up.fileNameId = "c_d";
  up.size = 3000;
  ASSERT_TRUE(folder.prevFile(up));
  EXPECT_EQ(folder.size, 3010);
  EXPECT_EQ(folder.keptFiles()->first().fileNameId, "c_d");
  // The saved text lists the new file first and then the original "a_b".
  const auto saved = folder.saveContentFiles();
  ASSERT_TRUE(saved.has_value());
  EXPECT_TRUE(saved->startsWith(R"([{"fileNameId":"c_d")"));
  EXPECT_TRUE(saved->contains(R"("fileNameId":"a_b")"));
  // The server's sub-folders go back exactly as they came.
  EXPECT_EQ(folder.saveContentDirs(), R"([{"id":2,"name":"sub"}])");

  // Files that cannot be read are never replaced by the one new file.
  auto broken = MusicCloudEntity_c::fromJsonStr(R"({"files":"[{\"size\":\"big\"}]","size":50})");
  // Because the stored files text cannot be read, prevFile returns false, size stays 50,
  // saveContentFiles gives nothing and files keeps the original text.
  EXPECT_FALSE(broken.prevFile(up));
  EXPECT_EQ(broken.size, 50);
  EXPECT_FALSE(broken.saveContentFiles().has_value());
  EXPECT_EQ(broken.files, R"([{"size":"big"}])");

  // Unparsable text gives id -1 and size 0.
  auto d = MusicCloudEntity_c::fromJsonStr("bad");
  EXPECT_EQ(d.id, -1);
  EXPECT_EQ(d.size, 0);
}

TEST(MusicCloud, UserInfo) {
  // Missing sizes default to 0, but unlike the other records a wrong-kind use_flow throws instead
  // of falling back.
  auto u = MusicCloudUserInfo_c::fromJson(Json::parse(R"({"uid":1,"has_size":100,"use_size":40,"has_flow":3})"));
  EXPECT_EQ(u.has_size, 100);
  EXPECT_EQ(u.use_size, 40);
  EXPECT_EQ(MusicCloudUserInfo_c::fromJson(Json::object()).has_size, 0);
  EXPECT_ANY_THROW(MusicCloudUserInfo_c::fromJson(Json::parse(R"({"use_flow":"x"})")));
}

class WarpBackgroundTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Resetting the plug-in state and the init flag means each test starts with no loaded lists.
    // The write callback records every key and value into written, and the read coroutine counts
    // each call and returns only keys found in stored.
    MusicWarpBackgroundType_c::onWeatherPluginRemove();
    MusicWarpBackgroundType_c::useWeatherTypeInited = false;
    MusicWarpBackgroundType_c::setSettingsPort(
        {[this](int key, QString v) { written[key] = v; },
         [this](QList<int> keys) -> QCoro::Task<QMap<int, QString>> {
           ++reads;
           QMap<int, QString> out;
           for (int k : keys)
             if (stored.contains(k)) out[k] = stored[k];
           co_return out;
         }});
  }
  void TearDown() override {
    // The port's lambdas capture this, so clearing the port stops later tests from reaching this
    // fixture's maps after it is destroyed.
    MusicWarpBackgroundType_c::setSettingsPort({});
    MusicWarpBackgroundType_c::onWeatherPluginRemove();
  }
  // written holds what the code saved, stored is what a read returns, and reads counts read calls.
  QMap<int, QString> written, stored;
  int reads = 0;
};

TEST_F(WarpBackgroundTest, CodesNamesAndLists) {
  using T = MusicWarpBackgroundType_e;
  // Codes 3 and 5 map to WeatherAuto and Auto, while 0 and 6 have no type; MaskDynamicColorful's
  // code is 4.
  EXPECT_EQ(MusicWarpBackgroundType_c::toEnum(3), T::WeatherAuto);
  EXPECT_EQ(MusicWarpBackgroundType_c::toEnum(5), T::Auto);
  EXPECT_FALSE(MusicWarpBackgroundType_c::toEnum(0).has_value());
  EXPECT_FALSE(MusicWarpBackgroundType_c::toEnum(6).has_value());
  EXPECT_EQ(MusicWarpBackgroundType_c::toName(T::MaskDynamicColorful), "动态渐变色");
  EXPECT_EQ(MusicWarpBackgroundType_c::toCode(T::MaskDynamicColorful), 4);

  using W = WeathervekType_e;
  // Sunny, both times, is dropped from the light list, leaving Thunder, and the accepted list is
  // written through the port as "[24]".
  EXPECT_TRUE(MusicWarpBackgroundType_c::setUseWeatherType({W::Sunny, W::Thunder, W::Sunny}, true));
  EXPECT_EQ(MusicWarpBackgroundType_c::lightWeather(), (QList<W>{W::Thunder}));
  EXPECT_EQ(written.value(1210028), "[24]");
  EXPECT_EQ(MusicWarpBackgroundType_c::getLightWeather(), W::Thunder);
  written.clear();
  // A call that leaves nothing valid returns false and writes nothing: Sunny alone for light,
  // Cloudy for night, or an empty list. The night list stays at its default {LightRain}.
  EXPECT_FALSE(MusicWarpBackgroundType_c::setUseWeatherType({W::Sunny}, true));
  EXPECT_FALSE(MusicWarpBackgroundType_c::setUseWeatherType({W::Cloudy}, false));
  EXPECT_FALSE(MusicWarpBackgroundType_c::setUseWeatherType({}, false));
  EXPECT_TRUE(written.isEmpty());
  EXPECT_EQ(MusicWarpBackgroundType_c::nightWeather(), (QList<W>{W::LightRain}));
}

TEST_F(WarpBackgroundTest, LoadsStoredListsOncePerPluginStart) {
  using W = WeathervekType_e;
  // The stored night entry holds 99, which is not a known code, and the light entry is not JSON.
  stored[1210029] = "[21, 99, 22]";
  stored[1210028] = "not json";
  tnrtest::runTask(MusicWarpBackgroundType_c::initUseWeatherType());
  // Before onWeatherPluginStart, init reads no settings.
  EXPECT_EQ(reads, 0);  // plug-in not running
  MusicWarpBackgroundType_c::onWeatherPluginStart();
  tnrtest::runTask(MusicWarpBackgroundType_c::initUseWeatherType());
  EXPECT_EQ(reads, 1);
  // Loading drops 99, keeps 21 and 22 in order as CloudyNight and LightRain, and writes the
  // cleaned list "[21,22]" back; the unreadable light entry gives {MediumSnow}.
  EXPECT_EQ(MusicWarpBackgroundType_c::nightWeather(), (QList<W>{W::CloudyNight, W::LightRain}));
  EXPECT_EQ(written.value(1210029), "[21,22]");
  EXPECT_EQ(MusicWarpBackgroundType_c::lightWeather(), (QList<W>{W::MediumSnow}));
  stored[1210029] = "[10]";
  // A second init does not read again even though the stored value changed, so loading happens
  // once per plug-in start.
  tnrtest::runTask(MusicWarpBackgroundType_c::initUseWeatherType());
  EXPECT_EQ(reads, 1);
  MusicWarpBackgroundType_c::onWeatherPluginRemove();
  // Removing the plug-in resets the night list to its default {LightRain}.
  EXPECT_EQ(MusicWarpBackgroundType_c::nightWeather(), (QList<W>{W::LightRain}));
}

}  // namespace
