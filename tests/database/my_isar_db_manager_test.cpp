/*
 * Checks the row store against a real SQLite file: how set and sets assign ids and replace rows,
 * what gets, removes and findAll return, and which unique indexes make a new row replace an old
 * one. It also covers how the hash, key and file-name finders match, and that each finder's query
 * uses an index. A second connection (TnrSqlConn) alters columns or adds a trigger outside the
 * store, so the store's behaviour shows from outside.
 */
#include "database/tnr_data_base.h"

#include "db_test_env.h"

using tnrdbtest::DbTest;
using tnrtest::runTask;

namespace {

// The query plan SQLite picks for a statement, joined into one text.
QString queryPlan(const QString& dbPath, const std::string& sql) {
  TnrSqlConn c(dbPath);
  // Each EXPLAIN QUERY PLAN row carries its readable step in column 3, such as a SCAN or a SEARCH
  // USING INDEX line; the steps are joined one per line so callers can search the whole plan.
  auto& st = c.prepare("EXPLAIN QUERY PLAN " + sql);
  QString plan;
  while (st.step()) plan += st.text(3) + "\n";
  return plan;
}

}  // namespace

// The row is passed by reference: set writes the new id into it, and a second set with that id
// overwrites the stored row, so findAll still holds one row, now with data b.
TEST_F(DbTest, SetAssignsAnIdIntoTheRowAndASecondSetReplaces) {
  PlaylistEntityDB row;
  row.info.data = "a";
  const qint64 id = runTask(TnrDataBase::playlist->set(row));
  EXPECT_GT(id, 0);
  EXPECT_EQ(row.id, id);
  row.info.data = "b";
  EXPECT_EQ(runTask(TnrDataBase::playlist->set(row)), id);
  auto all = runTask(TnrDataBase::playlist->findAll());
  ASSERT_EQ(all.size(), 1);
  EXPECT_EQ(all[0].info.data, QString("b"));

  // The id is there before the write completes, for callers that do not wait.
  PlaylistEntityDB other;
  // The returned task is dropped unawaited; the test expects the id to be in the row already, one
  // above the largest stored id.
  TnrDataBase::playlist->set(other);
  EXPECT_EQ(other.id, id + 1);
}

TEST_F(DbTest, SetsGetsRemovesAndFindAllKeepOrderAndCountWhatExists) {
  EXPECT_TRUE(runTask(TnrDataBase::song->findAll()).isEmpty());
  QList<SongEntityDB> none;
  EXPECT_TRUE(runTask(TnrDataBase::song->sets(none)).isEmpty());

  QList<SongEntityDB> rows;
  for (qint64 id : {30, 10, 20}) {
    SongEntityDB r;
    r.id = id;
    r.info.data = QString::number(id);
    rows.push_back(r);
  }
  SongEntityDB autoRow;
  rows.push_back(autoRow);
  // Rows with given ids 30, 10 and 20 keep them; the row without an id gets 31, one above the
  // largest in the batch, and the ids come back in list order.
  const auto ids = runTask(TnrDataBase::song->sets(rows));
  EXPECT_EQ(ids, (QList<qint64>{30, 10, 20, 31}));
  EXPECT_EQ(rows[3].id, 31);

  auto all = runTask(TnrDataBase::song->findAll());
  QList<qint64> order;
  for (const auto& r : all) order.push_back(r.id);
  // findAll orders by id, not by insertion: 10, 20, 30, 31.
  EXPECT_EQ(order, (QList<qint64>{10, 20, 30, 31}));

  // gets answers one slot per asked id, in the asked order, empty where no row exists, so ids 1
  // and 3 leave holes around 20.
  auto got = runTask(TnrDataBase::song->gets({1, 20, 3}));
  ASSERT_EQ(got.size(), 3);
  EXPECT_FALSE(got[0]);
  EXPECT_EQ(got[1]->info.data, QString("20"));
  EXPECT_FALSE(got[2]);
  EXPECT_FALSE(runTask(TnrDataBase::song->get(99)));

  EXPECT_EQ(runTask(TnrDataBase::song->removes({})), 0);
  EXPECT_EQ(runTask(TnrDataBase::song->removes({99})), 0);
  // removes counts only rows that existed: of 10, 99 and 20 two are deleted, and an empty list or
  // an unknown id gives 0.
  EXPECT_EQ(runTask(TnrDataBase::song->removes({10, 99, 20})), 2);
  EXPECT_TRUE(runTask(TnrDataBase::song->clear()));
  EXPECT_TRUE(runTask(TnrDataBase::song->findAll()).isEmpty());
}

