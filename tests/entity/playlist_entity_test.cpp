/*
 * Tests PlaylistEntity_c. The JSON header round-trips exactly against a fixture and never carries
 * songs. Parsing sets defaults, handles bad song lists and bad text, and logs bad text only by its
 * length. Songs are added and prepended with sid reassignment and dedup by audio, then found,
 * removed and replaced. Copies share only the list that is passed in. Order comparison can be
 * forced equal through the play-mode port, and ownership checks read the session port. Both ports
 * are static and are reset after each test.
 */
#include "entity/playlist_entity.h"

#include "entity_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

// Songs built with the same path have equal audio lists, which is what dedup compares; the sid and
// name play no part in it.
SongRef songAt(qint64 sid, const QString& path) {
  auto s = std::make_shared<SongEntity_c>(sid, path, "a");
  s->audio.append(SongAudioSrc::fromString(R"({"type":"local","size":null,"duration":null,"quality":0})" + path));
  return s;
}

class PlaylistTest : public ::testing::Test {
protected:
  // The ports are process-wide hooks, so they are reset after each test to keep one test's session
  // or play mode from leaking into the next.
  void TearDown() override {
    PlaylistEntity_c::setSessionPort(nullptr);
    PlaylistEntity_c::setPlayModePort(nullptr);
  }
};

TEST_F(PlaylistTest, HeaderRoundTripsAndSongsAreNotPartOfIt) {
  const QString text = tnrtest::entityFixture("playlist.json");
  auto p = PlaylistEntity_c::fromJsonStr(text);
  EXPECT_EQ(p->pid, 1000123);
  EXPECT_EQ(p->icon.info().type, MySrcType_e::UrlLink);
  EXPECT_EQ(p->toJsonStr_noSong(), text);
  // songAvailable is not written out as set, so the round trip brings back false, while song_num 2
  // from the fixture is kept.
  p->songAvailable = true;
  auto back = PlaylistEntity_c::fromJsonStr(p->toJsonStr_noSong());
  EXPECT_FALSE(back->songAvailable);
  EXPECT_EQ(back->song_num, 2);
}

TEST_F(PlaylistTest, DefaultsAndSongStep) {
  auto p = PlaylistEntity_c::fromJsonStr("{}");
  EXPECT_EQ(p->pid, -1);
  EXPECT_EQ(p->type, -1);
  EXPECT_EQ(p->listen, 0);
  EXPECT_FALSE(p->created_time.has_value());
  EXPECT_EQ(p->script, ScriptEntity_c::emptyScript());
  EXPECT_TRUE(p->song->isEmpty());
  EXPECT_EQ(p->toJsonStr_noSong(),
            R"({"pid":-1,"uid":-1,"icon":"","name":"","state":-1,"access":-1,"type":-1,"passwd":"","depict":"","listen":0,"love":0,"star":0,"song_num":0,"songAvailable":false,"islove":false,"isstar":false,"created_time":null,"lasted_time":null,"script":null})");

  // A "song" array overrides the header: song_num becomes its length (0) and songAvailable becomes
  // true.
  auto e = PlaylistEntity_c::fromJsonStr(R"({"song_num":9,"songAvailable":false,"song":[]})");
  EXPECT_EQ(e->song_num, 0);
  EXPECT_TRUE(e->songAvailable);

  tnrtest::LogCapture log;
  // Parsing stops at the bad element 2, so only sid 1 is kept; song_num 9 from the text stays, and
  // the list counts as not available.
  auto b = PlaylistEntity_c::fromJsonStr(R"({"song_num":9,"song":[{"sid":1},2,{"sid":3}]})");
  EXPECT_EQ(b->song->size(), 1);
  EXPECT_EQ(b->song_num, 9);
  EXPECT_FALSE(b->songAvailable);
  EXPECT_EQ(log.countPrefix("json['song'] 解析错误", "PlaylistStore"), 1);

  auto s = PlaylistEntity_c::fromJsonStr(R"({"script":"{\"list\":[]}"})");
  ASSERT_TRUE(s->script->list.has_value());
}

TEST_F(PlaylistTest, BadTextLogsOnlyItsLength) {
  tnrtest::LogCapture log;
  // The text is 18 characters long, so the log holds "18" and never the value itself.
  const QString text = R"({"pid":"secretpw"})";
  auto p = PlaylistEntity_c::fromJsonStr(text);
  EXPECT_EQ(p->pid, -1);
  ASSERT_EQ(log.countPrefix("Json 解析失败", "PlaylistStore"), 1);
  EXPECT_EQ(log.severe("Json 解析失败")[0].item.msg->at(1), QString::number(text.size()));
  EXPECT_FALSE(log.entries[0].message.contains("secretpw"));
}

