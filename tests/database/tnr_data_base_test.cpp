/*
 * Exercises the TnrDataBase facade through the DbTest fixture, which gives each test a fresh
 * database, and runTask drives each returned coroutine task until it finishes. The first group
 * covers first-start file modes, refusing a second open, the rules setSingle uses to skip default
 * values and what it returns, ordering of writes that are never awaited, and reopening and
 * clearing. DbOpenTest instead builds files by hand before opening them. It checks that damaged,
 * foreign and newer files are refused with a message and left byte for byte as they were, and that
 * rows from an older table layout read back under the missing-value rules.
 */
#include "database/tnr_data_base.h"

#include "db_test_env.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

using tnrdbtest::DbTest;
using tnrtest::runTask;

namespace {

// Masks with 0777 so the file-type bits drop out and only permission bits are compared; a failed
// stat gives -1, so a missing file never matches an expected mode.
int posixMode(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return int(st.st_mode & 0777);
}

// A missing row and a row whose data is empty both come back as nullopt, so the setSingle cases
// cannot tell the two apart and do not need to.
std::optional<QString> storedValue(qint64 key) {
  auto row = runTask(TnrDataBase::singletion->get(key));
  if (!row) return std::nullopt;
  return row->info.data;
}

}  // namespace

TEST_F(DbTest, FirstStartCreatesUserOnlyFolderAndEmptyCollections) {
  const QFileInfo dir(TnrDataBase::databaseFolder());
  ASSERT_TRUE(dir.isDir());
  // The -wal companion file is checked too, because it holds the same row data as the main file
  // and must be just as private.
  EXPECT_EQ(posixMode(dir.absoluteFilePath()), 0700);
  EXPECT_EQ(posixMode(dbFile()), 0600);
  EXPECT_EQ(posixMode(dbFile() + "-wal"), 0600);
  EXPECT_TRUE(runTask(TnrDataBase::playlist->findAll()).isEmpty());
  EXPECT_TRUE(runTask(TnrDataBase::singletion->findAll()).isEmpty());
  EXPECT_TRUE(runTask(TnrDataBase::lyricCache->findAll()).isEmpty());
  EXPECT_GT(runTask(TnrDataBase::database->getSize()), 0);
}

TEST_F(DbTest, SecondInitFailsAndKeepsTheOpenDatabase) {
  runTask(TnrDataBase::setSingle(QString("v"), 1000001));
  // tryOpen returns error text, so any non-empty text means the second open was refused; the value
  // read afterwards shows the first database stayed open and usable.
  EXPECT_FALSE(runTask(tnrdbtest::tryOpen(TnrDataBase::databaseFolder())).isEmpty());
  EXPECT_EQ(storedValue(1000001), QString("v"));
}

TEST_F(DbTest, SetSingleStoresOnlyValuesThatDifferFromTheDefault) {
  struct Case {
    const char* what;
    std::optional<TnrSingleValue> value;
    TnrSetSingleOptions opts;
    std::optional<QString> stored;
  };
  // Each case starts from a stored "previous" row, so a case that expects nothing stored also
  // proves that the old row was deleted. Numbers compare across types: "real 0.0 equals int
  // default 0" drops the row, while the text "1" against int default 1 is kept.
  const std::vector<Case> cases{
      {"text", QString("abc"), {}, QString("abc")},
      {"int equal to default", 1, {.removeData = 1}, std::nullopt},
      {"int not default", 2, {.removeData = 1}, QString("2")},
      {"real 0.0 equals int default 0", 0.0, {.removeData = 0}, std::nullopt},
      {"real keeps a fraction", 1.0, {}, QString("1.0")},
      {"real shortest", 0.9, {}, QString("0.9")},
      {"bool true with default false", true, {.removeData = false}, QString("true")},
      {"bool false with default false", false, {.removeData = false}, std::nullopt},
      {"bool false with no default", false, {}, QString("false")},
      {"none", std::nullopt, {}, std::nullopt},
      {"doRemove", QString("x"), {.doRemove = true}, std::nullopt},
      {"text vs int default is not equal", QString("1"), {.removeData = 1}, QString("1")},
      {"big integer", qint64(1) << 40, {}, QString("1099511627776")},
  };
  // Incremented before use, so the first case writes key 1100001 and the cases never share a row.
  qint64 key = 1100000;
  for (const auto& c : cases) {
    ++key;
    runTask(TnrDataBase::setSingle(QString("previous"), key));
    const qint64 r = runTask(TnrDataBase::setSingle(c.value, key, c.opts));
    EXPECT_EQ(storedValue(key), c.stored) << c.what;
    // The result is the key when a row is stored, otherwise 1, the one "previous" row deleted; the
    // removal below returns 0 because there was nothing to delete.
    EXPECT_EQ(r, c.stored ? key : 1) << c.what;
  }
  // Removing an absent row is no error and deletes nothing.
  EXPECT_EQ(runTask(TnrDataBase::setSingle(std::nullopt, 1199999)), 0);
}

