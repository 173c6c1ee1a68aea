/*
 * Handles payload updates, the case-insensitive file-name lookup and the column codec for local
 * library rows. bindProps writes four parameters, and the fourth is derived from the file name, so
 * readProps reads back only the first three columns.
 */
#include "database/sql/local_song_entity_db.h"

#include "database/tnr_data_base.h"

void LocalSongEntityDB::updateDataText(const QString& songJson, std::optional<qint64> duration_,
                                       std::optional<QString> fileName_, std::optional<qint64> size_) {
  // true stamps the change time now, while the sync time keeps its value.
  info.updateData(songJson, true);
  if (duration_) duration = duration_;
  if (fileName_) fileName = fileName_;
  if (size_) size = size_;
}

QCoro::Task<QList<LocalSongEntityDB>> LocalSongEntityDB::findByFileName(QString name) {
  if (name.isEmpty()) co_return QList<LocalSongEntityDB>{};
  // The query is folded the same way bindProps folds the stored name, so "Abc.mp3" and "ABC.MP3"
  // meet in "fileNameFold".
  std::vector<TnrSqlValue> args{name.toCaseFolded()};
  auto find = TnrDataBase::localSong->findWhere("\"fileNameFold\"=?1", std::move(args), "ORDER BY \"id\"");
  QList<LocalSongEntityDB> rows = co_await find;
  co_return rows;
}

void LocalSongEntityDB::bindProps(TnrSqlStmt& st, int p) const {
  st.bind(p, duration);
  st.bind(p + 1, fileName);
  st.bind(p + 2, size);
  st.bind(p + 3, fileName ? std::optional<QString>(fileName->toCaseFolded()) : std::nullopt);
}

void LocalSongEntityDB::readProps(const TnrSqlStmt& st, int c) {
  duration = st.optInt64(c);
  fileName = st.optText(c + 1);
  size = st.optInt64(c + 2);
}