TEST_F(PlaylistTest, AddKeepsFreeSidsDrawsTakenOnesAndDedups) {
  PlaylistEntity_c p(200);
  ASSERT_TRUE(p.addSong(*songAt(42, "/a")));
  EXPECT_EQ(p.song->at(0)->sid, 42);
  EXPECT_TRUE(p.song->at(0)->info->append_time.has_value());
  // sid 42 is already taken, so the second song gets a new sid instead of replacing the first.
  ASSERT_TRUE(p.addSong(*songAt(42, "/b")));
  EXPECT_NE(p.song->at(1)->sid, 42);
  EXPECT_EQ(p.song_num, 2);
  EXPECT_TRUE(p.songAvailable);
  // With the skip flag, a song whose audio matches one already in the list is refused, whatever
  // its sid.
  EXPECT_FALSE(p.addSong(*songAt(1, "/a"), true));
  EXPECT_EQ(p.song_num, 2);

  auto given = songAt(5, "/c");
  p.addSong(*given);
  EXPECT_NE(p.song->last(), given);  // a copy goes in, never the given object

  // Songs without any audio source are the same song.
  PlaylistEntity_c q(201);
  q.addSong(SongEntity_c(1));
  EXPECT_FALSE(q.addSong(SongEntity_c(2), true));
}

TEST_F(PlaylistTest, PrevSongsSkipsPresentOnesAndKeepsOrder) {
  PlaylistEntity_c p(200);
  p.addSong(*songAt(1, "/x"));
  // New songs go in front in the given order; "/x" is already present, so it is skipped and 2 is
  // returned.
  const int n = p.prevSongs({songAt(2, "/a"), songAt(3, "/x"), songAt(4, "/b")});
  EXPECT_EQ(n, 2);
  ASSERT_EQ(p.song->size(), 3);
  EXPECT_EQ(p.song->at(0)->name, "/a");
  EXPECT_EQ(p.song->at(1)->name, "/b");
  EXPECT_EQ(p.song->at(2)->name, "/x");
  EXPECT_EQ(p.song_num, 3);
  // Two equal new songs both go in.
  EXPECT_EQ(p.prevSongs({songAt(0, "/n"), songAt(0, "/n")}), 2);
  // A single prevSong has no skip check, so "/x" goes in again, and every sid is still unique.
  ASSERT_TRUE(p.prevSong(*songAt(9, "/x")));
  EXPECT_EQ(p.song->first()->name, "/x");
  EXPECT_EQ(p.song_num, 6);
  QSet<qint64> sids;
  for (const auto& s : *p.song) sids.insert(s->sid);
  EXPECT_EQ(sids.size(), 6);
}

TEST_F(PlaylistTest, BareListAddsWithAndWithoutSkip) {
  SongList list{songAt(1, "/a")};
  // The skip check also covers songs added earlier in the same call, so the second "/b" is dropped
  // and 1 is returned.
  EXPECT_EQ(PlaylistEntity_c::cAddSongs(list, {songAt(1, "/a"), songAt(2, "/b"), songAt(3, "/b")}, true), 1);
  EXPECT_EQ(list.size(), 2);
  EXPECT_EQ(PlaylistEntity_c::cAddSongs(list, {songAt(1, "/a")}, false), 1);
  EXPECT_EQ(list.size(), 3);
  EXPECT_EQ(PlaylistEntity_c::cPrevSongs(list, {songAt(7, "/z"), songAt(8, "/a")}), 1);
  EXPECT_EQ(list.first()->name, "/z");
  PlaylistEntity_c p(200);
  // Without skipping, both equal songs go in, and the second gets a new sid.
  EXPECT_EQ(p.addSongs({songAt(1, "/a"), songAt(1, "/a")}), 2);
  EXPECT_NE(p.song->at(0)->sid, p.song->at(1)->sid);
}