TEST_F(DbTest, SetsByFunWritesWhatTheProducerReadAndMade) {
  runTask(TnrDataBase::setSingle(QString("5999"), 1));
  // The producer reads row 1 while setsByFun runs and builds row 2 from it; setsByFun answers the
  // ids of the rows it made, and row 2 holds the read text with + appended.
  auto producer = []() -> QCoro::Task<QList<SingletionEntityDB>> {
    auto stored = co_await TnrDataBase::singletion->get(1);
    co_return QList<SingletionEntityDB>{SingletionEntityDB::fromCreate(*stored->info.data + "+", 2)};
  };
  EXPECT_EQ(runTask(TnrDataBase::singletion->setsByFun(producer)), (QList<qint64>{2}));
  EXPECT_EQ(runTask(TnrDataBase::singletion->get(2))->info.data, QString("5999+"));
}

TEST_F(DbTest, RowsReadBackEveryStoredFieldAndTakeTheirIdFromTheKey) {
  LocalSongEntityDB local;
  local.id = 77;
  local.updateDataText("{}", 1000, QString("a.mp3"), 2048);
  local.info.syncTime = 5;
  local.info.useNum = 3;
  local.info.useTime = 6;
  runTask(TnrDataBase::localSong->set(local));
  // Every stored column round-trips, and the whole info record compares equal as one value.
  auto back = *runTask(TnrDataBase::localSong->get(77));
  EXPECT_EQ(back.duration, 1000);
  EXPECT_EQ(back.fileName, QString("a.mp3"));
  EXPECT_EQ(back.size, 2048);
  EXPECT_EQ(back.info, local.info);

  LocalSongEntityDB bare;
  bare.id = 78;
  runTask(TnrDataBase::localSong->set(bare));
  auto bareBack = *runTask(TnrDataBase::localSong->get(78));
  // A row stored with none of these fields set reads them back as unset.
  EXPECT_FALSE(bareBack.size);
  EXPECT_FALSE(bareBack.duration);
  EXPECT_FALSE(bareBack.fileName);

  // "getId" is stored, never read: the id comes from the key.
  TnrSqlConn c(dbFile());
  // The getId column is changed outside the store to 5; the read still reports 77 because the id
  // comes from the key.
  c.exec("UPDATE \"LocalSongEntityDB\" SET \"getId\"=5 WHERE id=77");
  EXPECT_EQ(runTask(TnrDataBase::localSong->get(77))->id, 77);
}

TEST_F(DbTest, UniqueIndexesReplaceTheConflictingRow) {
  // h1 and h2 name the same file once the path is normalised (doubled slash and backslashes both
  // become /m/a.mp3), so h2 replaces h1 under a new id; h3 differs only in case and stays its own
  // row, giving two rows.
  auto h1 = SongHashEntityDB::fromCreate(1, QString("aa"), QString("bb"), "icon", "/m//a.mp3", 10);
  runTask(TnrDataBase::songHash->set(h1));
  auto h2 = SongHashEntityDB::fromCreate(2, QString("cc"), std::nullopt, "", "\\m\\a.mp3", std::nullopt);
  runTask(TnrDataBase::songHash->set(h2));
  auto h3 = SongHashEntityDB::fromCreate(3, QString("dd"), std::nullopt, "", "/M/a.mp3", std::nullopt);
  runTask(TnrDataBase::songHash->set(h3));
  auto hashes = runTask(TnrDataBase::songHash->findAll());
  ASSERT_EQ(hashes.size(), 2);  // case differs: two rows
  EXPECT_EQ(hashes[0].id, h2.id);
  EXPECT_NE(h2.id, h1.id);
  EXPECT_EQ(hashes[0].path, "/m/a.mp3");
  EXPECT_EQ(hashes[0].hash1, "cc");
  // The surviving row is wholly h2's: size reads -1 where h2 gave none, and its data is empty.
  EXPECT_EQ(hashes[0].size, -1);
  EXPECT_EQ(hashes[0].info.data, QString(""));

  auto w1 = AudioWaveDBEntityDB::fromCreateText("src", "k", "{}", 5);
  auto w2 = AudioWaveDBEntityDB::fromCreateText("src2", "k", "{}", 6);
  runTask(TnrDataBase::audioWave->set(w1));
  runTask(TnrDataBase::audioWave->set(w2));
  auto waves = runTask(TnrDataBase::audioWave->findAll());
  // Both waves share the key k, so only the later one, with source src2, remains.
  ASSERT_EQ(waves.size(), 1);
  EXPECT_EQ(waves[0].audioSrc, "src2");

  auto i1 = SongInfoCacheEntityDB::fromCreateText("s", "k", "{}");
  auto i2 = SongInfoCacheEntityDB::fromCreateText("s", "k", "{\"x\":1}");
  QList<SongInfoCacheEntityDB> infos{i1, i2};
  runTask(TnrDataBase::songInfoCache->sets(infos));  // replaced inside one transaction
  auto infoRows = runTask(TnrDataBase::songInfoCache->findAll());
  ASSERT_EQ(infoRows.size(), 1);
  EXPECT_EQ(infoRows[0].info.data, QString("{\"x\":1}"));

  auto l1 = LyricCacheEntityDB::fromCreateText("s", "k", "a", std::nullopt, std::nullopt, std::nullopt, 1, std::nullopt);
  auto l2 = LyricCacheEntityDB::fromCreateText("s", "k", "b", std::nullopt, std::nullopt, std::nullopt, 2, std::nullopt);
  auto l3 = LyricCacheEntityDB::fromCreateText("s", "k", "c", std::nullopt, std::nullopt, std::nullopt, 1, std::nullopt);
  QList<LyricCacheEntityDB> lyrics{l1, l2, l3};
  // Lyric rows collide only when key and lyricSrcType both match: l3 replaces l1 (type 1) while l2
  // (type 2) stays, and l3, written last, comes after l2.
  runTask(TnrDataBase::lyricCache->sets(lyrics));
  auto lyricRows = runTask(TnrDataBase::lyricCache->findAll());
  ASSERT_EQ(lyricRows.size(), 2);
  EXPECT_EQ(lyricRows[0].lyricSrcType, 2);
  EXPECT_EQ(lyricRows[1].info.data, QString("c"));
}