TEST_F(DbTest, SetSingleRowIsAFreshRecordWithTheGivenSyncTime) {
  // Taken before the write, so it is a lower bound for the createdTime of the new row.
  const qint64 before = MyEntityDBBase::now();
  runTask(TnrDataBase::setSingle(QString("a"), 7, {.syncTime = 12345}));
  auto row = *runTask(TnrDataBase::singletion->get(7));
  EXPECT_EQ(row.id, 7);
  EXPECT_EQ(row.info.syncTime, 12345);
  EXPECT_FALSE(row.info.changeTime);
  EXPECT_FALSE(row.info.useTime);
  EXPECT_EQ(row.info.useNum, 0);
  EXPECT_GE(*row.info.createdTime, before);

  // A second write replaces the row as a whole: syncTime is not carried over, createdTime is
  // stamped again, and findAll still holds one row.
  runTask(TnrDataBase::setSingle(QString("b"), 7));
  auto again = *runTask(TnrDataBase::singletion->get(7));
  EXPECT_EQ(again.info.data, QString("b"));
  EXPECT_FALSE(again.info.syncTime);
  EXPECT_GE(*again.info.createdTime, *row.info.createdTime);
  EXPECT_EQ(runTask(TnrDataBase::singletion->findAll()).size(), 1);
}

// Trace of the expected values. Key 1000 is last written at i = 290, and 290 % 7 = 3, so it is not
// removed. Key 1009 is last written at i = 299, and 299 % 7 = 5. Key 43 is removed and then
// written with "kept". Key 5 is never written.
TEST_F(DbTest, UnawaitedWritesRunInRequestOrderBeforeALaterRead) {
  // Fire-and-forget, as stores do: the last write of a key wins and a read
  // queued after them sees every one.
  for (int i = 0; i < 300; ++i) {
    TnrDataBase::setSingle(i, 42);
    TnrDataBase::setSingle(QString::number(i), 1000 + i % 10);
    if (i % 7 == 0) TnrDataBase::setSingle(std::nullopt, 1000 + i % 10);
  }
  TnrDataBase::setSingle(std::nullopt, 43, {});
  TnrDataBase::setSingle(QString("kept"), 43);
  QList<qint64> keys{42, 43, 1000, 1009, 1004, 5};
  // gets keeps the order of the given keys and gives one empty entry for each missing key, which
  // is why six entries come back.
  auto rows = runTask(TnrDataBase::singletion->gets(keys));
  ASSERT_EQ(rows.size(), 6);
  EXPECT_EQ(rows[0]->info.data, QString("299"));
  EXPECT_EQ(rows[1]->info.data, QString("kept"));
  EXPECT_EQ(rows[2]->info.data, QString("290"));
  EXPECT_EQ(rows[3]->info.data, QString("299"));
  EXPECT_FALSE(rows[4]);  // last written at i = 294, then removed in the same round
  EXPECT_FALSE(rows[5]);
}

// syncGetDB builds an updated row from the stored one: createdTime is kept, and changeTime and
// syncTime are stamped.
TEST_F(DbTest, SingletionSyncGetDBKeepsCreatedTimeAndStampsChangeAndSync) {
  auto created = SingletionEntityDB::fromCreate("v1", 9);
  created.info.createdTime = 1000;
  runTask(TnrDataBase::singletion->set(created));
  auto row = runTask(SingletionEntityDB::syncGetDB("v2", 9));
  EXPECT_EQ(row.info.createdTime, 1000);
  EXPECT_EQ(row.info.data, QString("v2"));
  EXPECT_TRUE(row.info.changeTime);
  EXPECT_TRUE(row.info.syncTime);
  // Not written until the caller stores it.
  EXPECT_EQ(storedValue(9), QString("v1"));

  auto fresh = SingletionEntityDB::fromCreate("x", 10, true, 55);
  EXPECT_EQ(fresh.info.syncTime, 55);
  EXPECT_FALSE(fresh.info.changeTime);
  // changeData stamps changeTime but leaves the syncTime that fromCreate was given.
  fresh.changeData("y");
  EXPECT_EQ(fresh.info.syncTime, 55);
  EXPECT_TRUE(fresh.info.changeTime);
}