TEST_F(PlaylistTest, FindRemoveAndSetSongs) {
  PlaylistEntity_c p(200);
  p.addSong(*songAt(10, "/a"));
  p.addSong(*songAt(11, "/b"));
  // The find methods return an index, and the remove methods keep song_num in step.
  EXPECT_EQ(p.findSongBySid(11).value_or(-1), 1);
  EXPECT_FALSE(p.findSongBySid(99).has_value());
  EXPECT_EQ(p.findSongByAudio(songAt(0, "/b")->audio).value_or(-1), 1);
  EXPECT_FALSE(p.removeFirstSongBySid(99));
  EXPECT_TRUE(p.removeFirstSongByAudio(songAt(0, "/a")->audio));
  EXPECT_EQ(p.song_num, 1);
  EXPECT_TRUE(p.removeFirstSongBySid(11));
  EXPECT_EQ(p.song_num, 0);

  auto list = std::make_shared<SongList>(SongList{songAt(1, "/a")});
  p.setSongs(list);
  EXPECT_EQ(p.song, list);
  EXPECT_EQ(p.song_num, 1);
  EXPECT_TRUE(p.songAvailable);
  // Passing null leaves an empty list rather than a null pointer.
  p.setSongs(nullptr);
  EXPECT_TRUE(p.song->isEmpty());
  EXPECT_FALSE(p.songAvailable);
}

TEST_F(PlaylistTest, CopiesShareOnlyWhatIsGiven) {
  auto p = PlaylistEntity_c::fromJsonStr(tnrtest::entityFixture("playlist.json"));
  p->addSong(*songAt(1, "/a"));
  // copyWith with no arguments copies the songs and script deeply, so changing the copy leaves the
  // original alone.
  auto c = p->copyWith();
  EXPECT_NE(c->song, p->song);
  EXPECT_NE(c->song->first(), p->song->first());
  EXPECT_EQ(c->song->first()->sid, p->song->first()->sid);
  EXPECT_NE(c->script, p->script);
  EXPECT_EQ(c->toJsonStr_noSong(), p->toJsonStr_noSong());
  auto given = std::make_shared<SongList>();
  // A list passed in is shared as it is, together with the given songAvailable and song_num.
  auto g = p->copyWith(std::nullopt, given, false, 0);
  EXPECT_EQ(g->song, given);
  EXPECT_FALSE(g->songAvailable);
  auto h = p->copyWidth_noSong();
  EXPECT_TRUE(h->song->isEmpty());
  EXPECT_EQ(h->song_num, 0);
  EXPECT_FALSE(h->songAvailable);
}

TEST_F(PlaylistTest, KeepingThePlayOrder) {
  const QString header = R"({"pid":1000001,"type":100,"song":[{"sid":1,"audio":"[\"a\"]"},{"sid":2}]})";
  auto a = PlaylistEntity_c::fromJsonStr(header);
  auto b = PlaylistEntity_c::fromJsonStr(header);
  EXPECT_FALSE(PlaylistEntity_c::contrastPlaylist_resetslist(*a, *b));  // Order: different first songs
  PlaylistEntity_c::setPlayModePort([] { return true; });
  // When the play-mode port returns true, the order check passes whatever the songs are.
  EXPECT_TRUE(PlaylistEntity_c::contrastPlaylist_resetslist(*a, *b));
  PlaylistEntity_c::setPlayModePort([] { return false; });
  auto same = a->copyWith(std::nullopt, a->song, true, 2);
  same->script = a->script;
  // Sharing the same song list and script makes the comparison pass; a changed type makes it fail.
  EXPECT_TRUE(PlaylistEntity_c::contrastPlaylist_resetslist(*same, *a));
  b->type = 200;
  EXPECT_FALSE(PlaylistEntity_c::contrastPlaylist_resetslist(*a, *b));
}

TEST_F(PlaylistTest, OwnershipAndTransientLists) {
  PlaylistEntity_c local(250);
  local.type = 101;
  local.uid = 7;
  // Playlist 250, type 101, uid 7, counts as local or mine even with no session set.
  EXPECT_TRUE(local.isLocalOrMine());
  PlaylistEntity_c::setSessionPort([] { return std::optional<qint64>(7); });
  EXPECT_FALSE(local.isNetMine());
  PlaylistEntity_c far(300);
  far.type = 101;
  far.uid = 8;
  EXPECT_FALSE(far.isLocalOrMine());
  PlaylistEntity_c server(1000001);
  server.type = 100;
  server.uid = 7;
  EXPECT_TRUE(server.isNetMine());
  PlaylistEntity_c::setSessionPort([] { return std::optional<qint64>(); });
  // Without a session, no playlist counts as mine, even one whose uid matched before.
  EXPECT_FALSE(server.isMine());

  auto ext = MyPlaylistPid_e::createPlaylist_ExternalFolder();
  EXPECT_EQ(ext->pid, 106);
  EXPECT_EQ(ext->type, 101);
  EXPECT_EQ(ext->access, 200);
  EXPECT_TRUE(ext->songAvailable);
  auto tmp = MyPlaylistPid_e::createPlaylist_Temp();
  EXPECT_EQ(tmp->pid, 107);
  EXPECT_EQ(tmp->type, 104);
}

}  // namespace
