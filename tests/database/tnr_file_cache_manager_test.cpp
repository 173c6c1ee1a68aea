/*
 * Tests TnrFileCacheManager_c against a fake host. basePath points into the test's cache home, and
 * download records each request, can wait on a FileCacheGate, fails for source "fail" and
 * otherwise writes ten bytes. An audio manager and an image manager share the one fileCache table.
 * Rows written with a different second updateData argument stand for the other manager's entries,
 * and these must survive trimming and clearing. The tests cover key digests, path joining, lookups
 * and use counts, downloads and hits, trimming by time and by size, and clearing the folder.
 */
#include "database/manager/tnr_file_cache_manager.h"

#include "db_test_env.h"
#include "util_vek/loggervek.h"

#include <QDir>
#include <QFileInfo>

#include <coroutine>

using tnrtest::runTask;

// A download that stays open until the test releases it.
struct FileCacheGate {
  struct Awaiter {
    FileCacheGate* g;
    // If the gate is already open, the coroutine does not suspend, so a download that starts after
    // release runs straight through.
    bool await_ready() const noexcept { return g->open; }
    void await_suspend(std::coroutine_handle<> h) { g->waiting = h; }
    void await_resume() const noexcept {}
  };
  std::coroutine_handle<> waiting;
  bool open = false;
  Awaiter wait() { return Awaiter{this}; }
  // open is set before resuming, so the resumed download and any later wait see an open gate;
  // exchange empties the handle, so a second release resumes nothing.
  void release() {
    open = true;
    if (auto h = std::exchange(waiting, {})) h.resume();
  }
};

namespace {

MySrc_c<MySrcInfo_c> fileCacheSrc(MySrcType_e type, const QString& text) {
  return MySrc_c<MySrcInfo_c>(text, std::make_shared<MySrcInfo_c>(type));
}

// Creates the parent folders first, so the path may point anywhere under the test's folders.
void writeBytes(const QString& path, qint64 n) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(n, 'x'));
}

}  // namespace

class FileCacheTest : public tnrdbtest::DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    base_ = xdg().cacheHome() + "/base";
    TnrFileCacheHost host;
    host.basePath = [this] { return base_; };
    // Pushes each request before it waits at the gate, so downloads_ counts attempts, including
    // those that fail or are still pending.
    host.download = [this](MySrc_c<MySrcInfo_c> source, QString path) -> QCoro::Task<std::optional<QString>> {
      downloads_.push_back(source.src + " -> " + path);
      if (gate_) co_await gate_->wait();
      if (source.src == "fail") co_return std::nullopt;
      writeBytes(path, 10);
      co_return path;
    };
    audio_ = std::make_unique<TnrFileCacheManager_c>(TnrFileCacheManager_c::kAudioCacheType, "/tunaria//audio/", host);
    image_ = std::make_unique<TnrFileCacheManager_c>(TnrFileCacheManager_c::kImageCacheType, "/tunaria//image/", host);
    audio_->onInit();
    image_->onInit();
  }
  void TearDown() override {
    audio_.reset();
    image_.reset();
    DbTest::TearDown();
  }
  // cleanPath is needed because the raw cache path keeps the doubled slashes of the prefix.
  QString dir() { return QDir::cleanPath(audio_->getCacheDirPath()); }
  // Returns -1 when no row exists.
  qint64 useNum(qint64 id) {
    // Uses are registered without waiting; let them land.
    for (int i = 0; i < 50; ++i) tnrtest::spinFor(1);
    auto row = runTask(TnrDataBase::fileCache->get(id));
    return row ? row->info.useNum : -1;
  }
  // An entry folder with one file, registered with the given use time.
  void makeEntry(qint64 id, qint64 useTime, qint64 bytes = 100) {
    writeBytes(dir() + "/" + QString::number(id) + "/audio_hq", bytes);
    FileCacheEntityDB row;
    row.id = id;
    row.updateData(fileCacheSrc(MySrcType_e::LocalCacheId, QString::number(id)).toString(), 1);
    row.info.useTime = useTime;
    runTask(TnrDataBase::fileCache->set(row));
  }

  QString base_;
  QStringList downloads_;
  FileCacheGate* gate_ = nullptr;
  std::unique_ptr<TnrFileCacheManager_c> audio_, image_;
};

