// The typed infos of sources: written keys, reading rules, copies, equality.
#include "entity/lyric_src_info.h"
#include "entity/song_append_lyric_info.h"
#include "entity/song_audio_src_info.h"
#include "entity/song_video_src_info.h"
#include "entity/webdav_src_info.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

TEST(SongAudioSrcInfo, WrittenKeys) {
  SongAudioSrcInfo_c u;
  u.size = 5;
  u.quality = MyAudioQuality_e::SQ;
  u.hash_md5 = "x";
  EXPECT_EQ(u.toJson().dump(), "{}");

  SongAudioSrcInfo_c a(MySrcType_e::Local);
  EXPECT_EQ(a.toJson().dump(), R"({"type":"local","size":null,"duration":null,"quality":0})");
  a.size = 10;
  a.duration = 20;
  a.quality = MyAudioQuality_e::Hifi;
  a.appInfo1 = "p";
  a.fileName = "f";
  a.hash_md5 = "m";
  a.hash_sha1 = "s";
  EXPECT_EQ(a.toJson().dump(),
            R"({"type":"local","size":10,"duration":20,"quality":40,"fileName":"f","appInfo1":"p","hash_md5":"m","hash_sha1":"s"})");
}

TEST(SongAudioSrcInfo, ReadingRules) {
  SongAudioSrcInfo_c a;
  ASSERT_TRUE(a.oFromJsonStr(R"({"type":"local","size":0,"duration":-5,"quality":15})"));
  EXPECT_FALSE(a.size.has_value());
  EXPECT_FALSE(a.duration.has_value());
  EXPECT_EQ(a.quality, MyAudioQuality_e::Undefined);
  EXPECT_EQ(a.toJson().dump(), R"({"type":"local","size":null,"duration":null,"quality":0})");
  ASSERT_TRUE(a.oFromJsonStr(R"({"type":"webdav","quality":30})"));
  EXPECT_EQ(a.quality, MyAudioQuality_e::SQ);

  SongAudioSrcInfo_c w;
  ASSERT_TRUE(w.oFromJsonStr(R"({"type":"webdav"})"));
  EXPECT_EQ(w.quality, MyAudioQuality_e::Undefined);
  EXPECT_FALSE(w.fileName.has_value());

  SongAudioSrcInfo_c keep(MySrcType_e::Local);
  keep.size = 3;
  EXPECT_FALSE(keep.oFromJsonStr(R"({"type":"nosuchkind","size":9})"));
  EXPECT_EQ(keep.type, MySrcType_e::Local);
  EXPECT_EQ(keep.size.value_or(0), 3);
}

TEST(SongAudioSrcInfo, LegacyBiliPageNumbers) {
  tnrtest::LogCapture log;
  struct Row {
    const char* json;
    std::optional<QString> appInfo1;
    int logs;
  } rows[] = {
      {R"({"type":"bili","appInfo1":"3","addInfos":"[2,\"x\"]"})", QString("2"), 0},
      {R"({"type":"bili","appInfo1":"3","addInfos":["7"]})", QString("7"), 0},
      {R"({"type":"bili","appInfo1":"3","addInfos":5})", std::nullopt, 0},
      {R"({"type":"bili","appInfo1":"3","addInfos":"null"})", std::nullopt, 0},
      {R"({"type":"bili","appInfo1":"3","addInfos":"not json"})", QString("3"), 1},
      {R"({"type":"bili","appInfo1":"3","addInfos":[]})", std::nullopt, 0},
      {R"({"type":"local","appInfo1":"3","addInfos":[9]})", QString("3"), 0},
  };
  for (const auto& r : rows) {
    log.clear();
    SongAudioSrcInfo_c a;
    ASSERT_TRUE(a.oFromJsonStr(r.json)) << r.json;
    EXPECT_EQ(a.appInfo1, r.appInfo1) << r.json;
    EXPECT_EQ(log.countPrefix("json['addInfos']解析失败", "PlaylistStore"), r.logs) << r.json;
  }
}

TEST(SongAudioSrcInfo, CopiesAndDigests) {
  SongAudioSrcInfo_c a(MySrcType_e::AliDrive);
  a.size = 1;
  a.duration = 2;
  a.quality = MyAudioQuality_e::HQ;
  a.appInfo1 = "drive";
  a.fileName = "f";
  a.hash_md5 = "m";
  auto c = a.copyWith(MySrcType_e::UrlLink, QString(""));
  EXPECT_EQ(c->type, MySrcType_e::UrlLink);
  EXPECT_EQ(c->appInfo1.value_or("x"), "");
  EXPECT_EQ(c->size, a.size);
  EXPECT_EQ(c->hash_md5, a.hash_md5);
  auto k = a.copyWith();
  EXPECT_EQ(k->appInfo1.value_or(""), "drive");
  EXPECT_TRUE(*k == a);
  EXPECT_TRUE(a.hasHash());
  a.hash_md5 = "";
  EXPECT_FALSE(a.hasHash());

  QList<SongAudioSrc> list{SongAudioSrc::fromString(R"({"type":"local","size":4,"duration":null,"quality":0}/x)")};
  auto copies = SongAudioSrcInfo_c::copySrcList(list);
  copies[0].info().size = 8;
  EXPECT_EQ(list[0].info().size.value_or(0), 4);
  EXPECT_EQ(copies[0].src, "/x");
}

