#pragma once
// One manager per collection: set/sets/removes/get/gets/clear/findAll, each
// write in its own transaction, all queued in request order on the database
// worker. Failures are logged at level severe and answered with a value that
// says so (-1, an empty list, false, none); they are never thrown to callers.

#include "database/sql/my_entity_db_obj.h"
#include "database/sql/tnr_sql_database.h"
#include "util_vek/loggervek.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tnrdb {

inline const Loggervek& logger() {
  static const Loggervek log("TnrDataBase");
  return log;
}

inline void logFailure(const char* what, const char* collection, const std::exception_ptr& e) {
  QString text;
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    text = QString::fromUtf8(ex.what());
  } catch (...) {
    text = QStringLiteral("unknown error");
  }
  logger().severe(QString::fromUtf8(what), {QString::fromUtf8(collection), text});
}

template <typename T>
int propCount() {
  return int(T::schema().props.size());
}

template <typename T>
void bindRow(TnrSqlStmt& st, const T& row, qint64 id, qint64 getId) {
  st.bind(1, id);
  st.bind(2, getId);
  row.bindProps(st, 3);
  row.info.bindTo(st, 3 + propCount<T>());
}

template <typename T>
T readRow(const TnrSqlStmt& st) {
  T row;
  row.id = st.int64(0);
  row.readProps(st, 1);
  row.info = MyEntityDBBase::readFrom(st, 1 + propCount<T>());
  return row;
}

template <typename T>
std::string selectSql(const std::string& tail) {
  return "SELECT " + T::schema().selectColumns() + " FROM " + T::schema().quotedName() + " " + tail;
}

}  // namespace tnrdb

template <typename T>
class MyDBManager {
public:
  virtual ~MyDBManager() = default;
  virtual QCoro::Task<QList<qint64>> sets(QList<T>& rows) = 0;

  // Waits for the producer, then writes its rows with sets. The rows are made
  // before the write transaction starts, so the producer may read the database.
  QCoro::Task<QList<qint64>> setsByFun(std::function<QCoro::Task<QList<T>>()> producer) {
    std::optional<QList<T>> rows;
    try {
      auto made = producer();
      rows = co_await made;
    } catch (...) {
      tnrdb::logFailure("setsByFun 生成数据失败", T::schema().name, std::current_exception());
      co_return QList<qint64>{};
    }
    auto write = sets(*rows);
    QList<qint64> ids = co_await write;
    co_return ids;
  }
};

template <typename T>
class MyIsarDBManager : public MyDBManager<T> {
public:
  explicit MyIsarDBManager(TnrSqlDatabase* db) : db_(db) {}

  TnrSqlDatabase* database() const { return db_; }
  const TnrDbCollection& collection() const { return T::schema(); }

  // Puts the row (insert, or replace the row with its id); an unset id gets the
  // next one, stored into the row at once. Gives the id, -1 on failure.
  QCoro::Task<qint64> set(T& row) {
    QList<T> one{row};
    auto write = writeRows(one, &row, false);
    const QList<qint64> ids = co_await write;
    co_return ids.isEmpty() ? -1 : ids.first();
  }

  // Puts all rows in list order in one transaction; gives their ids, empty on failure.
  QCoro::Task<QList<qint64>> sets(QList<T>& rows) override {
    if (rows.isEmpty()) co_return QList<qint64>{};

    auto write = writeRows(rows, nullptr, false);
    QList<qint64> ids = co_await write;
    co_return ids;
  }

  // Replaces the whole collection with rows in one transaction, so a crash in
  // between never leaves it empty. Gives the ids, empty on failure (nothing changed).
  QCoro::Task<QList<qint64>> clearAndSets(QList<T>& rows) {
    auto write = writeRows(rows, nullptr, true);
    QList<qint64> ids = co_await write;
    co_return ids;
  }

  // Deletes the rows with these ids in one transaction; gives how many there were, -1 on failure.
  QCoro::Task<qint64> removes(QList<qint64> ids) {
    if (ids.isEmpty()) co_return 0;
    const std::string sql = "DELETE FROM " + T::schema().quotedName() + " WHERE \"id\"=?1";
    try {
      std::function<qint64(TnrSqlConn&)> job = [ids, sql](TnrSqlConn& c) {
        return c.transaction([&] {
          qint64 n = 0;
          for (qint64 id : ids) {
            auto& st = c.prepare(sql);
            st.bind(1, id);
            st.step();
            n += c.changes();
          }
          return n;
        });
      };
      auto run = db_->run(std::move(job));
      auto out = co_await run;
      co_return out;
    } catch (...) {
      tnrdb::logFailure("数据库删除失败", T::schema().name, std::current_exception());
    }
    co_return -1;
  }

  QCoro::Task<std::optional<T>> get(qint64 id) {
    QList<qint64> ids{id};
    auto read = gets(std::move(ids));
    const QList<std::optional<T>> rows = co_await read;
    std::optional<T> out;
    if (!rows.isEmpty()) out = rows.first();
    co_return out;
  }

