#pragma once
// The base of every stored row: an id, the embedded bookkeeping record, and the
// column codec the managers use. A row class with its own columns hides
// bindProps/readProps with ones that handle them in schema order.

#include "database/sql/my_entity_db_base.h"
#include "database/sql/tnr_sql_database.h"

class MyEntityDBObj_c {
public:
  static constexpr qint64 kAutoId = TnrSqlDatabase::kAutoId;

  MyEntityDBObj_c() = default;
  explicit MyEntityDBObj_c(qint64 rowId) : id(rowId) {}
  virtual ~MyEntityDBObj_c() = default;
  MyEntityDBObj_c(const MyEntityDBObj_c&) = default;
  MyEntityDBObj_c& operator=(const MyEntityDBObj_c&) = default;

  // kAutoId until the first write assigns the next free id.
  qint64 id = kAutoId;
  MyEntityDBBase info;

  qint64 getId() const { return id; }

  // {"id", "info"}: "info" is the JSON text of the bookkeeping record.
  virtual Json toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["info"] = jsonvek::dump(info.toJson()).toStdString();
    return j;
  }

  void bindProps(TnrSqlStmt&, int) const {}
  void readProps(const TnrSqlStmt&, int) {}

protected:
  Json infoJsonText() const { return jsonvek::dump(info.toJson()).toStdString(); }
};

// The marker a required integer reads back as when an older row lacks it.
inline constexpr qint64 kTnrMissingInt = TnrSqlDatabase::kAutoId;