TEST_F(DbTest, FindByHashCountsOnlyPresentDigestsAndLowerCasesThem) {
  // Row 3 stores empty digests, which the cases below never match, not even with an empty query.
  QList<SongHashEntityDB> rows{
      SongHashEntityDB::fromCreate(1, QString("aa11"), QString("ff01"), "", "/1", 1),
      SongHashEntityDB::fromCreate(1, QString("bb22"), QString("ff02"), "", "/2", 1),
      SongHashEntityDB::fromCreate(1, QString(""), QString(""), "", "/3", 1),
  };
  runTask(TnrDataBase::songHash->sets(rows));
  struct Case {
    std::optional<QString> h1, h2;
    QList<QString> paths;
  };
  // Queries are lower-cased before matching (AA11 finds aa11). An empty or absent digest is
  // skipped rather than compared, and two digests give both matches in stored order.
  const std::vector<Case> cases{
      {QString("AA11"), std::nullopt, {"/1"}},
      {QString(""), QString("FF02"), {"/2"}},
      {QString("aa11"), QString("ff02"), {"/1", "/2"}},
      {QString(""), QString(""), {}},
      {std::nullopt, std::nullopt, {}},
      {QString("zz"), QString("yy"), {}},
  };
  for (const auto& c : cases) {
    QList<QString> paths;
    for (const auto& r : runTask(SongHashEntityDB::findByHash(c.h1, c.h2))) paths.push_back(r.path);
    EXPECT_EQ(paths, c.paths) << c.h1.value_or("none").toStdString() << "/" << c.h2.value_or("none").toStdString();
  }
}