TEST_F(DbTest, ReopeningKeepsEveryRowAndClearDataBaseEmptiesAllCollections) {
  runTask(TnrDataBase::setSingle(QString("v"), 5));
  HistorySongEntityDB h;
  h.info.data = "song";
  runTask(TnrDataBase::historySong->set(h));
  // reopen closes the database and opens the same file again, so anything read afterwards came
  // from disk.
  reopen();
  EXPECT_EQ(storedValue(5), QString("v"));
  auto hist = runTask(TnrDataBase::historySong->findAll());
  ASSERT_EQ(hist.size(), 1);
  EXPECT_EQ(hist[0].id, h.id);

  // Ids keep growing across starts: a later play has a higher id.
  HistorySongEntityDB h2;
  runTask(TnrDataBase::historySong->set(h2));
  // set writes the assigned id back into the passed object, which is what allows h2.id to be
  // compared here.
  EXPECT_GT(h2.id, h.id);

  // clearDataBase empties the collections but leaves the database open, as the write that follows
  // shows.
  EXPECT_TRUE(runTask(TnrDataBase::clearDataBase()));
  EXPECT_TRUE(runTask(TnrDataBase::singletion->findAll()).isEmpty());
  EXPECT_TRUE(runTask(TnrDataBase::historySong->findAll()).isEmpty());
  runTask(TnrDataBase::setSingle(QString("after"), 5));
  EXPECT_EQ(storedValue(5), QString("after"));
}

// ---- opening files that are not ours

class DbOpenTest : public tnrtest::XdgTest {
protected:
  // Closing here means the next test's tryOpen starts with no database open.
  void TearDown() override {
    TnrDataBase::close();
    XdgTest::TearDown();
  }
  QString folder() { return xdg().dataHome() + "/dbopen/"; }
  QString file() { return folder() + TnrSqlDatabase::kFileName; }
  void writeFile(const QByteArray& bytes) {
    QDir().mkpath(folder());
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Prepares the file with raw SQL, as another program or version would.
  void withRaw(const std::function<void(TnrSqlConn&)>& fn) {
    QDir().mkpath(folder());
    // Opens the file directly, without the checks TnrDataBase makes; the connection closes when
    // this scope ends, so tryOpen later finds the file free.
    TnrSqlConn c(file());
    fn(c);
  }
};

TEST_F(DbOpenTest, RefusesDamagedForeignAndNewerFilesWithoutTouchingThem) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    const char* expect;
  };
  // Fixed, repeatable filler, so every run writes the same damaged file.
  QByteArray garbage(64 * 1024, '\0');
  for (int i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 131 + 7) % 251);
  const std::vector<Case> cases{
      {"garbage", [&] { writeFile(garbage); }, "损坏"},
      {"foreign", [&] { withRaw([](TnrSqlConn& c) { c.exec("CREATE TABLE other(x)"); }); }, "不属于本程序"},
      {"newer",
       [&] {
         withRaw([](TnrSqlConn& c) {
           c.exec("PRAGMA application_id=" + std::to_string(TnrDbSchema::kApplicationId));
           c.exec("PRAGMA user_version=" + std::to_string(TnrDbSchema::kVersion + 1));
           c.exec("CREATE TABLE \"SingletionDB\"(id INTEGER PRIMARY KEY)");
         });
       },
       "更新版本"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty folder, so nothing left by one case affects the next.
    QDir(folder()).removeRecursively();
    c.prepare();
    // Snapshot of the file before opening, to prove that a refused open writes nothing to it.
    const QByteArray before = tnrdbtest::fileBytes(file());
    const QString err = runTask(tnrdbtest::tryOpen(folder()));
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.expect))) << c.what << ": " << err.toStdString();
    EXPECT_EQ(tnrdbtest::fileBytes(file()), before) << c.what;
    // A refused open must not create a -wal file either, since that would change the folder.
    EXPECT_FALSE(QFileInfo::exists(file() + "-wal")) << c.what;
    // After a refusal no database object stays set, though close is still called to reset any
    // partial state.
    EXPECT_EQ(TnrDataBase::database, nullptr);
    TnrDataBase::close();
  }
}

