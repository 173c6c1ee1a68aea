#pragma once
// The holder of the object database: opened once at start-up, then every part
// reaches a collection through one of these fields. The settings table
// ("SingletionDB") is written through setSingle, which stores a value equal to
// the caller's default as the absence of its row.

#include "database/manager/tnr_db_managers.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

// A setting's value as setSingle takes it: text, flag, integer or real. Its text
// form is what the table stores: texts unchanged, integers in decimal, flags
// "true"/"false", reals in the shortest form that reads back the same ("0.9", "1.0").
class TnrSingleValue {
public:
  TnrSingleValue(const QString& v) : v_(v) {}
  TnrSingleValue(const char* v) : v_(QString::fromUtf8(v)) {}
  TnrSingleValue(bool v) : v_(v) {}
  TnrSingleValue(int v) : v_(qint64(v)) {}
  TnrSingleValue(qint64 v) : v_(v) {}
  TnrSingleValue(double v) : v_(v) {}

  QString toText() const;
  // Texts by content, flags by value, numbers by numeric value (1 equals 1.0);
  // values of different kinds are never equal.
  bool operator==(const TnrSingleValue& o) const;

private:
  std::variant<QString, bool, qint64, double> v_;
};

struct TnrSetSingleOptions {
  // The caller's default for this key: a value equal to it removes the row.
  std::optional<TnrSingleValue> removeData = std::nullopt;
  // Removes the row whatever the value.
  bool doRemove = false;
  // Stored as the row's sync time; without it the row has none.
  std::optional<qint64> syncTime = std::nullopt;
};

class TnrDataBase {
public:
  TnrDataBase() = delete;

  static inline TnrSqlDatabase* database = nullptr;
  static inline PlaylistIsarDBManager* playlist = nullptr;
  static inline WebdavDBManager* webdav = nullptr;
  static inline SongDBManager* song = nullptr;
  static inline SingletionDBManager* singletion = nullptr;
  static inline LocalSongIsarDBManager* localSong = nullptr;
  static inline HistorySongIsarDBManager* historySong = nullptr;
  static inline FileCacheIsarDBManager* fileCache = nullptr;
  static inline LyricIsarDBManager* lyric = nullptr;
  static inline LyricSrcIsarDBManager* lyricSrc = nullptr;
  static inline PluginIsarDBManager* plugins = nullptr;
  static inline SongHashIsarDBManager* songHash = nullptr;
  static inline SongInfoCacheIsarDBManager* songInfoCache = nullptr;
  static inline AudioWaveIsarDBManager* audioWave = nullptr;
  static inline LyricCacheIsarDBManager* lyricCache = nullptr;

  // The folder that holds the database files: the private directory's
  // "tunaria/database/" folder, then the engine's own sub-folder.
  static QString databaseFolder();

  // Opens the database and sets every field, once per process. Throws
  // TnrSqlError when the folder cannot be made or the file is damaged, foreign
  // or written by a newer version (the start-up shows its error screen); such a
  // file is never rewritten. A second call throws too.
  static QCoro::Task<void> initDataBase();
  // The same on a given folder.
  static QCoro::Task<void> initDataBaseAt(QString folder);
  // Closes the database after its queued work and unsets the fields.
  static void close();

  // Writes value under key, or removes the row when doRemove is set, the value
  // is none or it equals removeData. Gives the key when a row was written, the
  // number of rows deleted when removed, -1 when the write failed (logged).
  static QCoro::Task<qint64> setSingle(std::optional<TnrSingleValue> value, qint64 key,
                                       TnrSetSingleOptions options = {});

  // Deletes every row of every collection in one transaction; false on failure (logged).
  static QCoro::Task<bool> clearDataBase();
};