TEST_F(DbTest, FindByAudioSrcKeyOrHashAndTheDeleters) {
  QList<SongInfoCacheEntityDB> infos{
      SongInfoCacheEntityDB::fromCreateText("a", "k1", "{}", 1, QString("m1"), QString("s1"), 1),
      SongInfoCacheEntityDB::fromCreateText("b", "k2", "{}", 1, QString("m2"), QString(""), 1),
      SongInfoCacheEntityDB::fromCreateText("c", "k3", "{}"),
  };
  runTask(TnrDataBase::songInfoCache->sets(infos));
  auto keys = [](const auto& rows) {
    QList<QString> out;
    for (const auto& r : rows) out.push_back(r.audioSrcKey);
    return out;
  };
  EXPECT_EQ(keys(runTask(SongInfoCacheEntityDB::findByAudioSrcKeyOrHash("k1"))), QList<QString>{"k1"});
  // An unknown key with digest M2 still finds k2 through its stored lower-case digest.
  EXPECT_EQ(keys(runTask(SongInfoCacheEntityDB::findByAudioSrcKeyOrHash("zz", QString("M2")))), QList<QString>{"k2"});
  // An empty digest is compared like any other.
  EXPECT_EQ(keys(runTask(SongInfoCacheEntityDB::findByAudioSrcKeyOrHash("k1", std::nullopt, QString("")))),
            (QList<QString>{"k1", "k2"}));
  // Deleting by key removes only the k1 row, leaving the other two.
  runTask(SongInfoCacheEntityDB::deleteByAudioSrcKey("k1"));
  EXPECT_EQ(runTask(TnrDataBase::songInfoCache->findAll()).size(), 2);

  QList<AudioWaveDBEntityDB> waves{AudioWaveDBEntityDB::fromCreateText("a", "k1", "{}", 1, QString("m1")),
                                   AudioWaveDBEntityDB::fromCreateText("b", "k2", "{}", 1)};
  runTask(TnrDataBase::audioWave->sets(waves));
  EXPECT_EQ(keys(runTask(AudioWaveDBEntityDB::findByAudioSrcKeyOrHash("k9", QString("M1")))), QList<QString>{"k1"});

  QList<LyricCacheEntityDB> lyrics{
      LyricCacheEntityDB::fromCreateText("a", "k1", "x", std::nullopt, std::nullopt, std::nullopt, 1, std::nullopt),
      LyricCacheEntityDB::fromCreateText("a", "k1", "y", std::nullopt, std::nullopt, std::nullopt, 2, std::nullopt),
      LyricCacheEntityDB::fromCreateText("a", "k2", "z", std::nullopt, std::nullopt, std::nullopt, 1, std::nullopt)};
  runTask(TnrDataBase::lyricCache->sets(lyrics));
  // Both k1 lyric rows exist because their lyricSrcType differs, and the delete by key removes
  // both, leaving only k2.
  EXPECT_EQ(runTask(LyricCacheEntityDB::findByAudioSrcKeyOrHash("k1")).size(), 2);
  runTask(LyricCacheEntityDB::deleteByAudioSrcKey("k1"));
  EXPECT_EQ(keys(runTask(TnrDataBase::lyricCache->findAll())), QList<QString>{"k2"});
}

TEST_F(DbTest, FindByFileNameIgnoresCaseIncludingNonAscii) {
  QList<LocalSongEntityDB> rows;
  for (const char* name : {"Song.MP3", "Ärger.flac", "歌曲.mp3", "other.mp3"}) {
    LocalSongEntityDB r;
    r.id = rows.size() + 1;
    r.updateDataText("{}", std::nullopt, QString::fromUtf8(name));
    rows.push_back(r);
  }
  LocalSongEntityDB noName;
  noName.id = 9;
  rows.push_back(noName);
  runTask(TnrDataBase::localSong->sets(rows));
  struct Case {
    const char* ask;
    QList<qint64> ids;
  };
  // Matching folds case for ASCII, for Ä against ä and for the extension after CJK text; an empty
  // name matches nothing, not even row 9, which has no file name.
  for (const auto& c : std::vector<Case>{{"song.mp3", {1}}, {"äRGER.FLAC", {2}}, {"歌曲.MP3", {3}}, {"", {}}, {"x", {}}}) {
    QList<qint64> ids;
    for (const auto& r : runTask(LocalSongEntityDB::findByFileName(QString::fromUtf8(c.ask)))) ids.push_back(r.id);
    EXPECT_EQ(ids, c.ids) << c.ask;
  }
}

TEST_F(DbTest, FindersUseIndexesInsteadOfScanning) {
  struct Case {
    const char* what;
    std::string sql;
  };
  // Each case names a lookup and its statement; an OR over several columns avoids a full SCAN only
  // when every term can use an index, so each column listed needs one.
  const std::vector<Case> cases{
      {"file name", "SELECT * FROM \"LocalSongEntityDB\" WHERE \"fileNameFold\"=?1"},
      {"song hash digests", "SELECT * FROM \"SongHashDB\" WHERE \"hash1\"=?1 OR \"hash2\"=?2"},
      {"song info", "SELECT * FROM \"SongInfoCacheDB\" WHERE \"audioSrcKey\"=?1 OR \"hash1\"=?2 OR \"hash2\"=?3"},
      {"wave", "SELECT * FROM \"AudioWaveDB\" WHERE \"audioSrcKey\"=?1 OR \"hash1\"=?2 OR \"hash2\"=?3"},
      {"lyric", "SELECT * FROM \"LyricCacheDB\" WHERE \"audioSrcKey\"=?1 OR \"hash1\"=?2 OR \"hash2\"=?3"},
      {"file cache age", "SELECT * FROM \"FileCacheDB\" WHERE \"flag\"=?1 AND \"info_useTime\"<?2"},
  };
  for (const auto& c : cases) {
    const QString plan = queryPlan(dbFile(), c.sql);
    EXPECT_FALSE(plan.contains("SCAN")) << c.what << ": " << plan.toStdString();
    EXPECT_TRUE(plan.contains("INDEX")) << c.what << ": " << plan.toStdString();
  }
}

