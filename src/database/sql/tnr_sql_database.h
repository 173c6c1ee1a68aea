#pragma once
// The database handle: one SQLite connection owned by one worker thread. Every
// call is queued in request order and awaited on the caller's event loop, so
// writes started without waiting (settings, cache bookkeeping) keep their order
// and a read is never delayed by a write requested after it.

#include "database/sql/tnr_db_schema.h"
#include "database/sql/tnr_sqlite.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <variant>

class TnrSqlDatabase : public QObject {
  Q_OBJECT
public:
  // The id of a row not written yet: the database assigns the next free id.
  static constexpr qint64 kAutoId = std::numeric_limits<qint64>::min();
  // The database file's name inside its folder.
  static inline const QString kFileName = QStringLiteral("tunaria.sqlite");

  explicit TnrSqlDatabase(QObject* parent = nullptr);
  // Runs what is queued, then closes the connection.
  ~TnrSqlDatabase() override;

  // Opens or creates the database in folder (created user-only, file 0600) with
  // the fourteen collections. Throws TnrSqlError with a clear text when the file
  // is damaged, foreign or newer; such a file is left untouched.
  QCoro::Task<void> open(const QString& folder);
  bool isOpen() const { return open_; }
  QString filePath() const { return path_; }

  // Queues fn(connection) on the worker; completes on this object's thread with
  // fn's result, or rethrows what fn threw. (Callers keep the job in a named
  // std::function: a lambda temporary held across co_await trips GCC 12.)
  template <typename R>
  QCoro::Task<R> run(std::function<R(TnrSqlConn&)> fn);

  // The id a row is written under: its own, or for kAutoId the next free one.
  // Called on the caller's thread when a write is queued, so the row carries
  // its id before the write completes.
  qint64 assignId(const TnrDbCollection& c, qint64 id);

  // Bytes held by the database files (main file and write-ahead log).
  QCoro::Task<qint64> getSize();
  // Deletes every row of every collection in one write transaction.
  QCoro::Task<void> clearAll();

private:
  template <typename R>
  struct Await;
  using Slot = std::unique_ptr<TnrSqlConn>;
  void post(std::function<void(Slot&)> job);
  void workerLoop();

  QString path_;
  bool open_ = false;
  std::map<std::string, qint64> lastIds_;

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void(Slot&)>> queue_;
  bool stop_ = false;
  std::unique_ptr<TnrSqlConn> conn_;  // touched only by the worker
  std::thread worker_;
};

template <typename R>
struct TnrSqlDatabase::Await {
  TnrSqlDatabase* db;
  std::function<R(Slot&)> fn;
  std::optional<R> out;
  std::exception_ptr err;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    db->post([this, h](Slot& conn) {
      try {
        out.emplace(fn(conn));
      } catch (...) {
        err = std::current_exception();
      }
      QMetaObject::invokeMethod(db, [h] { h.resume(); }, Qt::QueuedConnection);
    });
  }
  R await_resume() {
    if (err) std::rethrow_exception(err);
    return std::move(*out);
  }
};

template <typename R>
QCoro::Task<R> TnrSqlDatabase::run(std::function<R(TnrSqlConn&)> fn) {
  using Out = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
  std::function<Out(Slot&)> job = [fn = std::move(fn)](Slot& c) -> Out {
    if (!c) throw TnrSqlError("数据库未打开");
    if constexpr (std::is_void_v<R>) {
      fn(*c);
      return std::monostate{};
    } else {
      return fn(*c);
    }
  };
  Await<Out> await{this, std::move(job), {}, {}};
  if constexpr (std::is_void_v<R>)
    co_await await;
  else
    co_return co_await await;
}
