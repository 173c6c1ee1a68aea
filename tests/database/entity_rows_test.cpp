/*
 * Checks how database rows hold their payload object. A row built from an object keeps that very
 * object, and a row read back decodes its stored text once and then hands out the same object.
 * Rows with no payload give none, and the factory methods' timestamps are checked alongside.
 */
#include "database/tnr_data_base.h"

#include "db_test_env.h"

using tnrdbtest::DbTest;
using tnrtest::runTask;

TEST_F(DbTest, PayloadRowsKeepTheirRecordAndDecodeStoredOnesOnce) {
  auto list = std::make_shared<PlaylistEntity_c>(201);
  list->name = "mine";
  list->song->push_back(std::make_shared<SongEntity_c>(5, "s", "a"));
  auto row = PlaylistEntityDB::fromCreate(list, 201);
  EXPECT_EQ(row.data(), list);  // kept, not decoded
  EXPECT_TRUE(row.info.changeTime);
  EXPECT_FALSE(row.info.syncTime);
  // The stored text has no songs key, so the playlist's songs are not kept in this row's text.
  EXPECT_FALSE(row.info.data->contains("\"song\""));
  runTask(TnrDataBase::playlist->set(row));

  auto back = *runTask(TnrDataBase::playlist->get(201));
  ASSERT_TRUE(back.data());
  EXPECT_EQ(back.data()->name, "mine");
  // Comparing two calls as pointers shows that the second returns the object the first one
  // decoded.
  EXPECT_EQ(back.data(), back.data());  // decoded once, then the same object

  // Rebuilding row 201 for a sync keeps the stored createdTime and takes 77 as syncTime.
  auto synced = runTask(PlaylistEntityDB::syncGetDB(list, 201, 77));
  EXPECT_EQ(synced.info.createdTime, back.info.createdTime);
  EXPECT_EQ(synced.info.syncTime, 77);

  // Songs: a given text drops the kept list; a given list is kept.
  auto songs = std::make_shared<SongList>(*list->song);
  auto withList = SongEntityDB::fromCreate(201, songs);
  ASSERT_TRUE(withList.data());
  EXPECT_EQ(withList.data()->first(), songs->first());
  // Given a text, the row decodes it into new song objects instead of keeping songs, yet they
  // carry the same sid 5.
  auto withText = SongEntityDB::fromCreate(201, songs, withList.info.data);
  ASSERT_TRUE(withText.data());
  EXPECT_NE(withText.data()->first(), songs->first());
  EXPECT_EQ(withText.data()->first()->sid, 5);

  // No payload: none, nothing decoded.
  HistorySongEntityDB empty;
  EXPECT_EQ(empty.data(), nullptr);
  LyricSrcEntityDB lyricSrc;
  EXPECT_FALSE(lyricSrc.data());

  auto song = std::make_shared<SongEntity_c>(9, "n", "a");
  LocalSongEntityDB local;
  local.id = 9;
  local.updateData(song, 1000, QString("n.mp3"), 10);
  runTask(TnrDataBase::localSong->set(local));
  auto localBack = *runTask(TnrDataBase::localSong->get(9));
  EXPECT_EQ(localBack.data()->name, "n");
  EXPECT_EQ(localBack.fileName, QString("n.mp3"));

  auto src = LyricSrcEntityDB::fromCreate("{\"info\":{},\"lrc\":[]}", 3, 55);
  EXPECT_EQ(src.info.syncTime, 55);
  EXPECT_FALSE(src.info.changeTime);
  ASSERT_TRUE(src.data());
}
