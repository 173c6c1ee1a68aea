/*
 * Opens the single database at start-up and hangs one manager per collection on TnrDataBase's
 * static fields, all sharing one TnrSqlDatabase. close deletes the managers and then the database,
 * whose destructor drains its queue. Settings go through setSingle, which turns a TnrSingleValue
 * into its stored text and either writes a SingletionEntityDB row or removes it. TnrSingleValue's
 * text form and equality decide both what is stored and when a value counts as the default.
 */
#include "database/tnr_data_base.h"

#include "util/tnr_paths.h"

#include <QLocale>

#include <cmath>

QString TnrSingleValue::toText() const {
  return std::visit(
      [](const auto& x) -> QString {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, QString>) {
          return x;
        } else if constexpr (std::is_same_v<X, bool>) {
          return x ? QStringLiteral("true") : QStringLiteral("false");
        } else if constexpr (std::is_same_v<X, qint64>) {
          return QString::number(x);
        } else {
          // Reals print in the shortest form that reads back the same, and a result with no point
          // or exponent gets ".0", so 1.0 stays "1.0" rather than "1"; non-finite values stay as
          // printed.
          QString s = QString::number(x, 'g', QLocale::FloatingPointShortest);
          if (std::isfinite(x) && !s.contains('.') && !s.contains('e')) s += QStringLiteral(".0");
          return s;
        }
      },
      v_);
}

bool TnrSingleValue::operator==(const TnrSingleValue& o) const {
  // Maps integers and reals to double and anything else to none.
  const auto num = [](const auto& v) -> std::optional<double> {
    if (const auto* i = std::get_if<qint64>(&v)) return double(*i);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
  };
  const auto a = num(v_), b = num(o.v_);
  // If either side is numeric both must be, so a number never equals a text or a flag.
  if (a || b) {
    if (!a || !b) return false;
    // Two integers compare exactly, since large values can collide once converted to double; a mix
    // of integer and real compares as doubles, so 1 equals 1.0.
    if (std::holds_alternative<qint64>(v_) && std::holds_alternative<qint64>(o.v_))
      return std::get<qint64>(v_) == std::get<qint64>(o.v_);
    return *a == *b;
  }
  // Requires the same alternative, so the text "true" differs from the flag true.
  return v_ == o.v_;
}

QString TnrDataBase::databaseFolder() {
  return TnrPaths::privateDirectory() + "/tunaria/database/sqlite/";
}

QCoro::Task<void> TnrDataBase::initDataBase() {
  auto init = initDataBaseAt(databaseFolder());
  co_await init;
}

QCoro::Task<void> TnrDataBase::initDataBaseAt(QString folder) {
  // Checked both before and after the await: a call that finishes while this one waits makes the
  // second check throw before any field is overwritten, and db is then destroyed.
  if (database) throw TnrSqlError("数据库已经初始化");
  auto db = std::make_unique<TnrSqlDatabase>();
  auto open = db->open(folder);
  co_await open;
  if (database) throw TnrSqlError("数据库已经初始化");
  // Ownership passes to the field only after a successful open; if open threw, the unique_ptr
  // destroyed the handle and every field is still null.
  database = db.release();
  playlist = new PlaylistIsarDBManager(database);
  webdav = new WebdavDBManager(database);
  song = new SongDBManager(database);
  singletion = new SingletionDBManager(database);
  localSong = new LocalSongIsarDBManager(database);
  historySong = new HistorySongIsarDBManager(database);
  fileCache = new FileCacheIsarDBManager(database);
  lyric = new LyricIsarDBManager(database);
  lyricSrc = new LyricSrcIsarDBManager(database);
  plugins = new PluginIsarDBManager(database);
  songHash = new SongHashIsarDBManager(database);
  songInfoCache = new SongInfoCacheIsarDBManager(database);
  audioWave = new AudioWaveIsarDBManager(database);
  lyricCache = new LyricCacheIsarDBManager(database);
}

void TnrDataBase::close() {
  // Deleting null does nothing, so close may run twice or before initialisation.
  auto drop = [](auto*& p) {
    delete p;
    p = nullptr;
  };
  drop(playlist);
  drop(webdav);
  drop(song);
  drop(singletion);
  drop(localSong);
  drop(historySong);
  drop(fileCache);
  drop(lyric);
  drop(lyricSrc);
  drop(plugins);
  drop(songHash);
  drop(songInfoCache);
  drop(audioWave);
  drop(lyricCache);
  // The database goes last, after every manager that points at it.
  drop(database);
}

QCoro::Task<qint64> TnrDataBase::setSingle(std::optional<TnrSingleValue> value, qint64 key,
                                           TnrSetSingleOptions options) {
  // A row is written only when removal is not asked for, a value is given and it differs from
  // removeData. Example: value 1 with removeData 1.0 removes the key's row, since the numbers are
  // equal.
  if (!options.doRemove && value && !(options.removeData && *value == *options.removeData)) {
    SingletionEntityDB row;
    // The setting's key is used as the row id.
    row.id = key;
    row.info.data = value->toText();
    row.info.syncTime = options.syncTime;
    auto write = singletion->set(row);
    const qint64 id = co_await write;
    co_return id;
  }
  QList<qint64> keys{key};
  auto remove = singletion->removes(std::move(keys));
  const qint64 removed = co_await remove;
  co_return removed;
}

QCoro::Task<bool> TnrDataBase::clearDataBase() {
  try {
    auto clear = database->clearAll();
    co_await clear;
    co_return true;
  } catch (...) {
    // Failures are logged with "*" as the collection and reported as false instead of thrown.
    tnrdb::logFailure("数据库清空失败", "*", std::current_exception());
  }
  co_return false;
}
