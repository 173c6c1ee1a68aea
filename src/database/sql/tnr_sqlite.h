#pragma once
// Thin wrapper over the SQLite C API: one connection, prepared statements with
// bound parameters only, transactions. Used only on the database worker thread.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

// Any failure of the database engine; the text says what and where.
class TnrSqlError : public std::runtime_error {
public:
  TnrSqlError(const std::string& what, int code = 0) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }

private:
  int code_;
};

// A value to bind: none (NULL), integer, real or text.
using TnrSqlValue = std::variant<std::monostate, qint64, double, QString>;

class TnrSqlStmt {
public:
  TnrSqlStmt(sqlite3* db, sqlite3_stmt* st) : db_(db), st_(st) {}

  // Binding is 1-based as in SQLite.
  void bindNull(int i);
  void bind(int i, qint64 v);
  void bind(int i, double v);
  void bind(int i, const QString& v);
  void bind(int i, const std::optional<qint64>& v);
  void bind(int i, const std::optional<QString>& v);
  void bind(int i, const TnrSqlValue& v);

  // Steps once: true while a row is ready, false when done. Throws on error.
  bool step();
  // Resets for the next use and clears bindings.
  void reset();

  // Columns are 0-based.
  bool isNull(int c) const;
  qint64 int64(int c) const;
  std::optional<qint64> optInt64(int c) const;
  QString text(int c) const;
  std::optional<QString> optText(int c) const;

private:
  sqlite3* db_;
  sqlite3_stmt* st_;
};

class TnrSqlConn {
public:
  // Opens (creating when missing) the file at path. Throws TnrSqlError.
  explicit TnrSqlConn(const QString& path);
  ~TnrSqlConn();
  TnrSqlConn(const TnrSqlConn&) = delete;
  TnrSqlConn& operator=(const TnrSqlConn&) = delete;

  // Runs statements that take no parameters (schema, pragmas).
  void exec(const std::string& sql);
  // A prepared statement kept for reuse, reset and ready to bind.
  TnrSqlStmt& prepare(const std::string& sql);
  // The single integer a query gives (0 when it gives no row).
  qint64 scalar(const std::string& sql);
  qint64 changes() const;

  // Runs fn inside BEGIN IMMEDIATE ... COMMIT; rolls back and rethrows on error.
  template <typename F>
  auto transaction(F&& fn) {
    exec("BEGIN IMMEDIATE");
    try {
      if constexpr (std::is_void_v<decltype(fn())>) {
        fn();
        exec("COMMIT");
      } else {
        auto r = fn();
        exec("COMMIT");
        return r;
      }
    } catch (...) {
      rollbackQuietly();
      throw;
    }
  }

  sqlite3* handle() const { return db_; }

private:
  void rollbackQuietly();
  sqlite3* db_ = nullptr;
  struct Prepared;
  std::unordered_map<std::string, std::unique_ptr<Prepared>> cache_;
};
