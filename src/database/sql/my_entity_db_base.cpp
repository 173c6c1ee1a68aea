/*
 * Creates, stamps, serializes and binds the bookkeeping record, with every time taken from now()
 * in milliseconds since the epoch. bindTo and readFrom must keep the same six-column order,
 * counted from the caller's first parameter or column.
 */
#include "database/sql/my_entity_db_base.h"

#include "database/sql/tnr_sqlite.h"

#include <QDateTime>

qint64 MyEntityDBBase::now() { return QDateTime::currentMSecsSinceEpoch(); }

MyEntityDBBase::MyEntityDBBase() : createdTime(now()) {}

// Only createdTime gets a default, and every other field is taken as given.
MyEntityDBBase::MyEntityDBBase(const Args& a)
    : createdTime(a.createdTime ? a.createdTime : std::optional<qint64>(now())),
      changeTime(a.changeTime),
      useTime(a.useTime),
      useNum(a.useNum),
      syncTime(a.syncTime),
      data(a.data) {}

void MyEntityDBBase::updateData(const std::optional<QString>& d, bool flushChangeTime, bool isSync,
                                std::optional<qint64> syncTimeValue) {
  data = d;
  // The change time is stamped only on request, so a payload written without flushChangeTime keeps
  // its earlier change time.
  if (flushChangeTime) updateChangerTime();
  if (isSync) updateSyncTime(syncTimeValue);
}

// An explicit time wins, so a server-given sync time is kept, and none means now.
void MyEntityDBBase::updateSyncTime(std::optional<qint64> time) { syncTime = time ? *time : now(); }
void MyEntityDBBase::updateChangerTime() { changeTime = now(); }
void MyEntityDBBase::addUseData() {
  useNum += 1;
  updateUseTime();
}
void MyEntityDBBase::updateUseTime() { useTime = now(); }

Json MyEntityDBBase::toJson() const {
  Json j = Json::object();
  j["createdTime"] = createdTime.value_or(-1);
  j["changeTime"] = changeTime.value_or(-1);
  j["useTime"] = useTime.value_or(-1);
  j["useNum"] = useNum;
  j["syncTime"] = syncTime.value_or(-1);
  j["data"] = data.value_or(QString());
  return j;
}

void MyEntityDBBase::bindTo(TnrSqlStmt& st, int p) const {
  st.bind(p, changeTime);
  st.bind(p + 1, createdTime);
  st.bind(p + 2, data);
  st.bind(p + 3, syncTime);
  st.bind(p + 4, useNum);
  st.bind(p + 5, useTime);
}

MyEntityDBBase MyEntityDBBase::readFrom(const TnrSqlStmt& st, int c) {
  Args a;
  a.changeTime = st.optInt64(c);
  a.createdTime = st.optInt64(c + 1);
  a.data = st.optText(c + 2);
  a.syncTime = st.optInt64(c + 3);
  // A NULL useNum reads as 0, and the Args constructor then turns a NULL createdTime into the time
  // of reading.
  a.useNum = st.optInt64(c + 4).value_or(0);
  a.useTime = st.optInt64(c + 5);
  return MyEntityDBBase(a);
}