// Clearing the top bit keeps the id non-negative in a signed qint64: the leading 0x90 becomes
// 0x10.
TEST(FileCacheKeyTest, IdIsAStableMd5DigestOfTheText) {
  // MD5("abc") = 900150983cd24fb0..., top bit cleared.
  EXPECT_EQ(TnrFileCacheKey::fromText("abc").id, qint64(0x100150983cd24fb0LL));
  EXPECT_EQ(TnrFileCacheKey::fromText("abc").text, "abc");
  EXPECT_NE(TnrFileCacheKey::fromText("abd").id, TnrFileCacheKey::fromText("abc").id);
}

TEST_F(FileCacheTest, PathsFollowTheTextJoiningRules) {
  // Paths are joined as text with one "/", so the doubled slashes stay in the string, while the
  // folder on disk is the cleaned path.
  EXPECT_EQ(audio_->getCacheDirPath(), base_ + "//tunaria//audio/");
  EXPECT_EQ(image_->getPathByLocalCacheId("k"), base_ + "//tunaria//image//k");
  EXPECT_TRUE(QFileInfo(base_ + "/tunaria/image").isDir());
}

TEST_F(FileCacheTest, LookupGivesTheEntryFilesOrNone) {
  const auto key = TnrFileCacheKey::fromText("song-a");
  EXPECT_FALSE(runTask(audio_->getCacheFilelist(key)));  // no row

  runTask(audio_->addUse(key, fileCacheSrc(MySrcType_e::LocalCacheId, QString::number(key.id))));
  EXPECT_FALSE(runTask(audio_->getCacheFilelist(key)));  // folder missing
  QDir().mkpath(dir() + "/" + QString::number(key.id));
  EXPECT_EQ(runTask(audio_->getCacheFilelist(key)), QStringList());  // empty folder
  writeBytes(dir() + "/" + QString::number(key.id) + "/audio_hq", 3);
  // A subfolder in the entry is not listed: only files come back.
  QDir().mkpath(dir() + "/" + QString::number(key.id) + "/sub");
  const auto files = runTask(audio_->getCacheFilelist(key));
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 1);
  EXPECT_TRUE(files->first().endsWith("/audio_hq"));
  // The 3 here and the 2 below match one use for addUse plus one for each lookup that returned a
  // list.
  EXPECT_EQ(useNum(key.id), 3);

  // A Local copy elsewhere: the file itself, one more use.
  const QString copy = xdg().dataHome() + "/Music/a.mp3";
  writeBytes(copy, 5);
  const auto localKey = TnrFileCacheKey::fromText("song-b");
  runTask(audio_->addUse(localKey, fileCacheSrc(MySrcType_e::Local, copy)));
  EXPECT_EQ(runTask(audio_->getCacheFilelist(localKey)), QStringList{copy});
  EXPECT_EQ(useNum(localKey.id), 2);
  QFile::remove(copy);
  EXPECT_FALSE(runTask(audio_->getCacheFilelist(localKey)));
}

TEST_F(FileCacheTest, ACollidingKeyNeverGetsAnotherSourcesFiles) {
  const auto a = TnrFileCacheKey::fromText("song-a");
  const TnrFileCacheKey b{a.id, "song-b"};  // same digest, other source
  runTask(audio_->addUse(a, fileCacheSrc(MySrcType_e::LocalCacheId, QString::number(a.id))));
  writeBytes(dir() + "/" + QString::number(a.id) + "/video_hd", 3);
  ASSERT_TRUE(runTask(audio_->getCacheFilelist(a)));
  // b's lookup misses and drops a's files, since b takes the entry over next.
  EXPECT_FALSE(runTask(audio_->getCacheFilelist(b)));
  EXPECT_FALSE(QFileInfo::exists(dir() + "/" + QString::number(a.id) + "/video_hd"));
  runTask(audio_->addUse(b, fileCacheSrc(MySrcType_e::LocalCacheId, QString::number(b.id))));
  // A use count of 1 shows that the takeover started a new count instead of adding to a's.
  EXPECT_EQ(runTask(TnrDataBase::fileCache->get(b.id))->info.useNum, 1);  // counted afresh
  EXPECT_FALSE(runTask(audio_->getCacheFilelist(a)));
}

