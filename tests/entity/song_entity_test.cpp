/*
 * Checks that SongEntity_c reads and writes a song whose info, audio and video sources, lyric and
 * script are held as JSON text inside string fields, and checks how each failure is logged and how
 * far recovery goes. It also covers deep copies, the source accessors and random sid selection. It
 * checks the rules that turn an audio source into audioSrcToKey's MD5 text and into
 * mediaIdentityKey, which must agree with contrastAudioSrc on whether two sources are the same
 * media. SongAudioSrc::fromString takes an optional leading JSON object of source info followed by
 * the source text, and the rows below build their sources that way.
 */
#include "entity/song_entity.h"
#include "entity/webdav_src_info.h"

#include "entity_fixture.h"
#include "support/log_capture.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

TEST(SongEntity, FixtureRoundTripsByteExactly) {
  const QString text = tnrtest::entityFixture("song.json");
  tnrtest::LogCapture log;
  // The fixture reads with no log lines and yields three audio sources (a local HQ one with a
  // hash, one whose appInfo1 is "2", and an Undefined one), one video at 29.97 fps, a MyId lyric
  // "57" and a script with a list; writing it back must reproduce the text byte for byte.
  auto s = SongEntity_c::fromJsonStr(text);
  EXPECT_EQ(log.count(), 0);
  EXPECT_EQ(s->sid, 4242);
  EXPECT_EQ(s->info->album.value_or(""), "叶惠美");
  ASSERT_EQ(s->audio.size(), 3);
  EXPECT_EQ(s->audio[0].info().type, MySrcType_e::Local);
  EXPECT_EQ(s->audio[0].info().quality, MyAudioQuality_e::HQ);
  EXPECT_EQ(s->audio[0].src, "/music/晴天.mp3");
  EXPECT_TRUE(s->audio[0].info().hasHash());
  EXPECT_EQ(s->audio[1].info().appInfo1.value_or(""), "2");
  EXPECT_EQ(s->audio[2].info().type, MySrcType_e::Undefined);
  ASSERT_EQ(s->video.size(), 1);
  EXPECT_DOUBLE_EQ(s->video[0].info().fps.value_or(0), 29.97);
  EXPECT_EQ(s->lyric.info().type, MySrcType_e::MyId);
  EXPECT_EQ(s->lyric.src, "57");
  ASSERT_TRUE(s->script->list.has_value());
  EXPECT_EQ(s->toJsonStr(), text);
}

TEST(SongEntity, EmptyObjectGivesDefaultsAndWritesEmptyForms) {
  // Defaults write each source list as the text "[]", info as text with an empty name and artist,
  // the lyric as "", and script as null, because the shared empty script has no list.
  auto s = SongEntity_c::fromJsonStr("{}");
  EXPECT_EQ(s->sid, -1);
  EXPECT_TRUE(s->audio.isEmpty());
  EXPECT_EQ(s->script, ScriptEntity_c::emptyScript());
  EXPECT_EQ(s->toJsonStr(),
            R"({"sid":-1,"name":"","artist":"","info":"{\"name\":\"\",\"artist\":\"\"}","icon":"","audio":"[]","video":"[]","lyric":"","script":null})");
  // Without "info" the info takes the song's name and artist.
  auto n = SongEntity_c::fromJsonStr(R"({"name":"a","artist":"b"})");
  EXPECT_EQ(n->info->name, "a");
  EXPECT_EQ(n->info->artist, "b");
}

TEST(SongEntity, FailureForms) {
  tnrtest::LogCapture log;
  // A number inside the audio list: the two sources before it stay.
  auto s = SongEntity_c::fromJsonStr(R"({"sid":1,"audio":"[\"a\",\"b\",3,\"d\"]"})");
  EXPECT_EQ(s->sid, 1);
  EXPECT_EQ(s->audio.size(), 2);
  // The bad element is counted once under PlaylistStore even though the list read stops there.
  EXPECT_EQ(log.countPrefix("json 解析错误", "PlaylistStore"), 1);

  log.clear();
  // Wrong kinds for the song's own keys give the default song.
  for (const char* bad : {R"({"sid":1,"audio":["a"]})", R"({"sid":"1"})", R"({"sid":1,"info":{}})", "[1]", "nope"}) {
    // Audio given as a real array instead of text, a string sid, info given as an object, an array
    // at the top level and non-JSON text each fall back to sid -1 and each log once, which gives
    // five.
    auto d = SongEntity_c::fromJsonStr(bad);
    EXPECT_EQ(d->sid, -1) << bad;
  }
  EXPECT_EQ(log.countPrefix("json 解析错误", "PlaylistStore"), 5);

  // A script given as a JSON string is not read into a script here: the song keeps the shared
  // emptyScript object, which has no list, even though the text holds an empty list.
  auto t = SongEntity_c::fromJsonStr(R"({"script":"{\"list\":[]}"})");
  EXPECT_EQ(t->script, ScriptEntity_c::emptyScript());

  log.clear();
  // A string track fails the whole SongInfoEntity_c read, so the valid name "x" is not kept and
  // one line is logged.
  auto i = SongInfoEntity_c::fromJsonStr(R"({"name":"x","track":"3"})");
  EXPECT_EQ(i.name, "");
  EXPECT_EQ(log.count(), 1);
}

