/*
 * Runs every database call on one worker thread that owns the SQLite connection. post appends a
 * job to a mutex-guarded queue, and workerLoop takes jobs in order and hands each one the
 * connection slot. Await resumes the caller's coroutine on this object's thread through a queued
 * invocation. open must finish before run jobs find a connection; until then run throws because
 * the slot is empty. lastIds_ lives on the caller's thread and is seeded from each table's highest
 * id when open completes.
 */
#include "database/sql/tnr_sql_database.h"

#include "util/tnr_paths.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TnrSqlDatabase::TnrSqlDatabase(QObject* parent) : QObject(parent) {
  // The worker starts at construction and waits; it holds no connection until open's job installs
  // one.
  worker_ = std::thread([this] { workerLoop(); });
}

TnrSqlDatabase::~TnrSqlDatabase() {
  {
    std::lock_guard lock(mu_);
    // stop_ is set under the lock so the wait predicate sees it, and jobs already queued still run
    // before the loop ends.
    stop_ = true;
  }
  cv_.notify_all();
  worker_.join();
}

void TnrSqlDatabase::post(std::function<void(Slot&)> job) {
  {
    std::lock_guard lock(mu_);
    queue_.push_back(std::move(job));
  }
  cv_.notify_one();
}

void TnrSqlDatabase::workerLoop() {
  for (;;) {
    std::function<void(Slot&)> job;
    {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) break;  // stopping and drained
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // The job runs outside the lock, so other threads can keep posting while SQLite works.
    job(conn_);
  }
  // The connection closes on the worker, the only thread that touched it.
  conn_.reset();
}

QCoro::Task<void> TnrSqlDatabase::open(const QString& folder) {
  if (open_) throw TnrSqlError("数据库已经打开");
  try {
    TnrPaths::ensurePrivateFolder(folder);
  } catch (const std::exception& e) {
    throw TnrSqlError(std::string("无法创建数据库目录: ") + e.what());
  }
  const QString path = folder + (folder.endsWith('/') ? "" : "/") + kFileName;
  // Create the file user-only before SQLite does; its journal files take the same mode.
  const QByteArray native = QFile::encodeName(path);
  // O_CREAT's mode applies only to a new file and is reduced by the umask, so the fchmod below
  // also sets 0600 on a file that already existed.
  const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw TnrSqlError("无法创建数据库文件: " + path.toStdString());
  ::fchmod(fd, 0600);
  ::close(fd);

  // The connection goes into the slot only after the checks and the id reads succeed, so a failure
  // leaves the slot empty and open_ false.
  std::function<std::map<std::string, qint64>(Slot&)> job = [path](Slot& conn) {
        auto c = std::make_unique<TnrSqlConn>(path);
        TnrDbSchema::openOrCreate(*c);
        std::map<std::string, qint64> last;
        for (const auto* col : TnrDbSchema::collections())
          last[col->name] = c->scalar("SELECT coalesce(max(\"id\"), 0) FROM " + col->quotedName());
        conn = std::move(c);
        return last;
      };
  Await<std::map<std::string, qint64>> await{this, std::move(job), {}, {}};
  auto ids = co_await await;
  lastIds_ = std::move(ids);
  path_ = path;
  open_ = true;
}

qint64 TnrSqlDatabase::assignId(const TnrDbCollection& c, qint64 id) {
  qint64& last = lastIds_[c.name];
  // Example: with last 7, kAutoId gives 8. An explicit 20 raises last to 20, so the next automatic
  // id is 21, while an explicit 3 leaves last unchanged.
  if (id == kAutoId) {
    if (last == std::numeric_limits<qint64>::max()) throw TnrSqlError(std::string(c.name) + ": 没有可用的 id");
    last = std::max<qint64>(last, 0) + 1;
    return last;
  }
  if (id > last) last = id;
  return id;
}

QCoro::Task<qint64> TnrSqlDatabase::getSize() {
  const QString wal = path_ + "-wal";
  std::function<qint64(TnrSqlConn&)> job = [wal](TnrSqlConn& c) {
    // The main file's size is page count times page size, and the WAL file's size comes from disk,
    // where QFileInfo gives 0 if the file is absent.
    const qint64 main = c.scalar("PRAGMA page_count") * c.scalar("PRAGMA page_size");
    return main + QFileInfo(wal).size();
  };
  auto t = run(std::move(job));
  const qint64 size = co_await t;
  co_return size;
}

QCoro::Task<void> TnrSqlDatabase::clearAll() {
  std::function<void(TnrSqlConn&)> job = [](TnrSqlConn& c) {
    // One transaction makes the clear all-or-nothing, so a failing DELETE rolls back the others.
    c.transaction([&] {
      for (const auto* col : TnrDbSchema::collections()) c.exec("DELETE FROM " + col->quotedName());
    });
  };
  auto t = run(std::move(job));
  co_await t;
}