TEST(MyEntityDBBaseTest, FreshRecordAndRowJsonForms) {
  MyEntityDBBase fresh;
  const Json j = fresh.toJson();
  // A fresh record writes -1 for each time it lacks, 0 uses and empty data; createdTime is set
  // when the record is built, so its value is spliced into the expected text.
  EXPECT_EQ(jsonvek::dump(j), QString("{\"createdTime\":%1,\"changeTime\":-1,\"useTime\":-1,\"useNum\":0,"
                                      "\"syncTime\":-1,\"data\":\"\"}")
                                  .arg(*fresh.createdTime));
  EXPECT_FALSE(fresh.isNotEmpty());
  // Each addUseData call adds one use and sets useTime.
  fresh.addUseData();
  fresh.addUseData();
  EXPECT_EQ(fresh.useNum, 2);
  EXPECT_TRUE(fresh.useTime);
  // This updateData call sets syncTime to 9, leaves changeTime unset, and the non-empty data makes
  // isNotEmpty true.
  fresh.updateData(QString("x"), false, true, 9);
  EXPECT_TRUE(fresh.isNotEmpty());
  EXPECT_EQ(fresh.syncTime, 9);
  EXPECT_FALSE(fresh.changeTime);

  MyEntityDBBase given({.createdTime = 3, .data = QString("d")});
  EXPECT_EQ(given.createdTime, 3);

  FileCacheEntityDB fc;
  fc.id = 4;
  fc.updateData("src", 2);
  const Json fj = fc.toJson();
  // The file cache row gives three keys with id first, and its info record goes in as one JSON
  // text string, not a nested object.
  ASSERT_EQ(fj.size(), 3u);
  EXPECT_EQ(fj.begin().key(), "id");
  EXPECT_EQ(fj["flag"], 2);
  EXPECT_EQ(fj["info"], jsonvek::dump(fc.info.toJson()).toStdString());
  EXPECT_TRUE(fc.info.changeTime && fc.info.syncTime);

  LyricCacheEntityDB lc;
  std::vector<std::string> keys;
  const Json lj = lc.toJson();
  for (auto it = lj.begin(); it != lj.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "size", "duration", "hash1", "hash2", "audioSrc", "audioSrcKey",
                                            "lyricSrcHash", "lyricSrcType", "info"}));
  EXPECT_EQ(PluginEntityDB().toJson().size(), 2u);
}

TEST_F(DbTest, RewritingTheLocalLibraryIsOneTransaction) {
  auto library = [](std::initializer_list<qint64> ids) {
    QList<LocalSongEntityDB> rows;
    for (qint64 id : ids) {
      LocalSongEntityDB r;
      r.id = id;
      r.updateDataText("{}", std::nullopt, QString("%1.mp3").arg(id));
      rows.push_back(r);
    }
    return rows;
  };
  auto ids = [] {
    QList<qint64> out;
    for (const auto& r : runTask(TnrDataBase::localSong->findAll())) out.push_back(r.id);
    return out;
  };
  auto first = library({1, 2, 3});
  runTask(TnrDataBase::localSong->clearAndSets(first));
  auto second = library({4, 5});
  // clearAndSets drops every earlier row, so 1 to 3 are gone, and it answers the new ids.
  EXPECT_EQ(runTask(TnrDataBase::localSong->clearAndSets(second)), (QList<qint64>{4, 5}));
  EXPECT_EQ(ids(), (QList<qint64>{4, 5}));

  // A write that fails half-way (here a trigger refuses row 7) leaves the old library whole.
  {
    // A separate connection adds the trigger, and the block closes it before the store writes
    // again.
    TnrSqlConn c(dbFile());
    c.exec("CREATE TRIGGER refuse7 BEFORE INSERT ON \"LocalSongEntityDB\" WHEN NEW.id = 7 "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  auto third = library({6, 7, 8});
  // The refused row fails the call, which answers an empty list; 4 and 5 surviving shows that the
  // clear and the inserts were undone together.
  EXPECT_TRUE(runTask(TnrDataBase::localSong->clearAndSets(third)).isEmpty());
  EXPECT_EQ(ids(), (QList<qint64>{4, 5}));
}