TEST(SongEntity, ListsFromText) {
  tnrtest::LogCapture log;
  // Literal null gives no list and logs nothing; a non-object element, an object at the top level,
  // broken text and a song with a string sid each give no list and log once; an object passed to
  // listFromJson also gives no list.
  EXPECT_FALSE(SongEntity_c::listFromJsonStr("null").has_value());
  EXPECT_EQ(log.count(), 0);
  auto ok = SongEntity_c::listFromJsonStr(R"([{"sid":1},{"sid":2}])");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->size(), 2);
  for (const char* bad : {R"([{"sid":1},2])", "{}", "[", R"([{"sid":"x"}])"})
    EXPECT_FALSE(SongEntity_c::listFromJsonStr(bad).has_value()) << bad;
  EXPECT_EQ(log.countPrefix("json 解析错误"), 4);
  EXPECT_FALSE(SongEntity_c::listFromJson(Json::object()).has_value());
  EXPECT_EQ(jsonvek::dump(SongEntity_c::listToJson(*ok)).left(10), R"([{"sid":1,)");
}

TEST(SongEntity, CopyIsDeepButKeepsTempIconAndEmptyScriptShared) {
  auto s = SongEntity_c::fromJsonStr(tnrtest::entityFixture("song.json"));
  // copyWith(7) sets the new sid and keeps the same tempIcon pointer, but info, script, audio info
  // and lyric info are new copies, so edits to the copy leave the original's size 5242880, its
  // name and its offset 0.5 unchanged.
  s->tempIcon = std::make_shared<MySrcImage_c>(MySrcImage_c::fromString("x"));
  auto c = s->copyWith(7);
  EXPECT_EQ(c->sid, 7);
  EXPECT_EQ(c->tempIcon, s->tempIcon);
  EXPECT_NE(c->info, s->info);
  EXPECT_NE(c->script, s->script);
  c->audio[0].info().size = 1;
  c->info->name = "changed";
  c->lyric.info().offset = 9.0;
  EXPECT_EQ(s->audio[0].info().size.value_or(0), 5242880);
  EXPECT_EQ(s->info->name, "晴天");
  EXPECT_DOUBLE_EQ(s->lyric.info().offset.value_or(0), 0.5);
  // Without an argument copyWith keeps the original sid, and a default song's copy keeps the
  // shared emptyScript.
  EXPECT_EQ(s->copyWith()->sid, 4242);
  auto e = SongEntity_c().copyWith();
  EXPECT_EQ(e->script, ScriptEntity_c::emptyScript());
}

TEST(SongEntity, SourceAccessors) {
  auto s = SongEntity_c::fromJsonStr(tnrtest::entityFixture("song.json"));
  // The fixture has three audio sources, so indexes -1 and 3 give nullptr and an Undefined type,
  // while index 1 is the Bili source.
  EXPECT_EQ(s->tryGetAudioSrc(-1), nullptr);
  EXPECT_EQ(s->tryGetAudioSrc(3), nullptr);
  EXPECT_EQ(s->tryGetAudioSrc(1)->src, "BV1xx411c7mD");
  EXPECT_EQ(s->getAudioSrcType(1), MySrcType_e::Bili);
  EXPECT_EQ(s->getAudioSrcType(3), MySrcType_e::Undefined);
  EXPECT_EQ(s->getAudioSrcType(-1), MySrcType_e::Undefined);
  // A song with no audio gives an empty source string and counts as source-empty; a single empty
  // source still counts as audio-empty.
  SongEntity_c empty;
  EXPECT_EQ(empty.getAudioSrc().toString(), "");
  EXPECT_TRUE(empty.isSrcEnpty());
  empty.audio.append(SongAudioSrc::fromString(""));
  EXPECT_TRUE(empty.isAudioSrcEmpty());
  EXPECT_FALSE(s->isSrcEnpty());
}