TEST_F(FileCacheTest, PutSrcToDirFileHitsDownloadsOrGivesTheLocalFile) {
  const auto key = TnrFileCacheKey::fromText("net-song");
  const auto net = fileCacheSrc(MySrcType_e::UrlLink, "http://127.0.0.1/a");
  const auto first = runTask(audio_->putSrcToDirFile({net, std::nullopt}, key, "audio_hq"));
  ASSERT_TRUE(first);
  // The entry id and the file name are also joined with a doubled slash.
  EXPECT_TRUE(first->endsWith(QString::number(key.id) + "//audio_hq"));
  EXPECT_TRUE(QFileInfo::exists(*first));
  ASSERT_EQ(downloads_.size(), 1);

  // Same name again: a hit, nothing downloaded.
  const auto hit = runTask(audio_->putSrcToDirFile({net, std::nullopt}, key, "audio_hq"));
  ASSERT_TRUE(hit);
  // Compared through canonicalFilePath because the returned paths may differ in their slashes.
  EXPECT_EQ(QFileInfo(*hit).canonicalFilePath(), QFileInfo(*first).canonicalFilePath());
  EXPECT_EQ(downloads_.size(), 1);

  // Another quality: a second file in the same entry folder.
  const auto second = runTask(audio_->putSrcToDirFile({net, std::nullopt}, key, "audio_sq"));
  ASSERT_TRUE(second);
  EXPECT_EQ(downloads_.size(), 2);
  EXPECT_EQ(runTask(audio_->getCacheFilelist(key))->size(), 2);

  // Video when there is no audio; a failed download gives none.
  EXPECT_FALSE(runTask(audio_->putSrcToDirFile({std::nullopt, fileCacheSrc(MySrcType_e::Bili, "fail")},
                                               TnrFileCacheKey::fromText("v"), "video_hd")));

  // Local: the file itself, nothing registered.
  const QString local = xdg().dataHome() + "/l.mp3";
  writeBytes(local, 1);
  const auto lkey = TnrFileCacheKey::fromText("local");
  EXPECT_EQ(runTask(audio_->putSrcToDirFile({fileCacheSrc(MySrcType_e::Local, local), std::nullopt}, lkey, "audio_hq")),
            local);
  EXPECT_FALSE(runTask(TnrDataBase::fileCache->get(lkey.id)));
  EXPECT_FALSE(runTask(audio_->putSrcToDirFile({fileCacheSrc(MySrcType_e::Undefined, "x"), std::nullopt}, lkey, "a")));
  EXPECT_FALSE(runTask(audio_->putSrcToDirFile({}, lkey, "a")));
  // A name holding ".." is refused at once, without any task running.
  EXPECT_FALSE(audio_->getToCacheDirFile(lkey, net, "../evil"));
}