  // One entry per id, in order, none where no row is stored.
  QCoro::Task<QList<std::optional<T>>> gets(QList<qint64> ids) {
    QList<std::optional<T>> none;
    none.resize(ids.size());
    if (ids.isEmpty()) co_return none;
    const std::string sql = tnrdb::selectSql<T>("WHERE \"id\"=?1");
    try {
      std::function<QList<std::optional<T>>(TnrSqlConn&)> job = [ids, sql](TnrSqlConn& c) {
        QList<std::optional<T>> out;
        out.reserve(ids.size());
        c.exec("BEGIN");  // one snapshot for the whole batch
        try {
          for (qint64 id : ids) {
            auto& st = c.prepare(sql);
            st.bind(1, id);
            if (st.step()) {
              out.push_back(tnrdb::readRow<T>(st));
              st.reset();
            } else {
              out.push_back(std::nullopt);
            }
          }
        } catch (...) {
          c.exec("ROLLBACK");
          throw;
        }
        c.exec("COMMIT");
        return out;
      };
      auto run = db_->run(std::move(job));
      auto out = co_await run;
      co_return out;
    } catch (...) {
      tnrdb::logFailure("数据库读取失败", T::schema().name, std::current_exception());
    }
    co_return none;
  }

  // Deletes every row of the collection in one transaction; false on failure.
  QCoro::Task<bool> clear() {
    const std::string sql = "DELETE FROM " + T::schema().quotedName();
    try {
      std::function<void(TnrSqlConn&)> job = [sql](TnrSqlConn& c) { c.transaction([&] { c.exec(sql); }); };
      auto run = db_->run(std::move(job));
      co_await run;
      co_return true;
    } catch (...) {
      tnrdb::logFailure("数据库清空失败", T::schema().name, std::current_exception());
    }
    co_return false;
  }

  // Every row in ascending id order.
  QCoro::Task<QList<T>> findAll() {
    std::vector<TnrSqlValue> none;
    auto find = findWhere("", std::move(none), "ORDER BY \"id\" ASC");
    QList<T> rows = co_await find;
    co_return rows;
  }

  // Rows matching a fixed condition written in code (never built from values):
  // the values go in args as ?1, ?2, ... An empty where matches every row.
  QCoro::Task<QList<T>> findWhere(std::string where, std::vector<TnrSqlValue> args, std::string tail = {}) {
    const std::string sql = tnrdb::selectSql<T>((where.empty() ? "" : "WHERE " + where) + " " + tail);
    try {
      std::function<QList<T>(TnrSqlConn&)> job = [sql, args](TnrSqlConn& c) {
        QList<T> out;
        auto& st = c.prepare(sql);
        for (size_t i = 0; i < args.size(); ++i) st.bind(int(i) + 1, args[i]);
        while (st.step()) out.push_back(tnrdb::readRow<T>(st));
        return out;
      };
      auto run = db_->run(std::move(job));
      auto out = co_await run;
      co_return out;
    } catch (...) {
      tnrdb::logFailure("数据库查询失败", T::schema().name, std::current_exception());
    }
    co_return QList<T>{};
  }

  // Deletes the rows matching a fixed condition in one transaction; gives the count, -1 on failure.
  QCoro::Task<qint64> removeWhere(std::string where, std::vector<TnrSqlValue> args) {
    const std::string sql = "DELETE FROM " + T::schema().quotedName() + " WHERE " + where;
    try {
      std::function<qint64(TnrSqlConn&)> job = [sql, args](TnrSqlConn& c) {
        return c.transaction([&] {
          auto& st = c.prepare(sql);
          for (size_t i = 0; i < args.size(); ++i) st.bind(int(i) + 1, args[i]);
          st.step();
          return qint64(c.changes());
        });
      };
      auto run = db_->run(std::move(job));
      auto out = co_await run;
      co_return out;
    } catch (...) {
      tnrdb::logFailure("数据库删除失败", T::schema().name, std::current_exception());
    }
    co_return -1;
  }

private:
  // Assigns ids now (so rows carry them before the write completes), then writes.
  QCoro::Task<QList<qint64>> writeRows(QList<T>& rows, T* single, bool clearFirst) {
    QList<qint64> ids, getIds;
    ids.reserve(rows.size());
    getIds.reserve(rows.size());
    try {
      for (auto& r : rows) {
        getIds.push_back(r.id);
        r.id = db_->assignId(T::schema(), r.id);
        ids.push_back(r.id);
      }
    } catch (...) {
      tnrdb::logFailure("数据库写入失败", T::schema().name, std::current_exception());
      co_return QList<qint64>{};
    }
    if (single) single->id = ids.first();
    const std::string sql = T::schema().insertSql();
    const std::string clearSql = clearFirst ? "DELETE FROM " + T::schema().quotedName() : std::string();
    try {
      std::function<void(TnrSqlConn&)> job = [rows = QList<T>(rows), getIds, sql, clearSql](TnrSqlConn& c) {
        c.transaction([&] {
          if (!clearSql.empty()) c.exec(clearSql);
          for (qsizetype i = 0; i < rows.size(); ++i) {
            auto& st = c.prepare(sql);
            tnrdb::bindRow(st, rows[i], rows[i].id, getIds[i]);
            st.step();
          }
        });
      };
      auto run = db_->run(std::move(job));
      co_await run;
    } catch (...) {
      tnrdb::logFailure("数据库写入失败", T::schema().name, std::current_exception());
      co_return QList<qint64>{};
    }
    co_return ids;
  }

  TnrSqlDatabase* db_;
};