TEST(SongEntity, RandSidAvoidsTakenSids) {
  // A requested sid of 6 is free and comes back unchanged; 7 is taken, so each of the 50 draws
  // must be a value in 0..99999999 that is neither 5 nor 7. With a null list the result only has
  // to be non-negative.
  SongList list{std::make_shared<SongEntity_c>(5), std::make_shared<SongEntity_c>(7)};
  EXPECT_EQ(SongEntity_c::randSid(&list, 6), 6);
  for (int i = 0; i < 50; ++i) {
    const qint64 sid = SongEntity_c::randSid(&list, 7);
    EXPECT_NE(sid, 5);
    EXPECT_NE(sid, 7);
    EXPECT_GE(sid, 0);
    EXPECT_LE(sid, 99999999);
  }
  const qint64 free = SongEntity_c::randSid(nullptr, 5);
  EXPECT_GE(free, 0);
}

TEST(SongEntity, AudioSrcToKeyExactForms) {
  // An Undefined source is keyed by the MD5 of its text alone; a local source hashes the type name
  // followed by the text, "localabc".
  auto undef = SongAudioSrc::fromString("abc");
  EXPECT_EQ(SongEntity_c::audioSrcToKey(undef), "900150983cd24fb0d6963f7d28e17f72");
  auto local = SongAudioSrc::fromString(R"({"type":"local"}abc)");
  EXPECT_EQ(SongEntity_c::audioSrcToKey(local), QString::fromLatin1(QCryptographicHash::hash("localabc", QCryptographicHash::Md5).toHex()));
  // U+4E2D contributes its low byte 0x2D ("-") only.
  auto cn = SongAudioSrc::fromString(QString(QChar(0x4E2D)));
  EXPECT_EQ(SongEntity_c::audioSrcToKey(cn), QString::fromLatin1(QCryptographicHash::hash("-", QCryptographicHash::Md5).toHex()));
  // A bili key puts appInfo1 between the type and the text ("bili2BV1"). For webdav the source
  // text itself begins with a second JSON object, which fromString keeps in src, and the key joins
  // the outer type, the inner type, the path and the trailing id: "webdavmyid/m/a.mp312".
  auto bili = SongAudioSrc::fromString(R"({"type":"bili","size":null,"duration":null,"quality":0,"appInfo1":"2"}BV1)");
  EXPECT_EQ(SongEntity_c::audioSrcToKey(bili), QString::fromLatin1(QCryptographicHash::hash("bili2BV1", QCryptographicHash::Md5).toHex()));
  auto dav = SongAudioSrc::fromString(R"({"type":"webdav","size":9,"duration":null,"quality":0}{"type":"myid","path":"/m/a.mp3"}12)");
  EXPECT_EQ(dav.src, R"({"type":"myid","path":"/m/a.mp3"}12)");
  EXPECT_EQ(SongEntity_c::audioSrcToKey(dav),
            QString::fromLatin1(QCryptographicHash::hash("webdavmyid/m/a.mp312", QCryptographicHash::Md5).toHex()));
  // Size and names never enter the key.
  auto local2 = SongAudioSrc::fromString(R"({"type":"local","size":5,"duration":null,"quality":0,"fileName":"x"}abc)");
  EXPECT_EQ(SongEntity_c::audioSrcToKey(local2), SongEntity_c::audioSrcToKey(local));
}