// Cut at 500: entry 11 (used at 100) goes, 12 (used at 900) stays. Rows 13 to 15 point outside the
// cache folder, so only their rows go and their files stay. Row 16 belongs to the other cache, so
// it stays even with use time 1.
TEST_F(FileCacheTest, SubCacheByTimeDeletesOnlyCacheFilesInsideTheFolder) {
  makeEntry(11, 100);
  makeEntry(12, 900);  // used after the cut: kept
  const QString userCopy = xdg().dataHome() + "/keep/song.mp3";
  writeBytes(userCopy, 4);
  const QString outside = xdg().dataHome() + "/outside/file";
  writeBytes(outside, 4);
  struct Row {
    qint64 id;
    MySrcType_e type;
    QString text;
  };
  for (const auto& r : std::vector<Row>{{13, MySrcType_e::Local, userCopy},
                                        {14, MySrcType_e::LocalCacheId, "../../../data/outside"},
                                        {15, MySrcType_e::LocalCache, outside}}) {
    FileCacheEntityDB row;
    row.id = r.id;
    row.updateData(fileCacheSrc(r.type, r.text).toString(), 1);
    row.info.useTime = 50;
    runTask(TnrDataBase::fileCache->set(row));
  }
  FileCacheEntityDB imageRow;
  imageRow.id = 16;
  imageRow.updateData("x", 2);
  imageRow.info.useTime = 1;
  runTask(TnrDataBase::fileCache->set(imageRow));

  runTask(audio_->subCacheByTime(500));
  QList<qint64> left;
  for (const auto& r : runTask(TnrDataBase::fileCache->findAll())) left.push_back(r.id);
  EXPECT_EQ(left, (QList<qint64>{12, 16}));
  EXPECT_FALSE(QFileInfo::exists(dir() + "/11"));
  EXPECT_TRUE(QFileInfo::exists(dir() + "/12/audio_hq"));
  EXPECT_TRUE(QFileInfo::exists(userCopy));
  EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(FileCacheTest, SubCacheBySizeTrimsOldestFirstAndSkipsEntriesBeingWritten) {
  std::vector<QString> logged;
  const int sub = LogvekRoot::subscribe([&](const LogvekRawRecord& r) {
    if (r.message.contains(QString::fromUtf8("缩减缓存数量"))) logged.push_back(r.message);
  });
  // Four 100-byte entries used at 4, 1, 3, 2.
  makeEntry(1, 4);
  makeEntry(2, 1);
  makeEntry(3, 3);
  makeEntry(4, 2);
  // Checks that the cache folder path is set before the size is read.
  EXPECT_EQ(audio_->getCacheDirPath().isEmpty(), false);
  EXPECT_EQ(runTask(audio_->getSize()), 400);

  // A limit of 0 and a limit above the 400 bytes in use both trim nothing and log nothing.
  EXPECT_FALSE(runTask(audio_->subCacheBySize(0)));
  EXPECT_FALSE(runTask(audio_->subCacheBySize(401)));  // below the limit
  EXPECT_TRUE(logged.empty());

  // Entry 2 (the oldest) is being written while the trim runs.
  FileCacheGate gate;
  gate_ = &gate;
  const auto key2 = TnrFileCacheKey::fromId(2);
  // Not awaited: the fake download stops at the gate, so entry 2 is still being written while the
  // trim runs.
  auto pending = audio_->putSrcToDirFile({fileCacheSrc(MySrcType_e::UrlLink, "http://127.0.0.1/x"), std::nullopt},
                                         key2, "audio_new");
  // Size equal to the limit: count * 1/2 = 2 picked: 2 (skipped, in use) and 4.
  EXPECT_EQ(runTask(audio_->subCacheBySize(400)), 2);
  EXPECT_TRUE(QFileInfo::exists(dir() + "/2/audio_hq"));
  EXPECT_FALSE(QFileInfo::exists(dir() + "/4"));
  EXPECT_TRUE(QFileInfo::exists(dir() + "/1"));
  EXPECT_TRUE(QFileInfo::exists(dir() + "/3"));
  gate.release();
  // Once released, the pending download finishes and returns its path.
  EXPECT_TRUE(runTask(std::move(pending)));
  // One log line is written for the trim, and it names the skipped entry 2.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(logged[0].contains("\"2\""));
  LogvekRoot::unsubscribe(sub);
}

TEST_F(FileCacheTest, ClearCacheRemovesTheFolderAndOnlyThisCachesRowsNeverFollowingLinks) {
  makeEntry(1, 1);
  const QString outside = xdg().dataHome() + "/outside";
  writeBytes(outside + "/precious", 4);
  // A link inside an entry that points outside; clearing must remove the link without deleting
  // what it points to.
  ASSERT_TRUE(QFile::link(outside, dir() + "/1/link"));
  FileCacheEntityDB imageRow;
  imageRow.id = 2;
  imageRow.updateData("x", 2);
  runTask(TnrDataBase::fileCache->set(imageRow));

  runTask(audio_->clearCache());
  EXPECT_FALSE(QFileInfo::exists(dir()));
  EXPECT_TRUE(QFileInfo::exists(outside + "/precious"));
  QList<qint64> left;
  for (const auto& r : runTask(TnrDataBase::fileCache->findAll())) left.push_back(r.id);
  EXPECT_EQ(left, QList<qint64>{2});
  // With the folder gone, the size reads as 0 and not as an error.
  EXPECT_EQ(runTask(audio_->getSize()), 0);
}
