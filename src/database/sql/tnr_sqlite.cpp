/*
 * Wraps the SQLite C API. TnrSqlConn opens one connection with extended result codes and a busy
 * timeout, caches each prepared statement by its SQL text, and turns every non-OK result into a
 * TnrSqlError carrying the code and at most 80 characters of the statement. TnrSqlStmt binds
 * 1-based parameters, steps and reads 0-based columns of a cached statement. The cache owns the
 * raw handle, so a TnrSqlStmt reference stays valid until the connection is destroyed.
 */
#include "database/sql/tnr_sqlite.h"

#include <sqlite3.h>

namespace {

// Prefers the connection's detailed message and falls back to the generic text for the code when
// there is no handle.
[[noreturn]] void tnrSqliteFail(sqlite3* db, int rc, const std::string& where) {
  std::string msg = where + ": ";
  msg += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  throw TnrSqlError(msg, rc);
}

}  // namespace

void TnrSqlStmt::bindNull(int i) { sqlite3_bind_null(st_, i); }
void TnrSqlStmt::bind(int i, qint64 v) { sqlite3_bind_int64(st_, i, v); }
void TnrSqlStmt::bind(int i, double v) { sqlite3_bind_double(st_, i, v); }
void TnrSqlStmt::bind(int i, const QString& v) {
  const QByteArray u = v.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, since u is freed when this function returns.
  sqlite3_bind_text(st_, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}
void TnrSqlStmt::bind(int i, const std::optional<qint64>& v) {
  if (v)
    bind(i, *v);
  else
    bindNull(i);
}
void TnrSqlStmt::bind(int i, const std::optional<QString>& v) {
  if (v)
    bind(i, *v);
  else
    bindNull(i);
}
void TnrSqlStmt::bind(int i, const TnrSqlValue& v) {
  // monostate binds NULL, and every other alternative goes to its own overload.
  std::visit(
      [&](const auto& x) {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::monostate>)
          bindNull(i);
        else
          bind(i, x);
      },
      v);
}

bool TnrSqlStmt::step() {
  const int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The SQL is copied and the statement reset before throwing, so the cached statement can be used
  // again.
  const std::string sql = sqlite3_sql(st_) ? sqlite3_sql(st_) : "";
  sqlite3_reset(st_);
  tnrSqliteFail(db_, rc, "step [" + sql.substr(0, 80) + "]");
}

void TnrSqlStmt::reset() {
  sqlite3_reset(st_);
  // Clearing bindings means a reused statement never keeps a parameter from its last use; anything
  // left unbound reads NULL.
  sqlite3_clear_bindings(st_);
}

bool TnrSqlStmt::isNull(int c) const { return sqlite3_column_type(st_, c) == SQLITE_NULL; }
qint64 TnrSqlStmt::int64(int c) const { return sqlite3_column_int64(st_, c); }
std::optional<qint64> TnrSqlStmt::optInt64(int c) const {
  if (isNull(c)) return std::nullopt;
  return int64(c);
}
QString TnrSqlStmt::text(int c) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
  // A NULL column gives a null pointer and reads as an empty string; optText keeps NULL apart.
  if (!p) return QString();
  return QString::fromUtf8(p, sqlite3_column_bytes(st_, c));
}
std::optional<QString> TnrSqlStmt::optText(int c) const {
  if (isNull(c)) return std::nullopt;
  return text(c);
}

// Pairs the raw handle with its wrapper, and the statement is finalized when its cache entry goes.
struct TnrSqlConn::Prepared {
  sqlite3_stmt* raw = nullptr;
  std::unique_ptr<TnrSqlStmt> stmt;
  ~Prepared() { sqlite3_finalize(raw); }
};

TnrSqlConn::TnrSqlConn(const QString& path) {
  const QByteArray p = path.toUtf8();
  const int rc = sqlite3_open_v2(p.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = "open " + p.toStdString() + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    // sqlite3_open_v2 may return a handle even on failure, and the destructor never runs after a
    // throwing constructor, so the handle is closed here.
    sqlite3_close(db_);
    db_ = nullptr;
    throw TnrSqlError(msg, rc);
  }
  sqlite3_extended_result_codes(db_, 1);
  // Waits up to five seconds for another holder of the file's lock before a call fails as busy.
  sqlite3_busy_timeout(db_, 5000);
}

TnrSqlConn::~TnrSqlConn() {
  // Statements are finalized first, because sqlite3_close refuses to close while prepared
  // statements remain.
  cache_.clear();
  if (db_) sqlite3_close(db_);
}

void TnrSqlConn::exec(const std::string& sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = "exec [" + sql.substr(0, 80) + "]: " + (err ? err : sqlite3_errstr(rc));
    sqlite3_free(err);
    throw TnrSqlError(msg, rc);
  }
}

TnrSqlStmt& TnrSqlConn::prepare(const std::string& sql) {
  // A cache hit is reset with its bindings cleared, and the same reference is returned for the
  // same SQL, so a caller must finish with it before preparing that text again.
  auto it = cache_.find(sql);
  if (it != cache_.end()) {
    it->second->stmt->reset();
    return *it->second->stmt;
  }
  auto prep = std::make_unique<Prepared>();
  const int rc = sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &prep->raw, nullptr);
  // On failure nothing enters the cache.
  if (rc != SQLITE_OK) tnrSqliteFail(db_, rc, "prepare [" + sql.substr(0, 80) + "]");
  prep->stmt = std::make_unique<TnrSqlStmt>(db_, prep->raw);
  auto& ref = *prep->stmt;
  cache_.emplace(sql, std::move(prep));
  return ref;
}

qint64 TnrSqlConn::scalar(const std::string& sql) {
  auto& st = prepare(sql);
  // Example: coalesce(max(id), 0) on an empty table gives one row holding 0, and a query that
  // gives no row also yields 0, so the two look the same.
  const qint64 v = st.step() ? st.int64(0) : 0;
  st.reset();
  return v;
}

qint64 TnrSqlConn::changes() const { return sqlite3_changes64(db_); }

void TnrSqlConn::rollbackQuietly() {
  // Rolls back only while a transaction is open (autocommit off) and ignores the result, so the
  // original exception is the one rethrown.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}