TEST(SongEntity, SameMediaAcrossLists) {
  struct Row {
    const char* a;
    const char* b;
    bool same;
  } rows[] = {
      {R"({"type":"bili","quality":0,"appInfo1":"1"}BV1)", R"({"type":"bili","quality":0,"appInfo1":"2"}BV1)", false},
      {R"({"type":"bili","quality":0,"appInfo1":"1"}BV1)", R"({"type":"bili","quality":30,"appInfo1":"1"}BV1)", true},
      {R"({"type":"local","size":5,"quality":0}/a)", R"({"type":"local","size":6,"quality":0}/a)", true},
      {R"({"type":"local","quality":0}/a)", R"({"type":"link","quality":0}/a)", false},
      {R"({"type":"aliDrive","quality":0}f)", R"({"type":"aliDrive","quality":0,"appInfo1":""}f)", false},
      {R"({"type":"webdav","size":1,"quality":0}{"type":"myid","path":"/a"}1)",
       R"({"type":"webdav","size":2,"quality":0}{"type":"myid","path":"/a"}1)", true},
      {R"({"type":"webdav","quality":0}{"type":"myid","path":"/a"}1)", R"({"type":"webdav","quality":0}{"type":"myid","path":"/a"}2)", false},
  };
  // contrastAudioSrc and mediaIdentityKey must agree on each pair. Bili sources differ by appInfo1
  // but not by quality, local sources ignore size, local and link differ by type, aliDrive with a
  // missing and with an empty appInfo1 differ, and webdav ignores size but not the trailing id.
  for (const auto& r : rows) {
    auto a = SongAudioSrc::fromString(r.a);
    auto b = SongAudioSrc::fromString(r.b);
    EXPECT_EQ(SongEntity_c::contrastAudioSrc(&a, &b), r.same) << r.a << " / " << r.b;
    EXPECT_EQ(SongEntity_c::mediaIdentityKey(a) == SongEntity_c::mediaIdentityKey(b), r.same) << r.a << " / " << r.b;
  }
  auto a = SongAudioSrc::fromString("x");
  // Two null sources compare equal; a source against null does not.
  EXPECT_TRUE(SongEntity_c::contrastAudioSrc(nullptr, nullptr));
  EXPECT_FALSE(SongEntity_c::contrastAudioSrc(&a, nullptr));
}

TEST(SongEntity, FileNamesAndDownloadKinds) {
  // tryGetFileName takes the info's fileName when present, otherwise the last segment after "\" or
  // "/" of a local path. For baiduPan it uses the path in appInfo1 and gives nothing without one.
  // For webdav it percent-decodes the path's last segment and keeps it raw when an escape is
  // incomplete. aliDrive gives no name.
  auto name = [](const char* s) { return SongAudioSrcInfo_c::tryGetFileName(SongAudioSrc::fromString(s)); };
  EXPECT_EQ(name(R"({"type":"local","quality":0,"fileName":"given.flac"}/a/b.mp3)").value_or(""), "given.flac");
  EXPECT_EQ(name(R"({"type":"local","quality":0}C:\m\a.b.mp3)").value_or(""), "a.b.mp3");
  EXPECT_EQ(name(R"({"type":"baiduPan","quality":0,"appInfo1":"/d/x.mp3"}123)").value_or(""), "x.mp3");
  EXPECT_FALSE(name(R"({"type":"baiduPan","quality":0}123)").has_value());
  EXPECT_EQ(name(R"({"type":"webdav","quality":0}{"type":"myid","path":"/m/%E6%99%B4.mp3"}1)").value_or(""), "晴.mp3");
  EXPECT_EQ(name(R"({"type":"webdav","quality":0}{"type":"myid","path":"/m/%E6%99.mp3"}1)").value_or(""), "%E6%99.mp3");
  EXPECT_FALSE(name(R"({"type":"aliDrive","quality":0}f)").has_value());
  EXPECT_EQ(SongEntity_c::getAudioSrcName(SongAudioSrc::fromString(R"({"type":"webdav","quality":0}{"type":"myid","path":"/m/a.mp3"}1)")), "a.mp3");
  EXPECT_EQ(SongEntity_c::getAudioSrcName(SongAudioSrc::fromString(R"({"type":"baiduPan","quality":0,"appInfo1":"/d/y.flac"}1)")), "y.flac");

  // No type means no download; the remote kinds in the first loop can be downloaded, while Bili,
  // the local and cache kinds, Asset, Disable and Undefined cannot.
  EXPECT_FALSE(SongEntity_c::canDonwloadSrc(std::nullopt));
  for (auto t : {MySrcType_e::Webdav, MySrcType_e::MyId, MySrcType_e::UrlLink, MySrcType_e::AliDrive, MySrcType_e::BaiduPan,
                 MySrcType_e::MyLink, MySrcType_e::Orvane})
    EXPECT_TRUE(SongEntity_c::canDonwloadSrc(t));
  for (auto t : {MySrcType_e::Bili, MySrcType_e::Local, MySrcType_e::LocalCache, MySrcType_e::LocalCacheId, MySrcType_e::Asset,
                 MySrcType_e::Disable, MySrcType_e::Undefined})
    EXPECT_FALSE(SongEntity_c::canDonwloadSrc(t));
}

}  // namespace
