// Object database figures: library rewrite, start-up settings read, ordered
// settings writes, file-name finder.
#include "database/tnr_data_base.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <memory>

namespace {

// Runs a QCoro task to completion from plain synchronous code and returns its result. A wrapper
// coroutine stores the awaited value in `out`, and the Qt event loop keeps running until that
// value appears, so the task's continuations run on this thread.
template <typename T>
T dbBenchRun(QCoro::Task<T>&& task) {
  std::optional<T> out;
  auto wrap = [&]() -> QCoro::Task<void> { out.emplace(co_await std::move(task)); };
  // The wrapper task is kept in a named local so its handle outlives the wait loop below.
  auto w = wrap();
  while (!out) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return std::move(*out);
}

// The same event-loop pump as dbBenchRun, for tasks with no result; a flag marks completion
// instead of the optional.
void dbBenchRunVoid(QCoro::Task<void>&& task) {
  bool done = false;
  auto wrap = [&]() -> QCoro::Task<void> {
    co_await std::move(task);
    done = true;
  };
  auto w = wrap();
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A fresh database in a temporary folder for one benchmark.
struct DbBenchDb {
  // Members are destroyed after the destructor body, so ~DbBenchDb closes the database before the
  // folder is removed.
  QTemporaryDir dir;
  // The database goes in a "db/" subfolder, and construction blocks until initialisation has
  // finished.
  DbBenchDb() { dbBenchRunVoid(TnrDataBase::initDataBaseAt(dir.path() + "/db/")); }
  ~DbBenchDb() { TnrDataBase::close(); }
};

// Builds n rows with ids 1..n, and every file name is distinct. For example, i = 7 gives id 8,
// duration 187000, size 5000007 and the name "Artist - Song 7.mp3".
QList<LocalSongEntityDB> dbBenchLibrary(int n) {
  QList<LocalSongEntityDB> rows;
  rows.reserve(n);
  for (int i = 0; i < n; ++i) {
    LocalSongEntityDB r;
    r.id = i + 1;
    r.updateDataText(QString("{\"sid\":%1,\"name\":\"song %1\",\"artist\":\"someone\"}").arg(i), 180000 + i,
                     QString("Artist - Song %1.mp3").arg(i), 5000000 + i);
    rows.push_back(r);
  }
  return rows;
}

void BM_RewriteLocalLibrary20k(benchmark::State& state) {
  DbBenchDb db;
  auto rows = dbBenchLibrary(20000);
  // Each iteration replaces the whole table with the same 20,000 rows and waits for the write to
  // finish.
  for (auto _ : state) benchmark::DoNotOptimize(dbBenchRun(TnrDataBase::localSong->clearAndSets(rows)).size());
}
BENCHMARK(BM_RewriteLocalLibrary20k)->Unit(benchmark::kMillisecond);

void BM_Gets200SettingsAtStart(benchmark::State& state) {
  DbBenchDb db;
  QList<qint64> keys;
  for (int i = 0; i < 200; ++i) {
    // Keys are spaced 37 apart from 1000000, and only even i stores a value, so half of the reads
    // miss. For example, i = 1 gives key 1000037 with nothing stored.
    keys.push_back(1000000 + i * 37);
    if (i % 2 == 0) TnrDataBase::setSingle(QString("value %1").arg(i), keys.back());
  }
  for (auto _ : state) benchmark::DoNotOptimize(dbBenchRun(TnrDataBase::singletion->gets(keys)).size());
}
BENCHMARK(BM_Gets200SettingsAtStart)->Unit(benchmark::kMicrosecond);

void BM_SetSingle10kOrdered(benchmark::State& state) {
  DbBenchDb db;
  for (auto _ : state) {
    // The 10,000 writes cycle over 50 keys (1130000..1130049), so each key is written 200 times;
    // none of them is awaited.
    for (int i = 0; i < 10000; ++i) TnrDataBase::setSingle(i, 1130000 + i % 50, {.removeData = 0});
    // A read queued after them completes once all have run.
    benchmark::DoNotOptimize(dbBenchRun(TnrDataBase::singletion->get(1130000)));
  }
}
BENCHMARK(BM_SetSingle10kOrdered)->Unit(benchmark::kMillisecond);

void BM_FindByFileName50k(benchmark::State& state) {
  DbBenchDb db;
  auto rows = dbBenchLibrary(50000);
  dbBenchRun(TnrDataBase::localSong->clearAndSets(rows));
  int i = 0;
  for (auto _ : state) {
    // The query differs from the stored names only in letter case ("artist - song 7.MP3" against
    // "Artist - Song 7.mp3"). i cycles through all 50,000 names.
    const auto found = dbBenchRun(LocalSongEntityDB::findByFileName(QString("artist - song %1.MP3").arg(i++ % 50000)));
    benchmark::DoNotOptimize(found.size());
  }
}
BENCHMARK(BM_FindByFileName50k)->Unit(benchmark::kMicrosecond);

}  // namespace
