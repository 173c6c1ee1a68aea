#pragma once
// The bookkeeping record embedded in every stored row (as the row's "info"):
// times of creation, change, use and sync, a use count and the payload text.

#include "util_vek/json.h"

#include <QString>

#include <optional>

class TnrSqlStmt;

class MyEntityDBBase {
public:
  struct Args {
    std::optional<qint64> changeTime = std::nullopt;
    std::optional<qint64> createdTime = std::nullopt;
    std::optional<QString> data = std::nullopt;
    std::optional<qint64> syncTime = std::nullopt;
    qint64 useNum = 0;
    std::optional<qint64> useTime = std::nullopt;
  };

  // A fresh record: created now, everything else none, useNum 0.
  MyEntityDBBase();
  // A missing createdTime becomes now.
  explicit MyEntityDBBase(const Args& a);

  std::optional<qint64> createdTime;
  std::optional<qint64> changeTime;
  std::optional<qint64> useTime;
  qint64 useNum = 0;
  std::optional<qint64> syncTime;
  std::optional<QString> data;

  static qint64 now();

  bool isNotEmpty() const { return data && !data->isEmpty(); }
  void updateData(const std::optional<QString>& d, bool flushChangeTime = false, bool isSync = false,
                  std::optional<qint64> syncTimeValue = std::nullopt);
  void updateSyncTime(std::optional<qint64> time = std::nullopt);
  void updateChangerTime();
  void addUseData();
  void updateUseTime();

  // {"createdTime","changeTime","useTime","useNum","syncTime","data"}; missing times -1, missing data "".
  Json toJson() const;

  // Stored as six columns in the order "changeTime","createdTime","data","syncTime","useNum","useTime".
  void bindTo(TnrSqlStmt& st, int firstParam) const;
  // Reads them back: a missing createdTime is the time of reading, a missing useNum 0.
  static MyEntityDBBase readFrom(const TnrSqlStmt& st, int firstCol);

  bool operator==(const MyEntityDBBase&) const = default;
};