TEST(SourceInfos, EqualityComparesClassKindAndFieldsWithConsistentHash) {
  SongAudioSrcInfo_c a(MySrcType_e::Local), b(MySrcType_e::Local);
  a.hash_md5 = "1";
  b.hash_md5 = "2";
  EXPECT_FALSE(a == b);
  b.hash_md5 = "1";
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.hashCode(), b.hashCode());

  // An audio info never equals a video info, whatever their hash codes.
  SongAudioSrcInfo_c au(MySrcType_e::Bili);
  SongVideoSrcInfo_c vi(MySrcType_e::Bili);
  EXPECT_FALSE(static_cast<const MySrcInfo_c&>(au) == static_cast<const MySrcInfo_c&>(vi));
  auto as = SongAudioSrc::fromString(R"({"type":"bili","size":null,"duration":null,"quality":0}BV)");
  auto vs = SongVideoSrc::fromString(R"({"type":"bili"}BV)");
  EXPECT_FALSE(as == vs);
  EXPECT_TRUE(as == SongAudioSrc::fromString(as.toString()));

  SongAppendLyricInfo_c l1(MySrcType_e::MyId), l2(MySrcType_e::MyId);
  l1.offset = 0.5;
  EXPECT_FALSE(l1 == l2);
  l2.offset = 0.5;
  EXPECT_TRUE(l1 == l2);
  EXPECT_EQ(l1.hashCode(), l2.hashCode());
}

TEST(SongVideoSrcInfo, KindsRealsAndKeys) {
  tnrtest::LogCapture log;
  auto v = SongVideoSrc::fromString(R"({"type":"localCache"}/c/v.mp4)");
  EXPECT_EQ(v.info().type, MySrcType_e::Undefined);
  EXPECT_EQ(v.src, R"({"type":"localCache"}/c/v.mp4)");
  auto my = SongVideoSrc::fromString(R"({"type":"mylink"}http://x)");
  EXPECT_EQ(my.src, R"({"type":"mylink"}http://x)");
  EXPECT_EQ(log.count(), 0);

  auto ok = SongVideoSrc::fromString(R"({"type":"local","size":1,"bitrate":2.0,"fps":25.0}/v.mp4)");
  EXPECT_EQ(ok.info().type, MySrcType_e::Local);
  EXPECT_EQ(ok.toString(), R"({"type":"local","size":1,"bitrate":2.0,"fps":25.0}/v.mp4)");
  // Reals are stored with a fraction: an integer is a type error.
  auto bad = SongVideoSrc::fromString(R"({"type":"local","fps":25}/v.mp4)");
  EXPECT_EQ(bad.info().type, MySrcType_e::Undefined);
  EXPECT_EQ(log.countPrefix("Json解析错误"), 1);
  EXPECT_EQ(SongVideoSrcInfo_c(MySrcType_e::Undefined).toJson().dump(), "{}");
}

TEST(SongAppendLyricInfo, OffsetIsAReal) {
  tnrtest::LogCapture log;
  auto ok = SongLyricSrc::fromString(R"({"type":"myid","offset":2.0}57)");
  EXPECT_DOUBLE_EQ(ok.info().offset.value_or(0), 2.0);
  EXPECT_EQ(ok.toString(), R"({"type":"myid","offset":2.0}57)");
  auto bad = SongLyricSrc::fromString(R"({"type":"myid","offset":2}57)");
  EXPECT_EQ(bad.info().type, MySrcType_e::Undefined);
  EXPECT_EQ(bad.src, R"({"type":"myid","offset":2}57)");
  EXPECT_EQ(log.countPrefix("Json解析错误"), 1);
  SongAppendLyricInfo_c d(MySrcType_e::Disable);
  EXPECT_EQ(d.toJson().dump(), R"({"type":"disable","offset":null})");
  auto copy = SongAppendLyricInfo_c::copySrcItem(ok);
  copy.info().offset = 1.0;
  EXPECT_DOUBLE_EQ(ok.info().offset.value_or(0), 2.0);
}

TEST(LyricAndWebdavInfos, Forms) {
  LyricSrcInfo_c l;
  EXPECT_EQ(l.toString(), "{}");
  ASSERT_TRUE(l.oFromJsonStr(R"({"type":"local","src_position":"/m/a.lrc"})"));
  EXPECT_EQ(l.src_position.value_or(""), "/m/a.lrc");
  l.src_position.reset();
  EXPECT_EQ(l.toString(), R"({"type":"local","src_position":null})");

  WebdavSrcInfo_c w;
  ASSERT_TRUE(w.oFromJsonStr(R"({"type":"myid"})"));
  EXPECT_EQ(w.path, "");
  EXPECT_EQ(w.toJson().dump(), R"({"type":"myid","path":""})");
  WebdavAppInfo_c app;
  EXPECT_EQ(app.toJson().dump(), "{}");
  app.type = MySrcType_e::UrlLink;
  EXPECT_EQ(app.toJson().dump(), R"({"type":"link"})");
}

}  // namespace
