#pragma once
// A row of the settings table "SingletionDB": id is the setting's key, info.data the value as text.

#include "database/sql/my_entity_db_obj.h"

#include <qcoro/qcorotask.h>

class SingletionEntityDB : public MyEntityDBObj_c {
public:
  static const TnrDbCollection& schema() {
    static const TnrDbCollection& s = *TnrDbSchema::byName("SingletionDB");
    return s;
  }

  // A fresh row under key holding value; with isSync, syncTime (or now) is its sync time.
  static SingletionEntityDB fromCreate(const QString& value, qint64 key, bool isSync = false,
                                       std::optional<qint64> syncTime = std::nullopt);
  // Value from the account server: payload, change time and sync time now.
  void syncData(const QString& value);
  // Value changed here: payload and change time; the sync time stays.
  void changeData(const QString& value);
  // The stored row for key (or a fresh one) after syncData(value); not written.
  static QCoro::Task<SingletionEntityDB> syncGetDB(QString value, qint64 key);
};
