/*
 * Builds and updates settings rows. syncGetDB reads the stored row for a key, falls back to a
 * fresh row, then applies the server value and leaves the write to the caller.
 */
#include "database/sql/singletion_entity_db.h"

#include "database/tnr_data_base.h"

SingletionEntityDB SingletionEntityDB::fromCreate(const QString& value, qint64 key, bool isSync,
                                                  std::optional<qint64> syncTime) {
  SingletionEntityDB row;
  row.id = key;
  row.info.updateData(value, false, isSync, syncTime);
  return row;
}

void SingletionEntityDB::syncData(const QString& value) { info.updateData(value, true, true); }

void SingletionEntityDB::changeData(const QString& value) { info.updateData(value, true, false); }

QCoro::Task<SingletionEntityDB> SingletionEntityDB::syncGetDB(QString value, qint64 key) {
  auto read = TnrDataBase::singletion->get(key);
  auto stored = co_await read;
  SingletionEntityDB row = stored ? *stored : SingletionEntityDB();
  // A fresh row carries kAutoId, so the key is set on both paths.
  row.id = key;
  row.syncData(value);
  co_return row;
}
