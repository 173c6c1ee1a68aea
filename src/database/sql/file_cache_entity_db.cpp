/*
 * Fills, binds and reads FileCacheDB rows. syncGetDB loads the stored row by id, or starts a fresh
 * one, then refreshes its source text and flag without writing it, and srcKey keeps whatever the
 * stored row held.
 */
#include "database/sql/file_cache_entity_db.h"

#include "database/tnr_data_base.h"

void FileCacheEntityDB::updateData(const QString& sourceText, qint64 flag_) {
  info.updateData(sourceText, true, true);
  flag = flag_;
}

QCoro::Task<FileCacheEntityDB> FileCacheEntityDB::syncGetDB(QString sourceText, qint64 flag_, qint64 id_) {
  auto read = TnrDataBase::fileCache->get(id_);
  auto stored = co_await read;
  FileCacheEntityDB row = stored ? *stored : FileCacheEntityDB();
  row.id = id_;
  row.updateData(sourceText, flag_);
  co_return row;
}

Json FileCacheEntityDB::toJson() const {
  Json j = Json::object();
  j["id"] = id;
  j["flag"] = flag;
  j["info"] = infoJsonText();
  return j;
}

void FileCacheEntityDB::bindProps(TnrSqlStmt& st, int p) const {
  // flag then srcKey, the order readProps reads them back.
  st.bind(p, flag);
  st.bind(p + 1, srcKey);
}

void FileCacheEntityDB::readProps(const TnrSqlStmt& st, int c) {
  flag = st.optInt64(c).value_or(kTnrMissingInt);
  srcKey = st.optText(c + 1);
}