TEST_F(DbOpenTest, DamagedPagesInsideAValidFileAreReported) {
  ASSERT_EQ(runTask(tnrdbtest::tryOpen(folder())), QString());
  QList<HistorySongEntityDB> rows;
  // 2000 rows of 200 characters make a file large enough that its middle lands on stored row pages
  // rather than on the header.
  for (int i = 0; i < 2000; ++i) {
    HistorySongEntityDB r;
    r.info.data = QString(200, QChar('a' + i % 26));
    rows.push_back(r);
  }
  runTask(TnrDataBase::historySong->sets(rows));
  TnrDataBase::close();
  {  // fold the log into the main file so the damage below hits stored rows
    TnrSqlConn c(file());
    c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  QFile f(file());
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  f.seek(f.size() / 2);
  // Overwrites 8192 bytes at the midpoint, so the header stays valid and only a full page check
  // can find the damage.
  f.write(QByteArray(8192, '\x5a'));
  f.close();
  const QByteArray before = tnrdbtest::fileBytes(file());
  const QString err = runTask(tnrdbtest::tryOpen(folder()));
  EXPECT_TRUE(err.contains(QString::fromUtf8("损坏"))) << err.toStdString();
  EXPECT_EQ(tnrdbtest::fileBytes(file()), before);
}

TEST_F(DbOpenTest, OlderRowsWithoutLaterColumnsReadBackByTheMissingValueRules) {
  // Tables as an earlier layout wrote them: no "analyseInfo", no "flag", no digests.
  withRaw([](TnrSqlConn& c) {
    c.exec("PRAGMA application_id=" + std::to_string(TnrDbSchema::kApplicationId));
    // user_version 1 marks an old layout; the application_id makes the file count as ours, so the
    // open is expected to succeed.
    c.exec("PRAGMA user_version=1");
    c.exec("CREATE TABLE \"AudioWaveDB\"(id INTEGER PRIMARY KEY, getId INTEGER, audioSrcKey TEXT)");
    c.exec("INSERT INTO \"AudioWaveDB\"(id, audioSrcKey) VALUES (3, 'k')");
    c.exec("CREATE TABLE \"FileCacheDB\"(id INTEGER PRIMARY KEY, getId INTEGER)");
    c.exec("INSERT INTO \"FileCacheDB\"(id) VALUES (4)");
    c.exec("CREATE TABLE \"SongInfoCacheDB\"(id INTEGER PRIMARY KEY, getId INTEGER, audioSrcKey TEXT)");
    c.exec("INSERT INTO \"SongInfoCacheDB\"(id, audioSrcKey) VALUES (5, 'k')");
    c.exec("CREATE TABLE \"LyricCacheDB\"(id INTEGER PRIMARY KEY, getId INTEGER, audioSrcKey TEXT)");
    c.exec("INSERT INTO \"LyricCacheDB\"(id, audioSrcKey) VALUES (6, 'k')");
    c.exec("CREATE TABLE \"LocalSongEntityDB\"(id INTEGER PRIMARY KEY, getId INTEGER)");
    c.exec("INSERT INTO \"LocalSongEntityDB\"(id) VALUES (7)");
  });
  const qint64 before = MyEntityDBBase::now();
  ASSERT_EQ(runTask(tnrdbtest::tryOpen(folder())), QString());

  auto wave = *runTask(TnrDataBase::audioWave->get(3));
  EXPECT_EQ(wave.analyseInfo, "");
  EXPECT_EQ(wave.hash1, "");
  // A missing integer column reads as kTnrMissingInt, not as 0.
  EXPECT_EQ(wave.size, kTnrMissingInt);
  EXPECT_EQ(wave.audioSrcKey, "k");
  // A missing embedded record is a fresh one.
  EXPECT_GE(*wave.info.createdTime, before);
  EXPECT_EQ(wave.info.useNum, 0);
  EXPECT_FALSE(wave.info.data);

  EXPECT_EQ(runTask(TnrDataBase::fileCache->get(4))->flag, kTnrMissingInt);
  // A default-constructed object has flag 0, so kTnrMissingInt above is told apart from a new
  // record's default.
  EXPECT_EQ(FileCacheEntityDB().flag, 0);

  // In the song-info cache, optional fields with no column stay empty rather than being filled in.
  auto info = *runTask(TnrDataBase::songInfoCache->get(5));
  EXPECT_FALSE(info.hash1);
  EXPECT_FALSE(info.hash2);
  EXPECT_FALSE(info.size);
  EXPECT_EQ(info.audioSrc, "");

  auto lyric = *runTask(TnrDataBase::lyricCache->get(6));
  EXPECT_EQ(lyric.hash1, "");
  EXPECT_EQ(lyric.hash2, "");
  EXPECT_EQ(lyric.lyricSrcType, kTnrMissingInt);

  auto local = *runTask(TnrDataBase::localSong->get(7));
  EXPECT_FALSE(local.size);
  EXPECT_FALSE(local.duration);
  EXPECT_FALSE(local.fileName);
}
