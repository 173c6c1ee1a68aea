#pragma once
// A row of "FileCacheDB": one media file-cache entry. id is the entry key, flag
// the owning cache's type, info.data the source string of where its files are.
// srcKey is the cache key text the entry was registered under: the integer key
// is a digest of it, and a lookup accepts the row only when the text matches.

#include "database/sql/my_entity_db_obj.h"

#include <qcoro/qcorotask.h>

class FileCacheEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("FileCacheDB");
    return s;
  }

  qint64 flag = 0;
  std::optional<QString> srcKey;

  // Payload, flag; change and sync time now.
  void updateData(const QString& sourceText, qint64 flag_);
  // The stored row id (or a fresh one with flag 0) after updateData; not written.
  static QCoro::Task<FileCacheEntityDB> syncGetDB(QString sourceText, qint64 flag_, qint64 id_);

  Json toJson() const override;
  void bindProps(TnrSqlStmt& st, int p) const;
  void readProps(const TnrSqlStmt& st, int c);
};
